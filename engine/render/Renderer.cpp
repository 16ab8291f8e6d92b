/*
 * Keeps two parallel lists, the material slots and a flag per slot telling whether this renderer
 * made that copy. The shared setters clear the flags, and the `material()` and `materials()`
 * accessors copy on demand through MakeOwn, so both lists must stay the same length.
 */
#include "engine/render/Renderer.h"

#include "engine/assets/Archive.h"
#include "engine/scene/GameObject.h"

namespace Engine {

std::shared_ptr<Material> Renderer::sharedMaterial() const { return slots.empty() ? nullptr : slots[0]; }

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
  if (slots.empty()) {
    slots.push_back(std::move(material));
    own.push_back(false);
  } else {
    slots[0] = std::move(material);
    // Clearing the flag makes the next `material()` call clone the new asset instead of handing
    // out the asset itself.
    own[0] = false;
  }
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
  slots = std::move(materials);
  own.assign(slots.size(), false);
}

void Renderer::MakeOwn(size_t slot) {
  // An already copied slot is kept, so repeated calls return the same instance and earlier changes
  // to it survive.
  if (own[slot]) return;
  if (slots[slot]) {
    slots[slot] = slots[slot]->Clone();
  } else {
    auto m = std::make_shared<Material>();
    m->name = "Default-Material (Instance)";
    slots[slot] = std::move(m);
  }
  own[slot] = true;
}

std::shared_ptr<Material> Renderer::material() {
  if (slots.empty()) {
    slots.push_back(nullptr);
    own.push_back(false);
  }
  MakeOwn(0);
  return slots[0];
}

const std::vector<std::shared_ptr<Material>>& Renderer::materials() {
  for (size_t i = 0; i < slots.size(); ++i) MakeOwn(i);
  return slots;
}

int Renderer::layer() const { return gameObject() ? gameObject()->layer : 0; }

void Renderer::Fields(Archive& ar) {
  ar("materials", slots);
  ar("sortingLayerName", sortingLayerName);
  ar("sortingOrder", sortingOrder);
  // A copied renderer starts out sharing what the original used.
  if (ar.IsReading()) own.assign(slots.size(), false);
}

}  // namespace Engine
