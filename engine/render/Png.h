#pragma once
// PNG files: 8-bit RGBA in and out. Pixels are kept bottom row first, as textures and
// read-backs hold them; the file stores the top row first. A damaged file is an error with a
// reason, never a crash, and sizes beyond what a phone could hold are refused up front.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Color.h"

namespace Engine {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<Color32> pixels;  // width * height, bottom row first
};

class Png {
public:
  static constexpr int MaxSide = 16384;
  // 64 MB of pixels: far above a snapshot, and a picture a phone can still hold.
  static constexpr uint64_t MaxPixels = uint64_t(4096) * 4096;

  // False with the reason in `error` ("not a PNG file", "truncated file", ...).
  static bool Decode(const uint8_t* data, size_t size, Image& out, std::string& error);
  static bool Decode(const std::vector<uint8_t>& bytes, Image& out, std::string& error) {
    return Decode(bytes.data(), bytes.size(), out, error);
  }
  // Empty when the image is empty or its pixel count does not match its size.
  static std::vector<uint8_t> Encode(const Image& image);

  // The error names the file: "Cannot read PNG image '<path>': <reason>".
  static bool Load(const std::string& path, Image& out, std::string& error);
  static bool Save(const std::string& path, const Image& image, std::string& error);
};

}  // namespace Engine
