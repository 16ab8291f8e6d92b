#pragma once
// The level catalogue and the shell's tuning numbers: the gallery's groups in display order,
// the daily-art group, rewards and the thresholds of the rating and notification prompts.
// CheckLevels is the designers' consistency check of the catalogue; the game never calls it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "shell/LevelGroup.h"
#include "shell/NotificationReminder.h"

class MetaDef : public Engine::Asset {
public:
  std::vector<std::shared_ptr<LevelGroup>> levelsGroups;
  std::shared_ptr<LevelGroup> dailyLevelGroup;  // may be absent
  int64_t levelCurrencyReward = 1;
  int32_t currencyMaxAnimationCount = 10;
  int64_t askRateMinLevel = 0;
  int32_t askRateAgainDeltaLevel = 0;
  int64_t askNotificationPermissionMinLevel = 0;
  // Reminder records by name; a listed record of another type fails the load.
  std::vector<std::shared_ptr<NotificationReminder>> noDailyArtNotificationReminders;
  std::vector<std::shared_ptr<NotificationReminder>> dailyArtNotificationReminders;

  void Fields(Engine::Archive& ar) override {
    ar("levelsGroups", levelsGroups);
    ar("dailyLevelGroup", dailyLevelGroup);
    ar("levelCurrencyReward", levelCurrencyReward);
    ar("currencyMaxAnimationCount", currencyMaxAnimationCount);
    ar("askRateMinLevel", askRateMinLevel);
    ar("askRateAgainDeltaLevel", askRateAgainDeltaLevel);
    ar("askNotificationPermissionMinLevel", askNotificationPermissionMinLevel);
    ar("noDailyArtNotificationReminders", noDailyArtNotificationReminders);
    ar("dailyArtNotificationReminders", dailyArtNotificationReminders);
  }

  enum class CheckResult : int32_t { None = 0, Success = 1, Warning = 2, Error = 4 };

  static bool HasFlag(CheckResult a, CheckResult b);

  // What the check learns about a level's template.
  struct LevelThumbnail {
    bool templateFound = false;
    std::string problem;  // why the template could not be read
    bool hasThumbnail = false;
    std::string thumbnailName;
  };
  using ThumbnailReader = std::function<LevelThumbnail(const LevelDef&)>;
  // Loads the template and reads the thumbnail its level component names (the first
  // component of the root with a `thumbnail` field).
  static LevelThumbnail ReadThumbnailFromTemplate(const LevelDef& level);

  // Logs every problem, fills `summary` with the headline and the number of distinct levels,
  // and is true exactly when nothing but successes was found.
  bool CheckLevels(std::string* summary = nullptr,
                   const ThumbnailReader& readThumbnail = ReadThumbnailFromTemplate) const;

private:
  // `currentDic` maps each level already seen to the name of the group that listed it first.
  CheckResult CheckGroup(std::map<std::string, std::string>& currentDic, const LevelGroup& group,
                         const ThumbnailReader& readThumbnail) const;
};

constexpr MetaDef::CheckResult operator|(MetaDef::CheckResult a, MetaDef::CheckResult b) {
  return MetaDef::CheckResult(int32_t(a) | int32_t(b));
}
constexpr MetaDef::CheckResult operator&(MetaDef::CheckResult a, MetaDef::CheckResult b) {
  return MetaDef::CheckResult(int32_t(a) & int32_t(b));
}
inline MetaDef::CheckResult& operator|=(MetaDef::CheckResult& a, MetaDef::CheckResult b) {
  return a = a | b;
}
