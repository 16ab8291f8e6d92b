#pragma once
// The data behind an animator: its parameters, its states and the transitions between them.
// Deliberately small: one layer, instant transitions, per-state property curves and events.
// A record of type "AnimatorController":
//   {"type": "AnimatorController",
//    "parameters": [{"name": "Show", "type": "Trigger"}, {"name": "IsVisible", "type": "Bool"}],
//    "defaultState": "Hidden",
//    "states": [{"name": "Shown", "animations": [{"path": "Panel", "property": "localScale.x",
//                "curve": {"keys": [...]}}], "events": [{"time": 1, "method": "OnShown"}]}],
//    "transitions": [{"from": "Hidden", "to": "Shown",
//                     "conditions": [{"parameter": "Show", "mode": "If"}]}]}
// "from" empty (or "Any") means any state.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/assets/Asset.h"

namespace Engine {

enum class AnimatorControllerParameterType { Float = 1, Int = 3, Bool = 4, Trigger = 9 };

const char* ToString(AnimatorControllerParameterType type);

struct AnimatorControllerParameter {
  std::string name;
  AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
  int32_t nameHash = 0;  // filled from the name
  float defaultFloat = 0;
  int32_t defaultInt = 0;
  bool defaultBool = false;
  void Fields(Archive& ar);
};

// A float property of the animator's object or of an object below it, driven by a curve of
// the state's local time in seconds.
struct AnimatorPropertyAnimation {
  std::string path;      // child path from the animator's object; "" is the object itself
  std::string property;  // see Animator::RegisterProperty for the names
  AnimationCurve curve;
  void Fields(Archive& ar);
};

// Calls `method` on the animator's object when the state's normalized time passes `time`.
struct AnimatorStateEvent {
  float time = 1;
  std::string method;
  std::string argument;  // JSON text, may be empty
  void Fields(Archive& ar);
};

struct AnimatorState {
  std::string name;
  float speed = 1;
  bool loop = false;
  std::vector<AnimatorPropertyAnimation> animations;
  std::vector<AnimatorStateEvent> events;
  // Seconds for normalized time 0..1: the last key of the curves, or 1 without any.
  float Length() const;
  void Fields(Archive& ar);
};

enum class AnimatorConditionMode { If = 1, IfNot = 2, Greater = 3, Less = 4, Equals = 6, NotEqual = 7 };

struct AnimatorCondition {
  std::string parameter;
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  float threshold = 0;
  void Fields(Archive& ar);
};

struct AnimatorStateTransition {
  std::string from;  // "" or "Any": from every state but the destination
  std::string to;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1;  // normalized time of the source state
  void Fields(Archive& ar);
  bool FromAnyState() const { return from.empty() || from == "Any"; }
};

class AnimatorController : public Asset {
public:
  std::vector<AnimatorControllerParameter> parameters;
  std::vector<AnimatorState> states;
  std::vector<AnimatorStateTransition> transitions;
  std::string defaultState;  // "" is the first state

  const AnimatorState* FindState(const std::string& stateName) const;
  const AnimatorState* DefaultState() const;
  void Fields(Archive& ar) override;
};

}  // namespace Engine
