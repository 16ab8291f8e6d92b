#include "toolkit/ui/UIUtils.h"

#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace Kesto::Toolkit {

bool UIUtils::IsInputBlocked(const Engine::Vector2& screenPosition) {
  return Test() ? Test()(screenPosition) : Engine::UI::EventSystem::IsPointerOverBlocker(screenPosition);
}

void UIUtils::AlignToWorldPosition(const Engine::Vector3& worldPosition, Engine::UI::RectTransform* uiObjectToAlign) {
  if (!uiObjectToAlign) return;
  Engine::Camera* cam = Engine::Camera::main();
  if (!cam) return;
  const Engine::Vector3 p = cam->WorldToViewportPoint(worldPosition);
  if (p.z <= 0) return;  // behind the camera
  Engine::Transform* parent = uiObjectToAlign->parent();
  Engine::UI::Canvas* canvas = parent ? parent->gameObject()->GetComponentInParent<Engine::UI::Canvas>() : nullptr;
  auto* canvasRect = canvas ? dynamic_cast<Engine::UI::RectTransform*>(canvas->transform()) : nullptr;
  if (!canvasRect) return;
  const Engine::Vector2 s = canvasRect->sizeDelta;
  // Settle the anchored position first, so the local position written now is the one that
  // counts even on an element that was never laid out.
  uiObjectToAlign->SyncPosition();
  uiObjectToAlign->localPosition = {p.x * s.x - s.x / 2, p.y * s.y - s.y / 2, 0};
}

void UIUtils::AlignToWorldObject(const Engine::Transform* worldObject, Engine::UI::RectTransform* uiObjectToAlign) {
  if (worldObject) AlignToWorldPosition(worldObject->position(), uiObjectToAlign);
}

}  // namespace Kesto::Toolkit
