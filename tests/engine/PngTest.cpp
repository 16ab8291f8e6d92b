/*
 * Checks the PNG codec and the texture class built on it, going from pixels to bytes and back,
 * both in memory and through temporary files. Small synthetic images are encoded, decoded and
 * compared pixel by pixel. Failing input is made by cutting, flipping or rewriting bytes of a
 * valid encoding, and must yield an error that names the file. Files go into the system's temp
 * directory under fixed names, and the tests remove those they write.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/base/Log.h"
#include "engine/render/Png.h"
#include "engine/render/Texture2D.h"

using namespace Engine;

namespace {

// Appends row by row, so pixel (x, y) sits at index y * w + x. Alpha varies too: in the 5 x 3
// image it runs from 255 down to 255 - 4 * 2 = 247, so a codec that dropped alpha would not match.
Image Gradient(int w, int h) {
  Image img;
  img.width = w;
  img.height = h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.pixels.emplace_back(uint8_t(x * 40), uint8_t(y * 50), uint8_t(x + y), uint8_t(255 - x * y));
  return img;
}

// CRC-32 as PNG chunks use it, one bit at a time over the half-open range [from, to). The term 0u
// - (c & 1u) is all ones when the low bit is set and zero otherwise, which applies the polynomial
// without a branch.
uint32_t Crc(const std::vector<uint8_t>& bytes, size_t from, size_t to) {
  uint32_t c = 0xffffffffu;
  for (size_t i = from; i < to; ++i) {
    c ^= bytes[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
  }
  return ~c;
}

// PNG stores its integers most significant byte first: 100000 is 0x000186a0 and goes in as 00 01
// 86 a0. The vector must already reach at + 4, since nothing is appended.
void PutBE(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

std::string TempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("vermelo-png-" + name)).string();
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& b) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

TEST(Png, RoundTripKeepsSizeAlphaAndRowOrder) {
  Image img = Gradient(5, 3);
  std::vector<uint8_t> bytes = Png::Encode(img);
  ASSERT_GT(bytes.size(), 8u);
  Image back;
  std::string error;
  ASSERT_TRUE(Png::Decode(bytes, back, error)) << error;
  EXPECT_EQ(back.width, 5);
  EXPECT_EQ(back.height, 3);
  EXPECT_EQ(back.pixels, img.pixels);

  // Through a file, and the first row in the file is the top one.
  std::string path = TempPath("roundtrip.png");
  ASSERT_TRUE(Png::Save(path, img, error)) << error;
  ASSERT_TRUE(Png::Load(path, back, error)) << error;
  EXPECT_EQ(back.pixels, img.pixels);
  std::filesystem::remove(path);

  Image flat;
  flat.width = 1;
  flat.height = 2;
  flat.pixels = {Color32(255, 0, 0, 255), Color32(0, 0, 255, 255)};  // bottom red, top blue
  std::vector<uint8_t> two = Png::Encode(flat);
  Image decoded;
  ASSERT_TRUE(Png::Decode(two, decoded, error));
  // With a width of 1, index 1 is the upper row, so the blue pixel has to come back there.
  EXPECT_EQ(decoded.pixels[1].b, 255);
}

TEST(Png, NothingToEncodeGivesNoBytes) {
  Image bad = Gradient(3, 3);
  // Leaves 8 pixels for a 3 x 3 image. A count that disagrees with the size must be refused, and
  // Save must then fail without leaving a file behind.
  bad.pixels.pop_back();
  EXPECT_TRUE(Png::Encode(bad).empty());
  EXPECT_TRUE(Png::Encode(Image{}).empty());
  std::string error;
  EXPECT_FALSE(Png::Save(TempPath("never.png"), bad, error));
  EXPECT_NE(error.find("never.png"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(TempPath("never.png")));
}

TEST(Png, BadFilesFailWithTheFileNamedAndAReason) {
  std::vector<uint8_t> good = Png::Encode(Gradient(8, 8));
  std::vector<uint8_t> corrupt = good;
  corrupt[good.size() - 20] ^= 0x5a;  // inside the image data: its checksum no longer matches
  std::vector<uint8_t> huge = good;   // a header asking for 100000 x 100000 pixels
  PutBE(huge, 16, 100000);
  PutBE(huge, 20, 100000);
  // The header chunk's checksum covers its type and data, bytes 12 to 28, and is stored at 29. It
  // is recomputed after both sizes are written, so the size is what gets refused and not a stale
  // checksum.
  PutBE(huge, 29, Crc(huge, 12, 29));
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"empty.png", {}, "empty"},
      {"text.png", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, "not a PNG"},
      {"signature-only.png", std::vector<uint8_t>(good.begin(), good.begin() + 8), "truncated"},
      {"half.png", std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2)), ""},
      {"corrupt.png", corrupt, ""},
      {"huge.png", huge, "too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = TempPath(c.name);
    WriteBytes(path, c.bytes);
    Image img;
    std::string error;
    EXPECT_FALSE(Png::Load(path, img, error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    std::filesystem::remove(path);
  }
  Image img;
  std::string error;
  EXPECT_FALSE(Png::Load(TempPath("missing.png"), img, error));
  EXPECT_NE(error.find("missing.png"), std::string::npos);
}

TEST(Png, TextureLoadsAndKeepsItsPixelsOnBadData) {
  Texture2D tex(2, 2);
  tex.SetPixel(1, 0, Color(1, 0, 0, 1));
  Texture2D back;
  ASSERT_TRUE(back.LoadImage(tex.EncodeToPNG()));
  EXPECT_EQ(back.GetPixels32(), tex.GetPixels32());

  std::vector<uint8_t> png = Png::Encode(Gradient(4, 4));
  png.resize(png.size() / 2);
  // Has to exist before the failing load, or the error would be logged with nothing capturing it.
  LogCapture cap;
  EXPECT_FALSE(back.LoadImage(png, "snapshots/Cake.png"));
  EXPECT_TRUE(cap.Contains("snapshots/Cake.png", LogLevel::Error));
  // The failed load must leave the earlier 2 x 2 picture whole, size as well as pixels.
  EXPECT_EQ(back.width(), 2);
  EXPECT_EQ(back.GetPixels32(), tex.GetPixels32());
}

TEST(Png, TexturePixelAccessClampsAndBlends) {
  Texture2D tex(2, 1);
  EXPECT_FALSE(tex.SetPixels32(std::vector<Color32>(3)));
  ASSERT_TRUE(tex.SetPixels({Color(0, 0, 0, 1), Color(1, 1, 1, 1)}));
  EXPECT_EQ(tex.GetPixel32(-4, 7).r, 0);  // clamped to the edge
  EXPECT_EQ(tex.GetPixel32(9, 0).r, 255);
  // The two texel centres lie at u = 0.25 and 0.75, so u = 0.5 is an even mix of black and white.
  // At u = 0 there is no texel further left, and clamping gives plain black.
  EXPECT_NEAR(tex.GetPixelBilinear(0.5f, 0.5f).r, 0.5f, 1e-4f);
  EXPECT_NEAR(tex.GetPixelBilinear(0.0f, 0.5f).r, 0.0f, 1e-4f);
  tex.SetPixel(5, 5, Color(1, 0, 0, 1));  // outside: ignored
  EXPECT_EQ(tex.GetPixel32(0, 0).r, 0);
}

}  // namespace
