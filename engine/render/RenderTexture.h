#pragma once
// An off-screen image a camera draws into (snapshots, thumbnails). Only its size lives here;
// the renderer owns the GPU side and rebuilds it when the version moves.
#include <cstdint>

#include "engine/assets/Asset.h"

namespace Engine {

class RenderTexture : public Asset {
public:
  RenderTexture() = default;
  RenderTexture(int width, int height, int depthBits = 24);

  int width() const { return w; }
  int height() const { return h; }
  int depth() const { return depthBits; }
  // Sizes below 1 are kept at 1.
  void SetSize(int width, int height);
  uint64_t Version() const { return version; }

  void Fields(Archive& ar) override;

private:
  int w = 256;
  int h = 256;
  int depthBits = 24;
  uint64_t version = 1;
};

}  // namespace Engine
