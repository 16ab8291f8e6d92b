/*
 * Brings up the tracking kit and loads the scene named in its field straight away, with no
 * director, permission request or game core involved.
 */
#include "ar/ARTEster.h"

#include "engine/assets/Archive.h"
#include "engine/assets/SceneOperation.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/services/ar/ARRuntime.h"

VERMELO_COMPONENT(ARTEster, "ARTEster");

void ARTEster::Fields(Engine::Archive& ar) { ar("scene", scene); }

void ARTEster::Test() {
  // Comes before the load, so the kit is asked to initialise before the scene's objects exist.
  Engine::ARRuntime::Initialize();
  Engine::SceneOperation::LoadSceneNow(scene, *gameObject()->scene());
}

namespace {
struct ARTEsterMethods {
  ARTEsterMethods() {
    Engine::ComponentRegistry::RegisterMethod("ARTEster", "Test", [](Engine::Object* o, const auto&) {
      if (auto* t = dynamic_cast<ARTEster*>(o)) t->Test();
    });
  }
} arTEsterMethods;
}  // namespace
