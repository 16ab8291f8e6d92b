/*
 * Answers pointer hits from the canvas rectangle alone; an element without a rect transform is
 * never hit.
 */
#include "toolkit/ui/UITouchable.h"

#include "engine/scene/ComponentRegistry.h"

namespace Kesto::Toolkit::UI {

VERMELO_COMPONENT(Kesto::Toolkit::UI::UITouchable, "UITouchable");

bool UITouchable::Raycast(Engine::Vector2 canvasPoint) const {
  const Engine::UI::RectTransform* rt = rectTransform();
  return rt && rt->CanvasRect().Contains(canvasPoint);
}

}  // namespace Kesto::Toolkit::UI
