#include "app/Autoplay.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/AutoPlayer.h"
#include "core/CoreController.h"
#include "core/Level.h"
#include "core/Paintable.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "shell/AppController.h"
#include "shell/LevelGroup.h"
#include "shell/MetaDef.h"
#include "shell/UnlockCondition.h"

namespace {

template <class T>
T* FindInScene(Engine::Scene& scene) {
  for (Engine::GameObject* root : scene.RootObjects())
    if (T* c = root->GetComponentInChildren<T>(true)) return c;
  return nullptr;
}

int32_t PriceOf(const UnlockCondition& condition) { return std::max(0, condition.GetIntValue()); }

// The level the player would pick next in the gallery: the first open level not yet finished,
// the groups in order and then the open daily levels. A group or level sold for gems is bought
// on the way, as its locked panel would, once the gems suffice. When nothing else is left to
// play and the gems earned cannot buy what is still for sale, the debug panel's Rich pays and
// the output says so. With everything finished, the first open level is played again.
const LevelDef* NextLevelToPlay(AppController& app, const MetaDef& meta, bool mayUseRich = true) {
  const LevelDef* firstOpen = nullptr;
  std::function<bool()> buyLater;  // the first thing for sale that the gems cannot buy yet
  std::string forSale;
  int32_t forSalePrice = 0;
  auto consider = [&](const LevelDef& def) {
    if (!app.IsLevelUnlocked(def) && def.condition.type == UnlockConditionType::CURRENCY) {
      if (app.TryUnlockLevelWithCurrency(def)) {
        std::printf("autoplay: bought level \"%s\" for %d gems\n", def.LevelId().c_str(), PriceOf(def.condition));
      } else if (!buyLater) {
        buyLater = [&app, &def] { return app.TryUnlockLevelWithCurrency(def); };
        forSale = "level \"" + def.LevelId() + "\"";
        forSalePrice = PriceOf(def.condition);
      }
    }
    if (!app.IsLevelUnlocked(def)) return false;
    if (!firstOpen) firstOpen = &def;
    return !app.WasLevelCompleted(def.LevelId());
  };
  for (auto& group : meta.levelsGroups) {
    if (!group) continue;
    if (!app.IsLevelGroupUnlocked(*group) && group->condition.type == UnlockConditionType::CURRENCY) {
      if (app.TryUnlockLevelGroupWithCurrency(*group)) {
        std::printf("autoplay: bought group \"%s\" for %d gems\n", group->name.c_str(), PriceOf(group->condition));
      } else if (!buyLater) {
        const LevelGroup* g = group.get();
        buyLater = [&app, g] { return app.TryUnlockLevelGroupWithCurrency(*g); };
        forSale = "group \"" + group->name + "\"";
        forSalePrice = PriceOf(group->condition);
      }
    }
    if (app.IsLevelGroupUnlocked(*group))
      for (auto& def : group->levels)
        if (consider(def)) return &def;
  }
  if (meta.dailyLevelGroup) {
    const int32_t maxIndex = app.GetMaxDailyLevelIndex();
    for (int32_t i = 0; i <= maxIndex && i < int32_t(meta.dailyLevelGroup->levels.size()); ++i)
      if (consider(meta.dailyLevelGroup->levels[size_t(i)])) return &meta.dailyLevelGroup->levels[size_t(i)];
  }
  if (buyLater && mayUseRich) {
    std::printf("autoplay: the %lld gems earned cannot buy %s (%d gems): the debug panel's Rich adds gems\n",
                (long long)app.GetCurrencies(), forSale.c_str(), forSalePrice);
    app.Rich();
    if (buyLater()) std::printf("autoplay: bought %s for %d gems\n", forSale.c_str(), forSalePrice);
    return NextLevelToPlay(app, meta, false);
  }
  return firstOpen;
}

bool Playing(CoreController& core) {
  auto* state = core.CurrentState();
  return state && state != core.GS_OFF.get() && core.CurrentLevelTemplate;
}

}  // namespace

int RunAutoplay(Engine::Scene& scene, int levels, int64_t frameLimit) {
  constexpr float kFrame = 1.0f / 60.0f;
  constexpr float kLimitSeconds = 600;  // ten minutes of game time per level
  CoreController* core = FindInScene<CoreController>(scene);
  AutoPlayer* player = FindInScene<AutoPlayer>(scene);
  AppController* app = FindInScene<AppController>(scene);
  if (!core || !player || !app) {
    std::fprintf(stderr, "autoplay: the game scene has no core controller, auto player or app controller\n");
    return 1;
  }
  if (!app->metaDef) {
    std::fprintf(stderr, "autoplay: the catalogue (MetaDef) cannot be read\n");
    return 1;
  }
  // The first frame runs the start-up path: a new player is put in the first level, a
  // returning one sees the gallery.
  scene.Frame(kFrame);
  int64_t frames = 1;
  for (int i = 0; i < levels; ++i) {
    if (!(i == 0 && Playing(*core))) {
      const LevelDef* def = NextLevelToPlay(*app, *app->metaDef);
      if (!def) {
        std::fprintf(stderr, "autoplay: the catalogue has no open level\n");
        return 1;
      }
      bool started = false;
      app->TryStartLevel(*def, [&] { started = true; });
      if (!started || !Playing(*core)) {
        std::fprintf(stderr, "autoplay: level \"%s\" cannot be played\n", def->LevelId().c_str());
        return 1;
      }
    }
    const std::string name = LevelTemplateRef::NameOf(core->CurrentLevelTemplate->gameObject());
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
        std::printf("autoplay: level \"%s\" not finished within %lld frames (%lld balls)\n", name.c_str(),
                    (long long)frameLimit, (long long)player->ballsThrown);
      else
        std::printf("autoplay: level \"%s\" not finished within %.0f s of game time (%lld balls)\n", name.c_str(),
                    double(seconds), (long long)player->ballsThrown);
      if (Level* live = core->CurrentLevelInstance.get())
        for (LevelPaintTarget* t : live->Targets)
          if (t->paintable)
            std::printf("  %s: %d of %d vertices painted\n", t->gameObject()->name.c_str(),
                        t->paintable->PaintedVertexCount, t->paintable->TotalVertexCount);
      return 1;
    }
    std::printf("autoplay: level \"%s\" completed: %lld balls, %.1f s game time\n", name.c_str(),
                (long long)player->ballsThrown, double(seconds));
    std::fflush(stdout);
    // Back the way the finish screen goes: the one-time reminder permission request, leave the
    // level, then the gallery credits the gems.
    bool asked = false;
    app->AskPermissionForNotificationIfNeeded([&] { asked = true; });
    for (int wait = 0; !asked && wait < 600; ++wait) scene.Frame(kFrame);
    app->Quit();
    app->ApplyPendingLevelRewards();
    scene.Frame(kFrame);
  }
  return 0;
}
