#pragma once
// A group of levels in the gallery. The record's name is the group's identity in the saved
// record (bought groups are stored by it), so renaming a group's file loses its purchases.
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "shell/LevelDef.h"
#include "shell/UnlockCondition.h"

class LevelGroup : public Engine::Asset {
public:
  UnlockCondition condition;
  // Resource name of the picture on the group's locked panel; empty for none.
  std::string thumb;
  std::string titleLocKey;
  std::vector<LevelDef> levels;

  void Fields(Engine::Archive& ar) override {
    ar("condition", condition);
    ar("thumb", thumb);
    ar("titleLocKey", titleLocKey);
    ar("levels", levels);
  }
};
