/*
 * Filters haptic requests by time and size, then hands a duration and amplitude to whatever
 * one-shot function is installed. The time and type of the last accepted pulse are static, so all
 * callers share one filter.
 */
#include "toolkit/vibration/VibrationManager.h"

#include <charconv>

#include "engine/base/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/time/Time.h"

namespace Kesto::Toolkit::Vibration {

VERMELO_COMPONENT(VibrationManager, "VibrationManager");

namespace {

// Shortest text that reads back as the same float, as the log has always shown it.
std::string FloatText(float v) {
  char buf[32];
  // to_chars writes no terminator, so the string's end comes from r.ptr; 32 characters hold the
  // shortest form of any float.
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

}  // namespace

std::string VibrationManager::TypeName(VibrationType type) {
  switch (type) {
    case VibrationType::SMALL: return "SMALL";
    case VibrationType::MEDIUM: return "MEDIUM";
    case VibrationType::BIG: return "BIG";
  }
  return std::to_string(int(type));
}

void VibrationManager::Vibrate(VibrationType type) {
  if (!Enabled) {
    if (LogEnabled) Engine::Log::Info("Vibration disabled");
    return;
  }
  const float now = Engine::Time::time();
  const float elapsed = now - lastVibrationFrameTime;
  // With MinDelay 0.1, a MEDIUM 0.04 s after a BIG is dropped, while a BIG after a MEDIUM passes.
  // A dropped request leaves the stored time alone, so repeated requests cannot extend the wait.
  if (MinDelay > elapsed && lastVibrationType >= type) {
    if (LogEnabled)
      Engine::Log::Info("Vibration ignored (lower or equal type " + TypeName(type) + " / " +
                        TypeName(lastVibrationType) + " and delay not done " + FloatText(elapsed) + ") ");
    return;
  }
  lastVibrationFrameTime = now;
  lastVibrationType = type;

  int64_t duration = 0;
  int32_t amplitude = -1;
  switch (type) {
    case VibrationType::SMALL: duration = AndroidSmallLen; amplitude = AndroidSmallAmplitude; break;
    case VibrationType::MEDIUM: duration = AndroidMediumLen; amplitude = AndroidMediumAmplitude; break;
    case VibrationType::BIG: duration = AndroidBigLen; amplitude = AndroidBigAmplitude; break;
  }
  if (androidOneShot) androidOneShot(duration, amplitude);
  if (LogEnabled) Engine::Log::Info("Vibrate " + TypeName(type));
}

}  // namespace Kesto::Toolkit::Vibration
