/*
 * Deactivates the owning game object through Disable, which is also registered by name so that
 * events in scene data can call it.
 */
#include "toolkit/utils/Disabler.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"

namespace Kesto::Toolkit {

void Disabler::Disable() { gameObject()->SetActive(false); }

VERMELO_COMPONENT(Kesto::Toolkit::Disabler, "Disabler");

namespace {
struct DisablerMethods {
  DisablerMethods() {
    // The cast is unchecked: the object passed in must be a Disabler.
    Engine::ComponentRegistry::RegisterMethod("Disabler", "Disable", [](Engine::Object* o, const auto&) {
      static_cast<Disabler*>(o)->Disable();
    });
  }
} disablerMethods;
}  // namespace

}  // namespace Kesto::Toolkit
