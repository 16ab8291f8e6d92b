/*
 * Opens and closes the debug panels from taps, a long press or a submitted password. All three
 * routes end in SetEnabled, which derives every panel's state and the switch's alpha from its
 * argument and passwordLocked. Anything that changes passwordLocked must therefore call SetEnabled
 * afterwards, as Awake and SubmitPassword do.
 */
#include "toolkit/ui/UIDebugToggle.h"

#include "engine/assets/Archive.h"
#include "engine/platform/Application.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/time/Time.h"
#include "toolkit/ui/DebugPasswordSetting.h"

namespace Kesto::Toolkit::UI {

VERMELO_COMPONENT(Kesto::Toolkit::UI::UIDebugToggle, "UIDebugToggle");

void UIDebugToggle::Fields(Engine::Archive& ar) {
  ar("debugToggle", debugToggle);
  ar("nonLockedPanel", nonLockedPanel);
  ar("lockedPanel", lockedPanel);
  ar("passwordPanel", passwordPanel);
  ar("lockInEditor", lockInEditor);
  ar("tryOpenTapCount", tryOpenTapCount);
  ar("maxTryOpenDt", maxTryOpenDt);
  ar("holdUnlockButton", holdUnlockButton);
  ar("passInput", passInput);
  ar("passSumbitButton", passSumbitButton);
  ar("forceUnlockHideToggle", forceUnlockHideToggle);
}

void UIDebugToggle::Awake() {
  password = DebugPasswordSetting::Read();
  passwordLocked = Engine::Application::isEditor() ? lockInEditor : true;
  // Has to follow the line that sets passwordLocked, since the switch's starting alpha depends on
  // it.
  SetEnabled(false);
  if (Engine::UI::CanvasGroup* group = debugToggle.get())
    if (auto* button = group->GetComponent<Engine::UI::Button>())
      button->onClick.AddListener(this, &UIDebugToggle::ToggleClicked);
  if (Engine::UI::Button* submit = passSumbitButton.get())
    submit->onClick.AddListener(this, &UIDebugToggle::SubmitPassword);
  if (UIHoldButton* hold = holdUnlockButton.get()) hold->onHold.AddListener(this, [this] { SetEnabled(true); });
}

// While enabled, passwordLocked picks between passwordPanel and lockedPanel, and nonLockedPanel is
// on in both cases. While disabled all three are off, and the switch stays visible only if
// unlocked and forceUnlockHideToggle is not set.
void UIDebugToggle::SetEnabled(bool enabled) {
  if (auto* go = lockedPanel.get()) go->SetActive(enabled && !passwordLocked);
  if (auto* go = passwordPanel.get()) go->SetActive(enabled && passwordLocked);
  if (auto* go = nonLockedPanel.get()) go->SetActive(enabled);
  if (Engine::UI::CanvasGroup* group = debugToggle.get())
    group->alpha = enabled || (!passwordLocked && !forceUnlockHideToggle) ? 1.0f : 0.0f;
  isVisible = enabled;
}

void UIDebugToggle::ToggleClicked() {
  if (isVisible) {
    SetEnabled(false);
    return;
  }
  if (!passwordLocked) {
    SetEnabled(true);
    return;
  }
  const float now = Engine::Time::unscaledTime();
  // The gap is measured from the previous tap, not from the start of the run. With 5 taps and 0.5
  // s, taps at 0, 0.4, 0.8, 1.2 and 1.6 open the prompt, while a pause of 0.6 s makes the next tap
  // number 1 again.
  tryOpenCount = now - lastTryOpenTime > maxTryOpenDt ? 1 : tryOpenCount + 1;
  lastTryOpenTime = now;
  if (tryOpenCount >= tryOpenTapCount) {
    tryOpenCount = 0;  // the next opening needs a full run of taps again
    SetEnabled(true);
  }
}

void UIDebugToggle::SubmitPassword() {
  Engine::UI::InputField* input = passInput.get();
  // A wrong password changes nothing, so the prompt stays up for another try.
  if (!input || !DebugPasswordSetting::Matches(input->text, password)) return;
  passwordLocked = false;
  SetEnabled(true);
}

}  // namespace Kesto::Toolkit::UI
