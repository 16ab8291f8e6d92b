#pragma once
// Glyphs for interface labels, rasterised with FreeType from the DejaVu faces (the system's
// fonts-dejavu-core, else a copy under the bundled fonts/), and packed into one shared
// alpha-only atlas that the renderer uploads whenever its version moves. Without FreeType or a
// font, labels still measure (with rough fixed advances) but draw nothing.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Engine::UI {

enum class FontStyle { Normal, Bold, Italic, BoldItalic };

// A CPU texture of 8-bit coverage. Row r lies at v = (r + 0.5) / height, so glyphs are stored
// with their top row last: upright for a renderer that puts v = 0 at the bottom.
class GlyphAtlas {
public:
  static GlyphAtlas& Shared();

  int width() const { return w; }
  int height() const { return h; }
  const std::vector<uint8_t>& pixels() const { return data; }
  uint64_t version() const { return changes; }

  // Copies a top-down bitmap in; false when it cannot fit even after growing.
  bool Add(int bw, int bh, const uint8_t* rows, int pitch, int& x, int& y);

private:
  GlyphAtlas();
  int w, h;
  std::vector<uint8_t> data;
  uint64_t changes = 1;
  int shelfX = 1, shelfY = 1, shelfHeight = 0;  // a 1-pixel gap keeps glyphs from bleeding
};

struct GlyphMetrics {
  float advance = 0;       // pixels to the next pen position
  int left = 0, top = 0;   // bitmap offset from the pen (top: above the baseline)
  int width = 0, height = 0;
  int atlasX = 0, atlasY = 0;
};

struct LineMetrics {
  float ascender = 0, descender = 0, lineHeight = 0;  // pixels; descender is negative
};

class Font {
public:
  // The face for a style (falls back to the regular face), or null without FreeType or fonts.
  static Font* Get(FontStyle style);
  ~Font();

  LineMetrics Line(int pixelSize);
  const GlyphMetrics& Glyph(char32_t character, int pixelSize);
  float Kerning(char32_t left, char32_t right, int pixelSize);
  const std::string& path() const { return file; }

private:
  Font() = default;
  void UseSize(int pixelSize);
  std::string file;
  void* face = nullptr;
  int currentSize = 0;
  bool hasKerning = false;
  std::unordered_map<uint64_t, GlyphMetrics> glyphs;
  std::unordered_map<int, LineMetrics> lines;
};

}  // namespace Engine::UI
