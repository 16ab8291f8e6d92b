/*
 * Checks text from the font up to the drawn mesh: measuring and wrapping, splitting marked-up text
 * into styled runs, and placing a label's glyph quads in its rectangle. Expected sizes come from
 * the font at run time, as multiples of a measured word or line, so no glyph widths are written
 * down here. The first two tests call free functions and need no scene. The last one builds a
 * canvas with a single label, and sets the shared time and screen state first because the expected
 * positions depend on an 800x600 screen.
 */
#include <gtest/gtest.h>

#include "engine/platform/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"

using namespace Engine;
using namespace Engine::UI;

namespace {

// Fields other than the size keep their defaults; the wrapping checks rely on `wrap` being on by
// default.
TextSettings Plain(int size = 20) {
  TextSettings s;
  s.fontSize = size;
  return s;
}

TEST(TextTest, FreeTypeMeasuresTextAndWrapsItInABox) {
  Font* font = Font::Get(FontStyle::Normal);
  // Fatal on purpose: the next line dereferences the font.
  ASSERT_NE(font, nullptr) << "FreeType and DejaVuSans are installed on every machine we build on";
  EXPECT_NE(font->path().find("DejaVuSans.ttf"), std::string::npos);
  ASSERT_NE(Font::Get(FontStyle::Bold), nullptr);

  Vector2 hello = MeasureText("Hello", Plain()), hi = MeasureText("Hi", Plain());
  EXPECT_GT(hi.x, 0);
  EXPECT_GT(hello.x, hi.x);
  // Height counts lines, not glyph shapes, so two different one-line words are equally high.
  EXPECT_EQ(hello.y, hi.y);
  EXPECT_NEAR(hello.y, font->Line(20).lineHeight, 1e-3f);
  EXPECT_GT(MeasureText("Hello", Plain(40)).x, 1.9f * hello.x);
  TextSettings bold = Plain();
  bold.style = FontStyle::Bold;
  EXPECT_GT(MeasureText("Hello", bold).x, hello.x);

  // Words move to the next line when they do not fit; no line is wider than the box.
  float width = hello.x * 1.3f;
  // At 1.3 words wide the box holds one word but not two, which need more than 2 widths, so three
  // words take three lines.
  TextLayout words = LayoutText("Hello Hello Hello", Plain(), {0, 0, width, 100});
  ASSERT_EQ(words.lineWidths.size(), 3u);
  for (float w : words.lineWidths) EXPECT_NEAR(w, hello.x, 0.5f) << "trailing spaces do not count";
  EXPECT_NEAR(words.size.y, 3 * font->Line(20).lineHeight, 1e-3f);

  // A `width` of 0 means no limit. `lines` counts empty lines too: "Hi\n\nHi" gives 3, and an
  // empty string still gives 1.
  struct Case {
    const char* text;
    float width;
    size_t lines;
  };
  // The unbroken word is about 3 widths long in a box of 2.5, so it is cut inside the word and the
  // remaining half goes to a second line.
  for (const Case& c : {Case{"Hello Hello", 0, 1},                  // no width: no wrapping
                        Case{"Hello\nHi", 1000, 2}, Case{"Hi\n\nHi", 1000, 3},
                        Case{"HelloHelloHello", hello.x * 2.5f, 2},  // one long word breaks
                        Case{"", 100, 1}}) {
    SCOPED_TRACE(c.text);
    TextLayout l = LayoutText(c.text, Plain(), {0, 0, c.width, 0});
    EXPECT_EQ(l.lineWidths.size(), c.lines);
    if (c.width > 0) {
      for (float w : l.lineWidths) EXPECT_LE(w, c.width + 0.01f);
    }
  }
  // Unwrapped text overflows its box instead.
  TextSettings overflow = Plain();
  overflow.wrap = false;
  // Same text and box as the three-line case above, so only the `wrap` flag can explain the single
  // line.
  EXPECT_EQ(LayoutText("Hello Hello Hello", overflow, {0, 0, width, 100}).lineWidths.size(), 1u);
}

TEST(TextTest, RichTextSplitsIntoStyledRuns) {
  const Color white = Color::White();
  const Color red{1, 0, 0, 1};
  struct Run {
    std::string text;
    Color color;
    FontStyle style;
    int size;
  };
  struct Case {
    std::string text;
    bool rich;
    std::vector<Run> runs;
  };
  // The base style is white, normal, size 14. Inner tags combine with or replace outer ones, and
  // closing a tag brings the outer value back: in "g, r, g" the third run has the first run's
  // green again. The hex alpha 80 is 128.
  for (const Case& c : std::vector<Case>{
           {"a<color=#ff0000>b</color>c", true,
            {{"a", white, FontStyle::Normal, 14}, {"b", red, FontStyle::Normal, 14}, {"c", white, FontStyle::Normal, 14}}},
           {"<b>x<i>y</i></b>", true, {{"x", white, FontStyle::Bold, 14}, {"y", white, FontStyle::BoldItalic, 14}}},
           {"<color=#00FF0080>g<color=red>r</color>g", true,
            {{"g", Color32(0, 255, 0, 128).ToColor(), FontStyle::Normal, 14}, {"r", red, FontStyle::Normal, 14},
             {"g", Color32(0, 255, 0, 128).ToColor(), FontStyle::Normal, 14}}},
           {"<size=30>big</size>", true, {{"big", white, FontStyle::Normal, 30}}},
           // Unknown, broken and unmatched tags stay as they are.
           {"<foo>a</b><color=#12>b<", true, {{"<foo>a</b><color=#12>b<", white, FontStyle::Normal, 14}}},
           {"<b>x</b>", false, {{"<b>x</b>", white, FontStyle::Normal, 14}}},
       }) {
    SCOPED_TRACE(c.text);
    auto runs = ParseRichText(c.text, white, 14, FontStyle::Normal, c.rich);
    // Fatal because the loop below indexes the expected runs by the same `i`.
    ASSERT_EQ(runs.size(), c.runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i].text, c.runs[i].text);
      EXPECT_TRUE(runs[i].color.ApproximatelyEquals(c.runs[i].color)) << i;
      EXPECT_EQ(runs[i].style, c.runs[i].style) << i;
      EXPECT_EQ(runs[i].size, c.runs[i].size) << i;
    }
  }
  // Tags take no room.
  EXPECT_EQ(MeasureText("<color=#ff0000>Hi</color>", Plain()).x, MeasureText("Hi", Plain()).x);
}

TEST(TextTest, LabelsDrawColouredGlyphsFromTheAtlasAlignedInTheirRectangle) {
  Time::Reset();
  Screen::SetSize(800, 600);
  Scene scene;
  auto* canvas = CreateUIObject("Canvas")->AddComponent<Canvas>();
  auto* go = CreateUIObject("Label", canvas->transform());
  auto* rt = static_cast<RectTransform*>(go->transform());
  rt->sizeDelta = {400, 100};  // (200, 250) to (600, 350)
  auto* label = go->AddComponent<Text>();
  label->fontSize = 32;
  label->color = {1, 1, 1, 0.5f};
  label->text = "<color=#ff0000>R</color>G";

  UIMesh mesh = label->BuildMesh();
  const GlyphAtlas& atlas = GlyphAtlas::Shared();
  EXPECT_EQ(mesh.atlas, &atlas);
  ASSERT_EQ(mesh.vertices.size(), 8u);
  EXPECT_EQ(mesh.vertices[0].color, Color32(255, 0, 0, 255)) << "the tag's colour replaces the label's";
  // The label's own alpha applies here: 0.5 * 255 = 127.5, cut to 127. Each glyph has four
  // vertices, so G starts at index 4.
  EXPECT_EQ(mesh.vertices[4].color, Color32(255, 255, 255, 127));
  // Upper left: the first glyph starts near the left edge, below the top.
  EXPECT_NEAR(mesh.vertices[0].position.x, 200, 4);
  EXPECT_LT(mesh.vertices[2].position.y, 350);
  EXPECT_GT(mesh.vertices[2].position.y, 350 - 32);
  // The glyph's pixels are in the atlas where its coordinates point.
  Vector2 uv = (mesh.vertices[0].uv + mesh.vertices[2].uv) * 0.5f;
  // Vertices 0 and 2 are opposite corners of the quad. Their coordinates are fractions of the
  // atlas, so multiplying by its size gives pixels; the loop then scans one row through the middle
  // of the R.
  int x0 = int(mesh.vertices[0].uv.x * float(atlas.width())), x1 = int(mesh.vertices[2].uv.x * float(atlas.width()));
  int y = int(uv.y * float(atlas.height()));
  int inked = 0;
  for (int x = x0; x < x1; ++x) inked += atlas.pixels()[size_t(y) * size_t(atlas.width()) + size_t(x)] > 128;
  EXPECT_GT(inked, 0);

  struct Case {
    TextAnchor anchor;
    float left, top;  // where the block's left edge and first line's top go, roughly
  };
  float w = label->preferredWidth();
  // The edges follow from the rectangle, with y pointing up: right-aligned text starts at 600 - w,
  // centred text at 400 - w / 2, and a block resting on the bottom has its top at 250 plus its
  // height.
  for (const Case& c : {Case{TextAnchor::UpperRight, 600 - w, 350}, Case{TextAnchor::MiddleCenter, 400 - w / 2, 300 + label->preferredHeight() / 2},
                        Case{TextAnchor::LowerLeft, 200, 250 + label->preferredHeight()}}) {
    label->alignment = c.anchor;
    auto& glyphs = label->Layout().glyphs;
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_NEAR(glyphs[0].min.x, c.left, 4) << int(c.anchor);
    EXPECT_LT(glyphs[0].max.y, c.top) << int(c.anchor);
    EXPECT_GT(glyphs[0].max.y, c.top - label->preferredHeight()) << int(c.anchor);
  }
  Screen::Reset();
}

}  // namespace
