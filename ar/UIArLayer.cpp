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
  }
  director->onStop.AddListener(this, &UIArLayer::OnArStop);
  director->onStart.AddListener(this, &UIArLayer::OnArStart);
  listenedDirector.Reset(director);
}

void UIArLayer::OnDestroy() {
  if (ARDirector* d = listenedDirector.get()) {
    d->onStop.RemoveListener(this, &UIArLayer::OnArStop);
    d->onStart.RemoveListener(this, &UIArLayer::OnArStart);
  }
}

void UIArLayer::OnArStop() {
  ARDirector* director = Director();
  if (arToggle) arToggle->SetIsOn(director && director->IsArOn());
}

// Setting the switch calls ToggleAr, which does nothing when it agrees with the session.
void UIArLayer::OnArStart() {
  ARDirector* director = Director();
  if (arToggle) arToggle->SetIsOn(director && director->IsArOn());
}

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

void UIArLayer::ToggleAr(bool on) {
  ARDirector* director = Director();
  if (!director) return;
  if (on != director->IsArOn()) director->ToggleAr();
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
