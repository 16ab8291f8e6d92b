#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/platform/Application.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "toolkit/abtests/ABCohortsDef.h"
#include "toolkit/abtests/ABFeaturesController.h"
#include "toolkit/abtests/ABFeaturesDef.h"
#include "toolkit/abtests/ToolkitABCohortProvider.h"

namespace fs = std::filesystem;
using namespace Kesto::Toolkit::ABTests;
using Engine::PlayerPrefs;

namespace {

const char* const kCohortKey = "ab_cohort";

std::shared_ptr<ABCohortsDef> Cohorts(float chance, std::vector<std::string> names) {
  auto def = std::make_shared<ABCohortsDef>();
  def->cohortPercentageChance = chance;
  def->cohorts = std::move(names);
  return def;
}

// The cohort kept in the preference store, the way the game would keep it.
std::optional<std::string> LoadFromPrefs() {
  if (!PlayerPrefs::HasKey(kCohortKey)) return std::nullopt;
  return PlayerPrefs::GetString(kCohortKey);
}
void SaveToPrefs(const std::string& cohort) { PlayerPrefs::SetString(kCohortKey, cohort); }

class FixedCohortProvider : public IABCohortProvider {
public:
  std::string cohort;
  std::string GetPlayerCohort() override { return cohort; }
  std::vector<std::string> GetAvailableCohorts() override { return {cohort}; }
};

class ABTestsTest : public ::testing::Test {
protected:
  void SetUp() override {
    Engine::Time::Reset();
    dir = fs::temp_directory_path() / ("vermelo-abtests-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    Engine::Application::SetPersistentDataPath(dir.string());
    PlayerPrefs::Reload();
    scene = std::make_unique<Engine::Scene>();
  }
  void TearDown() override {
    scene.reset();
    fs::remove_all(dir);
  }

  // One run of the game: a fresh provider, its own generator, the store read from the file.
  ToolkitABCohortProvider* NewRun(std::shared_ptr<ABCohortsDef> def, uint64_t seed) {
    PlayerPrefs::Reload();
    auto* p = scene->CreateGameObject("Run" + std::to_string(seed))->AddComponent<ToolkitABCohortProvider>();
    p->cohortsDef = std::move(def);
    p->random = Engine::Random(seed);
    p->Setup(LoadFromPrefs, SaveToPrefs);
    return p;
  }

  fs::path dir;
  std::unique_ptr<Engine::Scene> scene;
};

TEST_F(ABTestsTest, DrawLandsInTheCohortOfItsShare) {
  auto def = Cohorts(0.25f, {"A", "B"});
  EXPECT_EQ(ToolkitABCohortProvider::GetAvailableCohorts(def.get()), (std::vector<std::string>{"Control", "A", "B"}));
  EXPECT_EQ(ToolkitABCohortProvider::GetAvailableCohorts(nullptr), (std::vector<std::string>{"Control"}));

  // Each share is closed at its top: a draw on a boundary belongs to the lower cohort.
  const std::pair<double, std::string> cases[] = {
      {0.0, "Control"}, {0.1, "Control"}, {0.25, "Control"}, {0.3, "A"}, {0.5, "A"},
      {0.6, "B"},       {0.75, "B"},      {0.9, ""},         {0.999, ""},
  };
  for (const auto& [r, cohort] : cases) EXPECT_EQ(ToolkitABCohortProvider::CohortForDraw(r, *def), cohort) << r;

  Engine::LogCapture cap;
  Engine::Random rand(7);
  std::string drawn = ToolkitABCohortProvider::DrawRandomCohort(rand, def.get());
  EXPECT_TRUE(cap.Contains("Draw cohort result : " + drawn, Engine::LogLevel::Info));
  EXPECT_EQ(ToolkitABCohortProvider::DrawRandomCohort(rand, nullptr), "");
}

TEST_F(ABTestsTest, DrawsFollowTheCohortsShares) {
  Engine::LogCapture quiet;
  auto def = Cohorts(0.3f, {"A", "B"});  // Control, A, B 30 % each; 10 % in no cohort
  Engine::Random rand(20261223);
  const int n = 20000;
  std::map<std::string, int> counts;
  for (int i = 0; i < n; ++i) ++counts[ToolkitABCohortProvider::DrawRandomCohort(rand, def.get())];
  EXPECT_EQ(counts.size(), 4u);
  const std::pair<std::string, double> shares[] = {{"Control", 0.3}, {"A", 0.3}, {"B", 0.3}, {"", 0.1}};
  for (const auto& [cohort, share] : shares) EXPECT_NEAR(double(counts[cohort]) / n, share, 0.02) << cohort;
}

TEST_F(ABTestsTest, PlayerIsDrawnOnceAndKeepsTheCohortAcrossRuns) {
  auto def = Cohorts(0.5f, {"A"});  // everyone lands in Control or A
  std::string first;
  {
    Engine::LogCapture cap;
    auto* run = NewRun(def, 1);
    first = run->GetPlayerCohort();
    EXPECT_TRUE(first == "Control" || first == "A") << first;
    EXPECT_EQ(run->GetPlayerCohort(), first);
    EXPECT_EQ(cap.Count("Draw cohort result"), 1);
    EXPECT_TRUE(cap.Contains("New cohort " + first + " set", Engine::LogLevel::Info));
  }
  for (uint64_t seed : {2, 3, 4, 5, 6}) {
    Engine::LogCapture cap;
    EXPECT_EQ(NewRun(def, seed)->GetPlayerCohort(), first);
    EXPECT_TRUE(cap.Contains("Saved cohort was : " + first));
    EXPECT_EQ(cap.Count("Draw cohort result"), 0);
  }

  // Only clearing the storage lets the player be drawn again.
  PlayerPrefs::DeleteAll();
  Engine::LogCapture cap;
  EXPECT_FALSE(NewRun(def, 7)->GetPlayerCohort().empty());
  EXPECT_EQ(cap.Count("Draw cohort result"), 1);
}

TEST_F(ABTestsTest, PlayerDrawnOutsideEveryCohortStaysOutside) {
  Engine::LogCapture cap;
  EXPECT_EQ(NewRun(Cohorts(0.0f, {"A"}), 1)->GetPlayerCohort(), "");
  ASSERT_TRUE(PlayerPrefs::HasKey(kCohortKey));
  // A later run must not redraw (here it would land in Control for sure): the player
  // would otherwise join a cohort after having played without it.
  cap.Clear();
  EXPECT_EQ(NewRun(Cohorts(1.0f, {"A"}), 2)->GetPlayerCohort(), "");
  EXPECT_EQ(cap.Count("Draw cohort result"), 0);
}

TEST_F(ABTestsTest, ProviderWithoutItsFunctionsOrCohorts) {
  Engine::LogCapture cap;
  auto* p = scene->CreateGameObject("P")->AddComponent<ToolkitABCohortProvider>();
  p->cohortsDef = Cohorts(1.0f, {});

  // Never set up: no cohort and nothing remembered.
  EXPECT_EQ(p->GetPlayerCohort(), "");
  EXPECT_TRUE(cap.Contains("Please call setup of ToolkitABCohortProvider with a valid getSavedCohortDelegate",
                           Engine::LogLevel::Error));
  p->SetCurrentCohort("A");
  EXPECT_TRUE(cap.Contains("Please call setup of ToolkitABCohortProvider with a valid set saveCohortDelegate",
                           Engine::LogLevel::Error));
  EXPECT_FALSE(PlayerPrefs::HasKey(kCohortKey));

  // A load function but no save function: the draw cannot be kept, so no cohort, and it is
  // settled once: later queries neither draw again nor log.
  p->Setup(LoadFromPrefs, nullptr);
  cap.Clear();
  for (int query = 0; query < 3; ++query) EXPECT_EQ(p->GetPlayerCohort(), "");
  EXPECT_EQ(cap.Count("valid set saveCohortDelegate"), 1);
  EXPECT_EQ(cap.Count("Saved cohort was"), 1);
  EXPECT_EQ(cap.Count("Draw cohort result"), 0);
  EXPECT_FALSE(PlayerPrefs::HasKey(kCohortKey));

  // A save function alone is enough to set a cohort, which is then remembered.
  p->Setup(nullptr, SaveToPrefs);
  p->SetCurrentCohort("A");
  EXPECT_EQ(p->GetPlayerCohort(), "A");
  EXPECT_EQ(PlayerPrefs::GetString(kCohortKey), "A");

  // Setup forgets the current cohort and reads the stored one again.
  SaveToPrefs("B");
  p->Setup(LoadFromPrefs, SaveToPrefs);
  EXPECT_EQ(p->GetPlayerCohort(), "B");

  // No cohort list: nothing is drawn or stored, so a fixed record still draws later.
  PlayerPrefs::DeleteAll();
  p->cohortsDef = nullptr;
  p->Setup(LoadFromPrefs, SaveToPrefs);
  cap.Clear();
  EXPECT_EQ(p->GetPlayerCohort(), "");
  EXPECT_TRUE(cap.Contains("no cohortsDef", Engine::LogLevel::Error));
  EXPECT_FALSE(PlayerPrefs::HasKey(kCohortKey));
  p->cohortsDef = Cohorts(1.0f, {});
  EXPECT_EQ(p->GetPlayerCohort(), "Control");
}

ABFeature Feature(std::string id, bool defaultOn, std::vector<ABCohortDef> modifiers) {
  ABFeature f;
  f.id = std::move(id);
  f.defaultOn = defaultOn;
  f.modifierCohort = std::move(modifiers);
  return f;
}

TEST_F(ABTestsTest, FeaturesSwitchPerCohort) {
  auto* go = scene->CreateGameObject("AB");
  auto* provider = go->AddComponent<FixedCohortProvider>();
  auto* ab = go->AddComponent<ABFeaturesController>();
  ab->cohortProvider = provider;
  ab->def = std::make_shared<ABFeaturesDef>();
  ab->def->features = {
      Feature("Early", false, {{"A", true}}),
      Feature("Auto", true, {{"B", false}}),
      Feature("Flip", false, {{"A", true}, {"B", true}, {"A", false}}),  // the last entry for A wins
      Feature("Twice", true, {}),
      Feature("Twice", false, {}),  // only the first feature of an id counts
  };
  struct Case {
    std::string cohort, id;
    bool on;
  };
  const Case cases[] = {
      {"A", "Early", true},      {"Control", "Early", false}, {"", "Early", false},
      {"B", "Auto", false},      {"A", "Auto", true},         {"Control", "Auto", true},
      {"A", "Flip", false},      {"B", "Flip", true},         {"A", "Twice", true},
      {"A", "Missing", false},
  };
  for (const Case& c : cases) {
    provider->cohort = c.cohort;
    EXPECT_EQ(ab->IsFeatureActive(c.id, false), c.on) << c.cohort << " " << c.id;
  }
}

TEST_F(ABTestsTest, CachedAnswerHoldsUntilCleared) {
  auto* go = scene->CreateGameObject("AB");
  auto* provider = go->AddComponent<FixedCohortProvider>();
  auto* ab = go->AddComponent<ABFeaturesController>();
  ab->cohortProvider = provider;
  ab->def = std::make_shared<ABFeaturesDef>();
  ab->def->features = {Feature("Early", false, {{"A", true}})};

  provider->cohort = "A";
  EXPECT_TRUE(ab->IsFeatureActive("Early", true));
  provider->cohort = "Control";
  EXPECT_TRUE(ab->IsFeatureActive("Early", true));
  EXPECT_TRUE(ab->IsFeatureActive("Early"));
  EXPECT_FALSE(ab->IsFeatureActive("Early", false));  // afresh, and the cache is left as it was
  EXPECT_TRUE(ab->IsFeatureActive("Early", true));
  ab->ClearCache();
  EXPECT_FALSE(ab->IsFeatureActive("Early", true));

  // Without its designer references the controller answers with the defaults.
  Engine::LogCapture cap;
  ab->cohortProvider = nullptr;
  EXPECT_FALSE(ab->IsFeatureActive("Early", false));
  EXPECT_TRUE(cap.Contains("no cohortProvider", Engine::LogLevel::Warning));
  ab->def = nullptr;
  EXPECT_FALSE(ab->IsFeatureActive("Early", false));
  EXPECT_TRUE(cap.Contains("no features def", Engine::LogLevel::Warning));
}

TEST_F(ABTestsTest, BundledRecordsSwitchTheShippedFeatures) {
  Engine::Resources::SetRoot(VERMELO_ASSETS_DIR);
  auto cohorts = Engine::Resources::Load<ABCohortsDef>("ABCohorts");
  auto def = Engine::Resources::Load<ABFeaturesDef>("ABFeatures");
  ASSERT_TRUE(cohorts && def);

  auto* go = scene->CreateGameObject("AB");
  auto* provider = go->AddComponent<ToolkitABCohortProvider>();
  provider->cohortsDef = cohorts;
  EXPECT_EQ(provider->GetAvailableCohorts(),
            (std::vector<std::string>{"Control", "EarlyRatingPrompt", "ManualThrowOnly"}));
  auto* ab = go->AddComponent<ABFeaturesController>();
  ab->cohortProvider = provider;
  ab->def = def;

  Engine::LogCapture quiet;
  // As the game ships, nobody sets the provider up: every player is in no cohort.
  EXPECT_FALSE(ab->IsFeatureActive("RatingPromptAfterSecondLevel", false));
  EXPECT_TRUE(ab->IsFeatureActive("AutoThrowWhileHolding", false));

  provider->Setup(LoadFromPrefs, SaveToPrefs);
  const std::tuple<std::string, bool, bool> cases[] = {
      {"Control", false, true}, {"EarlyRatingPrompt", true, true}, {"ManualThrowOnly", false, false}};
  for (const auto& [cohort, earlyRating, autoThrow] : cases) {
    provider->SetCurrentCohort(cohort);
    ab->ClearCache();
    EXPECT_EQ(ab->IsFeatureActive("RatingPromptAfterSecondLevel"), earlyRating) << cohort;
    EXPECT_EQ(ab->IsFeatureActive("AutoThrowWhileHolding"), autoThrow) << cohort;
  }
}

}  // namespace
