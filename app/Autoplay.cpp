/*
 * Plays levels one after another by stepping the scene itself in fixed 1/60 s frames. After one
 * start-up frame, each round picks a level with ChooseNextLevel, has AutoplayScreens start it from
 * the gallery, and runs frames with the auto player on until the core reaches its ended state. The
 * auto player is switched off again before AutoplayScreens taps its way back to the gallery, where
 * the next round begins. The first failure ends the run with exit code 1.
 */
#include "app/Autoplay.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/AutoplayScreens.h"
#include "core/AutoPlayer.h"
#include "core/CoreController.h"
#include "core/Level.h"
#include "core/Paintable.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/scene/FindInScene.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "shell/AppController.h"
#include "shell/LevelGroup.h"
#include "shell/MetaDef.h"
#include "shell/UnlockCondition.h"

using Engine::FindInScene;

namespace {

// GS_LEVEL_ENDED counts as playing here, unlike in the function of the same name in
// AutoplayScreens.cpp.
bool Playing(CoreController& core) {
  auto* state = core.CurrentState();
  return state && state != core.GS_OFF.get() && core.CurrentLevelTemplate;
}

}  // namespace

// A negative `frameLimit` means no limit. The limit covers the whole run, not one level: with 1000
// frames and a first level that takes 400, the counter stands at 401 with the start-up frame,
// leaving 599 for later levels. Frames spent in the screens between levels are not counted.
int RunAutoplay(Engine::Scene& scene, int levels, int64_t frameLimit, const uint64_t* seed) {
  constexpr float kFrame = 1.0f / 60.0f;
  constexpr float kLimitSeconds = 600;  // ten minutes of game time per level
  CoreController* core = FindInScene<CoreController>(scene);
  AutoPlayer* player = FindInScene<AutoPlayer>(scene);
  AppController* app = FindInScene<AppController>(scene);
  if (!core || !player || !app) {
    std::fprintf(stderr, "autoplay: the game scene has no core controller, auto player or app controller\n");
    return 1;
  }
  if (seed) player->Reseed(*seed);
  if (!app->metaDef) {
    std::fprintf(stderr, "autoplay: the catalogue (MetaDef) cannot be read\n");
    return 1;
  }
  // The first frame runs the start-up path: a new player is put in the first level, a
  // returning one sees the gallery.
  scene.Frame(kFrame);
  int64_t frames = 1;
  AutoplayScreens screens(scene, *app, kFrame);
  for (int i = 0; i < levels; ++i) {
    // Just the first round can skip the gallery, when the start-up frame has already put the
    // player in a level. Later rounds start in the gallery, where LeaveFinishedLevel ended.
    if (!(i == 0 && Playing(*core))) {
      NextLevel next = ChooseNextLevel(*app, *app->metaDef);
      if (!next.level) {
        std::fprintf(stderr, "autoplay: the catalogue has no open level\n");
        return 1;
      }
      if (next.needsGems) {
        std::printf("autoplay: the %lld gems earned cannot buy %s (%d gems): the debug panel's Rich adds gems\n",
                    (long long)app->GetCurrencies(), next.Describe().c_str(), next.price);
        // The gems must be there before StartFromGallery, which taps the purchase.
        app->Rich();
      }
      // Bought and started by taps in the gallery, as a player does.
      std::string error;
      if (!screens.StartFromGallery(next, error)) {
        std::fprintf(stderr, "autoplay: level \"%s\" cannot be started from the gallery: %s\n",
                     next.level->LevelId().c_str(), error.c_str());
        return 1;
      }
      if (next.price > 0) std::printf("autoplay: bought %s for %d gems\n", next.Describe().c_str(), next.price);
    }
    const std::string name = LevelTemplateRef::NameOf(core->CurrentLevelTemplate->gameObject());
    player->ballsThrown = 0;
    player->SetEnabled(true);
    float start = Engine::Time::time();
    bool done = false, outOfFrames = false;
    while (!done && Engine::Time::time() - start < kLimitSeconds) {
      // Tested before the frame is run, so play never steps past the limit. With a limit of 0 the
      // start-up frame has already used it up, and the first level stops at once.
      if (frameLimit >= 0 && frames >= frameLimit) {
        outOfFrames = true;
        break;
      }
      scene.Frame(kFrame);
      ++frames;
      // Read after the frame, so a level that ends in the very frame that uses up the time still
      // counts as finished.
      done = core->CurrentState() == core->GS_LEVEL_ENDED.get();
    }
    player->SetEnabled(false);
    float seconds = Engine::Time::time() - start;
    if (!done) {
      if (outOfFrames)
        std::printf("autoplay: level \"%s\" not finished within %lld frames (%lld balls)\n", name.c_str(),
                    (long long)frameLimit, (long long)player->ballsThrown);
      else
        std::printf("autoplay: level \"%s\" not finished within %.0f s of game time (%lld balls)\n", name.c_str(),
                    double(seconds), (long long)player->ballsThrown);
      if (Level* live = core->CurrentLevelInstance.get())
        for (LevelPaintTarget* t : live->Targets) {
          if (!t->paintable) continue;
          // A finished part stays finished while stray paint on it fades: its count no longer tells.
          if (t->Completed())
            std::printf("  %s: finished\n", t->gameObject()->name.c_str());
          else
            std::printf("  %s: %d of %d vertices painted\n", t->gameObject()->name.c_str(),
                        t->paintable->PaintedVertexCount, t->paintable->TotalVertexCount);
        }
      return 1;
    }
    std::printf("autoplay: level \"%s\" completed: %lld balls, %.1f s game time\n", name.c_str(),
                (long long)player->ballsThrown, double(seconds));
    // Output to a pipe or file is buffered in blocks; without the flush the progress lines could
    // show up much later.
    std::fflush(stdout);
    // Back the way a player goes: the finish screen, then the gallery, which credits the gems.
    std::string error;
    bool ratingShown = false;
    // The last level is left this way too, so its gems are collected before the run returns.
    if (!screens.LeaveFinishedLevel(ratingShown, error)) {
      std::fprintf(stderr, "autoplay: after level \"%s\": %s\n", name.c_str(), error.c_str());
      return 1;
    }
    if (ratingShown) Engine::Log::Info("autoplay: the rating popup showed and was declined");
  }
  return 0;
}
