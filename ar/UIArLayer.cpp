#include "ar/UIArLayer.h"

#include "ar/ARDirector.h"
#include "core/CoreController.h"
#include "engine/assets/Archive.h"
#include "engine/scene/ComponentRegistry.h"
#include "shell/AppController.h"

VERMELO_COMPONENT(UIArLayer, "UIArLayer");

void UIArLayer::Fields(Engine::Archive& ar) {
  ar("arNotFound", arNotFound);
  ar("arHelpButton", arHelpButton);
  ar("arHelpPopup", arHelpPopup);
  ar("arToggle", arToggle);
}

ARDirector* UIArLayer::Director() const { return ARDirector::Of(appController.get()); }

void UIArLayer::Setup(AppController* app) {
  appController.Reset(app);
  ListenToDirector();
}

// The director may plug itself into the app controller after the screens were set up; the
// layer listens as soon as it is there.
void UIArLayer::ListenToDirector() {
  ARDirector* director = Director();
  if (!director || director == listenedDirector.get()) return;
  if (ARDirector* old = listenedDirector.get()) {
    old->onStop.RemoveListener(this, &UIArLayer::OnArStop);
    old->onStart.RemoveListener(this, &UIArLayer::OnArStart);
    old->onStartFailed.RemoveListener(this, &UIArLayer::OnArStop);
  }
  director->onStop.AddListener(this, &UIArLayer::OnArStop);
  director->onStart.AddListener(this, &UIArLayer::OnArStart);
  director->onStartFailed.AddListener(this, &UIArLayer::OnArStop);
  listenedDirector.Reset(director);
}

void UIArLayer::OnDestroy() {
  if (ARDirector* d = listenedDirector.get()) {
    d->onStop.RemoveListener(this, &UIArLayer::OnArStop);
    d->onStart.RemoveListener(this, &UIArLayer::OnArStart);
    d->onStartFailed.RemoveListener(this, &UIArLayer::OnArStop);
  }
}

// The switch follows a session that stopped, started or failed to start by itself, quietly:
// only the player's own flick of the switch clicks (and asks the director for anything).
void UIArLayer::FollowSession() {
  ARDirector* director = Director();
  if (arToggle) arToggle->SetIsOnWithoutNotify(director && (director->IsArOn() || director->IsStarting()));
}

void UIArLayer::OnArStop() { FollowSession(); }

void UIArLayer::OnArStart() { FollowSession(); }

void UIArLayer::Update() {
  if (appController && !listenedDirector) ListenToDirector();
  ARDirector* director = Director();
  const bool on = director && director->IsArOn();
  CoreController* core = director ? director->core.get() : nullptr;
  const bool playing = core && core->CurrentState() && core->CurrentState() == core->GS_STARTED.get();
  if (Engine::GameObject* hint = arNotFound.get()) {
    const bool show = playing && on && !director->IsTracking();
    if (hint->activeSelf() != show) hint->SetActive(show);
  }
  if (Engine::GameObject* help = arHelpButton.get())
    if (help->activeSelf() != on) help->SetActive(on);
}

// A session that is still loading counts as on: switching off while it loads calls it off.
void UIArLayer::ToggleAr(bool on) {
  ARDirector* director = Director();
  if (!director) return;
  const bool onOrStarting = director->IsArOn() || director->IsStarting();
  if (on != onOrStarting) director->ToggleAr();
}

void UIArLayer::ArHelp() {
  if (arHelpPopup) arHelpPopup->Show();
}

namespace {
struct UIArLayerMethods {
  UIArLayerMethods() {
    using Engine::ComponentRegistry;
    auto self = [](Engine::Object* o) { return dynamic_cast<UIArLayer*>(o); };
    ComponentRegistry::RegisterMethod("UIArLayer", "ToggleAr", [self](Engine::Object* o, const auto& arg) {
      if (auto* l = self(o)) l->ToggleAr(arg.is_boolean() && arg.template get<bool>());
    });
    ComponentRegistry::RegisterMethod("UIArLayer", "ArHelp", [self](Engine::Object* o, const auto&) {
      if (auto* l = self(o)) l->ArHelp();
    });
  }
} uiArLayerMethods;
}  // namespace
