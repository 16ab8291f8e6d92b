/*
 * Copies the main camera's rotation onto its own object in the late update.
 */
#include "toolkit/effects/FacingCamera.h"

#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Transform.h"

namespace Kesto::Toolkit {

void FacingCamera::LateUpdate() {
  // Without a main camera the object keeps its last rotation.
  if (Engine::Camera* cam = Engine::Camera::main()) transform()->SetRotation(cam->transform()->rotation());
}

VERMELO_COMPONENT(Kesto::Toolkit::FacingCamera, "FacingCamera");

}  // namespace Kesto::Toolkit
