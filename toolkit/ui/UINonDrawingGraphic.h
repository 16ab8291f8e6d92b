#pragma once
// An interface element that draws nothing but takes pointer rays by the usual rules (its
// raycastTarget flag, its rectangle): a hit area for buttons with no picture.
#include "engine/ui/Graphic.h"

class UINonDrawingGraphic : public Engine::UI::Graphic {
protected:
  void PopulateMesh(Engine::UI::UIMesh&, const Engine::UI::Rect&, const Engine::Color&) const override {}
};
