/*
 * Rasterises characters the first time they are asked for, packs their coverage into one shared
 * atlas and remembers the metrics by character and size. Font::Get opens a face on demand; Glyph
 * then renders through FreeType and hands the bitmap to the atlas, which fills shelves from left
 * to right and doubles its height when they run out. A face holds one current pixel size, so
 * metrics, glyphs and kerning each select theirs before reading from it.
 */
#include "engine/ui/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "engine/base/Log.h"

namespace Engine::UI {

namespace {

// One FreeType library for every face, started on first use.
FT_Library Library() {
  static FT_Library library = [] () -> FT_Library {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) {
      Log::Error("FreeType could not be started; labels will not be drawn");
      return nullptr;
    }
    return lib;
  }();
  return library;
}

FT_Face FaceOf(void* f) { return static_cast<FT_Face>(f); }

const char* FileOf(FontStyle style) {
  switch (style) {
    case FontStyle::Bold: return "DejaVuSans-Bold.ttf";
    case FontStyle::Italic: return "DejaVuSans-Oblique.ttf";
    case FontStyle::BoldItalic: return "DejaVuSans-BoldOblique.ttf";
    default: return "DejaVuSans.ttf";
  }
}

std::string FindFontFile(const char* name) {
  for (std::string dir : {std::string("/usr/share/fonts/truetype/dejavu/"),
                          std::string(VERMELO_ASSETS_DIR) + "/fonts/"}) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(dir + name, ec)) return dir + name;
  }
  return {};
}

}  // namespace

GlyphAtlas& GlyphAtlas::Shared() {
  static GlyphAtlas atlas;
  return atlas;
}

GlyphAtlas::GlyphAtlas() : w(1024), h(256), data(size_t(w) * size_t(h), 0) {}

bool GlyphAtlas::Add(int bw, int bh, const uint8_t* rows, int pitch, int& x, int& y) {
  // The 2 leaves a free pixel on either side, so the widest bitmap accepted is 1022 in an atlas
  // 1024 wide.
  if (bw <= 0 || bh <= 0 || bw + 2 > w) return false;
  if (shelfX + bw + 1 > w) {  // next shelf
    shelfY += shelfHeight + 1;
    shelfX = 1;
    shelfHeight = 0;
  }
  while (shelfY + bh + 1 > h) {
    if (h >= 8192) {
      Log::Error("The glyph atlas is full");
      return false;
    }
    // Only the pixel positions survive growth: v is a row divided by the height, so a v worked out
    // before the doubling no longer matches.
    h *= 2;  // rows keep their place, so glyphs already packed stay valid
    data.resize(size_t(w) * size_t(h), 0);
  }
  x = shelfX;
  y = shelfY;
  for (int r = 0; r < bh; ++r) {
    // A negative pitch is read as rows stored bottom-up from `rows`, so the top row is fetched
    // from the end.
    const uint8_t* src = pitch >= 0 ? rows + r * pitch : rows + (bh - 1 - r) * -pitch;
    // Flips the bitmap: with y = 1 and bh = 3, source row 0 lands in atlas row 3 and source row 2
    // in row 1.
    std::memcpy(&data[size_t(y + bh - 1 - r) * size_t(w) + size_t(x)], src, size_t(bw));
  }
  shelfX += bw + 1;
  shelfHeight = std::max(shelfHeight, bh);
  ++changes;
  return true;
}

Font* Font::Get(FontStyle style) {
  static std::unique_ptr<Font> faces[4];
  static bool tried[4] = {};
  int i = int(style);
  if (i < 0 || i > 3) i = 0;
  // Marked before loading, so a missing font costs one file search and one log entry, not one per
  // call.
  if (!tried[i]) {
    tried[i] = true;
    if (FT_Library lib = Library()) {
      std::string path = FindFontFile(FileOf(FontStyle(i)));
      FT_Face face = nullptr;
      if (!path.empty() && FT_New_Face(lib, path.c_str(), 0, &face) == 0) {
        faces[i].reset(new Font());
        faces[i]->file = path;
        faces[i]->face = face;
        faces[i]->hasKerning = FT_HAS_KERNING(face);
      } else if (i == 0) {
        Log::Error("No font for labels: DejaVuSans.ttf was found neither in the system nor in the bundled fonts");
      }
    }
  }
  if (faces[i]) return faces[i].get();
  // The fallback recurses at most once, since the regular face answers null for itself.
  return i == 0 ? nullptr : Get(FontStyle::Normal);
}

Font::~Font() {
  if (face) FT_Done_Face(FaceOf(face));
}

void Font::UseSize(int px) {
  if (px == currentSize) return;
  FT_Set_Pixel_Sizes(FaceOf(face), 0, unsigned(px));
  currentSize = px;
}

LineMetrics Font::Line(int px) {
  px = std::clamp(px, 1, 512);
  if (auto it = lines.find(px); it != lines.end()) return it->second;
  UseSize(px);
  const FT_Size_Metrics& m = FaceOf(face)->size->metrics;
  // FreeType gives these in 64ths of a pixel, so 1216 becomes 19.
  LineMetrics l{float(m.ascender) / 64.0f, float(m.descender) / 64.0f, float(m.height) / 64.0f};
  lines[px] = l;
  return l;
}

const GlyphMetrics& Font::Glyph(char32_t c, int px) {
  px = std::clamp(px, 1, 512);
  // The size takes the low 10 bits, which the clamp to 512 keeps from spilling into the character:
  // 65 at 16 pixels gives 65 * 1024 + 16 = 66576.
  uint64_t key = (uint64_t(c) << 10) | uint64_t(px);
  if (auto it = glyphs.find(key); it != glyphs.end()) return it->second;
  GlyphMetrics g;
  UseSize(px);
  FT_Face f = FaceOf(face);
  if (FT_Load_Glyph(f, FT_Get_Char_Index(f, FT_ULong(c)), FT_LOAD_RENDER) == 0) {
    const FT_GlyphSlot slot = f->glyph;
    g.advance = float(slot->advance.x) / 64.0f;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    const FT_Bitmap& b = slot->bitmap;
    // A glyph with no ink, such as a space, or one the atlas refuses keeps its advance but stays
    // at zero width and height.
    if (b.width > 0 && b.rows > 0 && b.buffer && b.pixel_mode == FT_PIXEL_MODE_GRAY &&
        GlyphAtlas::Shared().Add(int(b.width), int(b.rows), b.buffer, b.pitch, g.atlasX, g.atlasY)) {
      g.width = int(b.width);
      g.height = int(b.rows);
    }
  }
  // Failures are cached too, so they are not retried. The returned reference outlives later
  // insertions because unordered_map does not move its elements.
  return glyphs.emplace(key, g).first->second;
}

float Font::Kerning(char32_t a, char32_t b, int px) {
  if (!hasKerning) return 0;
  UseSize(std::clamp(px, 1, 512));
  FT_Face f = FaceOf(face);
  FT_Vector k{0, 0};
  if (FT_Get_Kerning(f, FT_Get_Char_Index(f, FT_ULong(a)), FT_Get_Char_Index(f, FT_ULong(b)),
                     FT_KERNING_DEFAULT, &k) != 0)
    return 0;
  return float(k.x) / 64.0f;
}

}  // namespace Engine::UI
