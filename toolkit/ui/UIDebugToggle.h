#pragma once
// The hidden switch of the debug panel. On a device it starts invisible (but tappable) and
// locked: a quick run of tryOpenTapCount taps, or a long press on the unlock button, brings up
// the password prompt, and only the exact password opens the panel. The password is a setting
// read at creation (see DebugPasswordSetting), never scene data.
#include <cstdint>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/InputField.h"
#include "toolkit/ui/UIHoldButton.h"

namespace Kesto::Toolkit::UI {

class UIDebugToggle : public Engine::Component {
public:
  // Designer data.
  Engine::Ref<Engine::UI::CanvasGroup> debugToggle;  // the switch; its button is on the same object
  Engine::Ref<Engine::GameObject> nonLockedPanel;
  Engine::Ref<Engine::GameObject> lockedPanel;
  Engine::Ref<Engine::GameObject> passwordPanel;
  bool lockInEditor = false;
  int32_t tryOpenTapCount = 5;
  float maxTryOpenDt = 0.5f;  // unscaled seconds between two taps of a run
  bool passwordLocked = true;
  Engine::Ref<UIHoldButton> holdUnlockButton;
  Engine::Ref<Engine::UI::InputField> passInput;
  Engine::Ref<Engine::UI::Button> passSumbitButton;
  bool forceUnlockHideToggle = false;

  // Run time.
  float lastTryOpenTime = 0;
  int32_t tryOpenCount = 0;
  bool isVisible = false;

  void Fields(Engine::Archive& ar) override;

  void SetEnabled(bool enabled);
  void ToggleClicked();
  void SubmitPassword();

protected:
  void Awake() override;

private:
  std::string password;  // from the setting; kept out of Fields so no scene file carries it
};

}  // namespace Kesto::Toolkit::UI
