/*
 * Asks the application controller whether a rating is due, shows the popup if so, and answers the
 * requester through a stored callback. Rate and No both end in Hide, which passes on the rated
 * flag, so Rate sets that flag before hiding. The scene's controls reach the handlers through
 * methods registered by name during static initialisation.
 */
#include "ui/UIRate.h"

#include <utility>

#include "engine/scene/ComponentRegistry.h"
#include "shell/AppController.h"
#include "toolkit/rating/RatingManager.h"

VERMELO_COMPONENT(UIRate, "UIRate");

void UIRate::ShowIfNeeded(Callback onDone) {
  callback = std::move(onDone);
  AppController* app = appController.get();
  if (app && app->ShouldAskRate())
    Show();
  else
    NotifyCallback(false);
}

void UIRate::Show() {
  UIMenu::Show();
  if (AppController* app = appController.get()) app->RateAsked();
  // Reset on each showing, or a yes from an earlier showing would be reported when the player now
  // answers No.
  rated = false;
}

void UIRate::Hide() {
  UIMenu::Hide();
  NotifyCallback(rated);
}

void UIRate::Rate() {
  if (AppController* app = appController.get()) app->RateAccepted();
  Kesto::Toolkit::RatingManager::TryOpenRating();
  rated = true;
  Hide();
}

void UIRate::No() { Hide(); }

void UIRate::AskRating() { Show(); }

void UIRate::NotifyCallback(bool wasRated) {
  if (!callback) return;
  // Cleared before the call: the callback may show or hide this popup again.
  Callback pending = std::move(callback);
  callback = nullptr;
  pending(wasRated);
}

namespace {
struct UIRateMethods {
  UIRateMethods() {
    UIRate::RegisterDataMethods("UIRate");
    auto reg = [](const char* name, void (UIRate::*m)()) {
      Engine::ComponentRegistry::RegisterMethod("UIRate", name, [m](Engine::Object* o, const auto&) {
        if (auto* rate = dynamic_cast<UIRate*>(o)) (rate->*m)();
      });
    };
    reg("Rate", &UIRate::Rate);
    reg("No", &UIRate::No);
    reg("AskRating", &UIRate::AskRating);
  }
} uiRateMethods;
}  // namespace
