/*
 * Switches between two states, checked in every Update: waiting, with a countdown and no badge,
 * and available, with the badge, a fixed text and one timerDidFinish event. Update does nothing
 * until Setup has supplied a controller with a daily level group. The unlock time is cached, and
 * refreshed when the schedule changes and after each finish.
 */
#include "ui/UIDailyArtButton.h"

#include <cstdio>

#include "engine/assets/Archive.h"
#include "engine/base/DateTime.h"
#include "engine/base/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "shell/AppController.h"
#include "toolkit/localization/LocalizationManager.h"
#include "toolkit/localization/LocalizationUtils.h"

VERMELO_COMPONENT(UIDailyArtButton, "UIDailyArtButton");

using Engine::DateTime;
using namespace Kesto::Toolkit::Localization;

namespace {
std::string TwoDigits(int64_t value) {
  // The longest 64-bit number takes 20 characters with its sign, so 24 leaves room for the
  // terminator.
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%02lld", static_cast<long long>(value));
  return buffer;
}
}  // namespace

void UIDailyArtButton::Fields(Engine::Archive& ar) {
  ar("timerDidFinish", timerDidFinish);
  ar("button", button);
  ar("dailyArtTimerText", dailyArtTimerText);
  ar("badgeIcon", badgeIcon);
  ar("rectTranform", rectTranform);
}

void UIDailyArtButton::Setup(AppController* controller, std::function<void()> clickAction) {
  // Must run before `app` is replaced, because it unsubscribes from the controller still stored
  // there.
  RemoveListeners();
  app.Reset(controller);
  if (controller) {
    controller->onDailyScheduleChanged.AddListener(this, &UIDailyArtButton::UpdateNextDailyArtDateTime);
    UpdateNextDailyArtDateTime();
  }
  if (Engine::UI::Button* b = button.get())
    clickListener = b->onClick.AddListener(this, [clickAction] {
      if (clickAction) clickAction();
    });
}

void UIDailyArtButton::UpdateNextDailyArtDateTime() {
  AppController* controller = app.get();
  if (!controller) return;
  nextDailyArtDateTime = controller->GetNextDailyUnlockDateTime();
  Engine::Log::Info("UpdateNextDailyArtDateTime: " + DateTime::ToString(nextDailyArtDateTime), this);
}

// Each part is the whole count of its unit, wrapped at the next larger one. A span of 93784
// seconds (1 day, 2 h, 3 min, 4 s) gives 26 % 24 = "02", 1563 % 60 = "03" and "04".
std::string UIDailyArtButton::GetTimeSpanString(int64_t t) {
  const std::vector<FormatArg> args = {TwoDigits(t / DateTime::TicksPerHour % 24),
                                       TwoDigits(t / DateTime::TicksPerMinute % 60),
                                       TwoDigits(t / DateTime::TicksPerSecond % 60)};
  auto* manager = LocalizationManager::Instance();
  return manager ? manager->LocalizeFormat("daily_art_next_unlock_timer", args)
                 : LocalizationUtils::Localize(nullptr, "daily_art_next_unlock_timer");
}

void UIDailyArtButton::Update() {
  AppController* controller = app.get();
  const LevelGroup* daily = controller && controller->metaDef ? controller->metaDef->dailyLevelGroup.get() : nullptr;
  if (!daily) return;
  const int32_t m = controller->GetMaxDailyLevelIndex();
  // Keeps the index below within the list; a negative one passes and is handled by `newestDone`.
  if (m >= int32_t(daily->levels.size())) return;

  const int64_t now = DateTime::Now();
  // With the clock set back before the schedule's start no daily level is open yet: there is
  // nothing to play, only the wait for the first one.
  const bool newestDone = m < 0 || controller->WasLevelCompleted(daily->levels[size_t(m)].LevelId());
  // Both conditions matter: an unplayed newest level keeps the button available even while the
  // next unlock is still ahead.
  if (newestDone && now < nextDailyArtDateTime) {
    if (TextWrapper* text = dailyArtTimerText.get()) text->SetText(GetTimeSpanString(nextDailyArtDateTime - now));
    if (Engine::UI::Image* badge = badgeIcon.get()) badge->gameObject()->SetActive(false);
    // Rearms the finish event for the next unlock.
    finishRaised = false;
    return;
  }

  Engine::UI::Image* badge = badgeIcon.get();
  // A visible badge means the finish was already announced, so the event is not raised again every
  // frame.
  if (badge ? badge->isActiveAndEnabled() : finishRaised) return;
  finishRaised = true;
  timerDidFinish.Invoke();
  if (TextWrapper* text = dailyArtTimerText.get()) {
    auto* manager = LocalizationManager::Instance();
    text->SetText(LocalizationUtils::Localize(manager ? manager->CurrentLocale().get() : nullptr, "daily_art_available"));
  }
  if (badge) {
    badge->gameObject()->SetActive(true);
    badge->SetEnabled(true);
  }
  // The cached time may just have passed; the next countdown needs the following unlock.
  UpdateNextDailyArtDateTime();
}

void UIDailyArtButton::OnDestroy() { RemoveListeners(); }

void UIDailyArtButton::RemoveListeners() {
  if (AppController* controller = app.get())
    controller->onDailyScheduleChanged.RemoveListener(this, &UIDailyArtButton::UpdateNextDailyArtDateTime);
  // The click listener is a lambda, so it can be removed only by its id; 0 means none is
  // registered.
  if (Engine::UI::Button* b = button.get(); b && clickListener) b->onClick.RemoveListener(clickListener);
  clickListener = 0;
}
