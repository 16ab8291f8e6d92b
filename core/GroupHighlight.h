#pragma once
// Shows which parts take the colour in hand: the unfinished parts of the current colour group
// breathe gently toward that colour, and stop once they are done. Players who cannot match a
// tile's hue to a part see the motion instead. It is a hint, not a light show: a couple of
// breaths, then a rest, and quiet while the player is throwing (the paint shows where the balls
// go, and a breathing wall under fresh paint would blur it). The lean is measured as a distance in colour,
// not a share of the way to the group's colour, so the pulse is as gentle on a red group over
// grey clay as on a cream one, and the paint itself always stands out more than the pulse.
#include "engine/base/Color.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

class CoreController;

class GroupHighlight : public Engine::Component {
public:
  Engine::Ref<CoreController> core;
  float period = 1.6f;     // seconds from one breath to the next
  int breaths = 2;         // breaths in a row before a rest
  float rest = 2.5f;       // seconds of rest between the rows
  float quietAfterThrow = 1.5f;  // seconds after the last throw before breathing again
  float strength = 0.5f;   // at the breath's top, the largest share of the way to the colour
  float maxShift = 0.12f;  // ... and the largest move of the unpainted look, in RGB units (0..1)

  void Fields(Engine::Archive& ar) override;

  // The breath at `t` seconds after the breathing began: 0 then, 1 half a period later, 0
  // through the rest after `breaths` of them, and so on.
  float BreathAt(float t) const;
  // How far `unpainted` leans toward `color` at the top of a breath (the renderer's mix).
  float LeanToward(const Engine::Color& unpainted, const Engine::Color& color) const;

protected:
  void LateUpdate() override;
  void OnDisable() override;

private:
  void Clear();
  const void* shownGroup = nullptr;  // compared only: which group the breath started for
  float shownSince = 0;
  float quietSince = -1;  // game time of the last frame the player was throwing
  float shown = 0;        // the breath shown last frame, eased out when the player throws
};
