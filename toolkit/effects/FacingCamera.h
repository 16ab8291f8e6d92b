#pragma once
// Billboard: the object takes the main camera's world rotation every frame, so it always shows
// the camera the same face.
#include "engine/scene/Component.h"

namespace Kesto::Toolkit {

class FacingCamera : public Engine::Component {
protected:
  // After every Update, so a camera moved this frame is already where it will be drawn from.
  void LateUpdate() override;
};

}  // namespace Kesto::Toolkit
