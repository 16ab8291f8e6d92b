#pragma once
// An additive scene load or unload by name that finishes over the coming frames, polled by
// the caller like the host's asynchronous scene operations. A load builds the scene at the
// start of the next frame (its objects then get their first-frame calls in that frame); an
// unload destroys the objects of the earliest load of that name still there and is done once
// they are gone. Operations on one scene run in the order they were asked.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Object.h"

namespace Engine {

class GameObject;
class Scene;

class SceneOperation {
public:
  bool isDone() const;
  // Done without effect: a load that could not be built, an unload of a scene not loaded.
  bool failed() const { return hasFailed; }
  const std::string& sceneName() const { return name; }
  // The roots a load made.
  std::vector<GameObject*> roots() const;

  // Both log and fail the operation when the scene cannot be read or is not loaded.
  static std::shared_ptr<SceneOperation> LoadSceneAsync(const std::string& name, Scene& scene);
  static std::shared_ptr<SceneOperation> UnloadSceneAsync(const std::string& name, Scene& scene);
  // A load done at once (no frame waited), counted as loaded for a later unload.
  static std::vector<GameObject*> LoadSceneNow(const std::string& name, Scene& scene);
  // Loads of that name still present in the scene.
  static int LoadedCount(const std::string& name, Scene& scene);

private:
  friend struct SceneOperationQueue;
  std::string name;
  bool unload = false;
  bool ran = false;
  bool hasFailed = false;
  std::vector<Ref<GameObject>> made;  // a load's roots, an unload's victims
};

}  // namespace Engine
