#pragma once
// One entry of a level group: the level's template and what opens it.
#include <string>

#include "engine/assets/Archive.h"
#include "engine/scene/GameObject.h"
#include "shell/UnlockCondition.h"

// A level template named by its resource name and loaded on first use. The catalogue reads,
// counts and unlocks levels by name alone, so it loads even while a template is missing;
// only playing or checking a level needs the template itself. In data it is written like any
// template reference: {"template": "House"}.
class LevelTemplateRef {
public:
  // Resource name of the template; also the level's id in the saved record.
  std::string name;

  LevelTemplateRef() = default;
  explicit LevelTemplateRef(std::string name) : name(std::move(name)) {}
  // A template that is already in memory (made in code by tests and tools).
  explicit LevelTemplateRef(Engine::GameObject* templateRoot);

  void Fields(Engine::Archive& ar) { ar("template", name); }

  // The template root, loading it by name when needed; null, with the error logged, when
  // there is none or it cannot be read.
  Engine::GameObject* Get() const;
  // Same without logging: null and the reason in `error` when it cannot be had.
  Engine::GameObject* TryGet(std::string& error) const;

  // The level id of a template root: its resource name, else its object name.
  static std::string NameOf(const Engine::GameObject* templateRoot);

private:
  Engine::Ref<Engine::GameObject> object;
};

class LevelDef {
public:
  LevelTemplateRef template_;
  UnlockCondition condition;

  LevelDef() = default;
  LevelDef(LevelTemplateRef templ, UnlockCondition condition)
      : template_(std::move(templ)), condition(std::move(condition)) {}

  void Fields(Engine::Archive& ar) {
    ar("template", template_);
    ar("condition", condition);
  }

  // The level's id in the saved record.
  const std::string& LevelId() const { return template_.name; }
};
