// Arbitrary bytes decoded as a PNG picture, as snapshot files and thumbnails are read back.
// A decode either fails with a reason or gives an image whose pixels match its size, which
// encodes and decodes again to the very same pixels; it never crashes or reads out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/Png.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Engine::Image image;
  std::string error;
  if (!Engine::Png::Decode(data, size, image, error)) {
    FUZZ_CHECK(!error.empty(), "a failed decode gives its reason");
    FUZZ_CHECK(error.find('\n') == std::string::npos, error);
    return 0;
  }
  FUZZ_CHECK(image.width > 0 && image.height > 0, std::to_string(image.width) + "x" + std::to_string(image.height));
  FUZZ_CHECK(image.width <= Engine::Png::MaxSide && image.height <= Engine::Png::MaxSide, "size limit");
  FUZZ_CHECK(uint64_t(image.width) * uint64_t(image.height) <= Engine::Png::MaxPixels, "pixel limit");
  FUZZ_CHECK(image.pixels.size() == size_t(image.width) * size_t(image.height), "one pixel per position");
  const std::vector<uint8_t> encoded = Engine::Png::Encode(image);
  FUZZ_CHECK(!encoded.empty(), "a decoded image encodes");
  Engine::Image again;
  FUZZ_CHECK(Engine::Png::Decode(encoded, again, error), error);
  FUZZ_CHECK(again.width == image.width && again.height == image.height, "same size after a round trip");
  FUZZ_CHECK(again.pixels == image.pixels, "same pixels after a round trip");
  return 0;
}
