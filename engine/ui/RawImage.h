#pragma once
// A texture object shown as it is (snapshots, render targets), through a window of its
// coordinates.
#include <memory>

#include "engine/assets/Asset.h"
#include "engine/ui/Graphic.h"

namespace Engine::UI {

class RawImage : public Graphic {
public:
  std::shared_ptr<Asset> texture;  // a Texture2D or a RenderTexture; none draws the colour
  Rect uvRect{0, 0, 1, 1};

  void Fields(Archive& ar) override;

protected:
  void PopulateMesh(UIMesh& mesh, const Rect& r, const Color& modulate) const override;
};

}  // namespace Engine::UI
