#include "core/NewColorPickup.h"

#include "core/PaintBall.h"
#include "core/PaintController.h"
#include "engine/assets/Archive.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"

using namespace Engine;

VERMELO_COMPONENT(NewColorPickup, "NewColorPickup");

void NewColorPickup::Fields(Archive& ar) {
  ar("visual", visual);
  ar("rainbow", rainbow);
  ar("colorChangeDelay", colorChangeDelay);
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
  // Both objects go at the end of the frame; a second ball in the same step finds nothing.
  if (!byBall || IsDestroyed() || byBall->IsDestroyed()) return;
  if (PaintController* pc = PaintController::Instance()) {
    if (rainbow)
      pc->ForceNoColor();
    else
      pc->ForceColor(currentColor);
  }
  byBall->SetColor(currentColor);
  byBall->Explode(transform()->position());
  // Consumed here rather than given back to its pool.
  Destroy(byBall->gameObject());
  ChangeColor();
  Destroy(gameObject());
}
