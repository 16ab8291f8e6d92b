#pragma once
// The screen over the finished level: take a snapshot, share it, or go back to the gallery
// through the rating popup and the one-time reminder request.
#include <cstdint>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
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
  // While the screen is up the model is framed under `modelTop` and over `modelBottom` (the
  // title and the panel) with `modelMargin` canvas pixels to spare: the game camera glides back
  // and aside as far as that needs, in `modelFrameDuration` seconds, and is put back on Hide.
  // Without both, or in AR, the camera stays where it is.
  Engine::Ref<Engine::UI::RectTransform> modelTop;
  Engine::Ref<Engine::UI::RectTransform> modelBottom;
  float modelMargin = 24;
  float modelFrameDuration = 0.35f;

  // Where the camera at `home` goes so the points fall within the viewport box [x0,x1] x [y0,y1]
  // (bottom-up): back along its view just enough for them to fit, then aside just enough for
  // them to be inside (centred on an axis where they fill it). Points already inside: `home`.
  static Engine::Vector3 FramedPosition(Engine::Camera& cam, Engine::Vector3 home,
                                        const std::vector<Engine::Vector3>& points, float x0, float x1, float y0,
                                        float y1);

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
  void OnDisable() override;

private:
  void SetCovered(bool covered);
  void StartFraming();
  bool AimFraming();  // works out framedTo for the screen as it is now
  void StopFraming();
  Engine::Ref<Engine::Camera> framedCam;  // set while the camera is moved
  Engine::Vector3 framedFrom{0}, framedTo{0};
  float framedAt = 0;  // unscaled time the glide began
  int framedWidth = 0, framedHeight = 0;
  bool continued = false;
  float shotAt = -1;  // unscaled time of the last snapshot taken, -1 for none
};
