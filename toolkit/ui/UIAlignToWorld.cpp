/*
 * Keeps interface elements over a world position by handing their rectangle to UIUtils. Start
 * aligns once and Update repeats it while keepAligned is set, both through AlignNow. OwnRect
 * supplies the rectangle, filling an unset reference and leaving a set one alone.
 */
#include "toolkit/ui/UIAlignToWorld.h"

#include "engine/assets/Archive.h"
#include "engine/scene/ComponentRegistry.h"
#include "toolkit/ui/UIUtils.h"

namespace Kesto::Toolkit {

VERMELO_COMPONENT(Kesto::Toolkit::UIAlignToWorldPosition, "UIAlignToWorldPosition");
VERMELO_COMPONENT(Kesto::Toolkit::UIAlignToWorldTarget, "UIAlignToWorldTarget");

namespace {
// The cast gives null on a plain transform; the reference then stays empty and the lookup is tried
// again on the next call.
Engine::UI::RectTransform* OwnRect(Engine::Ref<Engine::UI::RectTransform>& rect, Engine::Component* self) {
  if (!rect) rect.Reset(dynamic_cast<Engine::UI::RectTransform*>(self->transform()));
  return rect.get();
}
}  // namespace

void UIAlignToWorldPosition::Fields(Engine::Archive& ar) {
  ar("targetPosition", targetPosition);
  ar("keepAligned", keepAligned);
  ar("rectTransform", rectTransform);
}

void UIAlignToWorldPosition::Start() { AlignNow(); }

void UIAlignToWorldPosition::Update() {
  if (keepAligned) AlignNow();
}

void UIAlignToWorldPosition::AlignNow() { UIUtils::AlignToWorldPosition(targetPosition, OwnRect(rectTransform, this)); }

void UIAlignToWorldTarget::Fields(Engine::Archive& ar) {
  ar("target", target);
  ar("keepAligned", keepAligned);
  ar("rectTransform", rectTransform);
}

void UIAlignToWorldTarget::Start() { AlignNow(); }

void UIAlignToWorldTarget::Update() {
  if (keepAligned) AlignNow();
}

// The target is resolved on each call, so one assigned after Start is picked up by the next
// alignment.
void UIAlignToWorldTarget::AlignNow() {
  if (Engine::Transform* t = target.get()) UIUtils::AlignToWorldObject(t, OwnRect(rectTransform, this));
}

}  // namespace Kesto::Toolkit
