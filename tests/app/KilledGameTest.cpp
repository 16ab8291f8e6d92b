// The game killed at the worst moment for a reward: right after a level ends, before the
// gallery shows. Nothing earned may be lost, nothing paid twice.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "RunGame.h"
#include "engine/platform/Application.h"
#include "shell/SavedData.h"
#include "shell/SavedDataTU.h"
#include "toolkit/data/PersitantDataUtils.h"

namespace {

struct Stored {
  int64_t gems = -1;
  bool houseCompleted = false;
  bool rewardWaiting = false;  // the preference store still holds the gallery's animation
};

Stored Read(const std::filesystem::path& dir) {
  Stored s;
  Engine::Application::SetPersistentDataPath(dir.string());
  std::shared_ptr<SavedData> data;
  if (Kesto::Toolkit::PersitantDataUtils::LoadData("player.json", data)) {
    s.gems = data->inventory.GetCount(SavedDataTUType::CURRENCY);
    SavedLevelData* house = data->GetSavedLevelData("House");
    s.houseCompleted = house && house->completed;
  }
  std::ifstream prefs(dir / "prefs.json");
  if (prefs) s.rewardWaiting = nlohmann::json::parse(prefs, nullptr, false).contains("pendingLevelReward.gems");
  return s;
}

TEST(KilledGame, AKillBetweenTheLevelsEndAndTheGalleryKeepsTheGemsOnce) {
  const auto dir = std::filesystem::temp_directory_path() / ("vermelo-killed-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::string out;
  ASSERT_TRUE(RunGameAndKillAfterLine("--headless --autoplay 1 --seed 5 --data-dir " + dir.string(),
                                      "autoplay: level \"House\" completed", &out))
      << out;
  Stored killed = Read(dir);
  EXPECT_TRUE(killed.houseCompleted);
  EXPECT_EQ(killed.gems, 10) << "credited with the level's completion";
  // Proves the kill landed before the gallery collected the reward.
  EXPECT_TRUE(killed.rewardWaiting);

  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("started again, run " + std::to_string(run));
    ASSERT_EQ(RunGame("--headless --frames 120 --data-dir " + dir.string()), 0);
    Stored after = Read(dir);
    EXPECT_TRUE(after.houseCompleted);
    EXPECT_EQ(after.gems, 10) << "exactly once";
    EXPECT_FALSE(after.rewardWaiting) << "the gallery showed the reward";
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
