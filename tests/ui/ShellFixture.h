#pragma once
// The shell the screen tests stand on: an application controller with its saved record in the
// core fixture's scene, playing `meta`, started once its references are in place.
#include <memory>
#include <string>

#include "../core/CoreGameFixture.h"
#include "engine/platform/Application.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/scene/GameObject.h"
#include "shell/AppController.h"
#include "shell/LevelDef.h"
#include "shell/MetaDef.h"
#include "shell/SavedDataController.h"
#include "tests/ScratchDir.h"

// A new player: a data folder of the test's own, with the preferences read again from it.
struct NewPlayerData {
  explicit NewPlayerData(const std::string& tag) : scratch(tag) {
    Engine::Application::SetPersistentDataPath(scratch.path.string());
    Engine::PlayerPrefs::Reload();
  }
  ScratchDir scratch;
};

// A catalogue of one group, "Basics", holding the fixture's level, and an empty daily group.
inline std::shared_ptr<MetaDef> OneLevelMeta(CoreGameWorld& world) {
  auto meta = std::make_shared<MetaDef>();
  auto group = std::make_shared<LevelGroup>();
  group->name = "Basics";
  group->levels = {LevelDef(LevelTemplateRef(world.levelTemplate->gameObject()), {})};
  meta->levelsGroups = {group};
  meta->dailyLevelGroup = std::make_shared<LevelGroup>();
  return meta;
}

inline AppController* AddShell(CoreGameWorld& world, std::shared_ptr<MetaDef> meta,
                               AppController::Notifications* notifications = nullptr) {
  Engine::GameObject* shell = world.scene->CreateGameObject("Shell");
  shell->SetActive(false);
  auto* saved = shell->AddComponent<SavedDataController>();
  saved->dataPath = "player.json";
  auto* app = shell->AddComponent<AppController>();
  app->coreGame = world.core;
  app->savedDataController = saved;
  app->metaDef = std::move(meta);
  app->notificationSystem = notifications;
  shell->SetActive(true);
  return app;
}
