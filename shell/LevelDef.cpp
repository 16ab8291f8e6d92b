/*
 * Turns a level's template reference into a game object: an object already held wins, otherwise
 * the template is loaded by name, and a failure comes back as null with a reason.
 */
#include "shell/LevelDef.h"

#include <exception>

#include "engine/assets/Resources.h"
#include "engine/base/Log.h"

LevelTemplateRef::LevelTemplateRef(Engine::GameObject* templateRoot)
    : name(NameOf(templateRoot)), object(templateRoot) {}

std::string LevelTemplateRef::NameOf(const Engine::GameObject* templateRoot) {
  if (!templateRoot) return {};
  return templateRoot->templateName().empty() ? templateRoot->name : templateRoot->templateName();
}

Engine::GameObject* LevelTemplateRef::TryGet(std::string& error) const {
  if (auto* go = object.get()) return go;
  if (name.empty()) {
    error = "no template is named";
    return nullptr;
  }
  try {
    // The result is not kept in `object`, so a later call asks Resources again.
    return Engine::Resources::LoadTemplate(name);
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
}

Engine::GameObject* LevelTemplateRef::Get() const {
  std::string error;
  Engine::GameObject* go = TryGet(error);
  if (!go) Engine::Log::Error("Level template " + name + " cannot be loaded: " + error);
  return go;
}
