/*
 * Copies a layer name and an order from scene data to the renderer on the same object, on waking
 * and at each later Apply.
 */
#include "toolkit/effects/SortingLayer.h"

#include "engine/assets/Archive.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"

namespace Kesto::Toolkit {

void SortingLayer::Fields(Engine::Archive& ar) {
  ar("SortingLayerName", SortingLayerName);
  ar("SortingOrder", SortingOrder);
}

void SortingLayer::Awake() { Apply(); }

void SortingLayer::Apply() {
  // Without a renderer the values just stay here until another Apply.
  if (auto* r = GetComponent<Engine::Renderer>()) {
    r->sortingLayerName = SortingLayerName;
    r->sortingOrder = SortingOrder;
  }
}

VERMELO_COMPONENT(Kesto::Toolkit::SortingLayer, "SortingLayer");

}  // namespace Kesto::Toolkit
