/*
 * Runs a controller's state machine on a GameObject. Each step advances the normalized time of the
 * current state, fires the events it passed, takes at most one transition and writes the state's
 * curves through a table of setters keyed by property name. Parameter values are held per
 * animator, copied from the controller when it is bound; a changed controller pointer discards
 * them together with the current state. Event receivers run in the middle of a step and may alter
 * this animator, so the step checks its own state again before going on.
 */
#include "engine/anim/Animator.h"

#include <cmath>
#include <map>

#include "engine/assets/Archive.h"
#include "engine/base/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"

namespace Engine {

namespace {

using Type = AnimatorControllerParameterType;

// A function-local static exists from its first use, so registrations made while other source
// files set up their static objects work in whatever order those run.
std::map<std::string, Animator::PropertySetter>& Properties() {
  static std::map<std::string, Animator::PropertySetter> p;
  return p;
}

template <class Get>
void RegisterAxes(const std::string& base, Get get) {
  const char* axes[] = {"x", "y", "z"};
  for (int a = 0; a < 3; ++a)
    Animator::RegisterProperty(base + "." + axes[a], [get, a](GameObject* go, float v) {
      get(go->transform(), a, v);
      return true;
    });
}

struct BuiltinProperties {
  BuiltinProperties() {
    // Values above 0.5 mean active. SetActive is called only on a change, because this setter runs
    // on every pass over the curves.
    Animator::RegisterProperty("active", [](GameObject* go, float v) {
      if (go->activeSelf() != (v > 0.5f)) go->SetActive(v > 0.5f);
      return true;
    });
    RegisterAxes("localPosition", [](Transform* t, int a, float v) { t->localPosition[a] = v; });
    RegisterAxes("localScale", [](Transform* t, int a, float v) { t->localScale[a] = v; });
    // The three angles are read, one is replaced and all are set again, so curves for x, y and z
    // each start from what the one before left.
    RegisterAxes("localEulerAngles", [](Transform* t, int a, float v) {
      Vector3 e = t->localEulerAngles();
      e[a] = v;
      t->SetLocalEulerAngles(e);
    });
  }
} builtinProperties;

}  // namespace

// Registering a name again replaces its setter, built-in ones included.
void Animator::RegisterProperty(const std::string& name, PropertySetter setter) {
  Properties()[name] = std::move(setter);
}

int32_t Animator::StringToHash(const std::string& name) {
  uint32_t h = 2166136261u;  // FNV-1a
  // Bytes are read as unsigned so that characters above 127 hash the same whether or not plain
  // char is signed.
  for (unsigned char c : name) {
    h ^= c;
    h *= 16777619u;
  }
  return int32_t(h);
}

void Animator::Fields(Archive& ar) {
  ar("controller", controller);
  ar("speed", speed);
  ar("keepAnimatorStateOnDisable", keepAnimatorStateOnDisable);
}

// Getters need the binding too, hence const. Only the pointer is compared, so parameters added to
// the same controller are picked up by Rebind, not here. Without a default state the index stays
// -1 and Current returns null.
void Animator::EnsureBound() const {
  const AnimatorController* c = controller.get();
  if (c == boundController) return;
  boundController = c;
  params.clear();
  currentIndex = -1;
  normalizedTime = 0;
  justEntered = true;
  if (!c) return;
  for (auto& p : c->parameters)
    params.push_back({p.name, StringToHash(p.name), p.type, p.defaultFloat, p.defaultInt, p.defaultBool});
  if (auto* s = c->DefaultState()) currentIndex = int(s - c->states.data());
}

// Forgetting the pointer makes EnsureBound see a set controller as new: default values, default
// state, time 0.
void Animator::Rebind() {
  boundController = nullptr;
  EnsureBound();
}

// The index is checked on each call because the states belong to the controller, whose list may
// have shrunk since binding. The result points into that list.
const AnimatorState* Animator::Current() const {
  EnsureBound();
  if (!boundController || currentIndex < 0 || currentIndex >= int(boundController->states.size())) return nullptr;
  return &boundController->states[size_t(currentIndex)];
}

// Gives the controller's definitions with their defaults and a computed hash. Values set at run
// time are not in it; the Get methods read those.
std::vector<AnimatorControllerParameter> Animator::parameters() const {
  EnsureBound();
  std::vector<AnimatorControllerParameter> out;
  if (!boundController) return out;
  for (auto& p : boundController->parameters) {
    AnimatorControllerParameter copy = p;
    copy.nameHash = StringToHash(p.name);
    out.push_back(std::move(copy));
  }
  return out;
}

bool Animator::HasParameter(const std::string& name) const {
  EnsureBound();
  for (auto& p : params)
    if (p.name == name) return true;
  return false;
}

bool Animator::Check(const Param* p, const std::string& label, Type type) const {
  if (!p) {
    Log::Warning("Parameter '" + label + "' does not exist.", this);
    return false;
  }
  // Triggers are bools that reset themselves; either call works on both, like the host.
  bool boolish = (p->type == Type::Bool || p->type == Type::Trigger) &&
                 (type == Type::Bool || type == Type::Trigger);
  if (p->type != type && !boolish) {
    Log::Warning(std::string("Parameter type '") + ToString(type) + "' does not match the type of '" +
                     p->name + "' (" + ToString(p->type) + ").",
                 this);
    return false;
  }
  return true;
}

// The first parameter with this name decides. If it is missing or of the wrong type the result is
// null after a warning; setters then do nothing and getters return false or 0.
const Animator::Param* Animator::Find(const std::string& name, Type type) const {
  EnsureBound();
  for (auto& p : params)
    if (p.name == name) return Check(&p, name, type) ? &p : nullptr;
  Check(nullptr, name, type);
  return nullptr;
}

const Animator::Param* Animator::Find(int32_t id, Type type) const {
  EnsureBound();
  for (auto& p : params)
    if (p.hash == id) return Check(&p, p.name, type) ? &p : nullptr;
  Check(nullptr, "Hash " + std::to_string(id), type);
  return nullptr;
}

// The unnamed bool only tells this writable lookup apart from the const one.
Animator::Param* Animator::Find(const std::string& name, Type type, bool) {
  return const_cast<Param*>(static_cast<const Animator*>(this)->Find(name, type));
}
Animator::Param* Animator::Find(int32_t id, Type type, bool) {
  return const_cast<Param*>(static_cast<const Animator*>(this)->Find(id, type));
}

void Animator::SetBool(const std::string& n, bool v) { if (auto p = Find(n, Type::Bool, true)) p->b = v; }
void Animator::SetBool(int32_t id, bool v) { if (auto p = Find(id, Type::Bool, true)) p->b = v; }
bool Animator::GetBool(const std::string& n) const { auto p = Find(n, Type::Bool); return p && p->b; }
bool Animator::GetBool(int32_t id) const { auto p = Find(id, Type::Bool); return p && p->b; }
// A set trigger waits, over several frames if need be, until Update takes a transition that tests
// it.
void Animator::SetTrigger(const std::string& n) { if (auto p = Find(n, Type::Trigger, true)) p->b = true; }
void Animator::SetTrigger(int32_t id) { if (auto p = Find(id, Type::Trigger, true)) p->b = true; }
void Animator::ResetTrigger(const std::string& n) { if (auto p = Find(n, Type::Trigger, true)) p->b = false; }
void Animator::ResetTrigger(int32_t id) { if (auto p = Find(id, Type::Trigger, true)) p->b = false; }
void Animator::SetInteger(const std::string& n, int32_t v) { if (auto p = Find(n, Type::Int, true)) p->i = v; }
void Animator::SetInteger(int32_t id, int32_t v) { if (auto p = Find(id, Type::Int, true)) p->i = v; }
int32_t Animator::GetInteger(const std::string& n) const { auto p = Find(n, Type::Int); return p ? p->i : 0; }
int32_t Animator::GetInteger(int32_t id) const { auto p = Find(id, Type::Int); return p ? p->i : 0; }
void Animator::SetFloat(const std::string& n, float v) { if (auto p = Find(n, Type::Float, true)) p->f = v; }
void Animator::SetFloat(int32_t id, float v) { if (auto p = Find(id, Type::Float, true)) p->f = v; }
float Animator::GetFloat(const std::string& n) const { auto p = Find(n, Type::Float); return p ? p->f : 0; }
float Animator::GetFloat(int32_t id) const { auto p = Find(id, Type::Float); return p ? p->f : 0; }

std::string Animator::GetCurrentStateName() const {
  auto* s = Current();
  return s ? s->name : std::string();
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int) const {
  AnimatorStateInfo info;
  if (auto* s = Current()) {
    info.name = s->name;
    info.shortNameHash = StringToHash(s->name);
    info.normalizedTime = normalizedTime;
    info.length = s->Length();
    info.speed = s->speed;
    info.loop = s->loop;
  }
  return info;
}

// With justEntered set, the next Update includes events lying exactly at the start time, such as
// one at 0.
void Animator::Enter(int stateIndex, float time) {
  currentIndex = stateIndex;
  normalizedTime = time;
  justEntered = true;
}

void Animator::Play(const std::string& stateName, float time) {
  EnsureBound();
  const AnimatorState* s = boundController ? boundController->FindState(stateName) : nullptr;
  if (!s) {
    Log::Warning("Animator.Play: state '" + stateName + "' could not be found.", this);
    return;
  }
  Enter(int(s - boundController->states.data()), time);
  // Shows the new pose at once; the events of the state wait for the next Update.
  ApplyCurves();
}

// A transition without conditions passes, and a condition on an unknown parameter fails. This
// reads params directly and relies on Current having bound them earlier in the step.
bool Animator::ConditionsHold(const AnimatorStateTransition& t) const {
  for (auto& c : t.conditions) {
    const Param* p = nullptr;
    for (auto& q : params)
      if (q.name == c.parameter) p = &q;
    if (!p) return false;
    // Bools and triggers count as 1 or 0, so the numeric modes work on them too.
    float v = p->type == Type::Float ? p->f : p->type == Type::Int ? float(p->i) : (p->b ? 1.0f : 0.0f);
    bool ok = false;
    switch (c.mode) {
      case AnimatorConditionMode::If: ok = p->b; break;
      case AnimatorConditionMode::IfNot: ok = !p->b; break;
      case AnimatorConditionMode::Greater: ok = v > c.threshold; break;
      case AnimatorConditionMode::Less: ok = v < c.threshold; break;
      case AnimatorConditionMode::Equals: ok = v == c.threshold; break;
      case AnimatorConditionMode::NotEqual: ok = v != c.threshold; break;
    }
    if (!ok) return false;
  }
  return true;
}

// Times are normalized: 1 is one pass through the state. The range excludes `from` and includes
// `to`, so an event on the boundary of two steps fires once, in the earlier one. Time running
// backwards fires nothing.
void Animator::FireEvents(float from, float to, bool inclusiveFrom) {
  const AnimatorState* s = Current();
  if (!s || s->events.empty() || !(to > from || (inclusiveFrom && to >= from))) return;
  // Gathered before any is called, since a receiver may switch the state.
  std::vector<const AnimatorStateEvent*> due;
  for (auto& e : s->events) {
    // A looping state passes its events once per cycle.
    int cycles = s->loop ? int(std::ceil(to - from)) + 1 : 1;
    // Going from 0.9 to 1.1, the base is 0 and two cycles are tried: an event at 0.05 gives 0.05,
    // already past, then 1.05, which is due.
    float base = s->loop ? std::floor(from) : 0;
    for (int k = 0; k < cycles && k < 1000; ++k) {
      float at = base + float(k) + e.time;
      if ((inclusiveFrom ? at >= from : at > from) && at <= to) due.push_back(&e);
    }
  }
  Ref<Animator> self(this);
  for (auto* e : due) {
    Json arg = e->argument.empty() ? Json() : Json::parse(e->argument, nullptr, false);
    bool received = false;
    GameObject* go = gameObject();
    // The object's own method goes first, then that of each component having one; all of them
    // receive the event.
    if (auto* m = ComponentRegistry::FindMethod(go, e->method)) {
      (*m)(go, arg);
      received = true;
    }
    auto comps = go->Components();  // a receiver may add or remove components
    for (auto& c : comps)
      if (auto* m = ComponentRegistry::FindMethod(c.get(), e->method)) {
        (*m)(c.get(), arg);
        received = true;
      }
    if (!received)
      Log::Warning("AnimationEvent '" + e->method + "' on state '" + s->name + "' has no receiver.", this);
    // If a receiver destroyed or disabled this animator, the remaining events are dropped.
    if (!self || !isActiveAndEnabled()) return;
  }
}

void Animator::ApplyCurves() {
  const AnimatorState* s = Current();
  if (!s || s->animations.empty()) return;
  float len = s->Length();
  // In a state of length 2, a normalized time of 2.25 samples a looping state at 0.5 and any other
  // at its end, 2.
  float local = s->loop ? (normalizedTime - std::floor(normalizedTime)) * len
                        : std::min(std::max(normalizedTime, 0.0f), 1.0f) * len;
  for (auto& a : s->animations) {
    GameObject* target = gameObject();
    if (!a.path.empty()) {
      Transform* t = transform()->Find(a.path);
      target = t ? t->gameObject() : nullptr;
    }
    auto it = Properties().find(a.property);
    if (!target || it == Properties().end()) {
      std::string key = s->name + "|" + a.path + "|" + a.property;
      // The key is remembered so that a broken binding warns once instead of every frame; the
      // other curves still apply.
      if (warnedBindings.insert(key).second)
        Log::Warning("Animator state '" + s->name + "': " +
                         (target ? "unknown property '" + a.property + "'" : "no object at '" + a.path + "'"),
                     this);
      continue;
    }
    it->second(target, a.curve.Evaluate(local));
  }
}

void Animator::Update(float deltaTime) {
  // Stepped by hand before it was ever switched on: the next switch-on starts over too.
  wasEnabledBefore = true;
  const AnimatorState* s = Current();
  if (!s) return;
  float from = normalizedTime;
  bool inclusive = justEntered;
  justEntered = false;
  // Half a second at speed 1 in a state of length 2 adds 0.25. Looping does not wrap the value, so
  // an exit time of 3 waits for three passes.
  normalizedTime += deltaTime * speed * s->speed / s->Length();
  Ref<Animator> self(this);
  FireEvents(from, normalizedTime, inclusive);
  if (!self || !isActiveAndEnabled() || !boundController || Current() != s) return;  // an event changed things
  // List order is priority: the first transition that passes and has an existing target wins. One
  // from any state is ignored while its target is already playing.
  for (auto& t : boundController->transitions) {
    bool fromHere = t.FromAnyState() ? t.to != s->name : t.from == s->name;
    if (!fromHere || (t.hasExitTime && normalizedTime < t.exitTime) || !ConditionsHold(t)) continue;
    const AnimatorState* next = boundController->FindState(t.to);
    if (!next) continue;
    // A transition uses up the triggers it tested.
    for (auto& c : t.conditions)
      for (auto& p : params)
        if (p.name == c.parameter && p.type == Type::Trigger) p.b = false;
    // Time beyond the exit point is not carried over; the new state starts at 0 and its first pose
    // is written below in this same step.
    Enter(int(next - boundController->states.data()), 0);
    break;
  }
  ApplyCurves();
}

void Animator::Awake() { EnsureBound(); }

// The first switch-on keeps whatever Awake or Play set up. Later ones rebind, which resets
// parameters and pending triggers as well as the time.
void Animator::OnEnable() {
  // Switching the object off and on starts the animation over, as the host does.
  if (wasEnabledBefore && !keepAnimatorStateOnDisable) Rebind();
  wasEnabledBefore = true;
  ApplyCurves();
}

void Animator::LateUpdate() { Update(Time::deltaTime()); }

VERMELO_COMPONENT(Animator, "Animator");

}  // namespace Engine
