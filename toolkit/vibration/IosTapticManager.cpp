#include "toolkit/vibration/IosTapticManager.h"

namespace Kesto::Toolkit::Vibration {

// No haptic engine to reach from an Android build.
void IosTapticManager::Notification(NotificationFeedback) {}
void IosTapticManager::Impact(ImpactFeedback) {}
void IosTapticManager::Selection() {}
bool IosTapticManager::IsSupport() { return false; }

}  // namespace Kesto::Toolkit::Vibration
