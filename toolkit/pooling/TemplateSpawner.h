#pragma once
// The spawner over plain transforms, the form designers place in scenes and templates.
#include "engine/scene/Transform.h"
#include "toolkit/pooling/GenericTemplateSpawner.h"

namespace Kesto::Toolkit {

class TemplateSpawner : public GenericTemplateSpawner<Engine::Transform> {
public:
  // Spawns on `root`, then on every spawner below it (found with the default child search);
  // nested spawners may run more than once.
  static void RecursiveSpawn(Engine::GameObject* root);
  void RecursiveSpawn() { RecursiveSpawn(gameObject()); }
};

}  // namespace Kesto::Toolkit
