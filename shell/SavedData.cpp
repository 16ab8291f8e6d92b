#include "shell/SavedData.h"

#include <utility>

#include "engine/base/DateTime.h"
#include "engine/base/Log.h"

using Kesto::Toolkit::Json;
using Kesto::Toolkit::WriteMember;

void SavedData::FillIndexIfEmpty() {
  if (!levels_dict.empty()) return;
  for (const auto& level : levels)
    if (level) levels_dict[level->levelId] = level;
}

SavedLevelData* SavedData::GetSavedLevelData(const std::string& levelId) {
  FillIndexIfEmpty();
  auto it = levels_dict.find(levelId);
  return it == levels_dict.end() ? nullptr : it->second.get();
}

SavedLevelData* SavedData::AddSavedLevelData(std::shared_ptr<SavedLevelData> levelData) {
  if (!levelData) {
    Engine::Log::Error("AddSavedLevelData: no level record given");
    return nullptr;
  }
  // Index the stored list first, so that adding before any lookup cannot hide older records.
  FillIndexIfEmpty();
  levels.push_back(levelData);
  levels_dict[levelData->levelId] = levelData;
  return levelData.get();
}

void ToJson(Json& j, const SavedData& data) {
  WriteMember(j, "inventory", data.inventory);
  // A null entry could not be read back and would cost the whole record; leave it out.
  Json levels = Json::array();
  for (const auto& level : data.levels)
    if (level) levels.push_back(Kesto::Toolkit::WriteValue(*level));
  j["levels"] = std::move(levels);
  WriteMember(j, "installDate", data.installDate);
  WriteMember(j, "purchasedLevelNames", data.purchasedLevelNames);
  WriteMember(j, "purchasedLevelGroupNames", data.purchasedLevelGroupNames);
  WriteMember(j, "vibrationEnabled", data.vibrationEnabled);
  WriteMember(j, "audioEnabled", data.audioEnabled);
  WriteMember(j, "rateAskedLevel", data.rateAskedLevel);
  WriteMember(j, "hasAskedNotificationPermission", data.hasAskedNotificationPermission);
}

// One damaged member must not cost the player the rest: each member is read on its own and
// keeps its default when it cannot be read; a level or a purchase that cannot be read is left
// out of its list. (The loader logs each and keeps the file as it was.)
void FromJson(const Json& j, SavedData& data) {
  using Kesto::Toolkit::ReadListMemberOrDefault;
  using Kesto::Toolkit::ReadMemberOrDefault;
  ReadMemberOrDefault(j, "inventory", data.inventory);
  ReadListMemberOrDefault(j, "levels", data.levels);
  ReadMemberOrDefault(j, "installDate", data.installDate);
  // A tick count outside the calendar would throw the daily schedule's arithmetic off its
  // range; the date is recorded afresh at its next query instead.
  if (data.installDate < 0 || data.installDate > Engine::DateTime::MaxTicks) {
    Kesto::Toolkit::RefuseMember("installDate", std::to_string(data.installDate) +
                                                    " is not a date-time between the years 1 and 9999");
    data.installDate = 0;
  }
  ReadListMemberOrDefault(j, "purchasedLevelNames", data.purchasedLevelNames);
  ReadListMemberOrDefault(j, "purchasedLevelGroupNames", data.purchasedLevelGroupNames);
  ReadMemberOrDefault(j, "vibrationEnabled", data.vibrationEnabled);
  ReadMemberOrDefault(j, "audioEnabled", data.audioEnabled);
  ReadMemberOrDefault(j, "rateAskedLevel", data.rateAskedLevel);
  ReadMemberOrDefault(j, "hasAskedNotificationPermission", data.hasAskedNotificationPermission);
  data.levels_dict.clear();  // rebuilt from the list on the next lookup
}
