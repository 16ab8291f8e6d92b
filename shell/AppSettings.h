#pragma once
// The player's two switches, sound and vibration, kept in the saved record and applied to the
// audio cues and the vibration switch.
#include "engine/scene/UniqueInstance.h"

class SavedDataController;
class VermeloAudioManager;

class AppSettings : public Engine::UniqueInstance<AppSettings> {
public:
  Engine::Ref<SavedDataController> savedDataController;
  Engine::Ref<VermeloAudioManager> audioManager;

  void Fields(Engine::Archive& ar) override;

  bool VibrationsEnabled();
  void SetVibrationsEnabled(bool value);
  bool AudioEnabled();
  void SetAudioEnabled(bool value);

protected:
  void InitInstance() override;
};
