#pragma once
// Holds the game shell together: decides what the player sees at start-up (the first level
// for a new player, the gallery otherwise), starts, restarts and leaves levels for the menus,
// records a finished level with its gems, which the gallery then counts up, owns
// the daily-art schedule, the full reset and the debug panel's operations. The menus go
// through here and listen to its events; they never touch the core or the record directly.
//
// The unlock, completion and currency rules live in LevelProgress; the operations of the same
// names here forward to it one to one, and its events are the ones exposed here.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/scene/Event.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Routine.h"
#include "engine/scene/UniqueInstance.h"
#include "shell/LevelDef.h"
#include "shell/LevelGroup.h"
#include "shell/LevelProgress.h"
#include "shell/MetaDef.h"
#include "shell/ReminderNotifications.h"
#include "shell/ResourceItemType.h"
#include "shell/SavedDataController.h"

class CoreController;
class Level;
class SavedLevelData;

// The gems a finished level earned, credited at its end and waiting for the gallery to show
// them flying to its counter.
class PendingLevelRewards {
public:
  Engine::Ref<Engine::GameObject> level;  // the template that was completed
  int64_t currenciesWon = 0;
};

class AppController : public Engine::UniqueInstance<AppController> {
  // Declared first: the events below that it owns are references into it.
  LevelProgress progress;

public:
  using LevelEvent = LevelProgress::LevelEvent;
  using NotificationPermissionEvent = Engine::Event<bool>;
  using CurrencyEvent = LevelProgress::CurrencyEvent;

  // What the shell asks of the AR view of the level. The AR director implements it and
  // plugs itself in; until there is one these calls are skipped.
  class ArView {
  public:
    virtual ~ArView() = default;
    virtual void StopAr() = 0;
    virtual void HideArIndicator() = 0;
  };
  // What the shell asks of the local notifications, likewise optional until they exist.
  using Notifications = ReminderNotifications;
  // The snapshot manager's picture cache, forgotten when the snapshots are deleted.
  class SnapshotCache {
  public:
    virtual ~SnapshotCache() = default;
    virtual void ClearCache() = 0;
  };

  // Designer references.
  Engine::Ref<CoreController> coreGame;
  Engine::Ref<SavedDataController> savedDataController;
  std::shared_ptr<MetaDef> metaDef;
  // The component that sends the reminders (a ReminderNotifications); notificationSystem, when
  // code sets it, is used instead.
  Engine::Ref<Engine::Component> notificationSystemComponent;
  // Plugged in by their owners, which live as long as the app; null while absent.
  ArView* arDirector = nullptr;
  Notifications* notificationSystem = nullptr;
  SnapshotCache* snapshotCache = nullptr;

  // Directory of the stored snapshots, inside the persistent data directory.
  static constexpr const char* SnapshotsDirectoryName = "snapshots";

  // Events, in declaration order.
  Engine::Event<> onGameExited;
  Engine::Event<>& onCurrenciesChanged = progress.onCurrenciesChanged;
  Engine::Event<>& onLevelListUpdated = progress.onLevelListUpdated;
  LevelEvent& onLevelBought = progress.onLevelBought;
  LevelEvent& onLevelUpdated = progress.onLevelUpdated;
  NotificationPermissionEvent onNotificationPermissionCallback;
  CurrencyEvent& onBuyWithCurrencyCallback = progress.onBuyWithCurrencyCallback;
  CurrencyEvent onGainCurrencyCallback;
  Engine::Event<> onDailyScheduleChanged;

  AppController();

  void Fields(Engine::Archive& ar) override;

  // ---- level flow ----
  // Plays the level from its template with its saved record.
  void Go(Engine::GameObject* levelTemplate);
  // Starts the level only when it is open; the callback runs once it has started.
  void TryStartLevel(const LevelDef& levelDef, const std::function<void()>& startedCallback = {});
  void Restart();
  // Leaves the level: the menus show the gallery, the core and the AR view switch off.
  void Quit();
  // Hands the gallery the reward it has yet to show, once: the gems are in the record since
  // the level's end; now the counter counts them up (onCurrenciesChanged).
  std::optional<PendingLevelRewards> ApplyPendingLevelRewards();
  bool HasPendingLevelRewards() { return Pending().has_value(); }
  // Forgets everything: preferences, the record and the snapshots; then starts afresh.
  void ResetData();
  // Asks once per saved record, when enough levels are completed, for leave to send
  // reminders; the callback runs when that is settled (at once when nothing is asked).
  void AskPermissionForNotificationIfNeeded(const std::function<void()>& callback = {});

  // ---- rating prompt ----
  // Whether the finish screen should ask for a store rating now.
  bool ShouldAskRate();
  // The prompt was shown: it comes back after askRateAgainDeltaLevel more levels.
  void RateAsked();
  // The player went to rate: never ask again. Reaches the file with the next save.
  void RateAccepted();

  // ---- catalogue rules and gems (see LevelProgress) ----
  bool WasLevelCompleted(const Engine::GameObject* levelTemplate) { return Progress().WasLevelCompleted(levelTemplate); }
  bool WasLevelCompleted(const std::string& levelId) { return Progress().WasLevelCompleted(levelId); }
  void LevelComplete(const Engine::GameObject* levelTemplate) { Progress().LevelComplete(levelTemplate); }
  void LevelComplete(const std::string& levelId) { Progress().LevelComplete(levelId); }
  int32_t GetCompletedLevelCount() { return Progress().GetCompletedLevelCount(); }
  int32_t GetAvailableLevelCount() { return Progress().GetAvailableLevelCount(); }
  bool IsLevelGroupUnlocked(const LevelGroup& group) { return Progress().IsLevelGroupUnlocked(group); }
  bool IsLevelUnlocked(const LevelDef& levelDef) { return Progress().IsLevelUnlocked(levelDef); }
  bool TryUnlockLevelWithCurrency(const LevelDef& levelDef) { return Progress().TryUnlockLevelWithCurrency(levelDef); }
  bool TryUnlockLevelGroupWithCurrency(const LevelGroup& group) {
    return Progress().TryUnlockLevelGroupWithCurrency(group);
  }
  int64_t GetCurrencies() { return Progress().GetCurrencies(); }
  // What the gallery's counter shows: the balance without the reward it has yet to count up.
  int64_t GetShownCurrencies();
  void WinCurrencies(int64_t count) { Progress().WinCurrencies(count); }
  void LoseCurrencies(int64_t count) { Progress().LoseCurrencies(count); }

  // ---- daily art schedule (ticks, local wall clock) ----
  // Records the install date on the first query.
  int64_t GetInstallDateTime();
  int64_t GetDailyStartTime() { return GetInstallDateTime(); }
  // Days since the daily start, with the fraction; negative when the clock is set before it.
  double GetTotalDailyDays();
  // Daily levels with index 0 up to this one are open.
  int32_t GetMaxDailyLevelIndex();
  // Whole elapsed days, capped at the daily group's size.
  int32_t GetTotalDailyDoableCount();
  // A daily level is open from its day on, and stays open once completed (with the clock set
  // back, the daily levels already played stay in the gallery).
  bool IsDailyLevelOpen(size_t index);
  // The daily levels open now, the ones the gallery shows; never below 0.
  int32_t GetOpenDailyLevelCount();
  int64_t GetNextDailyUnlockDateTime();

  // ---- debug panel ----
  void CompleteLevel();
  void CompleteAllLevels();
  void Rich();
  void Poor();
  void AddInstallDays(int32_t days);
  void AddInstalTimeSpan(int64_t timeSpanTicks);
  void NewDailyInMinutes(int32_t minutes);

protected:
  void InitInstance() override;
  void Start() override;
  void OnApplicationPause(bool paused) override;

private:
  Notifications* Notifier() const;
  // The calendar and the reminder lists as they stand now, for the notifier.
  ReminderSchedule CurrentReminderSchedule();
  Engine::Routine StartupRoutine();
  void OnGameEnded();
  // The rules object, pointed at the current references.
  LevelProgress& Progress();
  SavedData& Data() { return savedDataController->SavedData(); }
  void DeleteSnapshotsDirectory();

  // The reward waiting for the gallery, kept in the preference store beside the record (whose
  // format stays as it is), so that it is still shown after the game was killed. Read from
  // there on first use.
  std::optional<PendingLevelRewards>& Pending();
  void SetPending(std::optional<PendingLevelRewards> reward);
  Engine::GameObject* FindLevelTemplate(const std::string& levelId) const;

  std::optional<PendingLevelRewards> pendingLevelsRewards;
  bool pendingLoaded = false;
};
