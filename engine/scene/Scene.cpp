/*
 * Runs the life of a scene: it owns the objects, sends components their callbacks, steps routines
 * and carries out destruction. Components enter through RegisterComponent, which wakes them at
 * once unless the scene is loading or runs no lifecycle; Start waits for the next RunStarts. Frame
 * advances the clocks, then runs starts, fixed steps, Update, routines, LateUpdate, end-of-frame
 * routines, render hooks and the destroy queue, in that order. Callbacks can re-enter nearly all
 * of this, so flags are set before a callback goes out and loops bound themselves by the size they
 * began with.
 */
#include "engine/scene/Scene.h"

#include <algorithm>
#include <exception>
#include <unordered_set>

#include "engine/base/Log.h"
#include "engine/time/Time.h"

namespace Engine {

// Counts one for each guarded callback, each hook and each routine pass, however many routines
// that pass steps.
void CountCall() { ++Scene::callsMade; }

namespace {
Scene* currentScene = nullptr;

// A failing component is logged and the frame goes on with the others, as the host does.
template <class F>
void Guarded(Component* c, F&& f) {
  CountCall();
  try {
    f();
  } catch (const std::exception& e) {
    Log::Error(std::string(e.what()), c ? static_cast<const Object*>(c->gameObject()) : nullptr);
  } catch (...) {
    Log::Error("Unknown error in a component", c ? static_cast<const Object*>(c->gameObject()) : nullptr);
  }
}
Scene::Phase currentPhase = Scene::Phase::Outside;

// Every wait but the end of the frame lasts at least until the next frame.
void Prepare(Routine::Handle h, WaitKind kind) {
  // Awaited in frame 10, a wait gets readyFrame 11. An end-of-frame wait gets 10, so it still
  // resumes in this frame's last pass, unless that pass is the one running: then it also gets 11,
  // or a loop around it would never leave the frame.
  auto& p = h.promise();
  p.wait = kind;
  p.readyFrame = Time::frameCount() + 1;
  if (kind == WaitKind::EndOfFrame && currentPhase != Scene::Phase::EndOfFrame)
    p.readyFrame = Time::frameCount();
}
}  // namespace

void NextFrame::await_suspend(Routine::Handle h) const noexcept { Prepare(h, WaitKind::NextFrame); }
void WaitForEndOfFrame::await_suspend(Routine::Handle h) const noexcept {
  Prepare(h, WaitKind::EndOfFrame);
}
void WaitForSeconds::await_suspend(Routine::Handle h) const noexcept {
  Prepare(h, WaitKind::GameSeconds);
  // The wait is measured from the clock at the await: at time 2.0, a wait of 0.5 gives 2.5, and
  // the routine resumes in the first later frame that reaches it.
  h.promise().until = double(Time::time()) + seconds;
}
void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const noexcept {
  Prepare(h, WaitKind::RealSeconds);
  h.promise().until = double(Time::unscaledTime()) + seconds;
}
void WaitUntil::await_suspend(Routine::Handle h) const {
  Prepare(h, WaitKind::Until);
  h.promise().condition = condition;
}
void WaitWhile::await_suspend(Routine::Handle h) const {
  Prepare(h, WaitKind::Until);
  auto c = condition;
  h.promise().condition = [c] { return !c(); };
}

Scene::Phase Scene::CurrentPhase() { return currentPhase; }

Scene::Scene(bool runsLifecycle) : lifecycle(runsLifecycle) {
  // Only a scene that runs the lifecycle becomes the current one. It remembers the scene it
  // replaced, so nested scenes hand the place back when they are destroyed in reverse order.
  if (lifecycle) {
    previousCurrent = currentScene;
    currentScene = this;
  }
}

Scene::~Scene() {
  // Clear comes first, so OnDestroy callbacks still see this scene as the current one.
  Clear();
  if (lifecycle && currentScene == this) currentScene = previousCurrent;
}

Scene* Scene::Current() { return currentScene; }
void Scene::SetCurrent(Scene* scene) { currentScene = scene; }

GameObject* Scene::CreateGameObject(const std::string& name, Transform* parent) {
  return CreateGameObject(name, parent, nullptr);
}

GameObject* Scene::CreateGameObject(const std::string& name, Transform* parent,
                                    std::shared_ptr<Transform> customTransform) {
  // The constructor is private and open to Scene as a friend, which make_shared is not, hence the
  // plain new.
  std::shared_ptr<GameObject> go(new GameObject());
  go->name = name;
  go->ownerScene = this;
  GameObject* raw = go.get();
  // The object is in the list and knows its scene before its transform is attached, because
  // attaching registers the transform and may run its Awake.
  objects.push_back(std::move(go));
  if (customTransform)
    raw->Attach(std::move(customTransform));
  else
    raw->AddComponent<Transform>();
  if (parent) raw->transform()->SetParent(parent, false);
  return raw;
}

void Scene::AdoptObject(std::shared_ptr<GameObject> go) {
  // Components already on the object are not registered here: this call gives them no creation
  // order, no place in the phase lists and no Awake.
  go->ownerScene = this;
  objects.push_back(std::move(go));
}

std::shared_ptr<GameObject> Scene::SharedOf(const GameObject* go) const {
  for (auto& o : objects)
    if (o.get() == go) return o;
  return nullptr;
}

std::vector<GameObject*> Scene::RootObjects() const {
  // The result is a copy in list order, so a caller may create or destroy objects while walking
  // it.
  std::vector<GameObject*> out;
  for (auto& o : objects)
    if (!o->transform()->parent()) out.push_back(o.get());
  return out;
}

GameObject* Scene::Find(const std::string& path) const {
  // For "A/B/C" the root must be named "A" and its transform is asked for "B/C". Without a slash
  // the whole path is the root's name. Inactive matches are passed over and the search goes on, as
  // several roots may share a name.
  auto slash = path.find('/');
  std::string first = path.substr(0, slash);
  for (GameObject* root : RootObjects()) {
    if (root->name != first || !root->activeInHierarchy()) continue;
    if (slash == std::string::npos) return root;
    if (Transform* t = root->transform()->Find(path.substr(slash + 1)))
      if (t->gameObject()->activeInHierarchy()) return t->gameObject();
  }
  return nullptr;
}

void Scene::RegisterComponent(Component* c) {
  c->creationOrder = nextCreation++;
  // shared_from_this needs a shared owner, so the component must already be stored in its object's
  // list, as Attach sees to.
  ordered.push_back(std::static_pointer_cast<Component>(c->shared_from_this()));
  if (lifecycle)
    for (auto& list : phases) list.push_back({ordered.back(), c});
  if (!lifecycle || loading > 0) return;
  if (c->owner->activeInHierarchy()) {
    SendAwake(c);
    // Everything is tested again because Awake may have disabled the component, switched its
    // object off or destroyed it.
    if (c->enabledFlag && c->owner->activeInHierarchy() && !c->IsDestroyed()) SendEnable(c);
  }
}

void Scene::SendAwake(Component* c) {
  if (c->awoken) return;
  // Set before the call, so an Awake that causes another activation of the same object does not
  // get a second one.
  c->awoken = true;
  Guarded(c, [c] { c->Awake(); });
}

void Scene::SendEnable(Component* c) {
  if (c->enableSent) return;
  c->enableSent = true;
  Guarded(c, [c] { c->OnEnable(); });
  // Queued even if OnEnable switched the component off again; RunStarts drops such an entry, and
  // the next enable queues it anew. Double entries do no harm, since the started flag lets only
  // one through.
  if (!c->started) pendingStart.push_back(std::static_pointer_cast<Component>(c->shared_from_this()));
}

void Scene::SendDisable(Component* c) {
  // OnDisable goes out only to a component whose OnEnable was sent, so the two strictly alternate.
  if (!c->enableSent) return;
  c->enableSent = false;
  Guarded(c, [c] { c->OnDisable(); });
}

// Activate and Deactivate walk `root`'s objects on the kept lists, each call on its own stretch at
// their end (a callback may switch other objects on or off, which nests another call), and cut
// it off after. `each(go, comps)` sees an object's components as they were when it was reached:
// a component added or removed by a callback does not move them. It returns false to stop.
template <class F>
void Scene::WalkKept(GameObject* root, bool childrenFirst, F&& each) {
  // The destructor cuts the lists back on every way out. A nested walk therefore leaves this
  // walk's stretch as it was, and the lists keep their capacity for the next call.
  struct Trim {
    std::vector<GameObject*>& order;
    std::vector<std::shared_ptr<Component>>& comps;
    size_t orderSize, compsSize;
    ~Trim() {
      order.resize(orderSize);
      comps.resize(compsSize);
    }
  } trim{activateOrder, activateComps, activateOrder.size(), activateComps.size()};
  const size_t begin = activateOrder.size();
  // The flag arrives as includeInactive; parents come before children whichever value it has.
  root->VisitHierarchy(childrenFirst, [&](const GameObject* go) {
    activateOrder.push_back(const_cast<GameObject*>(go));
    return true;
  });
  const size_t end = activateOrder.size();
  // Entries are reached by index because a nested walk may grow the vectors and move their
  // storage. The copied shared pointers keep each component alive through its callback. A false
  // from `each` ends this object's components only; the walk goes on with the next object.
  for (size_t i = begin; i < end; ++i) {
    GameObject* go = activateOrder[i];
    const size_t compsBegin = activateComps.size();
    activateComps.insert(activateComps.end(), go->components.begin(), go->components.end());
    const size_t compsEnd = activateComps.size();
    for (size_t j = compsBegin; j < compsEnd; ++j)
      if (!each(go, activateComps[j].get())) break;
    activateComps.resize(compsBegin);
  }
}

void Scene::Activate(GameObject* root) {
  if (!lifecycle || !root->activeInHierarchy()) return;
  // Parents wake before children; an Awake that switches its object off stops the rest.
  WalkKept(root, false, [this](GameObject* go, Component* c) {
    if (!go->activeInHierarchy() || c->IsDestroyed()) return false;
    SendAwake(c);
    if (c->enabledFlag && go->activeInHierarchy()) SendEnable(c);
    return true;
  });
}

void Scene::Deactivate(GameObject* root) {
  // Inactive objects must be included: by now the whole subtree reads as inactive, and a walk over
  // active ones would stop at the root.
  WalkKept(root, true, [this](GameObject* go, Component* c) {
    // A callback may have switched the object on again, in which case its remaining components
    // stay enabled.
    if (go->activeInHierarchy()) return false;
    StopRoutinesOf(c);
    SendDisable(c);
    return true;
  });
}

void Scene::OnHierarchyActivationChanged(GameObject* root, bool wasActive) {
  if (!lifecycle || loading > 0) return;
  bool now = root->activeInHierarchy();
  // A flag changed under an inactive parent leaves the effective state alone, so nothing is sent.
  if (now == wasActive) return;
  if (now)
    Activate(root);
  else
    Deactivate(root);
}

// Calls enabled components in creation order, whether or not their Start has run, unlike RunPhase.
// Components added by a call are left out, and the second bound covers a call that clears the
// scene.
template <class F>
void Scene::ForEachRunning(F&& f) {
  size_t n = ordered.size();
  for (size_t i = 0; i < n && i < ordered.size(); ++i) {
    auto c = ordered[i].lock();
    if (!c || !c->enableSent || c->IsDestroyed()) continue;
    Guarded(c.get(), [&] { f(c.get()); });
  }
}

template <class F>
void Scene::RunPhase(int phase, F&& f) {
  // Phases 0, 1 and 2 are FixedUpdate, Update and LateUpdate, with bits 1, 2 and 4 in noPhase. The
  // walk calls components and closes gaps in the list in the same pass.
  std::vector<Running>& list = phases[phase];
  const unsigned char bit = (unsigned char)(1u << phase);
  // A call may make components (appended, they wait for the next walk) or, in a nested frame,
  // walk this list again: only the outermost walk packs it.
  const bool pack = phaseDepth[phase]++ == 0;
  const size_t n = list.size();
  size_t kept = 0;
  for (size_t i = 0; i < n && i < list.size(); ++i) {  // a call may clear the scene
    if (list[i].weak.expired() || (list[i].raw->noPhase & bit)) {
      if (!pack) ++kept;
      continue;
    }
    // The slot left behind holds an empty weak pointer, so a nested walk takes it for expired and
    // does not call the component twice.
    if (pack && kept != i) list[kept] = std::move(list[i]);
    const size_t at = pack ? kept : i;
    ++kept;
    Component* c = list[at].raw;
    if (!c->enableSent || c->IsDestroyed() || !c->started) continue;
    // Keeps the component alive should its own call remove it. It is taken only after the cheaper
    // tests have passed.
    std::shared_ptr<Component> hold = list[at].weak.lock();
    Guarded(c, [&] { f(c); });
  }
  // Closes the gap before entries appended during the walk. With [A, expired, C] and D added by a
  // call, A and C fill slots 0 and 1, D moves from 3 to 2 and the size drops from 4 to 3. A list
  // cleared by a call is shorter than n and is left alone.
  if (pack && kept != n && list.size() >= n) {
    std::move(list.begin() + std::ptrdiff_t(n), list.end(), list.begin() + std::ptrdiff_t(kept));
    list.resize(list.size() - (n - kept));
  }
  --phaseDepth[phase];
}

void Scene::RunStarts() {
  // Components made during a Start get theirs in the same pass.
  for (int round = 0; round < 16 && !pendingStart.empty(); ++round) {
    // The queue is emptied before any Start runs, so components enabled by one collect in a fresh
    // queue for the next round. What is left after 16 rounds waits for the next call.
    auto batch = std::move(pendingStart);
    pendingStart.clear();
    std::vector<std::shared_ptr<Component>> live;
    for (auto& w : batch)
      if (auto c = w.lock()) live.push_back(std::move(c));
    // Start follows creation order, not the order of enabling: components 7 and 3 enabled in that
    // order start as 3, then 7.
    std::sort(live.begin(), live.end(),
              [](auto& a, auto& b) { return a->creationOrder < b->creationOrder; });
    for (auto& c : live) {
      Component* raw = c.get();
      if (raw->started || !raw->enableSent || raw->IsDestroyed()) continue;
      raw->started = true;
      Guarded(raw, [raw] { raw->Start(); });
    }
  }
}

void Scene::Frame(float unscaledDelta) {
  if (unscaledDelta < 0) unscaledDelta = 0;
  auto& t = Time::state();
  t.frameCount++;
  t.unscaledDeltaTime = unscaledDelta;
  t.deltaTime = unscaledDelta * t.timeScale;
  // The running totals are doubles because small deltas added to a large float would be lost to
  // rounding; the float clocks are derived from them.
  t.unscaledAcc += unscaledDelta;
  t.timeAcc += double(t.deltaTime);
  t.unscaledTime = float(t.unscaledAcc);
  t.time = float(t.timeAcc);

  for (auto& h : preFrameHooks) {
    CountCall();
    h();
  }
  RunStarts();

  int steps = 0;
  const double fixed = t.fixedDeltaTime;
  // With a fixed step of 0.02 and 0.05 of new game time, steps run at 0.02 and 0.04, and the last
  // 0.01 carries over to the next frame. The small slack lets a step through when rounding leaves
  // the total just short.
  while (t.fixedAcc + fixed <= t.timeAcc + 1e-7) {
    if (steps++ >= maxFixedStepsPerFrame) {
      t.fixedAcc = t.timeAcc;  // too far behind: drop time rather than spiral
      break;
    }
    t.fixedAcc += fixed;
    t.inFixedStep = true;
    // The game clock shows the step's own time during fixed steps and is put back to the frame's
    // time after the loop.
    t.time = float(t.fixedAcc);
    t.fixedTime = t.time;
    RunPhase(0, [](Component* c) { c->FixedUpdate(); });
    for (auto& h : fixedStepHooks) {
      CountCall();
      h();
    }
    t.inFixedStep = false;
  }
  t.time = float(t.timeAcc);

  // Components made by the fixed steps get their Start before this frame's Update.
  RunStarts();
  RunPhase(1, [](Component* c) { c->Update(); });
  RunRoutines(false);
  RunPhase(2, [](Component* c) { c->LateUpdate(); });
  RunRoutines(true);
  for (auto& h : renderHooks) {
    CountCall();
    h();
  }
  ProcessDestroyQueue();
  // The full list is swept only when Gone() has changed since the last sweep, which spares quiet
  // frames the scan.
  if (goneSwept != Component::Gone()) {
    goneSwept = Component::Gone();
    std::erase_if(ordered, [](const std::weak_ptr<Component>& w) { return w.expired(); });
  }
}

void Scene::SendApplicationPause(bool paused) {
  ForEachRunning([paused](Component* c) { c->OnApplicationPause(paused); });
}

void Scene::SendApplicationFocus(bool focused) {
  ForEachRunning([focused](Component* c) { c->OnApplicationFocus(focused); });
}

// ---- routines ----

RoutineHandle Scene::StartRoutine(Component* owner, Routine routine) {
  if (!routine.Valid()) return {};
  if (owner && (!owner->owner->activeInHierarchy() || owner->IsDestroyed())) {
    Log::Warning("Coroutine couldn't be started because the game object '" + owner->owner->name +
                 "' is inactive!");
    return {};
  }
  auto entry = std::make_unique<RoutineEntry>();
  entry->id = nextRoutineId++;
  entry->owner = owner;
  // The entry now owns the coroutine frame, and Step or FinishRoutine must destroy it.
  entry->root = routine.Release();
  RoutineEntry* raw = entry.get();
  routines.push_back(std::move(entry));
  RoutineHandle handle{raw->id};
  auto saved = currentPhase;
  // The routine runs at once up to its first wait, inside the caller's call. It may even finish
  // here, and the returned handle then matches nothing still running. The phase is restored
  // because code in the routine may run a nested pass that changes it.
  Step(*raw, currentPhase == Phase::EndOfFrame);
  currentPhase = saved;
  return handle;
}

bool Scene::Ready(Routine::Handle leaf, bool endOfFrame) const {
  auto& p = leaf.promise();
  // Each pass serves its own waits: the end-of-frame pass resumes only EndOfFrame, the earlier one
  // all other waits. The frame test comes before the condition, so a condition is not polled again
  // in the frame that awaited it.
  const long long frame = Time::frameCount();
  switch (p.wait) {
    case WaitKind::None: return true;
    case WaitKind::EndOfFrame: return endOfFrame && frame >= p.readyFrame;
    case WaitKind::NextFrame: return !endOfFrame && frame >= p.readyFrame;
    case WaitKind::GameSeconds:
      return !endOfFrame && frame >= p.readyFrame && double(Time::time()) >= p.until - 1e-6;
    case WaitKind::RealSeconds:
      return !endOfFrame && frame >= p.readyFrame && double(Time::unscaledTime()) >= p.until - 1e-6;
    case WaitKind::Until: return !endOfFrame && frame >= p.readyFrame && p.condition && p.condition();
    case WaitKind::Child: return false;
  }
  return false;
}

void Scene::Step(RoutineEntry& entry, bool endOfFrame) {
  auto savedRunning = runningEntry;
  runningEntry = &entry;
  // One call resumes the routine as often as it is ready, so finished children and newly awaited
  // ones cost no extra frame. The bound ends the call if the routine never comes to a real wait.
  for (int guard = 0; guard < 100000 && !entry.finished; ++guard) {
    // Only the innermost routine can go on: if the root awaits A and A awaits B, B is the one
    // tested and resumed.
    Routine::Handle leaf = entry.root;
    while (leaf.promise().wait == WaitKind::Child && leaf.promise().child) leaf = leaf.promise().child;
    if (leaf.done()) {
      if (leaf == entry.root) {
        // Only an error that leaves the root is logged here. One from a child is thrown again
        // inside its parent when the parent resumes, so the parent may catch it.
        if (auto err = leaf.promise().error) {
          try {
            std::rethrow_exception(err);
          } catch (const std::exception& e) {
            Log::Error(std::string("Routine stopped by an error: ") + e.what());
          } catch (...) {
            Log::Error("Routine stopped by an error");
          }
        }
        entry.finished = true;
        break;
      }
      // The child ended: its parent goes on at once (it owns and frees the child's frame).
      Routine::Handle parent = leaf.promise().parent;
      parent.promise().wait = WaitKind::None;
      parent.promise().child = {};
      parent.resume();
      continue;
    }
    if (!Ready(leaf, endOfFrame)) break;
    // Cleared before resuming, because the routine records its next wait during resume and
    // clearing afterwards would wipe it.
    leaf.promise().wait = WaitKind::None;
    leaf.promise().condition = nullptr;
    leaf.resume();
  }
  runningEntry = savedRunning;
  if (entry.finished && entry.root) {
    entry.root.destroy();
    entry.root = {};
  }
}

void Scene::RunRoutines(bool endOfFrame) {
  CountCall();
  currentPhase = endOfFrame ? Phase::EndOfFrame : Phase::Routines;
  // Routines started during the pass have already taken their first step in StartRoutine and are
  // not stepped again here.
  size_t n = routines.size();
  for (size_t i = 0; i < n && i < routines.size(); ++i) {
    RoutineEntry* e = routines[i].get();
    if (e->finished) continue;
    Component* owner = e->owner.get();
    if (!owner || owner->IsDestroyed()) {
      FinishRoutine(*e);
      continue;
    }
    Step(*e, endOfFrame);
  }
  currentPhase = Phase::Outside;
  // A finished entry that still has its frame is one being stepped further up the call stack, so
  // it stays until Step has freed it.
  std::erase_if(routines, [](const std::unique_ptr<RoutineEntry>& e) { return e->finished && !e->root; });
}

void Scene::FinishRoutine(RoutineEntry& entry) {
  entry.finished = true;
  // A routine that stops itself is freed when it next suspends (in Step).
  if (runningEntry == &entry) return;
  if (entry.root) {
    entry.root.destroy();
    entry.root = {};
  }
}

void Scene::StopRoutine(RoutineHandle handle) {
  for (auto& e : routines)
    if (e->id == handle.id && !e->finished) FinishRoutine(*e);
}

void Scene::StopRoutinesOf(const Component* owner) {
  for (auto& e : routines)
    if (!e->finished && e->owner.get() == owner) FinishRoutine(*e);
}

size_t Scene::RunningRoutineCount() const {
  size_t n = 0;
  for (auto& e : routines)
    if (!e->finished) ++n;
  return n;
}

// ---- destruction ----

void Scene::Destroy(Object* object) {
  if (!object || object->destroyRequested) return;
  if (auto* c = dynamic_cast<Component*>(object); c && dynamic_cast<Transform*>(c)) {
    Log::Warning("Can't destroy Transform component of '" + c->owner->name + "'");
    return;
  }
  // The mark alone ends phase calls and makes a second Destroy do nothing. OnDisable and OnDestroy
  // follow when the queue is processed.
  object->destroyRequested = true;
  if (auto* go = dynamic_cast<GameObject*>(object)) {
    // Descendants go with it; mark them so they stop receiving calls at once.
    go->VisitHierarchy(true, [](const GameObject* g) {
      const_cast<GameObject*>(g)->destroyRequested = true;
      for (auto& c : g->components) c->destroyRequested = true;
      return true;
    });
  }
  destroyQueue.push_back(object);
}

void Scene::DestroyImmediate(Object* object) {
  if (!object) return;
  if (auto* go = dynamic_cast<GameObject*>(object)) {
    DestroyNow(go);
  } else if (auto* c = dynamic_cast<Component*>(object)) {
    DestroyComponentNow(c);
  }
  // Removes a deferred request for the same object, so the queue does not come back to it. Only
  // the pointer value is compared.
  std::erase(destroyQueue, object);
}

void Scene::ProcessDestroyQueue() {
  // An OnDestroy may queue further objects; they go in the next round of the same frame, up to 64
  // rounds.
  for (int round = 0; round < 64 && !destroyQueue.empty(); ++round) {
    auto queue = std::move(destroyQueue);
    destroyQueue.clear();
    std::unordered_set<Object*> gone;
    for (Object* o : queue) {
      if (gone.count(o)) continue;
      // Objects already removed with an ancestor are no longer in the scene.
      bool present = false;
      if (auto* go = dynamic_cast<GameObject*>(o)) {
        for (auto& ob : objects)
          if (ob.get() == go) present = true;
        if (present) {
          go->VisitHierarchy(true, [&](const GameObject* g) {
            gone.insert(const_cast<GameObject*>(g));
            return true;
          });
          DestroyNow(go);
        }
      } else if (auto* c = dynamic_cast<Component*>(o)) {
        if (gone.count(c->owner)) continue;
        DestroyComponentNow(c);
      }
    }
  }
}

void Scene::DestroyNow(GameObject* go) {
  std::vector<GameObject*> order;
  go->VisitHierarchy(true, [&](const GameObject* g) {
    order.push_back(const_cast<GameObject*>(g));
    return true;
  });
  // Routines end and OnDisable goes out over the whole tree before the first OnDestroy, so no part
  // of it is still enabled when teardown begins.
  for (GameObject* g : order) {
    g->destroyRequested = true;
    for (auto& c : g->components) {
      c->destroyRequested = true;
      StopRoutinesOf(c.get());
      if (lifecycle) SendDisable(c.get());
    }
  }
  for (GameObject* g : order) {
    // A copy, since OnDestroy may change the object's component list. Components that never had
    // Awake get no OnDestroy.
    auto comps = g->components;
    for (auto& c : comps)
      if (lifecycle && c->awoken && !c->destroySent) {
        c->destroySent = true;
        Guarded(c.get(), [&] { c->OnDestroy(); });
      }
  }
  // Only the top object hangs on a parent that survives; links inside the tree are cut at the end.
  if (Transform* p = go->transform()->parent()) std::erase(p->children, go->transform());
  go->transform()->parentTransform = nullptr;
  ++Transform::hierarchyEpoch;
  Transform::Moved();
  std::unordered_set<GameObject*> doomed(order.begin(), order.end());
  // Keep the objects alive until they are out of every list.
  std::vector<std::shared_ptr<GameObject>> keep;
  std::erase_if(objects, [&](std::shared_ptr<GameObject>& o) {
    if (!doomed.count(o.get())) return false;
    keep.push_back(o);
    return true;
  });
  for (GameObject* g : order) std::erase(destroyQueue, static_cast<Object*>(g));
  for (auto& k : keep) {
    // These links are raw pointers, so they are cleared before `keep` releases the objects and
    // none points at a freed neighbour.
    k->transform()->children.clear();
    k->transform()->parentTransform = nullptr;
  }
}

void Scene::DestroyComponentNow(Component* c) {
  c->destroyRequested = true;
  StopRoutinesOf(c);
  if (lifecycle) SendDisable(c);
  if (lifecycle && c->awoken && !c->destroySent) {
    c->destroySent = true;
    Guarded(c, [c] { c->OnDestroy(); });
  }
  auto& comps = c->owner->components;
  // Holds the component until the function returns, so its destructor does not run while the list
  // is being rearranged.
  std::shared_ptr<Component> keep;
  std::erase_if(comps, [&](std::shared_ptr<Component>& p) {
    if (p.get() != c) return false;
    keep = p;
    return true;
  });
}

void Scene::Clear() {
  // Routines go first, while the components they belong to still exist.
  for (auto& e : routines) FinishRoutine(*e);
  routines.clear();
  auto roots = RootObjects();
  for (GameObject* r : roots) DestroyNow(r);
  objects.clear();
  ordered.clear();
  for (auto& list : phases) list.clear();
  pendingStart.clear();
  destroyQueue.clear();
}

}  // namespace Engine
