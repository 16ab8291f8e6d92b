#pragma once
// A collider made of a mesh's triangles (static or kinematic use: triangle meshes do not
// collide with each other). The triangle tree is rebuilt when the mesh's geometry changes
// (Mesh::MarkGeometryDirty), never for colour changes.
#include <memory>

#include "engine/physics/Collider.h"
#include "engine/render/Mesh.h"

namespace Engine {

class MeshCollider : public Collider {
public:
  std::shared_ptr<Mesh> sharedMesh;

  void Fields(Archive& ar) override;

protected:
  ShapeParams Params() const override;
  bool BuildShape(ColliderShape& out, const Vector3& scale) const override;
};

}  // namespace Engine
