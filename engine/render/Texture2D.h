#pragma once
// A picture with pixel access: snapshots, share images, thumbnails, UI images. The pixels
// live on the CPU, bottom row first; Apply sends them to the GPU, where the renderer and the
// interface sample them. Out-of-range pixel access is clamped to the edge, never a fault.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/base/Color.h"

namespace Engine {

class RenderTexture;

enum class TextureFormat { RGBA32 = 4, ARGB32 = 5 };  // 8 bits per channel either way

class Texture2D : public Asset {
public:
  Texture2D() : Texture2D(2, 2) {}
  // Sizes below 1 are kept at 1. Starts transparent black.
  Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = false);
  ~Texture2D() override;
  Texture2D(const Texture2D&) = delete;
  Texture2D& operator=(const Texture2D&) = delete;

  int width() const { return w; }
  int height() const { return h; }
  TextureFormat format() const { return fmt; }
  bool mipmaps() const { return mips; }

  Color32 GetPixel32(int x, int y) const;
  Color GetPixel(int x, int y) const { return GetPixel32(x, y).ToColor(); }
  // Bilinear at normalised coordinates (0,0 the bottom-left corner, 1 the full size), edges
  // clamped.
  Color GetPixelBilinear(float u, float v) const;
  void SetPixel(int x, int y, const Color& c);
  const std::vector<Color32>& GetPixels32() const { return pixels; }
  std::vector<Color> GetPixels() const;
  // False (and nothing changed) when the count is not width * height.
  bool SetPixels32(const std::vector<Color32>& p);
  bool SetPixels(const std::vector<Color>& p);
  // New size, pixels cleared.
  void Reinitialize(int width, int height);

  // Copies a rectangle of a render target (null: the screen image of the last frame) to
  // (destX, destY). Parts outside either picture are left out. False when nothing could be
  // read (no GPU, nothing drawn).
  bool ReadPixels(const RenderTexture* source, int x, int y, int width, int height, int destX, int destY);

  // Sends the pixels to the GPU now when there is a context, else when first drawn.
  void Apply();
  // PNG in memory; LoadImage takes the image's size. False with nothing changed on bad data
  // (the reason is logged with `sourceName`).
  std::vector<uint8_t> EncodeToPNG() const;
  bool LoadImage(const std::vector<uint8_t>& png, const std::string& sourceName = "image data");
  // A bundled picture by resource name ("ui/Star" is <content root>/ui/Star.png), read once
  // and shared. Null when there is no such file or it cannot be read (said once per name).
  static std::shared_ptr<Texture2D> LoadResource(const std::string& name);
  // Forgets the pictures read so far: the next LoadResource reads its file again (a cold
  // start measured in one process).
  static void UnloadResources();

  // The renderer's side: the GPU texture with the last applied pixels (0 without a context).
  unsigned GLTexture();
  uint64_t Version() const { return version; }
  // GPU names die with their context.
  static void ForgetGpuObjects();

private:
  int w = 1, h = 1;
  TextureFormat fmt = TextureFormat::RGBA32;
  bool mips = false;
  std::vector<Color32> pixels;
  uint64_t version = 1;
  uint64_t uploadedVersion = 0;
  unsigned glName = 0;
  uint64_t glGeneration = 0;
};

}  // namespace Engine
