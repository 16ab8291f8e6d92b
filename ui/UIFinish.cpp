#include "ui/UIFinish.h"

#include <algorithm>

#include "engine/time/Time.h"

#include "core/CoreController.h"
#include "core/Level.h"
#include "engine/assets/Archive.h"
#include "engine/base/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "shell/AppController.h"
#include "ui/UIRate.h"
#include "ui/UIShare.h"
#include "ui/UISnapshotsManager.h"

VERMELO_COMPONENT(UIFinish, "UIFinish");

namespace {
Level* CurrentLevelTemplate(AppController* app) {
  CoreController* core = app ? app->coreGame.get() : nullptr;
  return core ? core->CurrentLevelTemplate.get() : nullptr;
}
}  // namespace

void UIFinish::Fields(Engine::Archive& ar) {
  UIMenu::Fields(ar);
  ar("uiShare", uiShare);
  ar("uiRate", uiRate);
  ar("showTime", showTime);
  ar("screenShotCam", screenShotCam);
  ar("resWidth", resWidth);
  ar("resHeight", resHeight);
  ar("flash", flash);
  ar("savedNote", savedNote);
  ar("flashDuration", flashDuration);
  ar("savedNoteDuration", savedNoteDuration);
  ar("coveredScreen", coveredScreen);
}

void UIFinish::Show() {
  continued = false;
  shotAt = -1;
  if (Engine::UI::Image* f = flash.get()) f->gameObject()->SetActive(false);
  if (Engine::GameObject* note = savedNote.get()) note->SetActive(false);
  UIMenu::Show();
  SetCovered(true);
}

void UIFinish::Hide() {
  UIMenu::Hide();
  SetCovered(false);
}

void UIFinish::SetCovered(bool covered) {
  Kesto::Toolkit::UI::UIMenuBase* under = coveredScreen.get();
  if (!under || under == this) return;
  if (auto id = under->GetAnimParameter("Covered")) under->animator->SetBool(*id, covered);
}

void UIFinish::ShowAnimationEnd() {
  AppController* app = appController.get();
  CoreController* core = app ? app->coreGame.get() : nullptr;
  if (!core || core->colorGroupState != CoreController::ColorGroupState::MODIFIED) return;
  if (auto id = GetAnimParameter("IsPromotingPhoto")) animator->SetTrigger(*id);
}

void UIFinish::SnapShot() {
  AppController* app = appController.get();
  Level* level = CurrentLevelTemplate(app);
  if (UISnapshotsManager* snapshots = UISnapshotsManager::Instance()) {
    // The shot is taken before the flash shows: the flash is not in the picture.
    if (snapshots->TakeSnapShot(level)) {
      shotAt = Engine::Time::unscaledTime();
      Update();
    }
  } else
    Engine::Log::Error("There is no snapshot manager", this);
  if (app) app->onLevelUpdated.Invoke(level ? level->gameObject() : nullptr);
}

void UIFinish::SnapAndShare() {
  SnapShot();
  if (UIShare* share = uiShare.get()) share->Show(CurrentLevelTemplate(appController.get()));
}

// The flash fades out over flashDuration; the note stays savedNoteDuration.
void UIFinish::Update() {
  const float t = shotAt < 0 ? 1e9f : Engine::Time::unscaledTime() - shotAt;
  if (Engine::UI::Image* f = flash.get()) {
    const bool on = t < flashDuration;
    if (f->gameObject()->activeSelf() != on) f->gameObject()->SetActive(on);
    if (on) f->color.a = 1 - t / std::max(flashDuration, 1e-3f);
  }
  if (Engine::GameObject* note = savedNote.get()) {
    const bool on = t < savedNoteDuration;
    if (note->activeSelf() != on) note->SetActive(on);
  }
}

// Once per showing: a second back key while the rating or notification question is up must
// not start the flow again.
bool UIFinish::OnBack() {
  if (!continued) Continue();
  return true;
}

void UIFinish::Continue() {
  continued = true;
  // The answers may come after this frame: the screen is looked up again when they do.
  Engine::Ref<UIFinish> self(this);
  auto leave = [self] {
    UIFinish* finish = self.get();
    if (!finish) return;
    if (AppController* app = finish->appController.get()) app->Quit();
    finish->Hide();
  };
  auto afterRating = [self, leave](bool rated) {
    UIFinish* finish = self.get();
    if (!finish) return;
    AppController* app = finish->appController.get();
    if (rated || !app)
      leave();
    else
      app->AskPermissionForNotificationIfNeeded(leave);
  };
  if (UIRate* rate = uiRate.get())
    rate->ShowIfNeeded(afterRating);
  else
    afterRating(false);
}

namespace {
struct UIFinishMethods {
  UIFinishMethods() {
    UIFinish::RegisterDataMethods("UIFinish");
    auto reg = [](const char* name, void (UIFinish::*m)()) {
      Engine::ComponentRegistry::RegisterMethod("UIFinish", name, [m](Engine::Object* o, const auto&) {
        if (auto* finish = dynamic_cast<UIFinish*>(o)) (finish->*m)();
      });
    };
    reg("ShowAnimationEnd", &UIFinish::ShowAnimationEnd);
    reg("SnapShot", &UIFinish::SnapShot);
    reg("SnapAndShare", &UIFinish::SnapAndShare);
    reg("Continue", &UIFinish::Continue);
  }
} uiFinishMethods;
}  // namespace
