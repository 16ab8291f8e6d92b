#pragma once
// Which mesh an object shows. `sharedMesh` is the asset as loaded, possibly shown by many
// objects; `mesh()` hands this filter a copy of its own on first use, so changes made through
// it (paint) stay on this object.
#include <memory>

#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"

namespace Engine {

class MeshFilter : public Component {
public:
  const std::shared_ptr<Mesh>& sharedMesh() const { return current; }
  void SetSharedMesh(std::shared_ptr<Mesh> mesh);

  // This filter's own mesh: copied from the shared one on first access (an empty mesh when
  // there is none), the same object afterwards.
  const std::shared_ptr<Mesh>& mesh();
  // Shows `mesh` as this filter's own (no copy is made on the next access).
  void SetMesh(std::shared_ptr<Mesh> mesh);
  bool HasOwnMesh() const { return own; }

  void Fields(Archive& ar) override;

private:
  std::shared_ptr<Mesh> current;
  bool own = false;
};

}  // namespace Engine
