/*
 * Holds the size and depth of an off-screen target; each SetSize call moves the version, even when
 * the size stays the same.
 */
#include "engine/render/RenderTexture.h"

#include <algorithm>

#include "engine/assets/Archive.h"

namespace Engine {

VERMELO_ASSET(RenderTexture, "RenderTexture");

RenderTexture::RenderTexture(int width, int height, int depth) : depthBits(depth) { SetSize(width, height); }

void RenderTexture::SetSize(int width, int height) {
  w = std::max(width, 1);
  h = std::max(height, 1);
  ++version;
}

void RenderTexture::Fields(Archive& ar) {
  ar("width", w);
  ar("height", h);
  ar("depth", depthBits);
  // Going through SetSize clamps stored sizes to 1 and moves the version.
  if (ar.IsReading()) SetSize(w, h);
}

}  // namespace Engine
