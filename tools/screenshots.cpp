// Takes the README's pictures (and any other moment worth a look) from the game itself: a new
// player's first level, played by the auto player the way a player taps, captured at its start,
// half painted, a moment after its last group is done (the win's burst in the air), on the
// finish screen and back in the gallery. Headless and seeded, so two runs on the same GL give
// the same frames.
//
//   vermelo-screenshots --out DIR [--size WxH] [--seed N] [--prefix P] [--recolour] [--assets-dir DIR]
//     writes P start.png, P half.png, P win.png, P finish.png and P gallery.png into DIR; with
//     --recolour the player gives the first colour group another colour first (the finish
//     screen then points at the photo)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "core/AutoPlayer.h"
#include "core/CoreController.h"
#include "core/Level.h"
#include "engine/assets/Resources.h"
#include "engine/assets/SceneLoader.h"
#include "engine/audio/AudioDevice.h"
#include "engine/base/Random.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/render/GLRenderer.h"
#include "engine/scene/FindInScene.h"
#include "engine/scene/Scene.h"
#include "ui/UIFinish.h"

namespace fs = std::filesystem;

using Engine::FindInScene;

namespace {

float LevelProgress(CoreController& core) {
  Level* level = core.CurrentLevelInstance.get();
  if (!level || level->colorGroups.empty()) return 0;
  float sum = 0;
  for (auto& g : level->colorGroups) sum += g->globalCompletionRatio;
  return sum / float(level->colorGroups.size());
}

}  // namespace

int main(int argc, char** argv) {
  std::string out, prefix;
  int width = 720, height = 1280;
  uint64_t seed = 1;
  bool recolour = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--out") out = next();
    else if (a == "--prefix") prefix = next();
    else if (a == "--recolour") recolour = true;
    else if (a == "--assets-dir") Engine::Resources::SetRoot(next());
    else if (a == "--seed") seed = std::strtoull(next().c_str(), nullptr, 10);
    else if (a == "--size") {
      if (std::sscanf(next().c_str(), "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) {
        std::fprintf(stderr, "vermelo-screenshots: --size wants WxH\n");
        return 2;
      }
    } else {
      std::fprintf(stderr, "usage: vermelo-screenshots --out DIR [--size WxH] [--seed N] [--prefix P] [--recolour] [--assets-dir DIR]\n");
      return 2;
    }
  }
  if (out.empty()) {
    std::fprintf(stderr, "vermelo-screenshots: --out DIR is needed\n");
    return 2;
  }
  fs::create_directories(out);
  // A new player every time: the first level starts at once.
  const fs::path data = fs::temp_directory_path() / ("vermelo-screenshots-" + std::to_string(::getpid()));
  fs::remove_all(data);
  Engine::Application::SetPersistentDataPath(data.string());
  Engine::Application::SetHeadless(true);
  Engine::Random::SetGlobalSeed(seed);
  Engine::Resources::SetOverlay(VERMELO_GENERATED_DIR);
  Engine::AudioDevice::PreferNullOutput();
  Engine::Screen::SetSize(width, height);
  Engine::Scene scene;
  Engine::Input::Attach(scene);
  Engine::GLRenderer::Attach(scene);
  Engine::SceneLoader::LoadScene("Game", scene);
  auto* core = FindInScene<CoreController>(scene);
  auto* player = FindInScene<AutoPlayer>(scene);
  auto* finish = FindInScene<UIFinish>(scene);
  if (!core || !player || !finish) {
    std::fprintf(stderr, "vermelo-screenshots: the game scene lacks the core, auto player or finish screen\n");
    return 1;
  }
  constexpr float kFrame = 1.0f / 60.0f;
  int failures = 0;
  auto run = [&](int frames) {
    for (int i = 0; i < frames; ++i) scene.Frame(kFrame);
  };
  auto runUntil = [&](const std::function<bool()>& done) {
    for (int i = 0; i < 60 * 600 && !done(); ++i) scene.Frame(kFrame);
    return done();
  };
  auto shot = [&](const char* name) {
    const std::string path = (fs::path(out) / (prefix + name)).string();
    if (!Engine::GLRenderer::SaveScreenshot(path)) ++failures;
    else std::printf("%s\n", path.c_str());
  };

  run(90);
  shot("start.png");
  if (Level* level = core->CurrentLevelInstance.get(); recolour && level && !level->colorGroups.empty())
    core->ChangeColorGroup(level->colorGroups.front().get());
  player->SetEnabled(true);
  if (!runUntil([&] { return LevelProgress(*core) >= 0.5f; })) ++failures;
  player->SetEnabled(false);
  run(20);  // the balls in flight land, the splashes settle a little
  shot("half.png");
  player->SetEnabled(true);
  if (!runUntil([&] { return core->CurrentState() == core->GS_LEVEL_ENDING.get(); })) ++failures;
  player->SetEnabled(false);
  run(24);
  shot("win.png");
  if (!runUntil([&] { return core->CurrentState() == core->GS_LEVEL_ENDED.get(); })) ++failures;
  run(90);
  shot("finish.png");
  finish->Continue();
  run(150);
  shot("gallery.png");
  fs::remove_all(data);
  return failures ? 1 : 0;
}
