#pragma once
// Draws the mesh of the MeshFilter on the same object.
#include "engine/render/Renderer.h"

namespace Engine {

class MeshFilter;

class MeshRenderer : public Renderer {
public:
  // The filter beside this renderer, or null.
  MeshFilter* meshFilter() const;
};

}  // namespace Engine
