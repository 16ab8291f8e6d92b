/*
 * Runs a level from menu to reward. Go or Restart hands the core a template and its record, the
 * core's onGameEnded comes back to OnGameEnded, which credits and saves, and the gallery later
 * collects the waiting reward through ApplyPendingLevelRewards. Rules are reached through
 * Progress() and the record through Data(), so both need savedDataController, which InitInstance
 * makes sure of. The daily schedule is not stored: it is worked out at each query from the install
 * date and the clock.
 */
#include "shell/AppController.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

#include "core/CoreController.h"
#include "core/Level.h"
#include "shell/SavedDataController.h"
#include "engine/assets/Archive.h"
#include "engine/base/DateTime.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/scene/ComponentRegistry.h"
#include "shell/SavedDataTU.h"
#include "toolkit/utils/SaturatingMath.h"

using Engine::DateTime;
using Engine::Log;

VERMELO_COMPONENT(AppController, "AppController");

namespace {
void RegisterMethods() {
  // What menus, buttons and the debug panel may call from scene data.
  auto reg = [](const char* name, void (AppController::*m)()) {
    // The cast is unchecked: it relies on the registry calling a method only on an object of the
    // class name it was registered under.
    Engine::ComponentRegistry::RegisterMethod(
        "AppController", name, [m](Engine::Object* o, const auto&) { (static_cast<AppController*>(o)->*m)(); });
  };
  reg("Restart", &AppController::Restart);
  reg("Quit", &AppController::Quit);
  reg("ResetData", &AppController::ResetData);
  reg("CompleteLevel", &AppController::CompleteLevel);
  reg("CompleteAllLevels", &AppController::CompleteAllLevels);
  reg("Rich", &AppController::Rich);
  reg("Poor", &AppController::Poor);
  // An argument that is not a whole number, such as 2.5 or "3", is ignored without a message.
  Engine::ComponentRegistry::RegisterMethod("AppController", "AddInstallDays", [](Engine::Object* o, const auto& arg) {
    if (arg.is_number_integer()) static_cast<AppController*>(o)->AddInstallDays(arg.template get<int32_t>());
  });
  Engine::ComponentRegistry::RegisterMethod("AppController", "NewDailyInMinutes", [](Engine::Object* o, const auto& arg) {
    if (arg.is_number_integer()) static_cast<AppController*>(o)->NewDailyInMinutes(arg.template get<int32_t>());
  });
}
// The constructor of this static object does the registration, so no other code has to call it.
struct Registrar {
  Registrar() { RegisterMethods(); }
} registrar;

// Day counts far beyond any real clock still give a defined index.
int32_t TruncToInt32(double value) {
  // Only NaN differs from itself. It has to be caught here, because it would pass both range tests
  // below and converting it to an integer is undefined.
  if (!(value == value)) return 0;
  // Cuts toward zero: 2.9 gives 2 and -0.5 gives 0, so a clock set back by less than a day still
  // leaves daily level 0 open.
  value = std::trunc(value);
  if (value >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (value <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return int32_t(value);
}

Level* LevelOf(Engine::GameObject* levelTemplate) {
  return levelTemplate ? levelTemplate->GetComponent<Level>() : nullptr;
}
}  // namespace

AppController::AppController() {
  // The rules need the daily count but know nothing of the calendar, so they call back here. The
  // lambda holds this controller's address, which would go stale if the object were copied or
  // moved.
  progress.getOpenDailyLevelCount = [this] { return GetOpenDailyLevelCount(); };
}

void AppController::Fields(Engine::Archive& ar) {
  ar("coreGame", coreGame);
  ar("savedDataController", savedDataController);
  ar("metaDef", metaDef);
  ar("notificationSystem", notificationSystemComponent);
}

AppController::Notifications* AppController::Notifier() const {
  if (notificationSystem) return notificationSystem;
  // Gives null both when there is no component and when it is of another kind; callers treat the
  // two alike, and InitInstance logs the second.
  return dynamic_cast<Notifications*>(notificationSystemComponent.get());
}

LevelProgress& AppController::Progress() {
  // Set again on every call, because the references can change after construction: Fields loads
  // them and InitInstance may put in the fallback. Code that used progress directly could work
  // with old ones.
  progress.savedDataController = savedDataController.get();
  progress.metaDef = metaDef;
  return progress;
}

void AppController::InitInstance() {
  Engine::Application::SetTargetFrameRate(60);
  if (!savedDataController) {
    // Every operation reads the record: rather than fail on the first one, keep the player's
    // progress in the default file.
    Log::Error("AppController has no saved data controller: using \"player.json\"", this);
    auto* fallback = gameObject()->AddComponent<SavedDataController>();
    fallback->dataPath = "player.json";
    savedDataController = fallback;
  }
  if (coreGame)
    coreGame->onGameEnded.AddListener(this, &AppController::OnGameEnded);
  else
    Log::Error("AppController has no game core", this);
  // Having no component is allowed and passes silently; only one of the wrong kind is reported.
  if (notificationSystemComponent && !Notifier())
    Log::Error("AppController's notificationSystem does not send notifications", this);
}

void AppController::Start() { StartCoroutine(StartupRoutine()); }

Engine::Routine AppController::StartupRoutine() {
  // New means nothing completed yet: a player who left the first level unfinished is sent to it
  // again. ResetData runs this routine too, to start afresh.
  if (GetCompletedLevelCount() == 0) {
    Log::Info("Start-up: new player, starting the first level", this);
    co_await Engine::WaitForEndOfFrame{};
    // The catalogue, its list of groups and the first entry may each be missing; all three cases
    // end in the one error below.
    const LevelGroup* first = metaDef && !metaDef->levelsGroups.empty() ? metaDef->levelsGroups.front().get() : nullptr;
    if (!first || first->levels.empty()) {
      Log::Error("Start-up: the catalogue has no first level to start", this);
      co_return;
    }
    Go(first->levels.front().template_.Get());
  } else {
    Log::Info("Start-up: returning player, showing the gallery", this);
    // No game is running yet. Quit is used for its onGameExited event, on which the menus show the
    // gallery.
    Quit();
  }
}

// ---- level flow ----

void AppController::Go(Engine::GameObject* levelTemplate) {
  Level* level = LevelOf(levelTemplate);
  // Checked before anything is touched, so a failed start leaves the current game as it was.
  if (!level || !coreGame) {
    Log::Error(std::string("Cannot start the level ") + LevelTemplateRef::NameOf(levelTemplate) +
                   (coreGame ? ": its template has no Level" : ": there is no game core"),
               this);
    return;
  }
  SavedLevelData* record = Progress().GetSavedLevelData(levelTemplate);
  // Warmup gives the core the template and its record and has to come before Go, which takes no
  // arguments. Restart keeps the same order.
  coreGame->Warmup(level, record);
  coreGame->Go();
}

void AppController::TryStartLevel(const LevelDef& levelDef, const std::function<void()>& startedCallback) {
  // A locked level is refused silently and the callback does not run.
  if (!IsLevelUnlocked(levelDef)) return;
  Go(levelDef.template_.Get());
  if (startedCallback) startedCallback();
}

void AppController::Restart() {
  if (!coreGame) return;
  Level* level = coreGame->CurrentLevelTemplate.get();
  if (!level) return;
  // The record is looked up again rather than kept from the first start, so a restart sees what
  // has been saved since.
  SavedLevelData* record = Progress().GetSavedLevelData(level->gameObject());
  coreGame->Warmup(level, record);
  coreGame->Go();
}

void AppController::Quit() {
  // The menus hear of the exit before the core and the AR view are switched off, so listeners
  // still find the core as the game left it.
  onGameExited.Invoke();
  if (coreGame) coreGame->Quit();
  if (arDirector) arDirector->StopAr();
}

// The completion and its gems reach the file in one save: whenever the game is killed, the
// record holds both or neither. Only the gallery's animation of the gain waits.
void AppController::OnGameEnded() {
  Level* level = coreGame ? coreGame->CurrentLevelTemplate.get() : nullptr;
  Engine::GameObject* levelTemplate = level ? level->gameObject() : nullptr;
  // A missing record is logged but does not stop the rest: the reward is still credited and saved.
  if (SavedLevelData* record = Progress().GetSavedLevelData(levelTemplate))
    record->completed = true;
  else
    Log::Error("OnGameEnded: the level names no template", this);
  // One reward waits at most: a second game before the gallery takes the first one's place
  // and is not paid again.
  const std::optional<PendingLevelRewards> waiting = Pending();
  PendingLevelRewards reward;
  reward.level = levelTemplate;
  // With 50 gems waiting from level A, finishing level B makes the waiting reward 50 gems for B,
  // and the balance does not move. With nothing waiting, the catalogue's reward is used, or 0
  // without a catalogue.
  reward.currenciesWon = waiting ? waiting->currenciesWon : (metaDef ? metaDef->levelCurrencyReward : 0);
  if (!waiting) Data().inventory.AddReward(SavedDataTUType::CURRENCY, reward.currenciesWon);
  if (arDirector) arDirector->HideArIndicator();
  // Saved before the waiting reward is noted: a kill between the two steps costs only the
  // animation. The other way round, the gallery could announce gems the record lacks.
  savedDataController->SaveData();
  SetPending(reward);
  // Events come last, when record and waiting reward agree. With a balance of 100 and a reward of
  // 50, the record now holds 150 while GetShownCurrencies still gives 100.
  onLevelUpdated.Invoke(levelTemplate);
  if (!waiting) onCurrenciesChanged.Invoke();
}

std::optional<PendingLevelRewards> AppController::ApplyPendingLevelRewards() {
  if (!Pending()) return std::nullopt;
  // A copy is needed, since Pending() returns a reference to the very member that the next step
  // empties.
  PendingLevelRewards reward = *Pending();
  // Cleared first: a listener that asks again gets nothing.
  SetPending(std::nullopt);
  // With nothing waiting any more, GetShownCurrencies gives the full balance, so this event moves
  // the counter from 100 to 150 in the example of OnGameEnded.
  onCurrenciesChanged.Invoke();
  // The event carries 32 bits: 3000000000 gems are reported as 2147483647. The returned reward
  // keeps the full number.
  const int64_t amount = std::clamp<int64_t>(reward.currenciesWon, std::numeric_limits<int32_t>::min(),
                                             std::numeric_limits<int32_t>::max());
  onGainCurrencyCallback.Invoke(ResourceItemType::Level, LevelTemplateRef::NameOf(reward.level.get()),
                                int32_t(amount));
  return reward;
}

// Preference keys of the reward the gallery has yet to show.
namespace {
constexpr const char* kPendingRewardLevelKey = "pendingLevelReward.level";
constexpr const char* kPendingRewardGemsKey = "pendingLevelReward.gems";
}  // namespace

std::optional<PendingLevelRewards>& AppController::Pending() {
  if (pendingLoaded) return pendingLevelsRewards;
  // Set before reading, so that a missing or unreadable entry is looked up only once.
  pendingLoaded = true;
  pendingLevelsRewards.reset();
  // The gems key alone decides whether a reward is waiting; the level may be unknown.
  if (!Engine::PlayerPrefs::HasKey(kPendingRewardGemsKey)) return pendingLevelsRewards;
  const std::string gems = Engine::PlayerPrefs::GetString(kPendingRewardGemsKey);
  int64_t count = 0;
  const auto [end, error] = std::from_chars(gems.data(), gems.data() + gems.size(), count);
  // The whole text has to be one number in range: "50" is accepted, while "50x", an empty text and
  // a number beyond 64 bits are refused and the entry is deleted.
  if (error != std::errc() || end != gems.data() + gems.size()) {
    // Only the animation is lost: the gems themselves are in the record.
    Log::Warning("The reward waiting for the gallery cannot be read (\"" + gems + "\"); it is not shown", this);
    SetPending(std::nullopt);
    return pendingLevelsRewards;
  }
  PendingLevelRewards reward;
  // Null when the catalogue no longer has that level; the gems are still shown. The search needs
  // metaDef, so the first call should come after it is loaded.
  reward.level = FindLevelTemplate(Engine::PlayerPrefs::GetString(kPendingRewardLevelKey));
  reward.currenciesWon = count;
  pendingLevelsRewards = reward;
  return pendingLevelsRewards;
}

void AppController::SetPending(std::optional<PendingLevelRewards> reward) {
  pendingLoaded = true;
  pendingLevelsRewards = std::move(reward);
  if (pendingLevelsRewards) {
    // The gems key is written last and deleted first. As it is the one Pending() looks for, a
    // reward is not found before its level has been written.
    Engine::PlayerPrefs::SetString(kPendingRewardLevelKey, LevelTemplateRef::NameOf(pendingLevelsRewards->level.get()));
    Engine::PlayerPrefs::SetString(kPendingRewardGemsKey, std::to_string(pendingLevelsRewards->currenciesWon));
  } else {
    Engine::PlayerPrefs::DeleteKey(kPendingRewardGemsKey);
    Engine::PlayerPrefs::DeleteKey(kPendingRewardLevelKey);
  }
}

Engine::GameObject* AppController::FindLevelTemplate(const std::string& levelId) const {
  if (!metaDef || levelId.empty()) return nullptr;
  auto find = [&](const LevelGroup* group) -> Engine::GameObject* {
    if (group)
      for (const LevelDef& level : group->levels)
        if (level.LevelId() == levelId) return level.template_.Get();
    return nullptr;
  };
  // Groups are searched in catalogue order and the daily group last, so an id found in both gives
  // the regular level. Empty group entries are skipped.
  for (const auto& group : metaDef->levelsGroups)
    if (Engine::GameObject* found = find(group.get())) return found;
  return find(metaDef->dailyLevelGroup.get());
}

int64_t AppController::GetShownCurrencies() {
  const int64_t balance = GetCurrencies();
  const std::optional<PendingLevelRewards>& pending = Pending();
  if (!pending) return balance;
  // Never below 0 on the reward's account (the balance may have been spent since).
  const int64_t before = Kesto::Toolkit::SaturatingSub(balance, pending->currenciesWon);
  // Balance 150 with 50 waiting shows 100. If the player has since spent down to 30, the
  // difference is -20 and 0 is shown. A balance that is itself negative, say -5, is shown as -5
  // and not lowered further.
  return std::max(before, std::min<int64_t>(balance, 0));
}

void AppController::ResetData() {
  Engine::PlayerPrefs::DeleteAll();
  // The waiting reward went with the preferences; its gems go with the record.
  pendingLevelsRewards.reset();
  // Marks the empty reward as known, so Pending() does not go back to the preference store.
  pendingLoaded = true;
  savedDataController->ResetData();
  // Raised only after both the waiting reward and the record are reset, since listeners read the
  // balance from them.
  onCurrenciesChanged.Invoke();
  DeleteSnapshotsDirectory();
  // The files are deleted first and the cached pictures next, both before the level events, so a
  // listener that redraws finds neither.
  if (snapshotCache) snapshotCache->ClearCache();
  onLevelUpdated.Invoke(nullptr);
  onLevelListUpdated.Invoke();
  StartCoroutine(StartupRoutine());
}

// Deletes only what lies inside the data directory: a "snapshots" that is a link loses the
// link, never what it points at, and links inside are removed as links.
void AppController::DeleteSnapshotsDirectory() {
  namespace fs = std::filesystem;
  const std::string& dataDir = Engine::Application::persistentDataPath();
  // With an empty base the path below would be a plain relative "snapshots", and the deletion
  // would hit the working directory.
  if (dataDir.empty()) return;
  const fs::path dir = fs::path(dataDir) / SnapshotsDirectoryName;
  std::error_code ec;
  // symlink_status describes the link itself; status would follow it and report a linked directory
  // as an ordinary one.
  const fs::file_status status = fs::symlink_status(dir, ec);
  if (ec || !fs::exists(status)) return;
  if (fs::is_symlink(status)) {
    Log::Warning("The snapshot directory " + dir.string() + " is a link; only the link is removed", this);
    fs::remove(dir, ec);
  } else if (fs::is_directory(status)) {
    fs::remove_all(dir, ec);
  } else {
    Log::Warning("The snapshot directory " + dir.string() + " is not a directory; left as it is", this);
    return;
  }
  if (ec) Log::Error("Could not delete the snapshot directory " + dir.string() + ": " + ec.message(), this);
}

void AppController::AskPermissionForNotificationIfNeeded(const std::function<void()>& callback) {
  // Without a notification system there is nothing to ask for yet: the question waits.
  Notifications* notifier = Notifier();
  // With a minimum of 3, a player with 2 completed levels is not asked and the callback runs at
  // once; at 3 the question appears. Without a catalogue the minimum is 0.
  if (notifier && savedDataController && !Data().hasAskedNotificationPermission &&
      int64_t(GetCompletedLevelCount()) >= (metaDef ? metaDef->askNotificationPermissionMinLevel : 0)) {
    // The callback is captured by value because the answer may arrive after this call has
    // returned. The flag is set only with the answer, so a question that was never answered is
    // asked again later.
    notifier->AskForPermissionAsync([this, callback](bool granted) {
      // Set whatever the answer: the player is asked at most once.
      Data().hasAskedNotificationPermission = true;
      savedDataController->SaveData();
      onNotificationPermissionCallback.Invoke(granted);
      if (callback) callback();
    });
    return;
  }
  if (callback) callback();
}

// ---- rating prompt ----

namespace {
// Both marks share rateAskedLevel with real level counts, so they have to stay negative. They are
// stored in the record: changing them would change the meaning of existing saves.
constexpr int32_t RateNeverAsked = -1;
constexpr int32_t RateWasAccepted = -2;
}  // namespace

bool AppController::ShouldAskRate() {
  // Never asked and a minimum of 3 gives a threshold of 3. Asked at level 5 with a delta of 10
  // gives 15, so the prompt stays away until the fifteenth completed level.
  const int32_t asked = Data().rateAskedLevel;
  if (asked == RateWasAccepted) return false;
  // Summed wide: a count near the top of the range must not wrap round and ask every time.
  const int64_t threshold = asked == RateNeverAsked ? (metaDef ? metaDef->askRateMinLevel : 0)
                                                    : int64_t(asked) + (metaDef ? metaDef->askRateAgainDeltaLevel : 0);
  return int64_t(GetCompletedLevelCount()) >= threshold;
}

void AppController::RateAsked() {
  // Overwrites whatever was stored, the accepted mark included, so this belongs before
  // RateAccepted and not after it.
  Data().rateAskedLevel = GetCompletedLevelCount();
  savedDataController->SaveData();
}

void AppController::RateAccepted() { Data().rateAskedLevel = RateWasAccepted; }

void AppController::OnApplicationPause(bool paused) {
  Log::Info(std::string("OnApplicationPause ") + (paused ? "true" : "false"), this);
  Notifications* notifier = Notifier();
  if (!notifier) return;
  if (!paused) {
    // Reminders are for the time away: they are dismissed on return and scheduled afresh at the
    // next pause, from the calendar as it stands then.
    notifier->DismissAllNotifications();
  } else if (savedDataController && Data().hasAskedNotificationPermission) {
    notifier->ScheduleNotifications(CurrentReminderSchedule());
  }
}

ReminderSchedule AppController::CurrentReminderSchedule() {
  ReminderSchedule s;
  s.now = DateTime::Now();
  s.dailyLevelCount = metaDef && metaDef->dailyLevelGroup ? int64_t(metaDef->dailyLevelGroup->levels.size()) : 0;
  // Asking for the index may record the install date and save, if nothing has done so before.
  s.maxDailyLevelIndex = GetMaxDailyLevelIndex();
  s.nextDailyUnlock = GetNextDailyUnlockDateTime();
  if (metaDef) {
    s.dailyArtReminders = metaDef->dailyArtNotificationReminders;
    s.noDailyArtReminders = metaDef->noDailyArtNotificationReminders;
  }
  return s;
}

// ---- daily art schedule ----

int64_t AppController::GetInstallDateTime() {
  SavedData& data = Data();
  // 0 stands for "not recorded". The date is saved at once, so that the schedule keeps the same
  // start in the next run.
  if (data.installDate == 0) {
    data.installDate = DateTime::Now();
    savedDataController->SaveData();
  }
  return data.installDate;
}

double AppController::GetTotalDailyDays() {
  const int64_t start = GetDailyStartTime();
  // Ticks are subtracted as integers and only the difference becomes a double, which keeps the
  // fraction exact enough: 36 hours after the start give 1.5.
  return double(Kesto::Toolkit::SaturatingSub(DateTime::Now(), start)) / double(DateTime::TicksPerDay);
}

int32_t AppController::GetMaxDailyLevelIndex() { return TruncToInt32(GetTotalDailyDays()); }

int32_t AppController::GetTotalDailyDoableCount() {
  const int32_t levels = metaDef && metaDef->dailyLevelGroup ? int32_t(metaDef->dailyLevelGroup->levels.size()) : 0;
  // Counts whole days gone by, not open levels: after 1.5 days this gives 1, while levels 0 and 1
  // are open. After 12 days with 10 levels it gives 10.
  return std::min(TruncToInt32(GetTotalDailyDays()), levels);
}

bool AppController::IsDailyLevelOpen(size_t index) {
  const LevelGroup* daily = metaDef ? metaDef->dailyLevelGroup.get() : nullptr;
  if (!daily || index >= daily->levels.size()) return false;
  // Compared as signed 64-bit numbers, because the highest index can be negative: at -3 level 0 is
  // closed unless it was completed. An unsigned comparison would open everything.
  return int64_t(index) <= int64_t(GetMaxDailyLevelIndex()) || WasLevelCompleted(daily->levels[index].LevelId());
}

int32_t AppController::GetOpenDailyLevelCount() {
  const LevelGroup* daily = metaDef ? metaDef->dailyLevelGroup.get() : nullptr;
  if (!daily) return 0;
  int32_t open = 0;
  // Each level is tested on its own, since completed levels can lie beyond the highest open index
  // and a simple index + 1 would miss them.
  for (size_t i = 0; i < daily->levels.size(); ++i)
    if (IsDailyLevelOpen(i)) ++open;
  return open;
}

int64_t AppController::GetNextDailyUnlockDateTime() {
  using namespace Kesto::Toolkit;
  // At 1.5 days the highest index is 1, so the next level opens 2 days after the start. The
  // saturating steps keep an extreme index at the end of the range instead of wrapping into the
  // past.
  return SaturatingAdd(GetDailyStartTime(), SaturatingMul(int64_t(GetMaxDailyLevelIndex()) + 1, DateTime::TicksPerDay));
}

// ---- debug panel ----

void AppController::CompleteLevel() {
  // Goes through the core instead of marking the record here.
  if (coreGame) coreGame->CompleteLevel();
}

void AppController::CompleteAllLevels() {
  // Covers the regular groups only; the daily group is left alone. All records are marked first
  // and saved once.
  if (metaDef)
    for (const auto& group : metaDef->levelsGroups)
      if (group)
        for (const LevelDef& level : group->levels)
          if (SavedLevelData* record = Progress().GetSavedLevelData(level.LevelId())) record->completed = true;
  savedDataController->SaveData();
  onLevelListUpdated.Invoke();
}

void AppController::Rich() { WinCurrencies(100000); }

void AppController::Poor() {
  Data().inventory.SetCount(SavedDataTUType::CURRENCY, 0);
  savedDataController->SaveData();
  onCurrenciesChanged.Invoke();
}

void AppController::AddInstallDays(int32_t days) {
  // Positive days move the install date back, so 2 raises the highest open index by 2; negative
  // days move it forward.
  AddInstalTimeSpan(Kesto::Toolkit::SaturatingMul(days, DateTime::TicksPerDay));
}

void AppController::AddInstalTimeSpan(int64_t timeSpanTicks) {
  // Kept within the calendar (and off 0, which means "not recorded"), however far it is moved.
  Data().installDate = std::clamp<int64_t>(Kesto::Toolkit::SaturatingSub(GetInstallDateTime(), timeSpanTicks), 1,
                                           DateTime::MaxTicks);
  savedDataController->SaveData();
  onDailyScheduleChanged.Invoke();
}

void AppController::NewDailyInMinutes(int32_t minutes) {
  using namespace Kesto::Toolkit;
  // Shifts the install date by the difference between the time left and the time wanted. With 600
  // minutes left and 5 wanted, it moves back 595 minutes, and the next daily level then opens in
  // 5.
  AddInstalTimeSpan(SaturatingSub(SaturatingSub(GetNextDailyUnlockDateTime(), DateTime::Now()),
                                  int64_t(minutes) * DateTime::TicksPerMinute));
}
