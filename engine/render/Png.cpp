/*
 * Converts between PNG data and Image through libspng, turning rows over on the way because PNG
 * stores the top row first and Image the bottom one. Load reads a whole file and hands it to
 * Decode; Save gives Encode's bytes to WriteFileAtomically. Decode checks the header against
 * several limits before it allocates the pixels, and fills `out` only once decoding has succeeded.
 * Decode, Load and Save report failure by returning false with a text in `error`, while Encode
 * returns an empty vector.
 */
#include "engine/render/Png.h"

#include <spng.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include "engine/platform/AtomicFile.h"

namespace Engine {

namespace {

// Lets the early returns in Decode and Encode free the context without a cleanup path of their
// own.
struct CtxDeleter {
  void operator()(spng_ctx* c) const { spng_ctx_free(c); }
};
using Ctx = std::unique_ptr<spng_ctx, CtxDeleter>;

// Several libspng codes share one plain message; the rest fall through to the library's own text.
std::string Reason(int rc) {
  switch (rc) {
    case SPNG_ESIGNATURE: return "not a PNG file";
    case SPNG_IO_EOF:
    case SPNG_EOF: return "truncated file";
    case SPNG_EUSER_WIDTH:
    case SPNG_EUSER_HEIGHT:
    case SPNG_EWIDTH:
    case SPNG_EHEIGHT: return "image too large or of no size";
    default: return spng_strerror(rc);
  }
}

// With height 3, output row 0 is read from source row 2. `src` must hold width * height * 4 bytes.
void FlipRows(const uint8_t* src, int width, int height, std::vector<Color32>& dst) {
  dst.resize(size_t(width) * size_t(height));
  const size_t row = size_t(width) * 4;
  for (int y = 0; y < height; ++y) {
    const uint8_t* s = src + size_t(height - 1 - y) * row;
    Color32* d = dst.data() + size_t(y) * size_t(width);
    for (int x = 0; x < width; ++x, s += 4) d[x] = Color32(s[0], s[1], s[2], s[3]);
  }
}

// The least number of bytes a file with this header can have: its filtered rows through
// deflate at the best ratio deflate reaches.
uint64_t MinimumFileSize(const spng_ihdr& ihdr) {
  // Greyscale and palette images keep the default of one channel.
  int channels = 1;
  switch (ihdr.color_type) {
    case SPNG_COLOR_TYPE_TRUECOLOR: channels = 3; break;
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA: channels = 2; break;
    case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA: channels = 4; break;
    default: break;
  }
  // Adding 7 rounds up to whole bytes for depths below 8, and the extra 1 is the filter byte in
  // front of each row. A 1000 x 1000 RGBA image at depth 8 has 4001 bytes a row, 4001000 in all,
  // so at least 3876 bytes of file.
  const uint64_t rowBits = uint64_t(ihdr.width) * uint64_t(channels) * ihdr.bit_depth;
  const uint64_t filtered = uint64_t(ihdr.height) * ((rowBits + 7) / 8 + 1);
  return filtered / 1032;
}

}  // namespace

bool Png::Decode(const uint8_t* data, size_t size, Image& out, std::string& error) {
  if (!data || size == 0) {
    error = "empty file";
    return false;
  }
  static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (size < 8 || !std::equal(signature, signature + 8, data)) {
    error = "not a PNG file";
    return false;
  }
  Ctx ctx(spng_ctx_new(0));
  if (!ctx) {
    error = "out of memory";
    return false;
  }
  // Ancillary chunks with bad checksums are skipped rather than failing a whole picture; the
  // limits keep a forged header from asking for gigabytes.
  spng_set_crc_action(ctx.get(), SPNG_CRC_ERROR, SPNG_CRC_DISCARD);
  // Set before the header is read below, so that an oversized width or height already fails there.
  spng_set_image_limits(ctx.get(), MaxSide, MaxSide);
  spng_set_chunk_limits(ctx.get(), 1u << 24, 1u << 26);
  int rc = spng_set_png_buffer(ctx.get(), data, size);
  spng_ihdr ihdr{};
  if (!rc) rc = spng_get_ihdr(ctx.get(), &ihdr);
  size_t bytes = 0;
  if (!rc) rc = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &bytes);
  if (rc) {
    error = Reason(rc);
    return false;
  }
  // Two sides can each pass MaxSide and still multiply to too many pixels. The product is taken in
  // 64 bits so it cannot wrap, and SPNG_EWIDTH serves only to fetch the message.
  if (uint64_t(ihdr.width) * ihdr.height > MaxPixels) {
    error = Reason(SPNG_EWIDTH);
    return false;
  }
  // Deflate packs at most 1032 bytes into one, so a short file cannot hold a big picture:
  // refusing it here keeps a forged header from making us allocate the whole image first.
  if (MinimumFileSize(ihdr) > size) {
    error = Reason(SPNG_EOF);
    return false;
  }
  std::vector<uint8_t> raw(bytes);
  // SPNG_DECODE_TRNS turns a tRNS chunk's transparency into alpha; without it such pictures would
  // come out opaque.
  rc = spng_decode_image(ctx.get(), raw.data(), raw.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
  if (rc) {
    error = Reason(rc);
    return false;
  }
  out.width = int(ihdr.width);
  out.height = int(ihdr.height);
  FlipRows(raw.data(), out.width, out.height, out.pixels);
  return true;
}

// Writes 8-bit RGBA whatever the content. The pixel count must match the sides exactly, as the row
// copy below indexes by them.
std::vector<uint8_t> Png::Encode(const Image& image) {
  if (image.width <= 0 || image.height <= 0 || image.width > MaxSide || image.height > MaxSide ||
      image.pixels.size() != size_t(image.width) * size_t(image.height))
    return {};
  std::vector<uint8_t> raw(image.pixels.size() * 4);
  const size_t row = size_t(image.width) * 4;
  for (int y = 0; y < image.height; ++y) {
    const Color32* s = image.pixels.data() + size_t(image.height - 1 - y) * size_t(image.width);
    uint8_t* d = raw.data() + size_t(y) * row;
    for (int x = 0; x < image.width; ++x, d += 4) {
      d[0] = s[x].r;
      d[1] = s[x].g;
      d[2] = s[x].b;
      d[3] = s[x].a;
    }
  }
  Ctx ctx(spng_ctx_new(SPNG_CTX_ENCODER));
  if (!ctx) return {};
  spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr ihdr{};
  ihdr.width = uint32_t(image.width);
  ihdr.height = uint32_t(image.height);
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  spng_set_ihdr(ctx.get(), &ihdr);
  // Finalizing also writes the closing IEND chunk, which completes the stream.
  if (spng_encode_image(ctx.get(), raw.data(), raw.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE)) return {};
  size_t len = 0;
  int err = 0;
  void* buf = spng_get_png_buffer(ctx.get(), &len, &err);
  if (!buf || err) return {};
  // libspng hands this buffer over to the caller, so it is copied and then released with free, not
  // delete.
  std::vector<uint8_t> out(static_cast<uint8_t*>(buf), static_cast<uint8_t*>(buf) + len);
  std::free(buf);
  return out;
}

bool Png::Load(const std::string& path, Image& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  std::string reason;
  if (!in) {
    reason = "cannot open the file";
  } else {
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
      reason = "read error";
    else if (Decode(bytes, out, reason))
      return true;
  }
  error = "Cannot read PNG image '" + path + "': " + reason;
  return false;
}

// Encoding comes before any writing, so an image that Encode refuses leaves an existing file at
// `path` untouched.
bool Png::Save(const std::string& path, const Image& image, std::string& error) {
  std::vector<uint8_t> bytes = Encode(image);
  if (bytes.empty()) {
    error = "Cannot write PNG image '" + path + "': the image is empty or its size does not match its pixels";
    return false;
  }
  std::string reason;
  if (!WriteFileAtomically(path, std::string(bytes.begin(), bytes.end()), &reason)) {
    error = "Cannot write PNG image '" + path + "': " + reason;
    return false;
  }
  return true;
}

}  // namespace Engine
