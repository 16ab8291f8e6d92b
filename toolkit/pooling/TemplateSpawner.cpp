#include "toolkit/pooling/TemplateSpawner.h"

#include <vector>

#include "engine/scene/ComponentRegistry.h"

namespace Kesto::Toolkit {

void TemplateSpawner::RecursiveSpawn(Engine::GameObject* root) {
  if (!root) return;
  if (auto* own = root->GetComponent<TemplateSpawner>()) own->Spawn();
  // Spawning may release or destroy parts of the tree: keep the list weakly.
  std::vector<Engine::Ref<TemplateSpawner>> nested;
  for (TemplateSpawner* s : root->GetComponentsInChildren<TemplateSpawner>(false))
    if (s->gameObject() != root) nested.emplace_back(s);
  for (auto& s : nested)
    if (s) RecursiveSpawn(s->gameObject());
}

VERMELO_COMPONENT(Kesto::Toolkit::TemplateSpawner, "TemplateSpawner");

}  // namespace Kesto::Toolkit
