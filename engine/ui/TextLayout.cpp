/*
 * Turns a string into glyphs placed in a box. ParseRichText splits it into runs of one colour,
 * style and size, Shape decodes the runs into characters with advances, AddKerning adjusts those,
 * BreakLines sets pen positions and lines, and LayoutText aligns the lines. The order matters:
 * breaking needs the kerned advances, and alignment needs the finished line widths. MeasureText
 * takes the same path and keeps only the size.
 */
#include "engine/ui/TextLayout.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace Engine::UI {

namespace {

// Decodes one UTF-8 character at i and moves i past it. Broken input also moves i by at least one
// byte, which is what lets the loop in Shape end.
char32_t NextCodepoint(const std::string& s, size_t& i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = byte(i);
  int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
  // True for a byte that cannot start a character and for a sequence cut off by the end of the
  // string; only that one byte is skipped.
  if (extra < 0 || i + size_t(extra) >= s.size() + (extra == 0 ? 1 : 0)) {
    ++i;
    return extra == 0 ? c : 0xFFFD;  // a broken sequence shows as the replacement mark
  }
  // The shifted mask keeps the payload of the lead byte. For C3 A9, extra is 1 and the mask 1F:
  // 0xC3 gives 3, and 3 << 6 | 0x29 is 0xE9, the letter é.
  char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    unsigned char cc = byte(i + size_t(k));
    if ((cc >> 6) != 2) {
      // Stops at the byte that did not fit, so it is decoded as a character of its own next time.
      i += size_t(k);
      return 0xFFFD;
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  i += size_t(extra) + 1;
  return cp;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = char(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

bool ParseColor(std::string v, Color& out) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  if (!v.empty() && v[0] == '#') {
    std::string hex = v.substr(1);
    // Other lengths, such as a three-digit short form, are refused, and the caller then leaves the
    // tag in the text.
    if (hex.size() != 6 && hex.size() != 8) return false;
    // Alpha starts at 255, so six digits mean opaque: #ff8000 gives 255, 128, 0, 255.
    int bytes[4] = {0, 0, 0, 255};
    for (size_t k = 0; k < hex.size(); k += 2) {
      int hi = HexDigit(hex[k]), lo = HexDigit(hex[k + 1]);
      if (hi < 0 || lo < 0) return false;
      bytes[k / 2] = hi * 16 + lo;
    }
    out = Color32(uint8_t(bytes[0]), uint8_t(bytes[1]), uint8_t(bytes[2]), uint8_t(bytes[3])).ToColor();
    return true;
  }
  static const std::pair<const char*, Color> names[] = {
      {"white", {1, 1, 1, 1}},  {"black", {0, 0, 0, 1}},      {"red", {1, 0, 0, 1}},
      {"green", {0, 0.5f, 0, 1}}, {"lime", {0, 1, 0, 1}},     {"blue", {0, 0, 1, 1}},
      {"yellow", {1, 1, 0, 1}}, {"cyan", {0, 1, 1, 1}},       {"magenta", {1, 0, 1, 1}},
      {"orange", {1, 0.65f, 0, 1}}, {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}},
  };
  for (auto& [name, c] : names)
    if (v == name) {
      out = c;
      return true;
    }
  return false;
}

FontStyle StyleOf(int bold, int italic) {
  if (bold > 0 && italic > 0) return FontStyle::BoldItalic;
  if (bold > 0) return FontStyle::Bold;
  if (italic > 0) return FontStyle::Italic;
  return FontStyle::Normal;
}

struct Char {
  char32_t cp;
  Color color;
  FontStyle style;
  int size;
  float x = 0;        // pen position on its line
  float advance = 0;
  // Null for line breaks and when there is no font; LayoutText places nothing for such characters.
  const GlyphMetrics* glyph = nullptr;
};

struct Line {
  size_t begin = 0, end = 0;  // chars [begin, end)
  float width = 0;            // up to the last non-space letter
  LineMetrics metrics;
};

LineMetrics MetricsFor(FontStyle style, int size) {
  if (Font* f = Font::Get(style)) return f->Line(size);
  return {0.8f * float(size), -0.2f * float(size), 1.15f * float(size)};  // no font: estimates
}

bool IsSpace(char32_t c) { return c == ' ' || c == '\t'; }

std::vector<Char> Shape(const std::string& text, const TextSettings& s) {
  std::vector<Char> chars;
  for (const TextRun& run : ParseRichText(text, s.color, s.fontSize, s.style, s.richText)) {
    Font* font = Font::Get(run.style);
    for (size_t i = 0; i < run.text.size();) {
      char32_t cp = NextCodepoint(run.text, i);
      // Dropped so that a CR LF pair makes one line break.
      if (cp == '\r') continue;
      Char c{cp, run.color, run.style, run.size};
      if (cp != '\n') {
        // Only the local copy changes: a tab takes the glyph and advance of a space, while c.cp
        // stays a tab.
        if (cp == '\t') cp = ' ';
        if (font) {
          c.glyph = &font->Glyph(cp, run.size);
          c.advance = c.glyph->advance;
        } else {
          c.advance = 0.55f * float(run.size);
        }
      }
      chars.push_back(c);
    }
  }
  return chars;
}

void AddKerning(std::vector<Char>& chars) {
  for (size_t i = 1; i < chars.size(); ++i) {
    const Char &a = chars[i - 1], &b = chars[i];
    // A pair is kerned only within one style and size. The correction goes into the left
    // character's advance, so BreakLines needs no step for it.
    if (a.cp == '\n' || b.cp == '\n' || a.style != b.style || a.size != b.size) continue;
    if (Font* f = Font::Get(a.style)) chars[i - 1].advance += f->Kerning(a.cp, b.cp, a.size);
  }
}

std::vector<Line> BreakLines(std::vector<Char>& chars, float maxWidth, const TextSettings& s) {
  bool wrap = s.wrap && maxWidth > 0;
  const float slack = 0.01f;  // float sums must not wrap a line that fits exactly
  std::vector<Line> lines;
  Line line;
  float x = 0;
  auto finish = [&](size_t end) {
    line.end = end;
    line.width = 0;
    // Trailing spaces stay in the line but not in its width, so they do not shift centred or
    // right-aligned text.
    for (size_t k = line.begin; k < end; ++k)
      if (!IsSpace(chars[k].cp) && chars[k].cp != '\n') line.width = chars[k].x + chars[k].advance;
    lines.push_back(line);
    line = Line{};
    line.begin = end;
    x = 0;
  };
  size_t i = 0;
  while (i < chars.size()) {
    if (chars[i].cp == '\n') {
      finish(i);
      // Steps over the line break, which belongs to neither line. A text ending in one gets an
      // empty last line.
      line.begin = ++i;
      continue;
    }
    if (IsSpace(chars[i].cp)) {
      chars[i].x = x;
      x += chars[i].advance;
      ++i;
      continue;
    }
    size_t j = i;
    float word = 0;
    while (j < chars.size() && chars[j].cp != '\n' && !IsSpace(chars[j].cp)) word += chars[j++].advance;
    // At a width of 100 with x at 70, a word of 40 would reach 110 and moves to a new line. At x =
    // 0 it stays, since a new line would give it no more room.
    if (wrap && x > 0 && x + word > maxWidth + slack) {
      // The spaces before the word stay at the end of the previous line.
      finish(i);
    }
    for (size_t k = i; k < j; ++k) {
      // A word wider than the box is broken between letters. The test k > line.begin leaves at
      // least one character on each line, however narrow the box.
      if (wrap && k > line.begin && x > 0 && x + chars[k].advance > maxWidth + slack) finish(k);
      chars[k].x = x;
      x += chars[k].advance;
    }
    i = j;
  }
  // Runs for empty text too, which therefore has one empty line and its height.
  finish(chars.size());
  for (Line& l : lines) {
    l.metrics = MetricsFor(s.style, s.fontSize);
    bool first = true;
    for (size_t k = l.begin; k < l.end; ++k) {
      LineMetrics m = MetricsFor(chars[k].style, chars[k].size);
      // The base metrics serve only empty lines. The first character replaces them, so a line of
      // small text is not held to the base height. Descenders are negative, hence the min below.
      if (first) l.metrics = m;
      first = false;
      l.metrics.ascender = std::max(l.metrics.ascender, m.ascender);
      l.metrics.descender = std::min(l.metrics.descender, m.descender);
      l.metrics.lineHeight = std::max(l.metrics.lineHeight, m.lineHeight);
    }
  }
  return lines;
}

}  // namespace

std::vector<TextRun> ParseRichText(const std::string& text, const Color& color, int size,
                                   FontStyle style, bool richText) {
  std::vector<TextRun> runs;
  if (!richText) {
    runs.push_back({text, color, style, size});
    return runs;
  }
  // Counts instead of flags let tags nest: after two opening b tags and one closing one the text
  // is still bold. A bold or italic base style counts as one open tag.
  int bold = style == FontStyle::Bold || style == FontStyle::BoldItalic ? 1 : 0;
  int italic = style == FontStyle::Italic || style == FontStyle::BoldItalic ? 1 : 0;
  std::vector<Color> colors{color};
  std::vector<int> sizes{size};
  std::string pending;
  auto flush = [&] {
    if (pending.empty()) return;
    TextRun run{pending, colors.back(), StyleOf(bold, italic), sizes.back()};
    // A tag that changed nothing would split the text for no reason, so equal neighbours are
    // joined.
    if (!runs.empty() && runs.back().color == run.color && runs.back().style == run.style &&
        runs.back().size == run.size)
      runs.back().text += pending;
    else
      runs.push_back(std::move(run));
    pending.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '<') {
      size_t close = text.find('>', i + 1);
      if (close != std::string::npos) {
        std::string tag = text.substr(i + 1, close - i - 1);
        std::string lower = tag;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        bool known = true;
        Color c;
        // Each branch flushes before it changes the state, so text collected so far keeps its old
        // look. Closing tags are accepted only while something is open, which keeps the base
        // colour and size on their stacks. A size has at most three digits, so stoi cannot
        // overflow; 900 is clamped to 512.
        if (lower == "b") { flush(); ++bold; }
        else if (lower == "/b" && bold > 0) { flush(); --bold; }
        else if (lower == "i") { flush(); ++italic; }
        else if (lower == "/i" && italic > 0) { flush(); --italic; }
        else if (lower.rfind("color=", 0) == 0 && ParseColor(lower.substr(6), c)) { flush(); colors.push_back(c); }
        else if (lower == "/color" && colors.size() > 1) { flush(); colors.pop_back(); }
        else if (lower.rfind("size=", 0) == 0 && lower.size() > 5 &&
                 std::all_of(lower.begin() + 5, lower.end(), [](unsigned char d) { return std::isdigit(d); }) &&
                 lower.size() < 9) { flush(); sizes.push_back(std::clamp(std::stoi(lower.substr(5)), 1, 512)); }
        else if (lower == "/size" && sizes.size() > 1) { flush(); sizes.pop_back(); }
        else known = false;
        if (known) {
          i = close;
          continue;
        }
      }
    }
    // Unknown tags and a lone '<' end up here as ordinary text.
    pending += text[i];
  }
  flush();
  return runs;
}

TextLayout LayoutText(const std::string& text, const TextSettings& s, const Rect& box) {
  TextLayout out;
  std::vector<Char> chars = Shape(text, s);
  AddKerning(chars);
  std::vector<Line> lines = BreakLines(chars, box.width, s);
  float spacing = std::isfinite(s.lineSpacing) ? s.lineSpacing : 1.0f;
  float total = 0;
  for (const Line& l : lines) {
    total += l.metrics.lineHeight * spacing;
    out.size.x = std::max(out.size.x, l.width);
    out.lineWidths.push_back(l.width);
  }
  out.size.y = total;
  // The alignment is read as rows of three: 5 gives h = 2 and v = 1, right and middle.
  int h = int(s.alignment) % 3, v = int(s.alignment) / 3;
  // y grows upwards. In a box from 0 to 100 with a total of 40, the text starts at 100, 70 or 40
  // for top, middle and bottom.
  float top = v == 0 ? box.y + box.height : v == 1 ? box.y + box.height * 0.5f + total * 0.5f : box.y + total;
  float baseline = top;
  for (size_t n = 0; n < lines.size(); ++n) {
    const Line& l = lines[n];
    // The first baseline lies one ascender below the top, later ones a line height further down:
    // from 100, with an ascender of 16 and a line height of 23, they are 84 and 61.
    baseline -= n == 0 ? l.metrics.ascender : l.metrics.lineHeight * spacing;
    float left = h == 0 ? box.x : h == 1 ? box.x + (box.width - l.width) * 0.5f : box.x + box.width - l.width;
    left = std::round(left);  // whole pixels keep glyphs sharp
    float base = std::round(baseline);
    for (size_t k = l.begin; k < l.end; ++k) {
      const Char& c = chars[k];
      // Glyphs with an empty bitmap need no quad; their advance already counted in the pen
      // positions.
      if (!c.glyph || c.glyph->width == 0) continue;
      PlacedGlyph g;
      // The pen position is rounded by itself, which keeps each glyph on whole pixels. A bitmap
      // with top 15 and height 19 starts 4 below the baseline.
      g.min = {left + std::round(c.x) + float(c.glyph->left), base + float(c.glyph->top - c.glyph->height)};
      g.max = g.min + Vector2(float(c.glyph->width), float(c.glyph->height));
      g.atlasX = c.glyph->atlasX;
      g.atlasY = c.glyph->atlasY;
      g.color = c.color;
      out.glyphs.push_back(g);
    }
  }
  return out;
}

Vector2 MeasureText(const std::string& text, const TextSettings& s, float maxWidth) {
  // The box height of 0 has no effect on the size, only on where the glyphs would go.
  return LayoutText(text, s, {0, 0, maxWidth, 0}).size;
}

}  // namespace Engine::UI
