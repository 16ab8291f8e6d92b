#pragma once
// Scene objects to and from JSON. An object is
//   {"name": .., "id": n, "active": true, "layer": 0, "tag": "",
//    "transform": {"position": [..], "rotation": [..], "scale": [..]},
//    "components": [{"type": "Name", "id": n, "enabled": true, <fields>}],
//    "children": [ <objects> ]}
// A scene file is {"type": "Scene", "objects": [..]}; a template {"type": "Template", "root": {..}}.
// References inside one file are ids; a reference to a template is {"template": name}.
#include <string>
#include <vector>

#include "engine/assets/Archive.h"

namespace Engine {

class GameObject;
class Scene;
class Transform;

class SceneLoader {
public:
  // Builds the objects under `parent` in `scene`. Creation calls run after every field is set,
  // for the objects that are active. Throws SerializationError (nothing is left behind).
  static std::vector<GameObject*> Build(const Json& objects, Scene& scene, Transform* parent,
                                        ArchiveContext& ctx);
  static GameObject* BuildOne(const Json& object, Scene& scene, Transform* parent,
                              ArchiveContext& ctx);
  // A tree as JSON; references inside the tree become ids.
  static Json Serialize(const GameObject* root);

  // Loads a scene resource into `scene` (added to what is there). Returns its roots.
  static std::vector<GameObject*> LoadScene(const std::string& name, Scene& scene);
  static GameObject* Copy(const GameObject* original, Scene& scene, Transform* parent,
                          bool worldPositionStays);
};

}  // namespace Engine
