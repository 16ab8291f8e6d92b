#pragma once
// A development brush: paints wherever the pointer touches a surface, in a fresh random colour
// for every stroke.
#include "engine/base/Color.h"
#include "engine/scene/Component.h"

class RayBrush : public Engine::Component {
public:
  float paintInRadius = 0;
  float paintOutRadius = 0;
  Engine::Color color = Engine::Color::White();

  void Fields(Engine::Archive& ar) override;
  // A bright colour of random hue for the next stroke.
  void PickColor();

protected:
  void Awake() override;
  void Update() override;
};
