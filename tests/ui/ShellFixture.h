#pragma once
// The shell the screen tests stand on: an application controller with its saved record in the
// core fixture's scene, playing `meta`, started once its references are in place.
#include <memory>

#include "../core/CoreGameFixture.h"
#include "engine/scene/GameObject.h"
#include "shell/AppController.h"
#include "shell/MetaDef.h"
#include "shell/SavedDataController.h"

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
