/*
 * Checks the gallery's tiles, price tags, locked group panels and daily button against a shell
 * built in g. The order of setup matters: the level groups go into g.meta first, then come
 * BuildShell and BuildGallery, and the menu is shown after that. Gems and completed levels are
 * changed through g.app, and the widgets catch up through the app's events, on a later frame or
 * when the gallery is shown again. The daily tests also move the clock by assigning g.now.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GalleryFixture.h"
#include "engine/base/Log.h"
#include "engine/ui/CanvasGroup.h"

using Engine::DateTime;

namespace {

// The gallery's elements made from the bundled templates.
class LevelSlotsTest : public ::testing::Test {
protected:
  // gtest constructs a new fixture object for each test, so each one starts with its own world.
  GalleryWorld g;

  // The lock's flag and the animator's parameter must agree, because the flag can be right while
  // the animator was not told. A lock without an animator counts as not having enough.
  static bool HasEnough(const UICurrencyLock* lock) {
    return lock->hasEnoughCurrencies && lock->animator && lock->animator->GetBool("HasEnoughCurrenciesToBuy");
  }
};

TEST_F(LevelSlotsTest, EachTileShowsOneOfFourFaces) {
  // One completed level is too few for the counts of 5 and 4, so Locked and S1 stay shut. The
  // Special group asks for a count of 0 and is therefore open, which gives six tiles: four from A
  // and two from Special.
  g.meta->levelsGroups = {
      GalleryWorld::Group("A", {g.Level("Done"), g.Level("Open"), g.Level("Priced", UnlockConditionType::CURRENCY, "30"),
                                g.Level("Locked", UnlockConditionType::LEVEL_COUNT, "5")}),
      GalleryWorld::Group("Special", {g.Level("S0"), g.Level("S1", UnlockConditionType::LEVEL_COUNT, "4")},
                          UnlockConditionType::LEVEL_COUNT, "0"),
  };
  g.BuildShell();
  g.BuildGallery(true);
  g.app->LevelComplete(g.meta->levelsGroups[0]->levels[0].LevelId());
  g.menu->Show();
  auto slots = g.Slots();
  ASSERT_EQ(slots.size(), 6u);

  // The rows below fill these fields by position, so a field moved here must move in each row too.
  // The first six say whether an object of the tile is shown; the last is compared with the tile's
  // own locked field.
  struct Face {
    bool complete, snapshot, number, padlock, price, special, locked;
  };
  const Face faces[] = {
      {true, true, false, false, false, false, false},   // completed: the picture
      {false, false, true, false, false, false, false},  // open: the number
      {false, false, true, false, true, false, true},    // for sale: number and price
      {false, false, false, true, false, false, true},   // locked: the padlock
      {false, false, true, false, false, true, false},   // open, in a group with a condition
      {false, false, false, true, false, true, true},
  };
  for (size_t i = 0; i < slots.size(); ++i) {
    UILevelSlot* s = slots[i];
    const Face& f = faces[i];
    // Names the level in a failure message, since the checks in this loop are the same for each
    // tile.
    SCOPED_TRACE(s->levelDef->LevelId());
    EXPECT_EQ(GalleryWorld::Shown(s->complete.get()), f.complete);
    EXPECT_EQ(GalleryWorld::Shown(s->snapShot.get()), f.snapshot);
    EXPECT_EQ(GalleryWorld::Shown(s->levelNum.get()), f.number);
    EXPECT_EQ(GalleryWorld::Shown(s->completeLock.get()), f.padlock);
    EXPECT_EQ(GalleryWorld::Shown(s->currencyLock.get()), f.price);
    EXPECT_EQ(GalleryWorld::Shown(s->specialObj.get()), f.special);
    EXPECT_EQ(s->locked, f.locked);
    // Showing the gallery starts neither animation, even for the tile whose level is already
    // complete.
    EXPECT_FALSE(GalleryWorld::Shown(s->completeAnim.get()));
    EXPECT_FALSE(GalleryWorld::Shown(s->unlockAnim.get()));
  }
  EXPECT_EQ(slots[0]->snapShot->level.get(), g.meta->levelsGroups[0]->levels[0].template_.Get());
  // The number counts from one: the tile at index 2 reads "3".
  EXPECT_EQ(slots[2]->levelNum->text(), "3");
  EXPECT_EQ(slots[2]->currencyLock->text->text(), "30 gems");
}

TEST_F(LevelSlotsTest, APriceTagFollowsTheGemTotalThroughOneListener) {
  g.meta->levelsGroups = {GalleryWorld::Group("A", {g.Level("Priced", UnlockConditionType::CURRENCY, "30")})};
  g.BuildShell();
  g.BuildGallery(true);
  // One gem short of the price of 30, so the single gem won further down lands exactly on it and
  // shows that an equal total is enough.
  g.app->WinCurrencies(29);
  g.menu->Show();
  UILevelSlot* slot = g.Slots().at(0);
  UICurrencyLock* lock = slot->currencyLock.get();
  g.Frames(1);
  EXPECT_FALSE(HasEnough(lock));

  g.app->WinCurrencies(1);
  // No frame runs in between: the tag has to follow the currency event itself.
  EXPECT_TRUE(HasEnough(lock));

  // The baseline is taken with the tag already listening. If Refresh subscribed again each time,
  // the three calls would raise the count by three.
  const size_t listeners = g.app->onCurrenciesChanged.GetListenerCount();
  for (int i = 0; i < 3; ++i) slot->Refresh();
  EXPECT_EQ(g.app->onCurrenciesChanged.GetListenerCount(), listeners);

  // Switched off and on, the tag's animator is told its state again.
  slot->gameObject()->SetActive(false);
  slot->gameObject()->SetActive(true);
  g.Frames(1);
  EXPECT_TRUE(HasEnough(lock));

  // A tile destroyed with the list takes its listeners with it.
  g.app->onLevelListUpdated.Invoke();
  // The count comes out equal when the new tile adds as many listeners as the old one took away.
  // slot and lock point into the destroyed tile by now and must not be used again.
  g.Frames(1);
  EXPECT_EQ(g.app->onCurrenciesChanged.GetListenerCount(), listeners);
}

TEST_F(LevelSlotsTest, ALevelUpdateForNoLevelRefreshesEveryTileAndOneForALevelOnlyItsTile) {
  g.meta->levelsGroups = {GalleryWorld::Group("A", {g.Level("A0"), g.Level("A1"), g.Level("A2")})};
  g.BuildShell();
  g.BuildGallery(true);
  g.menu->Show();
  auto slots = g.Slots();
  // Recorded behind the tiles' backs: LevelComplete raises nothing.
  for (const LevelDef& def : g.meta->levelsGroups[0]->levels) g.app->LevelComplete(def.LevelId());
  // The event carries the level's template, and a tile compares it with its own level. Tiles 0 and
  // 2 therefore stay out of date although their levels are complete.
  g.app->onLevelUpdated.Invoke(g.meta->levelsGroups[0]->levels[1].template_.Get());
  EXPECT_EQ((std::vector<bool>{GalleryWorld::Shown(slots[0]->complete.get()), GalleryWorld::Shown(slots[1]->complete.get()),
                               GalleryWorld::Shown(slots[2]->complete.get())}),
            (std::vector<bool>{false, true, false}));
  // Null means no particular level, so the two tiles still out of date read their state again.
  g.app->onLevelUpdated.Invoke(nullptr);
  for (UILevelSlot* s : slots) EXPECT_TRUE(GalleryWorld::Shown(s->complete.get()));
}

TEST_F(LevelSlotsTest, AtTheEndOfALevelOnlyItsTileKeepsTheCompletionAnimationAndANewlyOpenTilePlaysItsUnlockOnce) {
  // The counts of 1 and 2 are chosen so that a single win opens the second tile and leaves the
  // third one level short.
  g.meta->levelsGroups = {GalleryWorld::Group(
      "A", {g.Playable(), g.Level("NeedsOne", UnlockConditionType::LEVEL_COUNT, "1"),
            g.Level("NeedsTwo", UnlockConditionType::LEVEL_COUNT, "2")})};
  g.BuildShell();
  g.BuildGallery(true);
  g.menu->Show();
  auto slots = g.Slots();
  // Each tile starts with its completion animation on, so the checks after the win prove that the
  // end of a level switches it off on the tiles that were not played.
  for (UILevelSlot* s : slots) s->PLayCompleteAnim();
  ASSERT_TRUE(slots[1]->locked);

  ASSERT_TRUE(g.WinPlayableLevel());
  EXPECT_TRUE(GalleryWorld::Shown(slots[0]->complete.get()));
  EXPECT_TRUE(GalleryWorld::Shown(slots[0]->completeAnim.get()));
  EXPECT_FALSE(GalleryWorld::Shown(slots[1]->completeAnim.get()));
  EXPECT_FALSE(GalleryWorld::Shown(slots[2]->completeAnim.get()));
  EXPECT_TRUE(GalleryWorld::Shown(slots[1]->unlockAnim.get()));
  EXPECT_TRUE(GalleryWorld::Shown(slots[1]->levelNum.get()));
  EXPECT_FALSE(slots[1]->locked);
  EXPECT_FALSE(GalleryWorld::Shown(slots[2]->unlockAnim.get())) << "still one level short";
  EXPECT_TRUE(slots[2]->locked);

  // Switched off by hand so that a second start would be noticed. The tile is already open when
  // OnGameEnded runs again, so there is no new unlock to show.
  slots[1]->unlockAnim->SetActive(false);
  slots[1]->OnGameEnded();
  EXPECT_FALSE(GalleryWorld::Shown(slots[1]->unlockAnim.get())) << "played once";
}

// The glow over a tile that was just credited or opened pops, then fades away: the tile's picture
// and tick are seen as they are, not under a wash, while the overlay stays switched on.
TEST_F(LevelSlotsTest, TheCompletionAndUnlockGlowsFadeAwayAfterTheirPop) {
  g.meta->levelsGroups = {GalleryWorld::Group("A", {g.Level("A0"), g.Level("A1")})};
  g.BuildShell();
  g.BuildGallery(true);
  g.menu->Show();
  auto slots = g.Slots();
  ASSERT_EQ(slots.size(), 2u);
  Engine::GameObject* glows[] = {slots[0]->completeAnim.get(), slots[1]->unlockAnim.get()};
  slots[0]->PLayCompleteAnim();
  // Switching the object on is enough to start this glow; no level has to be won for it.
  slots[1]->unlockAnim->SetActive(true);
  // Reads the resolved alpha, because a faded glow is still an active object and Shown alone could
  // not tell the two apart.
  auto drawnAlpha = [](Engine::GameObject* go) { return Engine::UI::CanvasGroup::Resolve(go).alpha; };
  g.Frames(15);  // a quarter of a second: popping
  for (Engine::GameObject* glow : glows) {
    EXPECT_TRUE(GalleryWorld::Shown(glow));
    EXPECT_GT(drawnAlpha(glow), 0.9f) << glow->name;
  }
  // With the 15 frames before, 135 have run, or 2.25 seconds. The fade must have ended by then, as
  // the alpha is compared with exactly zero.
  g.Frames(120);
  for (Engine::GameObject* glow : glows) {
    EXPECT_TRUE(GalleryWorld::Shown(glow)) << "switched off only when the next level ends";
    EXPECT_EQ(drawnAlpha(glow), 0.0f) << glow->name;
  }
}

// Starting a level hides the gallery while the tapped tile's pop is still under way: back in the
// gallery, the tile is at its own size again, not frozen mid-pop.
TEST_F(LevelSlotsTest, ATilesStartPopCutShortByTheGalleryHidingLeavesItAtItsSize) {
  g.meta->levelsGroups = {GalleryWorld::Group("A", {g.Level("A0")})};
  g.BuildShell();
  g.BuildGallery(true);
  g.menu->Show();
  UILevelSlot* slot = g.Slots().at(0);
  Engine::Transform* tile = slot->transform();
  slot->NotifyStarted();
  g.Frames(7);
  // Fatal on purpose: if the tile were not enlarged at this point, the size checks after the
  // toggle would prove nothing.
  ASSERT_GT(tile->localScale.x, 1.02f) << "the pop is under way";
  // Toggling the tile itself interrupts the pop the way a hidden gallery does.
  slot->gameObject()->SetActive(false);
  slot->gameObject()->SetActive(true);
  g.Frames(2);
  EXPECT_EQ(tile->localScale.x, 1.0f);
  EXPECT_EQ(tile->localScale.y, 1.0f);
}

class DailyButtonTest : public LevelSlotsTest {
protected:
  // The schedule started at 18:00 on 1 March; at 14:05:09 the next day, D0 is played and D1
  // opens at 18:00.
  void SetUp() override {
    g.now = DateTime::FromCivil(2026, 3, 1, 18, 0, 0);
    g.meta->levelsGroups = {GalleryWorld::Group("A", {g.Level("A0")})};
    g.meta->dailyLevelGroup = GalleryWorld::Group("Daily", {g.Level("D0"), g.Level("D1")});
    g.BuildShell();
    g.BuildGallery(true);
    // Called for its effect, not its result: it fixes the start of the schedule while g.now is
    // still 18:00 on 1 March. Moved below the next assignment, it would start the schedule at
    // 14:05:09 on 2 March.
    g.app->GetInstallDateTime();
    g.now = DateTime::FromCivil(2026, 3, 2, 14, 5, 9);
    g.app->LevelComplete(g.meta->dailyLevelGroup->levels[0].LevelId());
  }
};

TEST_F(DailyButtonTest, CountsDownToTheNextLevelThenAnnouncesItOnce) {
  // Has to exist before Setup, which logs the date checked below.
  Engine::LogCapture cap;
  Engine::GameObject* copy = Engine::Instantiate(Engine::Resources::LoadTemplate("ui/DailyArtButton"), g.canvas->transform());
  copy->SetActive(true);
  auto* button = copy->GetComponent<UIDailyArtButton>();
  int clicks = 0;
  button->Setup(g.app, [&] { ++clicks; });
  // One day after the start of the schedule, and still ahead of the current 14:05:09.
  EXPECT_EQ(button->nextDailyArtDateTime, DateTime::FromCivil(2026, 3, 2, 18, 0, 0));
  EXPECT_TRUE(cap.Contains("UpdateNextDailyArtDateTime: 2026-03-02 18:00:00"));
  button->button->Press();
  EXPECT_EQ(clicks, 1);

  g.Frames(1);
  // From 14:05:09 to 18:00:00 is 3 hours, 54 minutes and 51 seconds.
  EXPECT_EQ(button->dailyArtTimerText->text(), "03:54:51");
  EXPECT_FALSE(GalleryWorld::Shown(button->badgeIcon.get()));
  EXPECT_EQ(UIDailyArtButton::GetTimeSpanString(DateTime::TicksPerDay + 3 * DateTime::TicksPerHour + 5 * DateTime::TicksPerSecond),
            "03:00:05")
      << "days dropped";

  int finished = 0;
  button->timerDidFinish.AddListener([&] { ++finished; });
  // One second past the opening time. Three frames run with the clock there, so an announcement
  // repeated on each frame would count 3 instead of 1.
  g.now = DateTime::FromCivil(2026, 3, 2, 18, 0, 1);
  g.Frames(3);
  EXPECT_EQ(finished, 1) << "the badge, now up, remembers it";
  EXPECT_EQ(button->dailyArtTimerText->text(), "New art!");
  EXPECT_TRUE(GalleryWorld::Shown(button->badgeIcon.get()));
  // The target moves on by a day as soon as D1 opens, even though the group holds no third level.
  EXPECT_EQ(button->nextDailyArtDateTime, DateTime::FromCivil(2026, 3, 3, 18, 0, 0));

  // Every daily level open: the button leaves its texts as they are.
  g.now += 5 * DateTime::TicksPerDay;
  // A text the button would not write itself, so that leaving it alone can be told from writing
  // "New art!" again.
  button->dailyArtTimerText->SetText("kept");
  g.Frames(2);
  EXPECT_EQ(button->dailyArtTimerText->text(), "kept");
  EXPECT_EQ(finished, 1);
}

TEST_F(DailyButtonTest, TheGalleryRebuildsOnceWhenItsButtonAnnouncesANewLevel) {
  g.menu->Show();
  // The Ref turns false when the button is destroyed, where a plain pointer would be left dangling
  // and could not be tested.
  Engine::Ref<UIDailyArtButton> first(g.menu->dailyArtButton.get());
  ASSERT_TRUE(first);
  EXPECT_EQ(g.Slots().size(), 2u) << "A0 and D0";
  // This frame must come before the clock passes 18:00: the button announces a level only while
  // its badge is hidden, and that is how it avoids announcing twice.
  g.Frames(1);  // counting down: the badge goes
  g.now = DateTime::FromCivil(2026, 3, 2, 18, 0, 1);
  g.Frames(1);
  EXPECT_FALSE(first) << "replaced with the list";
  UIDailyArtButton* rebuilt = g.menu->dailyArtButton.get();
  ASSERT_TRUE(rebuilt);
  EXPECT_EQ(g.Slots().size(), 3u) << "A0, D0 and the new D1";
  g.Frames(3);
  // The same pointer after three more frames shows that the new button did not set off another
  // rebuild.
  EXPECT_EQ(g.menu->dailyArtButton.get(), rebuilt) << "the new button's badge is up: no further rebuild";
  EXPECT_EQ(rebuilt->dailyArtTimerText->text(), "New art!");
}

TEST_F(LevelSlotsTest, ALockedGroupPanelShowsItsPriceAndBuysTheGroup) {
  g.meta->levelsGroups = {GalleryWorld::Group("A", {g.Level("A0")}),
                          GalleryWorld::Group("Shop", {g.Level("S0"), g.Level("S1")}, UnlockConditionType::CURRENCY, "50"),
                          GalleryWorld::Group("More", {g.Level("M0")}, UnlockConditionType::LEVEL_COUNT, "9")};
  g.meta->levelsGroups[1]->thumb = "thumbs/Shop";
  g.BuildShell();
  g.BuildGallery(true);
  g.app->WinCurrencies(49);
  g.menu->Show();
  ASSERT_EQ(g.Slots().size(), 1u);
  // The second number counts levels in open groups, here A0 alone, and leaves out those behind the
  // two panels.
  EXPECT_EQ(g.menu->levelCount->text(), "0/1");
  // These indices run over the whole list, not just the tiles. With one level in A the first panel
  // sits at 2 and the next at 4; with three levels in A, as in the following test, the panels sit
  // at 4 and 6.
  auto* shop = g.menu->slots[2]->GetComponent<UILockedLevelGroup>();
  auto* more = g.menu->slots[4]->GetComponent<UILockedLevelGroup>();
  ASSERT_TRUE(shop && more);
  EXPECT_EQ(shop->thumb->sprite, "thumbs/Shop");
  EXPECT_EQ(shop->title->key, "title_Shop");
  EXPECT_TRUE(GalleryWorld::Shown(shop->currencyPrice.get()));
  EXPECT_EQ(shop->currencyPrice->text->text(), "50 gems");
  EXPECT_FALSE(GalleryWorld::Shown(more->currencyPrice.get())) << "not for sale";

  g.world.scene->Frame(0.25f);
  EXPECT_FALSE(HasEnough(shop->currencyPrice.get()));
  // Both outcomes go into one list, so comparing it checks their order and also catches an event
  // that should not have been raised.
  std::vector<std::string> events;
  shop->onLevelGroupBought.AddListener([&](UILockedLevelGroup*, LevelGroup* group) { events.push_back("bought " + group->name); });
  shop->onLevelGroupAttemptToBuyFailed.AddListener(
      [&](UILockedLevelGroup*, LevelGroup* group) { events.push_back("failed " + group->name); });
  // The player has 49 of the 50 gems, so the purchase fails and the popup names the one missing
  // gem in the singular.
  shop->purchaseButton->Press();
  EXPECT_TRUE(GalleryWorld::Shown(g.menu->lockedLevelPopup.get())) << "a tap that buys nothing says why";
  EXPECT_EQ(g.menu->lockedLevelPopup->text->text(), "1 more gem");
  g.menu->lockedLevelPopup->Hide();
  // This group opens by a level count, so its button raises neither event.
  more->purchaseButton->Press();  // no action
  EXPECT_EQ(events, (std::vector<std::string>{"failed Shop"}));

  g.app->WinCurrencies(1);
  EXPECT_TRUE(HasEnough(shop->currencyPrice.get()));
  // Pays 50 out of 50 and leaves zero. The list is rebuilt during this press, so shop must not be
  // used after it.
  shop->purchaseButton->Press();
  EXPECT_EQ(events, (std::vector<std::string>{"failed Shop", "bought Shop"}));
  EXPECT_EQ(g.app->GetCurrencies(), 0);
  EXPECT_EQ(g.Slots().size(), 3u) << "the list was rebuilt with the group's levels";
  EXPECT_EQ(g.menu->levelCount->text(), "0/3") << "the bought levels count as open at once";
}

// A group opened by playing says on its panel how far the player is from it, in the singular
// for the last level, and reads the count again when the gallery comes back.
TEST_F(LevelSlotsTest, APanelOfAGroupOpenedByPlayingSaysHowManyMoreLevelsOpenIt) {
  g.meta->levelsGroups = {GalleryWorld::Group("A", {g.Level("A0"), g.Level("A1"), g.Level("A2")}),
                          GalleryWorld::Group("More", {g.Level("M0")}, UnlockConditionType::LEVEL_COUNT, "3"),
                          GalleryWorld::Group("Shop", {g.Level("S0")}, UnlockConditionType::CURRENCY, "50")};
  g.BuildShell();
  g.BuildGallery(true);
  g.menu->Show();
  auto* more = g.menu->slots[4]->GetComponent<UILockedLevelGroup>();
  auto* shop = g.menu->slots[6]->GetComponent<UILockedLevelGroup>();
  ASSERT_TRUE(more && shop && more->requirement && shop->requirement);
  EXPECT_TRUE(GalleryWorld::Shown(more->requirement.get()));
  EXPECT_EQ(more->requirement->text(), "Complete 3 more levels");
  EXPECT_FALSE(GalleryWorld::Shown(shop->requirement.get())) << "a group for gems shows its price instead";

  g.menu->Hide();
  // Completed while the gallery is hidden and without raising an event, so the panel can learn of
  // them only when it is shown again. Two of the three levels needed are done, which leaves one.
  g.app->LevelComplete(g.meta->levelsGroups[0]->levels[0].LevelId());
  g.app->LevelComplete(g.meta->levelsGroups[0]->levels[1].LevelId());
  g.menu->Show();
  // Fatal because the next line reads through more, which would dangle if the list had been
  // rebuilt.
  ASSERT_EQ(g.menu->slots[4]->GetComponent<UILockedLevelGroup>(), more) << "the same panel, not a rebuilt list";
  EXPECT_EQ(more->requirement->text(), "Complete 1 more level");
}

// A level sold for gems that the player cannot pay yet says how many gems are missing.
TEST_F(LevelSlotsTest, TappingALevelForGemsWithoutEnoughSaysHowManyMoreItTakes) {
  g.meta->levelsGroups = {GalleryWorld::Group("A", {g.Level("A0"), g.Level("A1", UnlockConditionType::CURRENCY, "30")})};
  g.BuildShell();
  g.BuildGallery(true);
  g.app->WinCurrencies(12);
  g.menu->Show();
  // A missing tile makes at() throw, which fails the test instead of reading past the end.
  UILevelSlot* priced = g.Slots().at(1);
  priced->button->Press();
  // The refused tap must change nothing: the level stays locked and the 12 gems are kept.
  EXPECT_FALSE(g.app->IsLevelUnlocked(priced->levelDef.value()));
  EXPECT_EQ(g.app->GetCurrencies(), 12);
  ASSERT_TRUE(GalleryWorld::Shown(g.menu->lockedLevelPopup.get()));
  // 30 less 12 leaves 18, in the plural, unlike the single gem missing for the group above.
  EXPECT_EQ(g.menu->lockedLevelPopup->text->text(), "18 more gems");
}

}  // namespace
