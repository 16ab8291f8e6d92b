#include "ui/UICoreGame.h"

#include "core/CoreController.h"
#include "engine/assets/Archive.h"
#include "engine/base/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "shell/AppController.h"

VERMELO_COMPONENT(UICoreGame, "UICoreGame");

void UICoreGame::Fields(Engine::Archive& ar) {
  UIMenu::Fields(ar);
  ar("colorSlot", colorSlot);
  ar("colorsCont", colorsCont);
  ar("tutoObject", tutoObject);
  ar("arLayer", arLayer);
  ar("missilesSlots", missilesSlots);
}

CoreController* UICoreGame::Core() const {
  AppController* app = appController.get();
  return app ? app->coreGame.get() : nullptr;
}

void UICoreGame::OnSetup() {
  if (UIArLayer* layer = arLayer.get()) layer->Setup(appController.get());
}

void UICoreGame::Show() {
  UIMenu::Show();
  OnLevelStarted();
}

void UICoreGame::OnLevelStarted() {
  AppController* app = appController.get();
  CoreController* core = Core();
  if (!app || !core) {
    Engine::Log::Error("UICoreGame has no application controller or game core", this);
    return;
  }
  const bool first = app->GetCompletedLevelCount() == 0;
  if (Engine::GameObject* tuto = tutoObject.get()) tuto->SetActive(first);
  if (first) {
    // Once, however often the screen is shown before the first throw.
    core->onThrowBall.RemoveListener(this, &UICoreGame::OnThrowBall);
    core->onThrowBall.AddListener(this, &UICoreGame::OnThrowBall);
    throwListened = core;
  }
  Engine::Transform* cont = colorsCont.get();
  if (!cont) return;
  // The old tiles go at the end of the frame; they stop listening as they go.
  std::vector<Engine::GameObject*> old;
  for (Engine::Transform* child : cont->Children()) old.push_back(child->gameObject());
  for (Engine::GameObject* child : old) Engine::Destroy(child);
  if (Level* level = core->CurrentLevelInstance.get())
    for (const auto& group : level->colorGroups) AddColorSlot(group.get());
  // Shown at once otherwise, also when a tutorial quit before its first throw left them hidden.
  cont->gameObject()->SetActive(!first);
}

void UICoreGame::AddColorSlot(ColorGroup* group) {
  UIColorSlot* slotTemplate = colorSlot.get();
  Engine::Transform* cont = colorsCont.get();
  if (!slotTemplate || !cont) return;
  Engine::GameObject* copy = Engine::Instantiate(slotTemplate->gameObject(), cont);
  UIColorSlot* slot = copy ? copy->GetComponent<UIColorSlot>() : nullptr;
  if (slot) slot->Setup(Core(), group, false);
}

void UICoreGame::OnThrowBall() {
  if (CoreController* core = throwListened.get()) core->onThrowBall.RemoveListener(this, &UICoreGame::OnThrowBall);
  throwListened.Reset();
  if (Engine::GameObject* tuto = tutoObject.get()) tuto->SetActive(false);
  if (Engine::Transform* cont = colorsCont.get()) cont->gameObject()->SetActive(true);
}

void UICoreGame::Quit() {
  if (AppController* app = appController.get()) app->Quit();
}

void UICoreGame::OnDestroy() {
  if (CoreController* core = throwListened.get()) core->onThrowBall.RemoveListener(this, &UICoreGame::OnThrowBall);
}

namespace {
struct UICoreGameMethods {
  UICoreGameMethods() {
    UICoreGame::RegisterDataMethods("UICoreGame");
    Engine::ComponentRegistry::RegisterMethod("UICoreGame", "Quit", [](Engine::Object* o, const auto&) {
      if (auto* screen = dynamic_cast<UICoreGame*>(o)) screen->Quit();
    });
  }
} uiCoreGameMethods;
}  // namespace
