/*
 * Turns events of the app controller and the game core into analytics events. Start attaches the
 * handlers, then hands the client its endpoint before initialising it; from then on the handlers
 * run only when an event is raised. The game events carry no level, so the handlers ask the core
 * for its current template and need it to be still set at that moment.
 */
#include "shell/AnalyticsController.h"

#include "core/CoreController.h"
#include "core/Level.h"
#include "engine/assets/Archive.h"
#include "engine/base/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/services/analytics/AnalyticsClient.h"
#include "shell/LevelDef.h"
#include "toolkit/version/VersionUtils.h"

using Engine::AnalyticsClient;
using Engine::ProgressionStatus;
using Engine::ResourceFlow;

VERMELO_COMPONENT(AnalyticsController, "AnalyticsController");

void AnalyticsController::Fields(Engine::Archive& ar) {
  ar("app", app);
  ar("endpoint", endpoint);
}

const char* AnalyticsController::CurrencyName() { return "Gems"; }

const char* AnalyticsController::ItemTypeName(ResourceItemType type) {
  switch (type) {
    case ResourceItemType::Level: return "Level";
    case ResourceItemType::LevelGroup: return "LevelGroup";
  }
  // Reached only by a value outside the enum, such as a cast integer; it is then reported as a
  // level.
  return "Level";
}

void AnalyticsController::Start() {
  if (!app) {
    Engine::Log::Error("AnalyticsController has no app controller", this);
    return;
  }
  app->onBuyWithCurrencyCallback.AddListener(this, &AnalyticsController::OnBuyWithCurrency);
  app->onGainCurrencyCallback.AddListener(this, &AnalyticsController::OnGainCurrency);
  // The core is optional: without one, purchases and gains are still reported and only the game
  // events are missing.
  if (CoreController* core = app->coreGame.get()) {
    core->onGameStarted.AddListener(this, &AnalyticsController::OnGameStarted);
    core->onGameEnded.AddListener(this, &AnalyticsController::OnGameEnded);
    core->onColorGroupModified.AddListener(this, &AnalyticsController::OnColorGroupModified);
  }
  Engine::AnalyticsSettings settings;
  // The run's flag wins whenever it is not empty, and the designer's field stays untouched.
  settings.endpoint = endpointOverride.empty() ? endpoint : endpointOverride;
  AnalyticsClient::Configure(settings);
  AnalyticsClient::Initialize();
  if (auto version = Kesto::Toolkit::VersionUtils::GetVersionData())
    AnalyticsClient::ConfigureBuild(version->GetVersionName());
}

void AnalyticsController::OnDestroy() {
  // What the endpoint has not received yet goes before the app closes.
  if (AnalyticsClient::UnsentCount() > 0) AnalyticsClient::Flush();
}

std::string AnalyticsController::LevelName() const {
  CoreController* core = app ? app->coreGame.get() : nullptr;
  Level* level = core ? core->CurrentLevelTemplate.get() : nullptr;
  // A null anywhere along the way ends in NameOf(nullptr), so callers need no checks of their own.
  return LevelTemplateRef::NameOf(level ? level->gameObject() : nullptr);
}

void AnalyticsController::OnGameStarted() {
  AnalyticsClient::AddProgressionEvent(ProgressionStatus::Start, "game", LevelName());
}

void AnalyticsController::OnGameEnded() {
  const std::string level = LevelName();
  AnalyticsClient::AddProgressionEvent(ProgressionStatus::Complete, "game", level);
  AnalyticsClient::AddProgressionEvent(ProgressionStatus::Complete, "level", level);
  // This count includes the level just finished only once AppController::OnGameEnded has marked
  // its record. That handler subscribes in InitInstance, this one in Start.
  AnalyticsClient::AddDesignEvent("CompletedLevelCount", double(app->GetCompletedLevelCount()));
  CoreController* core = app->coreGame.get();
  if (core && core->colorGroupState == CoreController::ColorGroupState::UNMODIFIED)
    AnalyticsClient::AddDesignEvent("level_color_group_end_without_modification");
}

void AnalyticsController::OnColorGroupModified() {
  CoreController* core = app ? app->coreGame.get() : nullptr;
  // Sends only while the state still reads UNMODIFIED, so the core has to raise the event before
  // it moves the state on. Changes after that send nothing.
  if (core && core->colorGroupState == CoreController::ColorGroupState::UNMODIFIED)
    AnalyticsClient::AddDesignEvent("level_color_group_modified");
}

void AnalyticsController::OnBuyWithCurrency(ResourceItemType type, std::string item, int32_t price) {
  // Spending is a Sink and earning, below, a Source. The amount goes out unsigned by direction: a
  // price of 50 is sent as 50.0.
  AnalyticsClient::AddResourceEvent(ResourceFlow::Sink, CurrencyName(), double(price), ItemTypeName(type), item);
}

void AnalyticsController::OnGainCurrency(ResourceItemType type, std::string item, int32_t amount) {
  AnalyticsClient::AddResourceEvent(ResourceFlow::Source, CurrencyName(), double(amount), ItemTypeName(type), item);
}
