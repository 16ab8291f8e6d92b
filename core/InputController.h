#pragma once
// Reads the primary pointer once per frame and decides, when a touch begins, whether it turns
// the model (the bottom band, or any touch once the level has ended) or throws paint.
#include "engine/base/Math.h"
#include "engine/scene/Component.h"

class CoreController;

class InputController : public Engine::Component {
public:
  Engine::Ref<CoreController> core;
  float rotateHeight = 0.2f;
  float refSize = 500;
  bool downValid = false;
  bool rotating = false;

  void Fields(Engine::Archive& ar) override;

  bool Rotating(const Engine::Vector2& position) const;
  Engine::Vector3 Normalize(const Engine::Vector2& position) const;

protected:
  void Update() override;

private:
  Engine::Vector3 AimDirection(const Engine::Vector2& position) const;
};

// A small stand-alone spinner turning its object about y at a fixed rate.
class Rotate : public Engine::Component {
public:
  float rotationSpeed = 0;
  float angle = 0;
  void Fields(Engine::Archive& ar) override;

protected:
  void FixedUpdate() override;
};
