#pragma once
// One reminder of the designer's lists: its texts, its icon and when it is due after the app
// went to the background, either a delay or the opening of a coming daily-art level.
#include <cstdint>
#include <string>

#include "engine/assets/Archive.h"
#include "engine/assets/Asset.h"

class NotificationReminder : public Engine::Asset {
public:
  static constexpr const char* DefaultSmallIcon = "icon_notification";

  std::string titleKey;
  std::string bodyKey;
  std::string smallIcon;  // empty: DefaultSmallIcon
  int32_t delayInSecondsToShowNotification = 0;
  bool setDateToNextDaily = false;
  int32_t numberOfNewUnlockedDailiesBeforeShowing = 1;  // 1 or more

  void Fields(Engine::Archive& ar) override {
    ar("titleKey", titleKey);
    ar("bodyKey", bodyKey);
    ar("smallIcon", smallIcon);
    ar("delayInSecondsToShowNotification", delayInSecondsToShowNotification);
    ar("setDateToNextDaily", setDateToNextDaily);
    ar("numberOfNewUnlockedDailiesBeforeShowing", numberOfNewUnlockedDailiesBeforeShowing);
  }

  const std::string& Icon() const {
    static const std::string fallback = DefaultSmallIcon;
    return smallIcon.empty() ? fallback : smallIcon;
  }
};
