/*
 * Moves its object to the midpoint of two referenced transforms, and registers that move by name
 * for callers that hold only an Object.
 */
#include "toolkit/effects/PlaceBetween.h"

#include "engine/assets/Archive.h"
#include "engine/scene/ComponentRegistry.h"

namespace Kesto::Toolkit {

void PlaceBetween::Fields(Engine::Archive& ar) {
  ar("obj1", obj1);
  ar("obj2", obj2);
}

void PlaceBetween::Place() {
  Engine::Transform* a = obj1.get();
  Engine::Transform* b = obj2.get();
  if (!a || !b) return;
  // Ends at x = 2 and x = 6 put the object at x = 4.
  transform()->SetPosition((a->position() + b->position()) * 0.5f);
}

VERMELO_COMPONENT(Kesto::Toolkit::PlaceBetween, "PlaceBetween");

namespace {
struct PlaceBetweenMethods {
  PlaceBetweenMethods() {
    // The cast is unchecked, so the object must be a PlaceBetween.
    Engine::ComponentRegistry::RegisterMethod("PlaceBetween", "Place", [](Engine::Object* o, const auto&) {
      static_cast<PlaceBetween*>(o)->Place();
    });
  }
} placeBetweenMethods;
}  // namespace

}  // namespace Kesto::Toolkit
