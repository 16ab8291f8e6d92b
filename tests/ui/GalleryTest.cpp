/*
 * Checks the gallery against the real core and shell: tile layout and numbering, daily levels
 * opening with the clock, a won reward flying to the counter, scrolling, and taps on locked tiles.
 * A fixture test sets the catalogue, builds the shell and the gallery, sets the start of the daily
 * schedule if it needs one, and shows the menu, which lays out the list. Animations advance by
 * frames and the schedule by the fixture's clock, and the two are independent. The last test loads
 * the shipped game scene instead of using the fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GalleryFixture.h"
#include "engine/assets/Resources.h"
#include "engine/assets/SceneLoader.h"
#include "engine/audio/AudioDevice.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Screen.h"
#include "engine/time/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "shell/AppSettings.h"

using Engine::DateTime;
using Engine::Vector2;
using Kesto::Toolkit::UI::UIMoveToTarget;

namespace {

class GalleryTest : public ::testing::Test {
protected:
  GalleryWorld g;

  std::vector<Vector2> SlotPositions() const {
    std::vector<Vector2> out;
    for (UILevelSlot* s : g.Slots()) out.push_back(GalleryWorld::Rect(s)->anchoredPosition);
    return out;
  }
  std::vector<std::string> SlotNumbers() const {
    std::vector<std::string> out;
    for (UILevelSlot* s : g.Slots()) out.push_back(s->levelNum ? s->levelNum->text() : "?");
    return out;
  }
  // The daily schedule started `days` ago.
  void StartedDaysAgo(double days) {
    // Turns the clock back, lets the first read of the install date record it as the start, then
    // restores the clock. That works once, and before anything else has asked for the date, so
    // call it after BuildShell and before Show. With 1.5 days the start lies 36 hours back, one
    // whole day has passed and daily levels 0 and 1 are open; a negative number puts the start in
    // the future.
    const int64_t today = g.now;
    g.now -= int64_t(days * double(DateTime::TicksPerDay));
    g.app->GetInstallDateTime();
    g.now = today;
  }
  size_t Gems() const { return g.menu->GetComponentsInChildren<UIMoveToTarget>(true).size(); }
};

// With tiles 200 wide and a spacing of 20 the column centres lie (200 + 20) / 2 = 110 either side
// of the middle; rows are 300 + 20 = 320 apart.
TEST_F(GalleryTest, FiveLevelsFillTwoColumnsRowByRowAndTheGroupEndsWithItsSeparator) {
  g.meta->levelsGroups = {GalleryWorld::Group("Basics", {g.Level("A"), g.Level("B"), g.Level("C"), g.Level("D"), g.Level("E")})};
  g.BuildShell();
  g.BuildGallery(false, {200, 300}, 40, 100);
  g.menu->spacing = 20;
  g.menu->Show();

  // Rows centred at -20 - 150, then a row height plus spacing lower each; odd indices on the
  // right; the fifth level alone in the left column.
  EXPECT_EQ(SlotPositions(), (std::vector<Vector2>{{-110, -170}, {110, -170}, {-110, -490}, {110, -490}, {-110, -810}}));
  ASSERT_EQ(g.menu->slots.size(), 7u);  // five tiles, the separator, the daily title
  auto y = [&](size_t i) { return GalleryWorld::Rect(g.menu->slots[i]->transform())->anchoredPosition.y; };
  EXPECT_EQ(y(5), -1000) << "the separator starts where the group ended, at -980, after the spacing";
  // The separator, 40 high and centred at -1000, ends at -1020, and the spacing leads to -1040.
  // Half of the 100 high title puts its centre at -1090; its lower edge at -1140 less the spacing
  // gives -1160, where daily tiles would start. There are none here, so the list ends there too.
  EXPECT_EQ(y(6), -1090);
  EXPECT_EQ(g.menu->dailyArtPosY, -1160);
  EXPECT_EQ(g.menu->maxSlotY, -1160);
  EXPECT_EQ(g.cont->sizeDelta, Vector2(0, 1160));
  EXPECT_FALSE(g.menu->dailyArtButton);
}

TEST_F(GalleryTest, NumbersRunThroughOpenGroupsIntoTheDailyGroupWhichShowsOnlyItsOpenLevels) {
  g.meta->levelsGroups = {
      GalleryWorld::Group("A", {g.Level("A0"), g.Level("A1"), g.Level("A2")}),
      GalleryWorld::Group("B", {g.Level("B0"), g.Level("B1")}, UnlockConditionType::LEVEL_COUNT, "2"),
      GalleryWorld::Group("C", {g.Level("C0")}),
  };
  g.meta->dailyLevelGroup = GalleryWorld::Group("Daily", {g.Level("D0"), g.Level("D1"), g.Level("D2"), g.Level("D3")});
  g.BuildShell();
  g.BuildGallery(true);
  StartedDaysAgo(1.5);  // daily levels 0 and 1 are open
  g.menu->Show();

  ASSERT_TRUE(g.menu->dailyArtButton);
  EXPECT_EQ(g.menu->slots.front().get(), g.menu->dailyArtButton->gameObject()) << "the daily button heads the list";
  // Element 0 is the daily button, 1 to 3 are A's tiles and 4 is A's separator, which leaves 5 for
  // B's panel.
  EXPECT_TRUE(g.menu->slots[5]->GetComponent<UILockedLevelGroup>()) << "B stands as one locked panel";
  // B's two levels take no numbers while it is locked: A has 1 to 3, C0 is 4 and the daily levels
  // are 5 and 6.
  EXPECT_EQ(SlotNumbers(), (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
  EXPECT_TRUE(g.Slots()[4]->IsLevel(g.meta->dailyLevelGroup->levels[0].template_.Get()));
  EXPECT_EQ(g.Slots().size(), 6u) << "three of A, one of C, two daily";

  // One more day: the schedule change rebuilds the list with one more daily level.
  g.app->AddInstallDays(1);
  // The start moves from 1.5 to 2.5 days ago, so daily level 2 opens. No Show is needed: the
  // controller's event rebuilds the list.
  EXPECT_EQ(SlotNumbers(), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7"}));

  // Two completed levels open B: the next rebuild numbers its levels and shifts those after.
  g.app->LevelComplete(g.meta->levelsGroups[0]->levels[0].LevelId());
  g.app->LevelComplete(g.meta->levelsGroups[0]->levels[1].LevelId());
  EXPECT_TRUE(g.menu->ShouldRecreateLevelsList()) << "no event tells of a group opened by the count: the next show rebuilds";
  g.app->onLevelListUpdated.Invoke();
  EXPECT_EQ(g.Slots().size(), 9u);
  EXPECT_TRUE(g.Slots()[5]->IsLevel(g.meta->levelsGroups[2]->levels[0].template_.Get()));
  EXPECT_EQ(g.Slots()[5]->levelNum->text(), "6") << "C0 comes after A's three and B's two";
  // Replaced elements leave the content with a frame, so counting children right after the rebuild
  // would include them.
  g.Frames(1);
  EXPECT_EQ(g.cont->childCount(), int(g.menu->slots.size())) << "the old elements are gone";

  // Every daily level open and the last one played: the next show drops the daily button.
  g.now += 10 * DateTime::TicksPerDay;
  g.app->LevelComplete(g.meta->dailyLevelGroup->levels.back().LevelId());
  EXPECT_TRUE(g.menu->ShouldRecreateLevelsList());
  g.menu->Show();
  EXPECT_FALSE(g.menu->dailyArtButton);
  EXPECT_FALSE(g.menu->slots.front()->GetComponent<UIDailyArtButton>());
  EXPECT_EQ(g.Slots().size(), 3u + 2 + 1 + 4);
}

TEST_F(GalleryTest, ClockSetBeforeTheScheduleStartShowsNoDailyLevel) {
  g.meta->levelsGroups = {GalleryWorld::Group("A", {g.Level("A0")})};
  g.meta->dailyLevelGroup = GalleryWorld::Group("Daily", {g.Level("D0"), g.Level("D1")});
  g.BuildShell();
  g.BuildGallery(false);
  StartedDaysAgo(-3);  // the device clock now reads three days before the recorded start
  ASSERT_LT(g.app->GetMaxDailyLevelIndex(), 0);
  g.menu->Show();
  EXPECT_EQ(g.Slots().size(), 1u);
}

// The counter reads done against the tiles the player can open, whatever the clock says; a
// daily level played stays open when the clock goes back.
TEST_F(GalleryTest, TheLevelCounterCountsTheDailyLevelsShown) {
  g.meta->levelsGroups = {GalleryWorld::Group("A", {g.Level("A0"), g.Level("A1")})};
  g.meta->dailyLevelGroup = GalleryWorld::Group("Daily", {g.Level("D0"), g.Level("D1"), g.Level("D2")});
  g.BuildShell();
  g.BuildGallery(false);
  StartedDaysAgo(0);
  for (const LevelDef& l : g.meta->levelsGroups[0]->levels) g.app->LevelComplete(l.LevelId());
  const int64_t start = g.app->GetInstallDateTime();
  // days is counted from the schedule's start, completeDaily is the index of a daily level to
  // complete or -1 for none, and counter is completed levels over tiles shown. The cases build on
  // one another, since completions are kept: D0, done in the first one, still shows with the clock
  // half a day before the start, and D2, done at two days, is why the last case shows D0 and D2
  // without D1, 4 of 4.
  struct Case { const char* when; double days; int completeDaily; const char* counter; std::vector<std::string> daily; };
  const std::vector<Case> cases = {
      {"the first hours, the first daily level done", 0.25, 0, "3/3", {"D0"}},
      {"exactly two days", 2, -1, "3/5", {"D0", "D1", "D2"}},
      {"ten days on", 10, -1, "3/5", {"D0", "D1", "D2"}},
      {"the clock half a day back", -0.5, -1, "3/3", {"D0"}},
      {"the clock two days back", -2, -1, "3/3", {"D0"}},
      {"two days on, the third one done", 2, 2, "4/5", {"D0", "D1", "D2"}},
      {"then the clock two days back", -2, -1, "4/4", {"D0", "D2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    g.now = start + int64_t(c.days * double(DateTime::TicksPerDay));
    if (c.completeDaily >= 0) g.app->LevelComplete(g.meta->dailyLevelGroup->levels[size_t(c.completeDaily)].LevelId());
    g.app->onDailyScheduleChanged.Invoke();  // rebuilds the list for the new date
    g.menu->Show();
    std::vector<std::string> daily;
    // Ids starting with GalleryD are daily tiles; cutting the seven letters of Gallery leaves the
    // short name, such as D0.
    for (UILevelSlot* s : g.Slots())
      if (s->levelDef && s->levelDef->LevelId().rfind("GalleryD", 0) == 0) daily.push_back(s->levelDef->LevelId().substr(7));
    EXPECT_EQ(daily, c.daily);
    EXPECT_EQ(g.Slots().size(), 2 + c.daily.size());
    EXPECT_EQ(g.menu->levelCount->text(), c.counter);
  }
}

TEST_F(GalleryTest, AWonLevelFliesCappedGemIconsFromItsTileAfterOneSecondWhileTheCounterCountsUp) {
  g.meta->levelCurrencyReward = 100;
  g.meta->currencyMaxAnimationCount = 10;
  // The playable level stands second, so a reward flying from the wrong tile would show.
  g.meta->levelsGroups = {GalleryWorld::Group("A", {g.Level("A0"), g.Playable(), g.Level("A2")})};
  g.BuildShell();
  g.BuildGallery(true);
  g.menu->Show();
  for (UILevelSlot* s : g.Slots()) EXPECT_FALSE(GalleryWorld::Shown(s->completeAnim.get()));
  ASSERT_TRUE(g.WinPlayableLevel());
  EXPECT_EQ(g.app->GetCurrencies(), 100) << "credited at the level's end";
  EXPECT_EQ(g.menu->currencyCounter->targetValue, 0) << "and counted up when the gallery collects them";

  const float start = Engine::Time::time();
  // The result matches the tile's place in the list, 1 here; it is -1 when there is no tile to fly
  // from or nothing is pending.
  EXPECT_EQ(g.menu->ApplyPendingRewards(), 1);
  EXPECT_EQ(g.app->GetCurrencies(), 100);
  EXPECT_EQ(g.menu->currencyCounter->targetValue, 100);
  EXPECT_TRUE(GalleryWorld::Shown(g.Slots()[1]->completeAnim.get()));
  EXPECT_FALSE(GalleryWorld::Shown(g.Slots()[0]->completeAnim.get()));

  std::vector<float> born;  // when each icon appeared, after the reward was applied
  // Steps of one millisecond for 1.2 seconds: the icons come 4 ms apart, so a normal frame of 1/60
  // s would hold several births. Ten icons from 1.0 s on are all out by about 1.036 s.
  for (int i = 0; i < 1200; ++i) {
    g.world.scene->Frame(0.001f);
    while (born.size() < Gems()) born.push_back(Engine::Time::time() - start);
  }
  ASSERT_EQ(born.size(), 10u) << "the reward's 100 icons capped at 10";
  EXPECT_NEAR(born.front(), 1.0f, 0.002f);
  for (size_t i = 1; i < born.size(); ++i) EXPECT_NEAR(born[i] - born[i - 1], 0.004f, 0.0015f) << i;
  for (UIMoveToTarget* gem : g.menu->GetComponentsInChildren<UIMoveToTarget>(true)) {
    EXPECT_EQ(gem->target.get(), g.menu->movingCurrencyTarget.get());
    EXPECT_EQ(gem->transform()->parent(), g.menu->transform());
  }
  // Around the tile's centre, within the random offset (the test gem has flat curves: it stays).
  const Engine::Vector3 tile = g.Slots()[1]->transform()->position();
  for (UIMoveToTarget* gem : g.menu->GetComponentsInChildren<UIMoveToTarget>(true)) {
    const Engine::Vector3 at = gem->transform()->position();
    EXPECT_LE(std::abs(at.x - tile.x), 50.01f);
    EXPECT_LE(std::abs(at.y - tile.y), 50.01f);
  }

  g.Frames(60);
  EXPECT_EQ(g.menu->currencyCounter->currentValue, 100);
  EXPECT_EQ(g.menu->ApplyPendingRewards(), -1) << "collected once";
}

TEST_F(GalleryTest, BundledGemIconsLandOnTheCounterAndGo) {
  g.meta->levelCurrencyReward = 3;
  g.meta->levelsGroups = {GalleryWorld::Group("A", {g.Playable()})};
  g.BuildShell();
  g.BuildGallery(true);
  // The fixture's gem takes 30 s and would not land within this test; the bundled one has its real
  // flight.
  g.menu->movingCurrencyTemplate = Engine::Resources::LoadTemplate("ui/MovingGem")->GetComponent<UIMoveToTarget>();
  g.menu->movingCurrencyTarget->anchoredPosition = {-445, 850};
  g.menu->Show();
  ASSERT_TRUE(g.WinPlayableLevel());
  g.menu->ApplyPendingRewards();
  const Engine::Vector3 target = g.menu->movingCurrencyTarget->transform()->position();
  float closest = 1e9f;
  size_t most = 0;
  for (int i = 0; i < 150; ++i) {  // 2.5 s: one second's wait, three icons, 0.6 s of flight each
    g.Frames(1);
    auto gems = g.menu->GetComponentsInChildren<UIMoveToTarget>(true);
    most = std::max(most, gems.size());
    for (UIMoveToTarget* gem : gems) {
      const Engine::Vector3 at = gem->transform()->position();
      closest = std::min(closest, std::hypot(at.x - target.x, at.y - target.y));
    }
  }
  EXPECT_EQ(most, 3u);
  EXPECT_LT(closest, 25.0f) << "the icons reach the counter (seen a frame before it lands)";
  EXPECT_EQ(g.menu->GetComponentsInChildren<UIMoveToTarget>(true).size(), 0u) << "and are gone";
}

// Leaving the gallery while the icons fly settles the reward at once: no icon is left frozen
// under the hidden gallery, the counter shows the total, and coming back shows no stale flight.
TEST_F(GalleryTest, HidingTheGalleryWhileGemIconsFlySettlesTheReward) {
  g.meta->levelCurrencyReward = 3;
  g.meta->levelsGroups = {GalleryWorld::Group("A", {g.Playable()})};
  g.BuildShell();
  g.BuildGallery(true);
  g.menu->movingCurrencyTemplate = Engine::Resources::LoadTemplate("ui/MovingGem")->GetComponent<UIMoveToTarget>();
  g.menu->Show();
  ASSERT_TRUE(g.WinPlayableLevel());
  g.menu->ApplyPendingRewards();
  // Past the one second's wait and short of the end of the 0.6 s flight that follows: 1.17 s lies
  // between 1.0 and 1.6.
  g.Frames(70);  // 1.17 s: the first icons are on their way
  ASSERT_GT(g.menu->GetComponentsInChildren<UIMoveToTarget>(true).size(), 0u);
  g.menu->Hide();
  g.Frames(2);
  EXPECT_EQ(g.menu->GetComponentsInChildren<UIMoveToTarget>(true).size(), 0u) << "no icon left in flight";
  EXPECT_EQ(g.menu->currencyCounter->currentValue, 3);
  EXPECT_EQ(g.app->GetCurrencies(), 3);
  g.menu->Show();
  // Two seconds, longer than the wait and the flight together, so a reward applied twice would
  // have reached the counter by now.
  g.Frames(120);
  EXPECT_EQ(g.menu->GetComponentsInChildren<UIMoveToTarget>(true).size(), 0u);
  EXPECT_EQ(g.menu->currencyCounter->currentValue, 3);
  EXPECT_EQ(g.app->GetCurrencies(), 3) << "credited once";
}

TEST_F(GalleryTest, ARewardForALevelWithoutATileCreditsTheGemsWithoutIcons) {
  g.meta->levelCurrencyReward = 5;
  g.meta->levelsGroups = {GalleryWorld::Group("A", {g.Level("A0")}),
                          GalleryWorld::Group("Locked", {g.Playable()}, UnlockConditionType::LEVEL_COUNT, "3")};
  g.BuildShell();
  g.BuildGallery(false);
  g.menu->Show();
  ASSERT_TRUE(g.WinPlayableLevel());
  // The playable level's group opens at 3 completed levels and stays a locked panel after this one
  // win, so no tile exists to fly from.
  EXPECT_EQ(g.menu->ApplyPendingRewards(), -1);
  EXPECT_EQ(g.app->GetCurrencies(), 5);
  g.Frames(120);
  EXPECT_EQ(Gems(), 0u);
}

TEST_F(GalleryTest, ShortcutsScrollTheListIgnoringASecondTapAndFloatingButtonsFollowTheOffset) {
  std::vector<LevelDef> many;
  for (int i = 0; i < 20; ++i) many.push_back(g.Level("L" + std::to_string(i)));
  g.meta->levelsGroups = {GalleryWorld::Group("A", many)};
  std::vector<LevelDef> daily;
  for (int i = 0; i < 10; ++i) daily.push_back(g.Level("D" + std::to_string(i)));
  g.meta->dailyLevelGroup = GalleryWorld::Group("Daily", daily);
  g.BuildShell();
  g.BuildGallery(false);
  StartedDaysAgo(7.5);  // eight daily levels open: four rows after the daily title
  g.menu->Show();
  ASSERT_TRUE(g.menu->dailyArtButton);
  const float dailyTarget = -g.menu->dailyArtPosY + g.menu->scrollToDelta;
  ASSERT_GT(dailyTarget, 1000);
  // The target must be within reach: eight daily tiles make four rows of 460 + 40, 2000 units
  // below dailyArtPosY, which is 300 more than the 1700 high view, so the list can scroll past the
  // target.
  ASSERT_LT(dailyTarget, -g.menu->maxSlotY - g.menu->contentHeight);

  // Stands for a flick still running; unless the shortcut clears the velocity, the scroll view
  // would push against the animation.
  g.menu->scrollRect->velocity = {0, 900};
  g.menu->ScrollToDailyArt();
  EXPECT_TRUE(g.menu->isScrolling);
  EXPECT_EQ(g.menu->scrollRect->velocity, Vector2(0, 0));
  // A tenth of a second into the half second scroll, so the second tap falls in the middle of it.
  // Were it obeyed, the list would end at 0 and not at the daily section.
  g.Frames(6);
  g.menu->OnClickBackToTopButton();  // ignored: a scroll is running
  g.Frames(40);
  EXPECT_FALSE(g.menu->isScrolling);
  EXPECT_FLOAT_EQ(g.menu->ScrollOffset(), dailyTarget);
  EXPECT_TRUE(GalleryWorld::Shown(g.menu->backToTopButton.get()));
  EXPECT_FALSE(GalleryWorld::Shown(g.menu->miniDailyArtButton.get())) << "the daily section is reached";

  g.menu->OnClickBackToTopButton();
  g.Frames(40);
  EXPECT_FLOAT_EQ(g.menu->ScrollOffset(), 0);

  // Dragged by hand: the buttons follow the offset on the next frame.
  const float buttonOut = g.menu->spacing + 360;  // the daily button's height
  // The offsets sit on both sides of each switch. Back to top appears above 50; the small daily
  // button appears when the big one has left the view, at 40 + 360 = 400, and goes at dailyTarget.
  struct Case {
    float offset;
    bool top, mini;
  };
  for (Case c : {Case{0, false, false}, Case{50, false, false}, Case{51, true, false}, Case{buttonOut - 1, true, false},
                 Case{buttonOut, true, true}, Case{dailyTarget - 1, true, true}, Case{dailyTarget, true, false}}) {
    g.cont->anchoredPosition.y = c.offset;
    g.Frames(1);
    EXPECT_EQ(GalleryWorld::Shown(g.menu->backToTopButton.get()), c.top) << c.offset;
    EXPECT_EQ(GalleryWorld::Shown(g.menu->miniDailyArtButton.get()), c.mini) << c.offset;
  }
}

// A daily tile is a day of the calendar ("Day" 1, 2, ...), not the level after the groups'; the
// list ends far enough under its last tile for the floating buttons, and the daily shortcut
// goes once the list can scroll no closer to the daily section.
TEST_F(GalleryTest, DailyTilesCountTheirDaysAndTheFloatingButtonsNeverStandOverTheListsEnd) {
  std::vector<LevelDef> many;
  for (int i = 0; i < 12; ++i) many.push_back(g.Level("L" + std::to_string(i)));
  g.meta->levelsGroups = {GalleryWorld::Group("A", many)};
  g.meta->dailyLevelGroup = GalleryWorld::Group("Daily", {g.Level("D0"), g.Level("D1"), g.Level("D2")});
  g.BuildShell();
  g.BuildGallery(true);
  StartedDaysAgo(1.5);  // daily levels 0 and 1 are open
  g.menu->Show();
  const float plainEnd = g.menu->maxSlotY;

  g.menu->dailyLevelSlotTemplate = Engine::Resources::LoadTemplate("ui/DailyLevelSlot")->GetComponent<UILevelSlot>();
  g.menu->bottomMargin = 180;
  g.menu->InitLevels();
  std::vector<std::string> numbers = SlotNumbers();
  ASSERT_EQ(numbers.size(), 14u);
  // With a template of their own the daily tiles count from 1; without it they go on from the
  // groups' last number, which would give 13 and 14 here.
  EXPECT_EQ(numbers[11], "12");
  EXPECT_EQ(numbers[12], "1");
  EXPECT_EQ(numbers[13], "2");
  Engine::Transform* band = g.Slots()[12]->transform()->Find("Number/DayBand");
  ASSERT_TRUE(band);
  EXPECT_TRUE(band->gameObject()->activeInHierarchy());
  EXPECT_FALSE(g.Slots()[0]->transform()->Find("Number/DayBand"));
  EXPECT_FLOAT_EQ(g.menu->maxSlotY, plainEnd - 180);
  EXPECT_FLOAT_EQ(g.cont->sizeDelta.y, -g.menu->maxSlotY);

  const float end = -g.menu->maxSlotY - g.menu->contentHeight;
  // This and the next condition make the end of the list the reason for hiding the button: the big
  // daily button is out of view by then, and the scroll stops before the daily section is at the
  // top.
  ASSERT_GT(end, g.menu->spacing + 400);
  ASSERT_LT(end, -g.menu->dailyArtPosY + g.menu->scrollToDelta) << "the daily section cannot reach the top";
  for (auto [offset, mini] : {std::pair{end - 40, true}, std::pair{end, false}}) {
    g.cont->anchoredPosition.y = offset;
    g.Frames(1);
    EXPECT_EQ(GalleryWorld::Shown(g.menu->miniDailyArtButton.get()), mini) << offset;
  }
}

TEST_F(GalleryTest, AListShorterThanTheViewScrollsToItsTop) {
  g.meta->levelsGroups = {GalleryWorld::Group("A", {g.Level("A0")})};
  g.BuildShell();
  g.BuildGallery(false);
  g.menu->Show();
  ASSERT_LT(-g.menu->maxSlotY, g.menu->contentHeight);
  // The tile, the separator and the title make a list of 820 units, so the daily section less 100
  // asks for an offset of 720. The view is 1700 high and the list has nowhere to scroll, so the
  // target is cut to 0.
  g.menu->ScrollToDailyArt();
  ASSERT_TRUE(g.world.RunUntil([&] { return !g.menu->isScrolling; }, 2));
  EXPECT_FLOAT_EQ(g.menu->ScrollOffset(), 0);
}

TEST_F(GalleryTest, TappingALockedLevelTellsHowManyMoreToCompleteOrBuysItAndStartsItLater) {
  g.meta->levelsGroups = {GalleryWorld::Group("A", {g.Level("A0"), g.Level("A1", UnlockConditionType::LEVEL_COUNT, "3")}),
                          GalleryWorld::Group("Shop", {g.Playable()}, UnlockConditionType::UNLOCKED)};
  g.meta->levelsGroups[1]->levels[0].condition = UnlockCondition(UnlockConditionType::CURRENCY, "30");
  g.BuildShell();
  g.BuildGallery(true);
  // One completion against the 3 that A1 asks for leaves the 2 in the popup's text.
  g.app->LevelComplete(g.meta->levelsGroups[0]->levels[0].LevelId());
  g.menu->Show();
  auto slots = g.Slots();
  ASSERT_EQ(slots.size(), 3u);

  slots[1]->button->Press();
  ASSERT_TRUE(GalleryWorld::Shown(g.menu->lockedLevelPopup.get()));
  EXPECT_EQ(g.menu->lockedLevelPopup->text->text(), "Complete 2 more levels");
  g.menu->lockedLevelPopup->Hide();

  slots[2]->button->Press();  // 0 gems for a price of 30
  EXPECT_FALSE(g.app->IsLevelUnlocked(slots[2]->levelDef.value()));
  // Longer than the delay of about 1.5 s after a purchase, so a start wrongly set off would show.
  g.Frames(120);
  EXPECT_FALSE(g.world.core->CurrentLevelTemplate);

  g.app->WinCurrencies(30);
  slots[2]->button->Press();
  EXPECT_EQ(g.app->GetCurrencies(), 0);
  EXPECT_TRUE(GalleryWorld::Shown(slots[2]->levelNum.get())) << "bought: its tile shows the number";
  EXPECT_FALSE(GalleryWorld::Shown(slots[2]->currencyLock.get()));
  // Two long frames bracket the start: nothing at 1.4 s after the purchase, the level running at
  // 1.6 s.
  g.world.scene->Frame(1.4f);
  EXPECT_FALSE(g.world.core->CurrentLevelTemplate) << "the purchase plays out first";
  g.world.scene->Frame(0.2f);
  EXPECT_EQ(g.world.core->CurrentLevelTemplate.get(), g.world.levelTemplate);
  g.Frames(1);
  EXPECT_EQ(slots[2]->anim->GetCurrentStateName(), "Started");
}

}  // namespace

namespace {

// Finds the first T in root order, on inactive objects too, since the menu may be hidden; null
// when there is none.
template <class T>
T* FindIn(Engine::Scene& scene) {
  for (Engine::GameObject* root : scene.RootObjects())
    if (T* c = root->GetComponentInChildren<T>(true)) return c;
  return nullptr;
}

// The game scene with the gallery screen under its canvas (merged from the screen's own data
// while the shipped scene does not hold it yet), shown to a returning player.
TEST(GalleryScreenTest, TheGameSceneShowsTheGalleryToAReturningPlayer) {
  using namespace Engine;
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("vermelo-gallery-scene-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "content" / "scenes");
  Application::SetPersistentDataPath((dir / "data").string());
  PlayerPrefs::Reload();
  // Without the fixture, state left by earlier tests in this process has to be reset by hand, or
  // the frames below would start from it.
  Time::Reset();
  Physics::ResetSettings();
  Input::Reset();
  Screen::SetSize(540, 960);
  AudioDevice::PreferNullOutput();

  Json game = Resources::LoadJson("Game");
  Json* canvas = nullptr;
  for (Json& o : game["objects"])
    if (o.value("name", "") == "Canvas") canvas = &o;
  ASSERT_TRUE(canvas);
  // The quotes are part of the search, so a longer component name that contains UIMainMenu does
  // not match.
  if (canvas->dump().find("\"UIMainMenu\"") == std::string::npos) {
    std::ifstream in(fs::path(VERMELO_SOURCE_DIR) / "tests" / "ui" / "data" / "GalleryScreen.json");
    Json screen = Json::parse(in);
    for (Json& o : screen) (*canvas)["children"].push_back(o);
    // Links the root controller to the merged menu by the id of the first component of the first
    // merged object, which therefore has to be the menu.
    for (Json& c : (*canvas)["components"])
      if (c["type"] == "UIRootController") c["mainMenu"] = screen[0]["components"][0]["id"];
  }
  // The temporary stream closes at the end of this statement, so the file is complete when the
  // scene is loaded.
  std::ofstream(dir / "content" / "scenes" / "GalleryGame.json") << game.dump(1);
  Resources::SetOverlay((dir / "content").string());
  {
    // Scoped so that the scene goes before the overlay is cleared and the directory removed.
    Scene scene;
    Input::Attach(scene);
    SceneLoader::LoadScene("GalleryGame", scene);
    auto* app = FindIn<AppController>(scene);
    auto* menu = FindIn<UIMainMenu>(scene);
    ASSERT_TRUE(app && menu);
    const LevelDef& first = app->metaDef->levelsGroups.at(0)->levels.at(0);
    // Recorded before the first frame, when start-up decides what to show: a player with nothing
    // completed is put in the first level.
    app->LevelComplete(first.LevelId());
    for (int i = 0; i < 3; ++i) scene.Frame(1 / 60.0f);

    ASSERT_TRUE(menu->gameObject()->activeInHierarchy());
    size_t open = 0;
    for (const auto& group : app->metaDef->levelsGroups)
      if (app->IsLevelGroupUnlocked(*group)) open += group->levels.size();
    EXPECT_EQ(menu->levelSlots.size(), open + 1) << "the open groups' levels and the first daily level";
    EXPECT_TRUE(menu->dailyArtButton);
    UILevelSlot* played = menu->levelSlots.at(0).get();
    EXPECT_TRUE(played->complete->activeSelf());
    EXPECT_EQ(menu->levelCount->text(), "1/" + std::to_string(app->GetAvailableLevelCount()));
    EXPECT_FALSE(menu->version->text().empty());
    EXPECT_EQ(menu->soundsToggle->isOn(), AppSettings::Instance()->AudioEnabled());
    EXPECT_EQ(menu->currencyCounter->text->text(), "0");

    // The settings button opens the drawer; its sound toggle writes the setting.
    Engine::GameObject* panel = menu->settingsMenuAnim->transform()->Find("Panel")->gameObject();
    EXPECT_FALSE(panel->activeSelf());
    menu->transform()->Find("Header/SettingsButton")->gameObject()->GetComponent<Engine::UI::Button>()->Press();
    scene.Frame(1 / 60.0f);
    EXPECT_TRUE(panel->activeSelf());
    const bool sound = AppSettings::Instance()->AudioEnabled();
    menu->soundsToggle->SetIsOn(!sound);
    EXPECT_EQ(AppSettings::Instance()->AudioEnabled(), !sound);

    // Tapping the second tile starts its level and the gallery steps aside.
    UILevelSlot* next = menu->levelSlots.at(1).get();
    next->button->Press();
    scene.Frame(1 / 60.0f);
    ASSERT_TRUE(app->coreGame->CurrentLevelTemplate);
    EXPECT_EQ(LevelTemplateRef::NameOf(app->coreGame->CurrentLevelTemplate->gameObject()), next->levelDef->LevelId());
    EXPECT_FALSE(Engine::UI::CanvasGroup::Resolve(menu->gameObject()).blocksRaycasts) << "it fades out untouchable";
    // Half a second, long enough for the fade to end and the menu to switch off.
    for (int i = 0; i < 30; ++i) scene.Frame(1 / 60.0f);
    EXPECT_FALSE(menu->gameObject()->activeSelf());
  }
  // The overlay outlives the scene: left set, later tests would look for content in a removed
  // directory.
  Resources::SetOverlay("");
  fs::remove_all(dir);
}

}  // namespace
