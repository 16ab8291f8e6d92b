#pragma once
// What the record keeps about one level.
#include <string>

#include "toolkit/data/JsonValue.h"

class SavedLevelData {
public:
  std::string levelId;  // name of the level's template
  bool completed = false;

  explicit SavedLevelData(std::string levelId = {});
};

void ToJson(Kesto::Toolkit::Json& j, const SavedLevelData& level);
void FromJson(const Kesto::Toolkit::Json& j, SavedLevelData& level);
