#pragma once
// What draws an object: its materials (one per sub-mesh) and its place in the draw order.
// The object's layer decides which cameras see it. `sharedMaterial` is the asset, possibly
// used by many renderers; `material()` hands this renderer a copy of its own on first use,
// so a colour set through it changes this object only.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Material.h"
#include "engine/scene/Component.h"

namespace Engine {

class Renderer : public Component {
public:
  std::string sortingLayerName = "Default";
  int sortingOrder = 0;
  // Run time: a colour the unpainted part of a paint surface leans toward, alpha how far (the
  // game pulses the parts that take the colour in hand).
  Color highlight{0, 0, 0, 0};

  std::shared_ptr<Material> sharedMaterial() const;
  // Replaces the first slot (adds it when there is none).
  void SetSharedMaterial(std::shared_ptr<Material> material);
  const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return slots; }
  void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);

  // The first slot as this renderer's own copy, made on first access. With no material at
  // all a fresh default one is made, so callers can always set a colour.
  std::shared_ptr<Material> material();
  // Every slot as this renderer's own copy.
  const std::vector<std::shared_ptr<Material>>& materials();

  int layer() const;

  void Fields(Archive& ar) override;

private:
  void MakeOwn(size_t slot);

  std::vector<std::shared_ptr<Material>> slots;
  std::vector<bool> own;  // per slot: the copy this renderer made
};

}  // namespace Engine
