#pragma once
// Plays the game's click cue on every change of the toggle on the same object, if there is one.
#include "engine/scene/Component.h"

class ToggleClickSound : public Engine::Component {
protected:
  void Awake() override;

private:
  void OnValueChanged(bool value);
};
