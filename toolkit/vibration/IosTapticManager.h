#pragma once
// The iOS haptic entry points. This build is for Android (and its desktop stand-in), so they do
// nothing and IsSupport answers false; an iOS build forwards them to native hooks of the same
// shape (notification type, impact style, selection, support query).
#include "toolkit/vibration/ImpactFeedback.h"
#include "toolkit/vibration/NotificationFeedback.h"

namespace Kesto::Toolkit::Vibration {

class IosTapticManager {
public:
  IosTapticManager() = delete;

  static void Notification(NotificationFeedback feedback);
  static void Impact(ImpactFeedback feedback);
  static void Selection();
  static bool IsSupport();
};

}  // namespace Kesto::Toolkit::Vibration
