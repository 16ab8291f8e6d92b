#pragma once
// The running world: every scene object, the frame loop and the routine scheduler.
// A frame: pre-frame hooks (input); first-frame calls of new components; due fixed steps
// (FixedUpdate, then fixed-step hooks: physics, triggers); first-frame calls of components made
// during the steps; Update; routines; LateUpdate; end-of-frame routines; render hooks;
// destruction of what was destroyed during the frame. Inside each list the order is the order
// of creation.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/Routine.h"

namespace Engine {

class Scene {
public:
  // A scene that never runs lifecycle calls holds templates (Resources owns one).
  explicit Scene(bool runsLifecycle = true);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  static Scene* Current();
  // Counts every hand-over to game code (each component call, each frame hook, each round of
  // routines), in every scene: a caller seeing the count move only by its own calls knows that
  // nothing else ran in between.
  static uint64_t CallsMade() { return callsMade; }
  static void SetCurrent(Scene* scene);

  bool runsLifecycle() const { return lifecycle; }

  GameObject* CreateGameObject(const std::string& name = "GameObject", Transform* parent = nullptr);
  // With a transform of a derived type (RectTransform).
  GameObject* CreateGameObject(const std::string& name, Transform* parent,
                               std::shared_ptr<Transform> customTransform);
  std::vector<GameObject*> RootObjects() const;
  // Object by path from a root ("Root/Child"); active objects only, like the host's Find.
  GameObject* Find(const std::string& path) const;
  size_t ObjectCount() const { return objects.size(); }

  // One whole frame lasting `unscaledDelta` seconds of real time.
  void Frame(float unscaledDelta);
  void SendApplicationPause(bool paused);
  void SendApplicationFocus(bool focused);

  using Hook = std::function<void()>;
  void AddPreFrameHook(Hook h) { preFrameHooks.push_back(std::move(h)); }
  void AddFixedStepHook(Hook h) { fixedStepHooks.push_back(std::move(h)); }
  void AddRenderHook(Hook h) { renderHooks.push_back(std::move(h)); }
  // Called for every fixed step with the components that get FixedUpdate already run.
  int maxFixedStepsPerFrame = 10;

  void Destroy(Object* object);
  void DestroyImmediate(Object* object);
  // Destroys every object now (scene unload, tests).
  void Clear();

  // Scheduler, used by Component.
  RoutineHandle StartRoutine(Component* owner, Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopRoutinesOf(const Component* owner);
  size_t RunningRoutineCount() const;

  // Lifecycle plumbing used by GameObject and the loaders.
  void OnHierarchyActivationChanged(GameObject* root, bool wasActive);
  void RegisterComponent(Component* c);
  void AdoptObject(std::shared_ptr<GameObject> go);
  std::shared_ptr<GameObject> SharedOf(const GameObject* go) const;
  // Sends Awake/OnEnable to everything under `root` that is now active (after a load/copy).
  void Activate(GameObject* root);

private:
  static inline uint64_t callsMade = 0;
  friend void CountCall();
  struct RoutineEntry {
    unsigned long long id;
    Ref<Component> owner;
    Routine::Handle root;
    bool finished = false;
  };

  void RunStarts();
  void RunRoutines(bool endOfFrame);
  bool Ready(Routine::Handle leaf, bool endOfFrame) const;
  void Step(RoutineEntry& entry, bool endOfFrame);
  void FinishRoutine(RoutineEntry& entry);
  void ProcessDestroyQueue();
  void DestroyNow(GameObject* go);
  void DestroyComponentNow(Component* c);
  void SendDisable(Component* c);
  void SendEnable(Component* c);
  void SendAwake(Component* c);
  template <class F> void ForEachRunning(F&& f);
  template <class F> void RunPhase(int phase, F&& f);
  void Deactivate(GameObject* root);
  template <class F>
  void WalkKept(GameObject* root, bool childrenFirst, F&& each);

  bool lifecycle;
  std::vector<std::shared_ptr<GameObject>> objects;  // creation order
  std::vector<std::weak_ptr<Component>> ordered;       // every component, creation order
  uint64_t goneSwept = 0;  // Component::Gone() when `ordered` was last swept
  // Per frame phase (fixed step, update, late update), in creation order: the components that
  // may have a call of their own for it. A component whose class has none, or that is gone,
  // leaves the list when the phase next walks past it, so pooled copies and plain parts
  // (transforms, renderers, colliders) cost the frame nothing.
  struct Running {
    std::weak_ptr<Component> weak;
    Component* raw;
  };
  std::vector<Running> phases[3];
  int phaseDepth[3] = {0, 0, 0};
  std::vector<std::weak_ptr<Component>> pendingStart;
  std::vector<Object*> destroyQueue;
  std::vector<std::unique_ptr<RoutineEntry>> routines;
  std::vector<Hook> preFrameHooks, fixedStepHooks, renderHooks;
  unsigned long long nextRoutineId = 1;
  long long nextCreation = 1;
  int loading = 0;  // while > 0, new components wait for Activate
  Scene* previousCurrent = nullptr;
  RoutineEntry* runningEntry = nullptr;
  // Activate and Deactivate share these working lists, kept so that they do not allocate once warm.
  std::vector<GameObject*> activateOrder;
  std::vector<std::shared_ptr<Component>> activateComps;

public:
  // While a loader fills fields, components must not wake up yet.
  struct LoadGuard {
    Scene* s;
    explicit LoadGuard(Scene* sc) : s(sc) { ++s->loading; }
    ~LoadGuard() { --s->loading; }
  };
  enum class Phase { Outside, Routines, EndOfFrame };
  static Phase CurrentPhase();

private:
  friend class GameObject;
  friend class Component;
};

}  // namespace Engine
