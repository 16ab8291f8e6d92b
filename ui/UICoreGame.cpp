#include "ui/UICoreGame.h"

#include <algorithm>

#include "ar/ARDirector.h"
#include "core/CoreController.h"
#include "engine/assets/Archive.h"
#include "engine/base/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/RectTransform.h"
#include "shell/AppController.h"

VERMELO_COMPONENT(UICoreGame, "UICoreGame");

void UICoreGame::Fields(Engine::Archive& ar) {
  UIMenu::Fields(ar);
  ar("colorSlot", colorSlot);
  ar("colorsCont", colorsCont);
  ar("tutoObject", tutoObject);
  ar("arLayer", arLayer);
  ar("missilesSlots", missilesSlots);
  ar("input", input);
  ar("turnBand", turnBand);
  ar("turnHint", turnHint);
  ar("turnHintLevels", turnHintLevels);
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
  const int32_t completed = app->GetCompletedLevelCount();
  const bool first = completed == 0;
  ShowTurnBand(completed);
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
  LayoutTiles();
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

// The tiles share the container's width in equal columns, in group order; each keeps the
// template's vertical anchors and its size delta as the gap around it.
void UICoreGame::LayoutTiles() {
  Engine::Transform* cont = colorsCont.get();
  if (!cont) return;
  std::vector<Engine::UI::RectTransform*> tiles;
  for (Engine::Transform* child : cont->Children())
    if (!child->gameObject()->IsDestroyed())
      if (auto* rect = dynamic_cast<Engine::UI::RectTransform*>(child)) tiles.push_back(rect);
  const float n = float(tiles.size());
  for (size_t i = 0; i < tiles.size(); ++i) {
    tiles[i]->anchorMin.x = float(i) / n;
    tiles[i]->anchorMax.x = float(i + 1) / n;
    tiles[i]->anchoredPosition.x = 0;
  }
}

// The strip covers exactly the touches that turn the model, whatever the window's shape.
void UICoreGame::ShowTurnBand(int32_t completedLevels) {
  if (auto* band = dynamic_cast<Engine::UI::RectTransform*>(turnBand.get())) {
    if (InputController* reader = input.get()) {
      band->anchorMin = {0, 0};
      band->anchorMax = {1, std::clamp(reader->rotateHeight, 0.0f, 1.0f)};
      band->sizeDelta = {0, 0};
      band->anchoredPosition = {0, 0};
    }
  }
  if (Engine::GameObject* hint = turnHint.get()) hint->SetActive(completedLevels < turnHintLevels);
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

bool UICoreGame::OnBack() {
  AppController* app = appController.get();
  if (!app) return false;
  if (ARDirector* director = ARDirector::Of(app); director && (director->IsArOn() || director->IsStarting())) {
    director->StopAr();
    return true;
  }
  // During the winning spin the level is not recorded yet: leaving would lose it. The finish
  // screen follows and takes the key then.
  CoreController* core = Core();
  if (core && core->CurrentState() == core->GS_LEVEL_ENDING.get()) return true;
  Quit();
  return true;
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
