#pragma once
// Plays an AnimatorController on its object: named parameters (bool, trigger, int, float) that
// game code sets, and one current state chosen by the controller's transitions. Transitions are
// instant, so the animator is never "in transition". The state machine steps once per frame in
// LateUpdate, after every Update had its chance to set parameters.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/scene/Component.h"

namespace Engine {

struct AnimatorStateInfo {
  std::string name;
  int32_t shortNameHash = 0;
  float normalizedTime = 0;  // 0 at entry, 1 after one length (keeps growing)
  float length = 0;          // seconds
  float speed = 1;
  bool loop = false;
  bool IsName(const std::string& stateName) const { return name == stateName; }
};

class Animator : public Component {
public:
  std::shared_ptr<AnimatorController> controller;
  float speed = 1;  // playback speed of every state
  // Keep state and parameters when the object is switched off and on again.
  bool keepAnimatorStateOnDisable = false;

  void Fields(Archive& ar) override;

  // Stable 32-bit hash of a name (parameters and states are found by it too).
  static int32_t StringToHash(const std::string& name);

  // Parameters in the controller's order; empty without a controller.
  std::vector<AnimatorControllerParameter> parameters() const;
  int parameterCount() const { return int(parameters().size()); }
  bool HasParameter(const std::string& name) const;

  void SetBool(const std::string& name, bool value);
  void SetBool(int32_t id, bool value);
  bool GetBool(const std::string& name) const;
  bool GetBool(int32_t id) const;
  void SetTrigger(const std::string& name);
  void SetTrigger(int32_t id);
  void ResetTrigger(const std::string& name);
  void ResetTrigger(int32_t id);
  void SetInteger(const std::string& name, int32_t value);
  void SetInteger(int32_t id, int32_t value);
  int32_t GetInteger(const std::string& name) const;
  int32_t GetInteger(int32_t id) const;
  void SetFloat(const std::string& name, float value);
  void SetFloat(int32_t id, float value);
  float GetFloat(const std::string& name) const;
  float GetFloat(int32_t id) const;

  // Current state ("" without a controller or states).
  std::string GetCurrentStateName() const;
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
  bool IsInTransition(int /*layer*/ = 0) const { return false; }
  // Jumps to a state; logs a warning when there is none of that name.
  void Play(const std::string& stateName, float normalizedTime = 0);
  // Steps the state machine by `deltaTime` seconds now (the frame loop does this itself).
  void Update(float deltaTime);
  // Back to the default state and the parameters' defaults.
  void Rebind();

  // Properties state curves can drive, by name. Built in: "active" (above 0.5 is active),
  // "localPosition.x|y|z", "localScale.x|y|z", "localEulerAngles.x|y|z". Other modules add
  // theirs (for instance a canvas group's alpha).
  using PropertySetter = std::function<bool(GameObject* target, float value)>;
  static void RegisterProperty(const std::string& name, PropertySetter setter);

protected:
  // The frame hook stays as it is: the machine steps in LateUpdate, Update(float) is the explicit step.
  using Component::Update;
  void Awake() override;
  void OnEnable() override;
  void LateUpdate() override;

private:
  struct Param {
    std::string name;
    int32_t hash;
    AnimatorControllerParameterType type;
    float f = 0;
    int32_t i = 0;
    bool b = false;
  };
  void EnsureBound() const;
  Param* Find(const std::string& name, AnimatorControllerParameterType type, bool warn);
  Param* Find(int32_t id, AnimatorControllerParameterType type, bool warn);
  const Param* Find(const std::string& name, AnimatorControllerParameterType type) const;
  const Param* Find(int32_t id, AnimatorControllerParameterType type) const;
  bool Check(const Param* p, const std::string& label, AnimatorControllerParameterType type) const;
  bool ConditionsHold(const AnimatorStateTransition& t) const;
  const AnimatorState* Current() const;
  void Enter(int stateIndex, float normalizedTime);
  void FireEvents(float from, float to, bool inclusiveFrom);
  void ApplyCurves();

  mutable std::vector<Param> params;
  mutable const AnimatorController* boundController = nullptr;
  mutable int currentIndex = -1;  // into controller->states
  mutable float normalizedTime = 0;
  mutable bool justEntered = true;
  bool wasEnabledBefore = false;
  std::set<std::string> warnedBindings;
};

}  // namespace Engine
