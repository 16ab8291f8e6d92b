#pragma once
// One colour tile of the in-game screen: the colour group's colour, how much of it is painted
// (gauge and percentage) and the button that gives the group the next colour of its palette.
// The button stays off until the group reports its first completion update. A finished group's
// tick waits until the percentage and the gauge have climbed all the way, so no tick ever
// shows beside "96%".
#include <vector>

#include "core/Level.h"
#include "engine/anim/Animator.h"
#include "engine/scene/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "toolkit/ui/UIIncrementableCounter.h"
#include "toolkit/ui/UIIncrementableGauge.h"

class CoreController;

class UIColorSlot : public Engine::Component {
public:
  // Designer data.
  Engine::Ref<Engine::UI::Image> slotImage;
  std::vector<Engine::Ref<Engine::UI::Image>> colorImages;  // tinted with the group's colour
  Engine::Ref<Kesto::Toolkit::UI::UIIncrementableGauge> gauge;
  Engine::Ref<Kesto::Toolkit::UI::UIIncrementableCounter> counter;  // completion in percent
  Engine::Ref<Engine::Animator> anim;  // bools "Started", "Complete", trigger "Update"
  Engine::Ref<Engine::UI::Button> changeColorButton;

  // Run time.
  Engine::Ref<CoreController> core;

  void Fields(Engine::Archive& ar) override;

  ColorGroup* colorGroup() const { return _colorGroup; }
  void SetColorGroup(ColorGroup* group);

  // The third argument is kept for callers; it changes nothing.
  void Setup(CoreController* coreController, ColorGroup* group, bool levelhasAlreadyBeenEnded);
  void OnColorGroupModified();
  void OnColorChanged();
  void UpdateRatio();
  void ClickModifySelfColorGroup();

protected:
  void Update() override;
  void OnDestroy() override;

private:
  // Groups belong to the level copy and die with it: a group is only touched while the level
  // that held it at set-up still lists it.
  struct GroupHandle {
    ColorGroup* group = nullptr;
    Engine::Ref<Level> level;  // the core's level copy that listed the group, if it did
    bool Alive() const;
  };
  GroupHandle HandleOf(ColorGroup* group) const;
  bool GroupAlive() const { return current.Alive(); }
  void StopListening();

  ColorGroup* _colorGroup = nullptr;
  GroupHandle current;
  GroupHandle listenedGroup;
  Engine::Ref<CoreController> listenedCore;
  Engine::Ref<Engine::UI::Button> listenedButton;
  bool completePending = false;  // the group is done; the tick waits for the numbers to get there
};
