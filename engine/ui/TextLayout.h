#pragma once
// Label text to positioned glyphs: rich-text runs (<b>, <i>, <color=#RRGGBB[AA]> or a colour
// name, <size=N>; an unknown or broken tag stays as plain text), word wrapping inside a box
// (a word longer than a line breaks between letters), explicit line breaks, and alignment.
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"

namespace Engine::UI {

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

struct TextRun {
  std::string text;  // UTF-8
  Color color;
  FontStyle style = FontStyle::Normal;
  int size = 14;
};

// With rich text off the whole string is one run.
std::vector<TextRun> ParseRichText(const std::string& text, const Color& color, int size,
                                   FontStyle style, bool richText);

struct TextSettings {
  int fontSize = 14;
  Color color = Color::White();
  FontStyle style = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool richText = true;
  bool wrap = true;
  float lineSpacing = 1;
  bool operator==(const TextSettings&) const = default;
};

struct PlacedGlyph {
  Vector2 min{0, 0}, max{0, 0};  // in the box's coordinates (canvas pixels)
  int atlasX = 0, atlasY = 0;     // its pixels in the shared glyph atlas (size: max - min)
  Color color;
};

struct TextLayout {
  std::vector<PlacedGlyph> glyphs;
  std::vector<float> lineWidths;
  Vector2 size{0, 0};  // of the laid-out block
};

TextLayout LayoutText(const std::string& text, const TextSettings& settings, const Rect& box);
// Size of the text laid out in a box `maxWidth` wide (no wrapping when not positive).
Vector2 MeasureText(const std::string& text, const TextSettings& settings, float maxWidth = 0);

}  // namespace Engine::UI
