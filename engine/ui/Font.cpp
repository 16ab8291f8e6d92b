#include "engine/ui/Font.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>

#include "engine/base/Log.h"

namespace Engine::UI {

namespace {

// The few FreeType entry points and public records the labels use, bound from the system
// library at run time (the build does not link FreeType). The records follow FreeType 2's
// public headers; only leading members that are read are spelled out.
namespace ft {
using Long = long;
using Pos = long;
using Fixed = long;
using Error = int;
struct Generic { void* data; void (*finalizer)(void*); };
struct BBox { Pos xMin, yMin, xMax, yMax; };
struct Vector { Pos x, y; };
struct GlyphMetrics { Pos width, height, horiBearingX, horiBearingY, horiAdvance, vertBearingX, vertBearingY, vertAdvance; };
struct Bitmap {
  unsigned int rows, width;
  int pitch;
  unsigned char* buffer;
  unsigned short numGrays;
  unsigned char pixelMode, paletteMode;
  void* palette;
};
struct GlyphSlotRec {
  void* library;
  void* face;
  GlyphSlotRec* next;
  unsigned int glyphIndex;
  Generic generic;
  GlyphMetrics metrics;
  Fixed linearHoriAdvance, linearVertAdvance;
  Vector advance;
  int format;
  Bitmap bitmap;
  int bitmapLeft, bitmapTop;
};
struct SizeMetrics {
  unsigned short xPpem, yPpem;
  Fixed xScale, yScale;
  Pos ascender, descender, height, maxAdvance;
};
struct SizeRec { void* face; Generic generic; SizeMetrics metrics; };
struct FaceRec {
  Long numFaces, faceIndex, faceFlags, styleFlags, numGlyphs;
  char* familyName;
  char* styleName;
  int numFixedSizes;
  void* availableSizes;
  int numCharmaps;
  void* charmaps;
  Generic generic;
  BBox bbox;
  unsigned short unitsPerEM;
  short ascender, descender, height, maxAdvanceWidth, maxAdvanceHeight, underlinePosition,
      underlineThickness;
  GlyphSlotRec* glyph;
  SizeRec* size;
};
// The records must match the library's layout; checked where it is known (64-bit Linux).
static_assert(sizeof(void*) != 8 || (offsetof(FaceRec, glyph) == 152 && offsetof(FaceRec, size) == 160 &&
                                     offsetof(GlyphSlotRec, bitmap) == 152 &&
                                     offsetof(GlyphSlotRec, bitmapLeft) == 192 &&
                                     offsetof(SizeRec, metrics) == 24));
constexpr long kFaceFlagKerning = 1L << 6;
constexpr int kLoadRender = 1 << 2;
constexpr unsigned char kPixelModeGray = 2;

struct Api {
  void* library = nullptr;
  Error (*Init_FreeType)(void**) = nullptr;
  Error (*New_Face)(void*, const char*, Long, FaceRec**) = nullptr;
  Error (*Done_Face)(FaceRec*) = nullptr;
  Error (*Set_Pixel_Sizes)(FaceRec*, unsigned, unsigned) = nullptr;
  unsigned (*Get_Char_Index)(FaceRec*, unsigned long) = nullptr;
  Error (*Load_Glyph)(FaceRec*, unsigned, int) = nullptr;
  Error (*Get_Kerning)(FaceRec*, unsigned, unsigned, unsigned, Vector*) = nullptr;

  static Api* Get() {
    static Api* api = [] () -> Api* {
      static Api a;
      void* lib = dlopen("libfreetype.so.6", RTLD_NOW | RTLD_LOCAL);
      if (!lib) lib = dlopen("libfreetype.so", RTLD_NOW | RTLD_LOCAL);
      if (!lib) {
        Log::Error("FreeType is not available; labels will not be drawn");
        return nullptr;
      }
      bool ok = true;
      auto bind = [&](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
        ok = ok && fn;
      };
      bind(a.Init_FreeType, "FT_Init_FreeType");
      bind(a.New_Face, "FT_New_Face");
      bind(a.Done_Face, "FT_Done_Face");
      bind(a.Set_Pixel_Sizes, "FT_Set_Pixel_Sizes");
      bind(a.Get_Char_Index, "FT_Get_Char_Index");
      bind(a.Load_Glyph, "FT_Load_Glyph");
      bind(a.Get_Kerning, "FT_Get_Kerning");
      if (!ok || a.Init_FreeType(&a.library) != 0) {
        Log::Error("FreeType could not be started; labels will not be drawn");
        return nullptr;
      }
      return &a;
    }();
    return api;
  }
};
}  // namespace ft

ft::FaceRec* FaceOf(void* f) { return static_cast<ft::FaceRec*>(f); }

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
    h *= 2;  // rows keep their place, so glyphs already packed stay valid
    data.resize(size_t(w) * size_t(h), 0);
  }
  x = shelfX;
  y = shelfY;
  for (int r = 0; r < bh; ++r) {
    const uint8_t* src = pitch >= 0 ? rows + r * pitch : rows + (bh - 1 - r) * -pitch;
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
  if (!tried[i]) {
    tried[i] = true;
    if (ft::Api* api = ft::Api::Get()) {
      std::string path = FindFontFile(FileOf(FontStyle(i)));
      ft::FaceRec* face = nullptr;
      if (!path.empty() && api->New_Face(api->library, path.c_str(), 0, &face) == 0) {
        faces[i].reset(new Font());
        faces[i]->file = path;
        faces[i]->face = face;
        faces[i]->hasKerning = (face->faceFlags & ft::kFaceFlagKerning) != 0;
      } else if (i == 0) {
        Log::Error("No font for labels: DejaVuSans.ttf was found neither in the system nor in the bundled fonts");
      }
    }
  }
  if (faces[i]) return faces[i].get();
  return i == 0 ? nullptr : Get(FontStyle::Normal);
}

Font::~Font() {
  if (face)
    if (ft::Api* api = ft::Api::Get()) api->Done_Face(FaceOf(face));
}

void Font::UseSize(int px) {
  if (px == currentSize) return;
  ft::Api::Get()->Set_Pixel_Sizes(FaceOf(face), 0, unsigned(px));
  currentSize = px;
}

LineMetrics Font::Line(int px) {
  px = std::clamp(px, 1, 512);
  if (auto it = lines.find(px); it != lines.end()) return it->second;
  UseSize(px);
  const ft::SizeMetrics& m = FaceOf(face)->size->metrics;
  LineMetrics l{float(m.ascender) / 64.0f, float(m.descender) / 64.0f, float(m.height) / 64.0f};
  lines[px] = l;
  return l;
}

const GlyphMetrics& Font::Glyph(char32_t c, int px) {
  px = std::clamp(px, 1, 512);
  uint64_t key = (uint64_t(c) << 10) | uint64_t(px);
  if (auto it = glyphs.find(key); it != glyphs.end()) return it->second;
  GlyphMetrics g;
  ft::Api* api = ft::Api::Get();
  UseSize(px);
  ft::FaceRec* f = FaceOf(face);
  if (api->Load_Glyph(f, api->Get_Char_Index(f, c), ft::kLoadRender) == 0) {
    const ft::GlyphSlotRec* slot = f->glyph;
    g.advance = float(slot->advance.x) / 64.0f;
    g.left = slot->bitmapLeft;
    g.top = slot->bitmapTop;
    const ft::Bitmap& b = slot->bitmap;
    if (b.width > 0 && b.rows > 0 && b.buffer && b.pixelMode == ft::kPixelModeGray &&
        GlyphAtlas::Shared().Add(int(b.width), int(b.rows), b.buffer, b.pitch, g.atlasX, g.atlasY)) {
      g.width = int(b.width);
      g.height = int(b.rows);
    }
  }
  return glyphs.emplace(key, g).first->second;
}

float Font::Kerning(char32_t a, char32_t b, int px) {
  if (!hasKerning) return 0;
  ft::Api* api = ft::Api::Get();
  UseSize(std::clamp(px, 1, 512));
  ft::FaceRec* f = FaceOf(face);
  ft::Vector k{0, 0};
  if (api->Get_Kerning(f, api->Get_Char_Index(f, a), api->Get_Char_Index(f, b), 0, &k) != 0) return 0;
  return float(k.x) / 64.0f;
}

}  // namespace Engine::UI
