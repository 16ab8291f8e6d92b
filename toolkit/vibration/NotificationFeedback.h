#pragma once
// Kind of an iOS notification haptic.
namespace Kesto::Toolkit::Vibration {

enum class NotificationFeedback { Success = 0, Warning = 1, Error = 2 };

}  // namespace Kesto::Toolkit::Vibration
