#pragma once
// A pickup showing a changing random colour: the ball that touches it bursts there in that
// colour, and the next few balls take that colour too (or, for a rainbow one, random colours),
// after which the balls carry the current group's colour again.
#include "core/Pickup.h"
#include "engine/base/Color.h"
#include "engine/render/Renderer.h"

class NewColorPickup : public Pickup {
public:
  // Designer data.
  Engine::Ref<Engine::Renderer> visual;
  bool rainbow = false;
  float colorChangeDelay = 1;
  int ballsInColor = 8;  // how many balls after the taken one carry its colour

  // Run time.
  Engine::Color currentColor = Engine::Color::White();
  float nextColorChangeTime = 0;

  void Fields(Engine::Archive& ar) override;

  void ChangeColor();
  void OnPicked(PaintBall* byBall) override;

protected:
  void Awake() override;
  void Update() override;
};
