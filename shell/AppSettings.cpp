/*
 * Applies the stored sound and vibration choices when the instance is initialised, and on each
 * change updates the running game first, then the saved record, then saves. Without a saved data
 * controller both getters answer true, and the setters still act on the running game but store
 * nothing.
 */
#include "shell/AppSettings.h"

#include "core/VermeloAudioManager.h"
#include "engine/assets/Archive.h"
#include "engine/base/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "shell/SavedDataController.h"
#include "toolkit/vibration/VibrationManager.h"

using Kesto::Toolkit::Vibration::VibrationManager;

VERMELO_COMPONENT(AppSettings, "AppSettings");

void AppSettings::Fields(Engine::Archive& ar) {
  ar("savedDataController", savedDataController);
  ar("audioManager", audioManager);
}

void AppSettings::InitInstance() {
  // Returning here leaves the vibration switch and the audio manager as they were, so no default
  // is forced on them.
  if (!savedDataController) {
    Engine::Log::Error("AppSettings has no saved data controller");
    return;
  }
  VibrationManager::Enabled = VibrationsEnabled();
  VibrationManager::LogEnabled = false;
  if (audioManager) audioManager->SetAudioEnabled(AudioEnabled());
}

bool AppSettings::VibrationsEnabled() {
  return savedDataController ? savedDataController->SavedData().vibrationEnabled : true;
}

void AppSettings::SetVibrationsEnabled(bool value) {
  VibrationManager::Enabled = value;
  if (!savedDataController) return;
  savedDataController->SavedData().vibrationEnabled = value;
  savedDataController->SaveData();
}

bool AppSettings::AudioEnabled() {
  return savedDataController ? savedDataController->SavedData().audioEnabled : true;
}

void AppSettings::SetAudioEnabled(bool value) {
  if (audioManager) audioManager->SetAudioEnabled(value);
  if (!savedDataController) return;
  savedDataController->SavedData().audioEnabled = value;
  savedDataController->SaveData();
}
