/*
 * Maps one level record to and from JSON under the same two member names on both sides, so a
 * renamed key must change in both functions.
 */
#include "shell/SavedLevelData.h"

#include <utility>

using Kesto::Toolkit::Json;

SavedLevelData::SavedLevelData(std::string levelId) : levelId(std::move(levelId)) {}

void ToJson(Json& j, const SavedLevelData& level) {
  Kesto::Toolkit::WriteMember(j, "levelId", level.levelId);
  Kesto::Toolkit::WriteMember(j, "completed", level.completed);
}

void FromJson(const Json& j, SavedLevelData& level) {
  Kesto::Toolkit::ReadMember(j, "levelId", level.levelId);
  Kesto::Toolkit::ReadMember(j, "completed", level.completed);
}
