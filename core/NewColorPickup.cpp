#include "core/NewColorPickup.h"

#include "core/PaintBall.h"
#include "core/PaintController.h"
#include "engine/assets/Archive.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "toolkit/pooling/PoolsManager.h"

using namespace Engine;

VERMELO_COMPONENT(NewColorPickup, "NewColorPickup");

void NewColorPickup::Fields(Archive& ar) {
  ar("visual", visual);
  ar("rainbow", rainbow);
  ar("colorChangeDelay", colorChangeDelay);
  ar("ballsInColor", ballsInColor);
}

void NewColorPickup::Awake() { ChangeColor(); }

void NewColorPickup::Update() {
  if (Time::time() >= nextColorChangeTime) ChangeColor();
}

void NewColorPickup::ChangeColor() {
  if (PaintController* pc = PaintController::Instance()) currentColor = pc->GetRandomColor();
  if (visual)
    if (auto m = visual->material()) m->SetColor(currentColor);
  nextColorChangeTime = Time::time() + colorChangeDelay;
}

void NewColorPickup::OnPicked(PaintBall* byBall) {
  // The pickup goes at the end of the frame and the ball back to its pool at once; a second
  // ball in the same step, or the trigger's own report after the flight's sweep took the
  // ball, finds nothing to do.
  if (!byBall || IsDestroyed() || byBall->IsDestroyed() || !byBall->gameObject()->activeInHierarchy()) return;
  if (PaintController* pc = PaintController::Instance())
    pc->LendColor(rainbow ? std::nullopt : std::optional<Color>(currentColor), ballsInColor);
  byBall->SetColor(currentColor);
  byBall->Explode(transform()->position());
  // A burst listener may have emptied the level already, ball included.
  if (byBall->gameObject()->activeSelf()) Kesto::Toolkit::Pooling::PoolsManager::ReleaseObject(byBall->gameObject());
  ChangeColor();
  Destroy(gameObject());
}
