/*
 * Tracks which mesh a filter shows and whether `own` marks it as private: SetSharedMesh and
 * reading from an archive clear the flag, while the first mesh() call replaces a shared mesh with
 * a clone and sets it.
 */
#include "engine/render/MeshFilter.h"

#include "engine/assets/Archive.h"
#include "engine/scene/ComponentRegistry.h"

namespace Engine {

VERMELO_COMPONENT(MeshFilter, "MeshFilter");

void MeshFilter::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
  current = std::move(mesh);
  own = false;
}

const std::shared_ptr<Mesh>& MeshFilter::mesh() {
  if (!own) {
    if (current) {
      auto copy = current->Clone();
      copy->name = current->name + " Instance";
      current = std::move(copy);
    } else {
      current = std::make_shared<Mesh>();
    }
    own = true;
  }
  return current;
}

// Null leaves `own` false, so the next mesh() call makes a fresh empty mesh.
void MeshFilter::SetMesh(std::shared_ptr<Mesh> mesh) {
  current = std::move(mesh);
  own = current != nullptr;
}

void MeshFilter::Fields(Archive& ar) {
  ar("mesh", current);
  // A copied filter starts out sharing what the original showed.
  if (ar.IsReading()) own = false;
}

}  // namespace Engine
