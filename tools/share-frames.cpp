// Draws the two frames of the shared picture (assets/textures/share/): ShareBg, the opaque
// card the snapshot is laid on, and ShareFg, the border drawn over it with a clear centre. The
// border stays inside the margin the snapshot leaves around the model, so it never covers it. Both must be the snapshot's size, so the size is an argument; every pixel comes from
// this file, so rebuilding reproduces the files byte for byte.
//
//   vermelo-share-frames [--out ASSETS_DIR] [--size PIXELS]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/render/Png.h"

namespace {

using Engine::Color;
using Engine::Color32;
using Engine::Image;

// Colours of the game's look: cream paper, coral border, a soft pink wash.
const Color kPaperTop{1.0f, 0.972f, 0.925f, 1};
const Color kPaperBottom{0.992f, 0.878f, 0.878f, 1};
const Color kBorder{0.949f, 0.329f, 0.357f, 1};

Color32 Byte(const Color& c) { return c.ToColor32(); }

// Smooth 0..1 step from edge0 to edge1.
float Smooth(float edge0, float edge1, float x) {
  float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

Image Background(int size) {
  Image img{size, size, std::vector<Color32>(size_t(size) * size_t(size))};
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float v = float(y) / float(size - 1);  // rows bottom first: v = 1 at the top
      float u = float(x) / float(size - 1);
      Color c = Color::Lerp(kPaperBottom, kPaperTop, v);
      // A faint radial glow behind the model.
      float d = std::hypot(u - 0.5f, v - 0.55f);
      c = Color::Lerp(c, Color(1, 1, 1, 1), 0.35f * (1 - Smooth(0.0f, 0.5f, d)));
      c.a = 1;
      img.pixels[size_t(y) * size_t(size) + size_t(x)] = Byte(c);
    }
  return img;
}

// Distance in pixels from the point to the rounded rectangle inset by `inset`, negative inside.
float RoundedBox(float x, float y, float size, float inset, float radius) {
  float half = size / 2 - inset;
  float qx = std::fabs(x - size / 2) - (half - radius);
  float qy = std::fabs(y - size / 2) - (half - radius);
  float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

Image Foreground(int size) {
  Image img{size, size, std::vector<Color32>(size_t(size) * size_t(size))};
  const float s = float(size);
  const float border = s * 0.035f, radius = s * 0.06f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float px = float(x) + 0.5f, py = float(y) + 0.5f;
      // Outside the inner rounded edge: the border, anti-aliased over one pixel.
      float inner = RoundedBox(px, py, s, border, radius);
      float a = Smooth(-0.5f, 0.5f, inner);
      Color c = kBorder;
      c.a = a;
      img.pixels[size_t(y) * size_t(size) + size_t(x)] = Byte(c);
    }
  return img;
}

bool Write(const std::filesystem::path& path, const Image& img) {
  std::string error;
  if (!Engine::Png::Save(path.string(), img, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  std::printf("wrote %s (%dx%d)\n", path.string().c_str(), img.width, img.height);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path out = VERMELO_ASSETS_DIR;
  int size = 1024;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (a == "--size" && i + 1 < argc) {
      size = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: vermelo-share-frames [--out ASSETS_DIR] [--size PIXELS]\n");
      return 2;
    }
  }
  if (size < 16 || size > Engine::Png::MaxSide) {
    std::fprintf(stderr, "the size must be between 16 and %d pixels\n", Engine::Png::MaxSide);
    return 2;
  }
  const std::filesystem::path dir = out / "textures" / "share";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "cannot create %s: %s\n", dir.string().c_str(), ec.message().c_str());
    return 1;
  }
  return Write(dir / "ShareBg.png", Background(size)) && Write(dir / "ShareFg.png", Foreground(size)) ? 0 : 1;
}
