#pragma once
// An invisible click-catching layer: draws nothing and takes every pointer ray inside its
// rectangle.
#include "engine/ui/Graphic.h"

namespace Kesto::Toolkit::UI {

class UITouchable : public Engine::UI::Graphic {
public:
  bool Raycast(Engine::Vector2 canvasPoint) const override;

protected:
  void PopulateMesh(Engine::UI::UIMesh&, const Engine::UI::Rect&, const Engine::Color&) const override {}
};

}  // namespace Kesto::Toolkit::UI
