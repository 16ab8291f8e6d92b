/*
 * Reads and writes the data behind an animator through an Archive, and looks up states by name.
 * Each Fields lists its members once for both directions, with parameter types and condition modes
 * stored as words by EnumAsText. The controller's own Fields first reads all its members and then
 * checks the names that transitions, conditions and defaultState use, so a bad name stops the load
 * with an error that gives its place. Lookups return pointers into the states vector, which stop
 * being valid when that vector reallocates.
 */
#include "engine/anim/AnimatorController.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/assets/Archive.h"

namespace Engine {

namespace {

// Maps an enum to its word through a table, in both directions. On reading, an absent key leaves
// value as it was, while a non-text or an unlisted word fails with the accepted names. On writing,
// a value that is not in the table adds no key.
template <class E, size_t N>
void EnumAsText(Archive& ar, const char* key, E& value, const std::pair<E, const char*> (&names)[N]) {
  if (ar.IsReading()) {
    auto it = ar.Node().find(key);
    if (it == ar.Node().end()) return;
    if (it->is_string()) {
      for (auto& [e, n] : names)
        if (*it == n) {
          value = e;
          return;
        }
    }
    std::string expected;
    for (auto& [e, n] : names) expected += (expected.empty() ? "" : ", ") + std::string(n);
    ar.Fail(ar.MemberPath(key), "expected one of " + expected);
  } else {
    for (auto& [e, n] : names)
      if (e == value) ar.Node()[key] = n;
  }
}

constexpr std::pair<AnimatorControllerParameterType, const char*> kParamTypes[] = {
    {AnimatorControllerParameterType::Float, "Float"},
    {AnimatorControllerParameterType::Int, "Int"},
    {AnimatorControllerParameterType::Bool, "Bool"},
    {AnimatorControllerParameterType::Trigger, "Trigger"}};

constexpr std::pair<AnimatorConditionMode, const char*> kModes[] = {
    {AnimatorConditionMode::If, "If"},           {AnimatorConditionMode::IfNot, "IfNot"},
    {AnimatorConditionMode::Greater, "Greater"}, {AnimatorConditionMode::Less, "Less"},
    {AnimatorConditionMode::Equals, "Equals"},   {AnimatorConditionMode::NotEqual, "NotEqual"}};

}  // namespace

const char* ToString(AnimatorControllerParameterType type) {
  for (auto& [e, n] : kParamTypes)
    if (e == type) return n;
  return "Unknown";
}

void AnimatorControllerParameter::Fields(Archive& ar) {
  ar("name", name);
  EnumAsText(ar, "type", type, kParamTypes);
  ar("defaultFloat", defaultFloat);
  ar("defaultInt", defaultInt);
  ar("defaultBool", defaultBool);
  // Has to follow the reading of name, from which the hash is derived; the hash itself is not
  // stored in the data.
  if (ar.IsReading()) nameHash = Animator::StringToHash(name);
}

void AnimatorPropertyAnimation::Fields(Archive& ar) {
  ar("path", path);
  ar("property", property);
  ar("curve", curve);
}

void AnimatorStateEvent::Fields(Archive& ar) {
  ar("time", time);
  ar("method", method);
  ar("argument", argument);
}

// Takes the latest last-key time over the curves, which relies on each curve holding its keys in
// time order. Curves ending at 0.5 and 2 give 2. Without keys, or when none ends after 0, the
// result is 1, so it stays above zero and can be divided by.
float AnimatorState::Length() const {
  float len = 0;
  for (auto& a : animations)
    if (!a.curve.keys().empty()) len = std::max(len, a.curve.keys().back().time);
  return len > 0 ? len : 1.0f;
}

void AnimatorState::Fields(Archive& ar) {
  ar("name", name);
  ar("speed", speed);
  ar("loop", loop);
  ar("animations", animations);
  ar("events", events);
}

void AnimatorCondition::Fields(Archive& ar) {
  ar("parameter", parameter);
  EnumAsText(ar, "mode", mode, kModes);
  ar("threshold", threshold);
}

void AnimatorStateTransition::Fields(Archive& ar) {
  ar("from", from);
  ar("to", to);
  ar("conditions", conditions);
  ar("hasExitTime", hasExitTime);
  ar("exitTime", exitTime);
}

// When two states share a name, the first in the list wins.
const AnimatorState* AnimatorController::FindState(const std::string& stateName) const {
  for (auto& s : states)
    if (s.name == stateName) return &s;
  return nullptr;
}

const AnimatorState* AnimatorController::DefaultState() const {
  // A name that matches no state falls through to the first state; without states the result is
  // null.
  if (!defaultState.empty())
    if (auto s = FindState(defaultState)) return s;
  return states.empty() ? nullptr : &states.front();
}

void AnimatorController::Fields(Archive& ar) {
  ar("parameters", parameters);
  ar("defaultState", defaultState);
  ar("states", states);
  ar("transitions", transitions);
  // The checks compare the lists with each other, so they need every member read first.
  if (!ar.IsReading()) return;
  // A transition to a state that does not exist would silently never fire: say so at load.
  for (size_t i = 0; i < transitions.size(); ++i) {
    const auto& t = transitions[i];
    std::string m = ar.MemberPath("transitions[" + std::to_string(i) + "]");
    if (!FindState(t.to)) ar.Fail(m + ".to", "no state named '" + t.to + "'");
    if (!t.FromAnyState() && !FindState(t.from)) ar.Fail(m + ".from", "no state named '" + t.from + "'");
    for (auto& c : t.conditions)
      if (std::none_of(parameters.begin(), parameters.end(), [&](auto& p) { return p.name == c.parameter; }))
        ar.Fail(m + ".conditions", "no parameter named '" + c.parameter + "'");
  }
  if (!defaultState.empty() && !FindState(defaultState))
    ar.Fail(ar.MemberPath("defaultState"), "no state named '" + defaultState + "'");
}

VERMELO_ASSET(AnimatorController, "AnimatorController");

}  // namespace Engine
