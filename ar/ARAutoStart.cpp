/*
 * Ties AR to the level cycle with two listeners on the director's game core: a game start switches
 * AR on, a game end saves the picture. Start finds the director and registers both once, so only
 * levels that start after it are covered.
 */
#include "ar/ARAutoStart.h"

#include "ar/ARDirector.h"
#include "core/CoreController.h"
#include "engine/base/Log.h"
#include "engine/render/GLRenderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Scene.h"

VERMELO_COMPONENT(ARAutoStart, "ARAutoStart");

void ARAutoStart::Start() {
  if (!director)
    for (Engine::GameObject* root : gameObject()->scene()->RootObjects())
      if (auto* d = root->GetComponentInChildren<ARDirector>(true)) {
        director.Reset(d);
        break;
      }
  CoreController* core = director ? director->core.get() : nullptr;
  if (!core) {
    Engine::Log::Error("There is no AR director with a game core to play in AR", this);
    return;
  }
  core->onGameStarted.AddListener(this, [this] {
    if (ARDirector* d = director.get(); d && !d->IsArOn()) d->StartAr();
  });
  // The frame drawn last is the level's final one: the finish screen comes after this.
  core->onGameEnded.AddListener(this, [this] {
    if (!levelEndScreenshot.empty() && director && director->IsArOn())
      screenshotWritten = Engine::GLRenderer::SaveScreenshot(levelEndScreenshot) || screenshotWritten;
  });
}
