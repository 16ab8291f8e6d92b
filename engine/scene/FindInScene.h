#pragma once
// The first component of a type anywhere in a scene, inactive objects included: how the
// drivers outside the game (the auto player's runner, the screenshot tool, the browser's
// report) find the controllers of a loaded scene.
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace Engine {

template <class T>
T* FindInScene(Scene& scene) {
  for (GameObject* root : scene.RootObjects())
    if (T* c = root->GetComponentInChildren<T>(true)) return c;
  return nullptr;
}

}  // namespace Engine
