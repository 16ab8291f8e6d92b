/*
 * Queues scene loads and unloads per scene and carries them out in a hook before a frame, so that
 * asking for one does not change the scene at once. Ask returns the same shared operation that it
 * queues, and the caller polls it with isDone. A successful load stays in `loaded`, where a later
 * unload finds its roots by name. LoadSceneNow skips the queue but uses the same list, so its
 * scenes are counted and unloaded alike.
 */
#include "engine/assets/SceneOperation.h"

#include <deque>
#include <exception>
#include <map>

#include "engine/assets/SceneLoader.h"
#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace Engine {

// Per scene: the operations waiting for the next frame and the loads still present. It lives
// in the scene's pre-frame hook, so it goes with the scene.
struct SceneOperationQueue {
  std::deque<std::shared_ptr<SceneOperation>> waiting;
  std::vector<std::shared_ptr<SceneOperation>> loaded;
  Scene* scene = nullptr;

  static std::shared_ptr<SceneOperation> Ask(const std::string& name, Scene& scene, bool unload);

  void Run() {
    // Requests made while an operation runs join the end of the queue and are carried out in this
    // same pass.
    while (!waiting.empty()) {
      auto op = waiting.front();
      waiting.pop_front();
      op->unload ? Unload(*op) : Load(op);
    }
  }

  bool Build(SceneOperation& op) {
    try {
      // `made` holds handles that test false once their object is destroyed, which Forget and
      // isDone rely on.
      for (GameObject* root : SceneLoader::LoadScene(op.name, *scene)) op.made.emplace_back(root);
      return true;
    } catch (const std::exception& e) {
      Log::Error("The scene " + op.name + " cannot be loaded: " + e.what());
      return false;
    }
  }

  void Load(const std::shared_ptr<SceneOperation>& op) {
    op->ran = true;
    op->hasFailed = !Build(*op);
    if (!op->hasFailed) loaded.push_back(op);
  }

  void Unload(SceneOperation& op) {
    op.ran = true;
    // Drops loads that are already gone, so the name cannot match one with nothing left to
    // destroy.
    Forget();
    for (auto it = loaded.begin(); it != loaded.end(); ++it) {
      // Each request unloads the oldest load of that name: a scene loaded twice needs two unloads.
      if ((*it)->name != op.name) continue;
      for (auto& root : (*it)->made)
        if (GameObject* go = root.get()) {
          // The unload takes over the roots, so isDone can watch them disappear.
          op.made.emplace_back(go);
          scene->Destroy(go);
        }
      loaded.erase(it);
      return;
    }
    op.hasFailed = true;
    Log::Warning("The scene " + op.name + " is not loaded and cannot be unloaded");
  }

  // Loads whose every root was destroyed some other way are no longer present.
  void Forget() {
    std::erase_if(loaded, [](const std::shared_ptr<SceneOperation>& op) {
      for (auto& r : op->made)
        if (r) return false;
      return true;
    });
  }
};

namespace {
std::shared_ptr<SceneOperationQueue> QueueOf(Scene& scene) {
  // Weak, so that this map does not keep a queue, with its scene pointer, alive after the scene
  // has gone.
  static std::map<Scene*, std::weak_ptr<SceneOperationQueue>> queues;
  if (auto q = queues[&scene].lock()) return q;
  auto q = std::make_shared<SceneOperationQueue>();
  q->scene = &scene;
  queues[&scene] = q;
  // The hook owns the queue: a scene made later at the same address starts a fresh one.
  scene.AddPreFrameHook([q] { q->Run(); });
  return q;
}

}  // namespace

std::shared_ptr<SceneOperation> SceneOperationQueue::Ask(const std::string& name, Scene& scene, bool unload) {
  auto q = QueueOf(scene);
  auto op = std::make_shared<SceneOperation>();
  op->name = name;
  op->unload = unload;
  q->waiting.push_back(op);
  return op;
}

bool SceneOperation::isDone() const {
  if (!ran) return false;
  // A failed operation is done too. A successful unload is done only when its last root is really
  // gone, not when the destruction was asked for.
  if (!unload || hasFailed) return true;
  for (auto& r : made)
    if (r) return false;
  return true;
}

std::vector<GameObject*> SceneOperation::roots() const {
  std::vector<GameObject*> out;
  // For an unload `made` lists objects on their way out, so none are reported.
  if (unload) return out;
  for (auto& r : made)
    if (GameObject* go = r.get()) out.push_back(go);
  return out;
}

std::shared_ptr<SceneOperation> SceneOperation::LoadSceneAsync(const std::string& name, Scene& scene) {
  return SceneOperationQueue::Ask(name, scene, false);
}

std::shared_ptr<SceneOperation> SceneOperation::UnloadSceneAsync(const std::string& name, Scene& scene) {
  return SceneOperationQueue::Ask(name, scene, true);
}

std::vector<GameObject*> SceneOperation::LoadSceneNow(const std::string& name, Scene& scene) {
  auto q = QueueOf(scene);
  auto op = std::make_shared<SceneOperation>();
  op->name = name;
  // Runs ahead of whatever is still waiting. A failure is logged and gives an empty list.
  q->Load(op);
  return op->roots();
}

int SceneOperation::LoadedCount(const std::string& name, Scene& scene) {
  auto q = QueueOf(scene);
  // Without this, loads whose roots were destroyed directly would still count. Loads still waiting
  // are not counted.
  q->Forget();
  int n = 0;
  for (auto& op : q->loaded)
    if (op->name == name) ++n;
  return n;
}

}  // namespace Engine
