/*
 * Checks how the autoplay gets past a group priced in gems. Each case saves a prepared player
 * record, runs the game on that data directory, then compares the printed output and the record
 * read back afterwards. Saving and loading go through one static data path, so both helpers point
 * it at the case's directory first.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "RunGame.h"
#include "engine/assets/Resources.h"
#include "engine/platform/Application.h"
#include "shell/LevelGroup.h"
#include "shell/MetaDef.h"
#include "shell/SavedData.h"
#include "shell/SavedDataTU.h"
#include "toolkit/data/PersitantDataUtils.h"

namespace {

// A player who has finished every level that is free to play, with `gems` left: what the
// autoplay must do next is the gem-priced group.
void WriteRecordBeforeTheShop(const std::filesystem::path& dir, int64_t gems) {
  auto meta = Engine::Resources::Load<MetaDef>("MetaDef");
  ASSERT_TRUE(meta);
  SavedData data;
  auto finish = [&](const LevelGroup& group) {
    for (const LevelDef& def : group.levels) {
      auto level = std::make_shared<SavedLevelData>(def.LevelId());
      level->completed = true;
      data.AddSavedLevelData(level);
    }
  };
  for (auto& group : meta->levelsGroups)
    if (group && group->condition.type != UnlockConditionType::CURRENCY) finish(*group);
  // The daily group is held apart from levelsGroups, so the loop above does not reach it.
  ASSERT_TRUE(meta->dailyLevelGroup);
  finish(*meta->dailyLevelGroup);
  data.inventory.SetCount(SavedDataTUType::CURRENCY, gems);
  data.hasAskedNotificationPermission = true;
  std::filesystem::create_directories(dir);
  Engine::Application::SetPersistentDataPath(dir.string());
  Kesto::Toolkit::PersitantDataUtils::SaveData("player.json", data);
}

std::shared_ptr<SavedData> ReadRecord(const std::filesystem::path& dir) {
  Engine::Application::SetPersistentDataPath(dir.string());
  std::shared_ptr<SavedData> data;
  EXPECT_TRUE(Kesto::Toolkit::PersitantDataUtils::LoadData("player.json", data));
  // A failed EXPECT does not end the test, so an empty record is returned and the caller can
  // dereference the result without a null check.
  return data ? data : std::make_shared<SavedData>();
}

TEST(AutoplayCatalogue, BuysTheGemPricedGroupWithTheGemsEarnedAndOnlyThenFallsBackOnRich) {
  struct Case {
    const char* name;
    int64_t gems;
    bool rich;         // the output owns up to using the debug panel's Rich
    int64_t gemsLeft;  // after paying 60
  };
  // The price is 60. With 60 gems the purchase leaves 0; with 59 it is one short, so Rich adds
  // 100000 and 99999 remain.
  const Case cases[] = {
      {"enough gems: bought with them", 60, false, 0},
      {"not enough: Rich, then bought", 59, true, 59 + 100000 - 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The process id keeps parallel runs apart; both cases use the same directory, so it is
    // emptied before each.
    auto dir = std::filesystem::temp_directory_path() / ("vermelo-shop-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    WriteRecordBeforeTheShop(dir, c.gems);
    std::string out;
    // A few frames are enough to see what is bought and which level starts.
    int code = RunGame("--headless --autoplay 1 --frames 20 --data-dir " + dir.string(), &out);
    // Code 1 is the wanted result: the group is bought, but the level then started cannot finish
    // within 20 frames.
    EXPECT_EQ(code, 1) << out;
    EXPECT_NE(out.find("autoplay: bought group \"LevelGroup_Deluxe\" for 60 gems"), std::string::npos) << out;
    // Works both ways: using Rich when the gems suffice fails as surely as not using it when they
    // fall short.
    EXPECT_EQ(out.find("Rich") != std::string::npos, c.rich) << out;
    EXPECT_NE(out.find("autoplay: level \"Castle\" not finished"), std::string::npos) << out;
    auto record = ReadRecord(dir);
    EXPECT_EQ(record->purchasedLevelGroupNames, std::vector<std::string>{"LevelGroup_Deluxe"});
    EXPECT_EQ(record->inventory.GetCount(SavedDataTUType::CURRENCY), c.gemsLeft);
    std::filesystem::remove_all(dir);
  }
}

}  // namespace
