/*
 * Holds pixels on the CPU and mirrors them to a GL texture on demand. Edits touch only the CPU
 * copy; Apply moves the version, and GLTexture uploads when that version differs from the one last
 * sent. A generation counter shared by all textures tells whether a GL name still belongs to the
 * living context. Bundled pictures are kept in one map by file path, so callers asking for the
 * same name share a texture.
 */
#include "engine/render/Texture2D.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "engine/assets/Resources.h"
#include "engine/base/Log.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/Png.h"

namespace Engine {

namespace {
// Bumped when a context goes away: names made in it are no longer ours to delete.
uint64_t& Generation() {
  static uint64_t g = 1;
  return g;
}

}  // namespace

// The pixel count uses the clamped w and h, which is sound because both are declared before
// `pixels` and so are initialised first.
Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain)
    : w(std::max(width, 1)), h(std::max(height, 1)), fmt(format), mips(mipChain), pixels(size_t(w) * size_t(h)) {}

Texture2D::~Texture2D() {
  // A name from an earlier context may by now belong to another texture in the new one, so it is
  // deleted only when the generations match.
  if (glName && glGeneration == Generation() && GraphicsContext::IsReady()) glDeleteTextures(1, &glName);
}

Color32 Texture2D::GetPixel32(int x, int y) const {
  x = std::clamp(x, 0, w - 1);
  y = std::clamp(y, 0, h - 1);
  return pixels[size_t(y) * size_t(w) + size_t(x)];
}

Color Texture2D::GetPixelBilinear(float u, float v) const {
  if (!std::isfinite(u)) u = 0;
  if (!std::isfinite(v)) v = 0;
  // Texel centres sit at half-pixel positions.
  float fx = std::clamp(u, 0.0f, 1.0f) * float(w) - 0.5f;
  float fy = std::clamp(v, 0.0f, 1.0f) * float(h) - 0.5f;
  // With w = 4, u = 0.5 gives fx = 1.5, so columns 1 and 2 are mixed half and half. With u = 0, fx
  // is -0.5 and x0 is -1; GetPixel clamps both columns to 0, which yields the plain edge colour.
  int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
  float tx = fx - float(x0), ty = fy - float(y0);
  Color a = Color::Lerp(GetPixel(x0, y0), GetPixel(x0 + 1, y0), tx);
  Color b = Color::Lerp(GetPixel(x0, y0 + 1), GetPixel(x0 + 1, y0 + 1), tx);
  return Color::Lerp(a, b, ty);
}

void Texture2D::SetPixel(int x, int y, const Color& c) {
  // Writes outside the picture are dropped, while reads are clamped: clamping here would smear
  // colour along the edge.
  if (x < 0 || y < 0 || x >= w || y >= h) return;
  pixels[size_t(y) * size_t(w) + size_t(x)] = c.ToColor32();
}

std::vector<Color> Texture2D::GetPixels() const {
  std::vector<Color> out(pixels.size());
  std::transform(pixels.begin(), pixels.end(), out.begin(), [](const Color32& c) { return c.ToColor(); });
  return out;
}

bool Texture2D::SetPixels32(const std::vector<Color32>& p) {
  if (p.size() != pixels.size()) {
    Log::Error("SetPixels: " + std::to_string(p.size()) + " pixels for a texture of " + std::to_string(w) + "x" +
                   std::to_string(h),
               this);
    return false;
  }
  pixels = p;
  return true;
}

bool Texture2D::SetPixels(const std::vector<Color>& p) {
  std::vector<Color32> c(p.size());
  std::transform(p.begin(), p.end(), c.begin(), [](const Color& x) { return x.ToColor32(); });
  return SetPixels32(c);
}

// The version stays put, so a texture already uploaded keeps its old size and content on the GPU
// until Apply.
void Texture2D::Reinitialize(int width, int height) {
  w = std::max(width, 1);
  h = std::max(height, 1);
  pixels.assign(size_t(w) * size_t(h), Color32());
}

bool Texture2D::ReadPixels(const RenderTexture* source, int x, int y, int width, int height, int destX, int destY) {
  std::vector<Color32> got;
  int gotW = 0, gotH = 0;
  if (!GLRenderer::ReadPixels(source, x, y, width, height, got, gotW, gotH)) return false;
  // The read rectangle was clipped to the source; shift the destination the same way.
  int offX = std::max(0, -x), offY = std::max(0, -y);
  // Reading from x = -3 to destX = 0 gives offX = 3, so the first column obtained lands in column
  // 3, where it would have been without clipping.
  for (int row = 0; row < gotH; ++row)
    for (int col = 0; col < gotW; ++col) {
      int dx = destX + offX + col, dy = destY + offY + row;
      if (dx < 0 || dy < 0 || dx >= w || dy >= h) continue;
      pixels[size_t(dy) * size_t(w) + size_t(dx)] = got[size_t(row) * size_t(gotW) + size_t(col)];
    }
  return true;
}

void Texture2D::Apply() {
  ++version;
  // Without a context the moved version alone is enough: the next successful GLTexture call sees
  // the difference and uploads.
  if (GraphicsContext::IsReady()) GLTexture();
}

unsigned Texture2D::GLTexture() {
  if (!GraphicsContext::Ensure()) return 0;
  // After a context loss the old name is dropped without deleting it, and uploadedVersion returns
  // to 0, below any real version, which forces a full upload under a new name.
  if (glGeneration != Generation()) {
    glName = 0;
    uploadedVersion = 0;
  }
  if (!glName) {
    glGenTextures(1, &glName);
    glGeneration = Generation();
  }
  if (uploadedVersion == version) return glName;
  glBindTexture(GL_TEXTURE_2D, glName);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Mipmaps are built from level 0, so this has to follow the upload. Without them the filter must
  // be set to GL_LINEAR, since GL's default minifying filter expects a mip chain and would leave
  // the texture incomplete.
  if (mips) {
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  } else {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  uploadedVersion = version;
  return glName;
}

namespace {
// Keyed by file so a changed content root finds its own pictures.
std::map<std::string, std::shared_ptr<Texture2D>>& LoadedResources() {
  static std::map<std::string, std::shared_ptr<Texture2D>> loaded;
  return loaded;
}
}  // namespace

// Textures still held elsewhere stay alive; a later load of the same name then makes a separate
// object.
void Texture2D::UnloadResources() { LoadedResources().clear(); }

std::shared_ptr<Texture2D> Texture2D::LoadResource(const std::string& name) {
  // Interface images ask every frame, so a missing one is reported only once.
  auto& loaded = LoadedResources();
  static std::set<std::string> reported;
  // An unsafe name becomes an empty path, which skips the cache and ends in the missing-file
  // branch without touching the disk.
  std::string path = Resources::SafeName(name) ? Resources::Root() + "/" + name + ".png" : std::string();
  // A picture read once is not looked up on disk again: in the browser every file query is a
  // walk through the page's file system, several times a frame.
  if (auto it = loaded.find(path); !path.empty() && it != loaded.end()) return it->second;
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
    if (reported.insert(name).second) Log::Warning("No texture '" + name + "' among the bundled content");
    return nullptr;
  }
  Image img;
  std::string error;
  std::shared_ptr<Texture2D> tex;
  if (Png::Load(path, img, error)) {
    tex = std::make_shared<Texture2D>(img.width, img.height);
    tex->name = name;
    // No Apply is needed: a new texture has version 1 and uploadedVersion 0, so its first
    // GLTexture call uploads these pixels.
    tex->pixels = std::move(img.pixels);
  } else {
    Log::Error(error);
  }
  loaded[path] = tex;  // a damaged file is not read again every frame
  return tex;
}

void Texture2D::ForgetGpuObjects() { ++Generation(); }

std::vector<uint8_t> Texture2D::EncodeToPNG() const {
  Image img;
  img.width = w;
  img.height = h;
  img.pixels = pixels;
  return Png::Encode(img);
}

bool Texture2D::LoadImage(const std::vector<uint8_t>& png, const std::string& sourceName) {
  // Decoding goes into a local image, so a failure leaves the current size and pixels as they
  // were.
  Image img;
  std::string error;
  if (!Png::Decode(png, img, error)) {
    Log::Error("Cannot read PNG image '" + sourceName + "': " + error, this);
    return false;
  }
  w = img.width;
  h = img.height;
  pixels = std::move(img.pixels);
  Apply();
  return true;
}

}  // namespace Engine
