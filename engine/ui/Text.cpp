/*
 * Turns a string and its style fields into glyph quads. Layout runs LayoutText on the element's
 * canvas rectangle and keeps the result, and PopulateMesh makes one quad from each kept glyph. The
 * preferred sizes go past that cache and measure afresh on each call.
 */
#include "engine/ui/Text.h"

#include "engine/assets/Archive.h"
#include "engine/scene/ComponentRegistry.h"

namespace Engine::UI {

void Text::Fields(Archive& ar) {
  Graphic::Fields(ar);
  ar("text", text);
  ar("fontSize", fontSize);
  ar("fontStyle", fontStyle);
  ar("alignment", alignment);
  ar("richText", richText);
  ar("horizontalOverflow", horizontalOverflow);
  ar("lineSpacing", lineSpacing);
}

TextSettings Text::Settings() const {
  TextSettings s;
  s.fontSize = fontSize;
  s.color = color;
  s.style = fontStyle;
  s.alignment = alignment;
  s.richText = richText;
  s.wrap = horizontalOverflow == Overflow::Wrap;
  s.lineSpacing = lineSpacing;
  return s;
}

const TextLayout& Text::Layout() const {
  auto* rt = rectTransform();
  Rect box = rt ? rt->CanvasRect() : Rect{};
  TextSettings s = Settings();
  // The inputs are compared by value, so fields can be written directly without marking the layout
  // as stale.
  if (!hasCache || cachedText != text || !(cachedSettings == s) || !(cachedBox == box)) {
    cached = LayoutText(text, s, box);
    cachedText = text;
    cachedSettings = s;
    cachedBox = box;
    hasCache = true;
  }
  return cached;
}

// A width of 0 turns wrapping off in BreakLines.
float Text::preferredWidth() const { return MeasureText(text, Settings(), 0).x; }

float Text::preferredHeight() const {
  auto* rt = rectTransform();
  return MeasureText(text, Settings(), rt ? rt->CanvasRect().width : 0).y;
}

void Text::PopulateMesh(UIMesh& mesh, const Rect&, const Color& modulate) const {
  const GlyphAtlas& atlas = GlyphAtlas::Shared();
  mesh.atlas = &atlas;
  // UVs are taken now: the atlas may have grown since the layout was made.
  Vector2 texel(1.0f / float(atlas.width()), 1.0f / float(atlas.height()));
  for (const PlacedGlyph& g : Layout().glyphs) {
    Vector2 uv0 = Vector2(float(g.atlasX), float(g.atlasY)) * texel;
    // LayoutText makes the quad as large as the glyph's bitmap, so its size also gives the extent
    // in the atlas.
    Vector2 uv1 = uv0 + (g.max - g.min) * texel;
    mesh.AddQuad(g.min, g.max, uv0, uv1, (g.color * modulate).ToColor32());
  }
}

VERMELO_COMPONENT(Engine::UI::Text, "Text");

}  // namespace Engine::UI
