#pragma once
// A label: text in the DejaVu face at a pixel size, coloured, aligned in its rectangle and
// wrapped at its width (or let run past it). With rich text on, <b>, <i>, <color=..> and
// <size=..> tags style parts of it. Glyphs come from the shared glyph atlas.
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"

namespace Engine::UI {

class Text : public Graphic {
public:
  enum class Overflow { Wrap, Overflow };

  std::string text;
  int fontSize = 14;
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool richText = true;
  Overflow horizontalOverflow = Overflow::Wrap;
  float lineSpacing = 1;

  void Fields(Archive& ar) override;

  // Size the text takes: on one line per paragraph, and wrapped at the current width.
  float preferredWidth() const;
  float preferredHeight() const;
  // The layout for the current rectangle (cached until something changes).
  const TextLayout& Layout() const;

protected:
  void PopulateMesh(UIMesh& mesh, const Rect& r, const Color& modulate) const override;

private:
  TextSettings Settings() const;
  mutable TextLayout cached;
  mutable std::string cachedText;
  mutable TextSettings cachedSettings;
  mutable Rect cachedBox;
  mutable bool hasCache = false;
};

}  // namespace Engine::UI
