#pragma once
// Lets the screen turn with the device only when the player has auto-rotate switched on in
// the Android settings. The setting is read again every time the app gains focus, since the
// player may have changed it while away.
#include "engine/scene/Component.h"

namespace Kesto::Toolkit {

class ScreenAutorotation : public Engine::Component {
protected:
  // Android only. A failing settings query is not caught: it reaches the focus notification.
  void OnApplicationFocus(bool hasFocus) override;

private:
  static bool IsDeviceAutoRotationOn();
};

}  // namespace Kesto::Toolkit
