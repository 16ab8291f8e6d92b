/*
 * Finds the sibling MeshFilter afresh on each call instead of caching it; without a game object
 * the answer is null.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/render/MeshFilter.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"

namespace Engine {

VERMELO_COMPONENT(MeshRenderer, "MeshRenderer");

MeshFilter* MeshRenderer::meshFilter() const { return gameObject() ? gameObject()->GetComponent<MeshFilter>() : nullptr; }

}  // namespace Engine
