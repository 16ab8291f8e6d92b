#include "app/Autoplay.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/AutoPlayer.h"
#include "core/CoreController.h"
#include "core/Level.h"
#include "core/Paintable.h"
#include "engine/assets/Resources.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "shell/LevelGroup.h"
#include "shell/MetaDef.h"

namespace {

template <class T>
T* FindInScene(Engine::Scene& scene) {
  for (Engine::GameObject* root : scene.RootObjects())
    if (T* c = root->GetComponentInChildren<T>(true)) return c;
  return nullptr;
}

// Levels in catalogue order: every group in turn, then the daily group.
std::vector<const LevelDef*> CatalogueLevels(const MetaDef& meta) {
  std::vector<const LevelDef*> out;
  for (auto& group : meta.levelsGroups)
    if (group)
      for (auto& def : group->levels) out.push_back(&def);
  if (meta.dailyLevelGroup)
    for (auto& def : meta.dailyLevelGroup->levels) out.push_back(&def);
  return out;
}

}  // namespace

int RunAutoplay(Engine::Scene& scene, int levels, int64_t frameLimit) {
  constexpr float kFrame = 1.0f / 60.0f;
  constexpr float kLimitSeconds = 600;  // ten minutes of game time per level
  CoreController* core = FindInScene<CoreController>(scene);
  AutoPlayer* player = FindInScene<AutoPlayer>(scene);
  if (!core || !player) {
    std::fprintf(stderr, "autoplay: the game scene has no core controller or no auto player\n");
    return 1;
  }
  auto meta = Engine::Resources::TryLoad<MetaDef>("MetaDef");
  if (!meta) {
    std::fprintf(stderr, "autoplay: the catalogue (MetaDef) cannot be read\n");
    return 1;
  }
  std::vector<const LevelDef*> catalogue = CatalogueLevels(*meta);
  int64_t frames = 0;
  for (int i = 0; i < levels; ++i) {
    if (catalogue.empty()) {
      std::fprintf(stderr, "autoplay: the catalogue has no levels\n");
      return 1;
    }
    const LevelDef* def = catalogue[size_t(i) % catalogue.size()];
    std::string error;
    Engine::GameObject* templ = def->template_.TryGet(error);
    Level* level = templ ? templ->GetComponent<Level>() : nullptr;
    if (!level) {
      std::fprintf(stderr, "autoplay: level \"%s\" cannot be played: %s\n", def->LevelId().c_str(),
                   error.empty() ? "its template has no Level" : error.c_str());
      return 1;
    }
    core->Warmup(level, nullptr);
    core->Go();
    player->ballsThrown = 0;
    player->SetEnabled(true);
    float start = Engine::Time::time();
    bool done = false, outOfFrames = false;
    while (!done && Engine::Time::time() - start < kLimitSeconds) {
      if (frameLimit >= 0 && frames >= frameLimit) {
        outOfFrames = true;
        break;
      }
      scene.Frame(kFrame);
      ++frames;
      done = core->CurrentState() == core->GS_LEVEL_ENDED.get();
    }
    player->SetEnabled(false);
    float seconds = Engine::Time::time() - start;
    if (!done) {
      if (outOfFrames)
        std::printf("autoplay: level \"%s\" not finished within %lld frames (%lld balls)\n",
                    def->LevelId().c_str(), (long long)frameLimit, (long long)player->ballsThrown);
      else
        std::printf("autoplay: level \"%s\" not finished within %.0f s of game time (%lld balls)\n",
                    def->LevelId().c_str(), double(seconds), (long long)player->ballsThrown);
      if (Level* live = core->CurrentLevelInstance.get())
        for (LevelPaintTarget* t : live->Targets)
          if (t->paintable)
            std::printf("  %s: %d of %d vertices painted\n", t->gameObject()->name.c_str(),
                        t->paintable->PaintedVertexCount, t->paintable->TotalVertexCount);
      return 1;
    }
    std::printf("autoplay: level \"%s\" completed: %lld balls, %.1f s game time\n", def->LevelId().c_str(),
                (long long)player->ballsThrown, double(seconds));
    std::fflush(stdout);
    core->Quit();
    scene.Frame(kFrame);
  }
  return 0;
}
