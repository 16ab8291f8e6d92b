/*
 * Turns the primary pointer into calls on the controller, either rotating the model or aiming and
 * throwing. The choice is made at the press and kept in rotating, so a drag that crosses the edge
 * of the band does not switch halfway. downValid ties each drag and release to a press that was
 * accepted. Rotate is independent of all this and advances on the fixed time step.
 */
#include "core/InputController.h"

#include "core/CoreController.h"
#include "engine/assets/Archive.h"
#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "toolkit/ui/UIUtils.h"

using namespace Engine;

VERMELO_COMPONENT(InputController, "InputController");
VERMELO_COMPONENT(Rotate, "Rotate");

void InputController::Fields(Archive& ar) {
  ar("core", core);
  ar("rotateHeight", rotateHeight);
  ar("refSize", refSize);
}

bool InputController::Rotating(const Vector2& position) const {
  if (core && core->CurrentState() == core->GS_LEVEL_ENDED.get()) return true;
  // With the default 0.2 and a screen 1000 pixels high, touches at y up to 200 rotate.
  return position.y <= rotateHeight * float(Screen::height());
}

Vector3 InputController::Normalize(const Vector2& position) const {
  // The result is an offset from the screen's centre in units of refSize: on a screen 1000 wide, x
  // = 750 gives 0.5 at the default 500. Zero would divide by zero, so it falls back to 1.
  float size = refSize != 0 ? refSize : 1;
  return {(position.x - float(Screen::width()) * 0.5f) / size,
          (position.y - float(Screen::height()) * 0.5f) / size, 0};
}

Vector3 InputController::AimDirection(const Vector2& position) const {
  Camera* cam = Camera::main();
  if (!cam && core) cam = core->cam.get();
  if (!cam) return {0, 0, 1};
  return cam->ScreenPointToRay(Vector3(position, 0)).direction;
}

void InputController::Update() {
  if (!core) return;
  Vector2 pos = Input::pointerPosition();
  // A press blocked by the interface does not set downValid, so the drag and release that follow
  // it are ignored too.
  if (Input::GetPointerDown() && !Kesto::Toolkit::UI::UIUtils::IsInputBlocked(pos)) {
    rotating = Rotating(pos);
    if (rotating) {
      core->Rotate(Normalize(pos), true);
    } else {
      Vector3 dir = AimDirection(pos);
      core->InputMove(dir);
      core->InputDown(dir);
    }
    downValid = true;
    return;
  }
  if (Input::GetPointer() && downValid) {
    if (rotating)
      core->Rotate(Normalize(pos), false);
    else
      core->InputMove(AimDirection(pos));
  } else if (Input::GetPointerUp() && downValid) {
    core->InputUp();
    downValid = false;
  }
}

void Rotate::Fields(Archive& ar) { ar("rotationSpeed", rotationSpeed); }

void Rotate::FixedUpdate() {
  angle += rotationSpeed * Time::fixedDeltaTime();
  // The rotation is set from the running angle, which replaces any tilt the object had.
  transform()->SetRotation(AngleAxis(angle, {0, 1, 0}));
}
