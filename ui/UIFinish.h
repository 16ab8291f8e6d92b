#pragma once
// The screen over the finished level: take a snapshot, share it, or go back to the gallery
// through the rating popup and the one-time reminder request.
#include <cstdint>

#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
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
  // Feedback of a snapshot taken: a white flash over the screen that fades, and a short note.
  Engine::Ref<Engine::UI::Image> flash;
  Engine::Ref<Engine::GameObject> savedNote;
  float flashDuration = 0.35f;
  float savedNoteDuration = 1.6f;
  // The screen under this one (the in-game screen): told to step aside ("Covered") while the
  // finish screen is up, so its header and turning band do not crowd "Well done!".
  Engine::Ref<Kesto::Toolkit::UI::UIMenuBase> coveredScreen;

  void Fields(Engine::Archive& ar) override;

  void Show() override;
  void Hide() override;
  // End of the show animation: points at the photo buttons when the player recoloured the level.
  void ShowAnimationEnd();
  // Bound to the screen's controls.
  void SnapShot();
  void SnapAndShare();
  void Continue();
  // The back key continues, as the phone's back button leaves a finished level.
  bool OnBack() override;

protected:
  void Update() override;

private:
  void SetCovered(bool covered);
  bool continued = false;
  float shotAt = -1;  // unscaled time of the last snapshot taken, -1 for none
};
