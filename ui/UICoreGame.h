#pragma once
// The screen over a level being painted: one colour tile per colour group, the quit button and
// the AR controls. On the player's very first level a tutorial hint stands where the tiles
// will be, until the first ball is thrown. The tiles are rebuilt every time the screen shows.
// The strip where a drag turns the model is drawn where the touch reader takes it (its
// `rotateHeight`), with a hint on the player's first levels.
#include <vector>

#include "ar/UIArLayer.h"
#include "core/InputController.h"
#include "core/Level.h"
#include "engine/anim/Animator.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "ui/UIColorSlot.h"
#include "ui/UIMenu.h"

class UICoreGame : public UIMenu {
public:
  // Designer data.
  Engine::Ref<UIColorSlot> colorSlot;        // template of one tile
  Engine::Ref<Engine::Transform> colorsCont;  // holds and lays out the tiles
  Engine::Ref<Engine::GameObject> tutoObject;
  Engine::Ref<UIArLayer> arLayer;
  std::vector<Engine::Ref<Engine::Animator>> missilesSlots;  // kept for the scene data; unused
  Engine::Ref<InputController> input;           // whose band the strip shows
  Engine::Ref<Engine::Transform> turnBand;      // the strip, stretched over the band
  Engine::Ref<Engine::GameObject> turnHint;     // "drag here to turn", on the first levels
  int32_t turnHintLevels = 3;                   // completed levels after which the hint goes

  void Fields(Engine::Archive& ar) override;

  void OnSetup() override;
  void Show() override;
  void OnLevelStarted();
  void AddColorSlot(ColorGroup* group);
  void OnThrowBall();
  // Bound to the quit button.
  void Quit();
  // The back key leaves the AR view, or else the level.
  bool OnBack() override;

protected:
  void OnDestroy() override;

private:
  CoreController* Core() const;
  void LayoutTiles();
  void ShowTurnBand(int32_t completedLevels);
  Engine::Ref<CoreController> throwListened;
};
