#pragma once
// The screen over the finished level: take a snapshot, share it, or go back to the gallery
// through the rating popup and the one-time reminder request.
#include <cstdint>

#include "engine/render/Camera.h"
#include "ui/UIMenu.h"

class UIShare;
class UIRate;

class UIFinish : public UIMenu {
public:
  // Designer data; the last four are kept for the scene but not used.
  Engine::Ref<UIShare> uiShare;
  Engine::Ref<UIRate> uiRate;
  float showTime = 0;
  Engine::Ref<Engine::Camera> screenShotCam;
  int32_t resWidth = 0;
  int32_t resHeight = 0;

  void Fields(Engine::Archive& ar) override;

  void Show() override;
  // End of the show animation: points at the photo buttons when the player recoloured the level.
  void ShowAnimationEnd();
  // Bound to the screen's controls.
  void SnapShot();
  void SnapAndShare();
  void Continue();
  // The back key continues, as the phone's back button leaves a finished level.
  bool OnBack() override;

private:
  bool continued = false;
};
