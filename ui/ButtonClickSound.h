#pragma once
// Plays the game's click cue whenever the button on the same object is clicked.
#include "engine/scene/Component.h"

class ButtonClickSound : public Engine::Component {
protected:
  void Awake() override;

private:
  void OnClick();
};
