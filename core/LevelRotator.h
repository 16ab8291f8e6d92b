#pragma once
// Turns the level about its vertical axis: a free spin that slows down, drags from the bottom
// band with a fling on release, and the eased end spin.
#include <array>
#include <functional>
#include <memory>

#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"

class CoreDef;

class LevelRotator : public Engine::Component {
public:
  static constexpr int velHistoryCount = 20;

  bool manualRotation = false;
  // The spin comes from a fling (not from the level's set-up) and glides to rest.
  bool gliding = false;
  float lastRotationSpeed = 0;
  float lastRotationX = 0;
  int32_t validHistoryCount = 0;
  int32_t velHistoryCurrentIndex = 0;
  std::array<float, velHistoryCount> velocityHistory{};
  std::shared_ptr<CoreDef> coreDef;

  void Setup(std::shared_ptr<CoreDef> core);
  void ManualRotate(float value, bool start);
  void FreeRotation();
  void End(std::function<void()> rotationDone, float endRotation);
  Engine::Routine RotateToEndRoutine(std::function<void()> rotationDone, float endRotation);

protected:
  void Update() override;

private:
  void TurnAboutY(float degrees);
};
