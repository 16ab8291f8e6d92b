// The game in a browser page: the page's query stands for the command line, the data lives in
// the page's IndexedDB-backed directory, and the app loop is handed to the browser. The scene
// outlives main, which returns as soon as the loop is running.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "app/CommandLine.h"
#include "ar/ARAutoStart.h"
#include "engine/assets/Resources.h"
#include "engine/assets/SceneLoader.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/input/Input.h"
#include "engine/platform/AppLoop.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/platform/web/WebPlatform.h"
#include "shell/AnalyticsController.h"
#include "engine/render/GLRenderer.h"
#include "engine/scene/Scene.h"
#include "toolkit/vibration/VibrationManager.h"

extern "C" void vermelo_web_start_failed(const char* why);  // web/library_vermelo.js

namespace {
// Said on the page as well as in the console: a player sees no console, and the page would
// otherwise take its loading screen away and leave an empty canvas.
int StartFailed(const std::string& why, int rc) {
  std::fprintf(stderr, "vermelo: %s\n", why.c_str());
  vermelo_web_start_failed(why.c_str());
  return rc;
}
}  // namespace

int main() {
  std::vector<std::string> args = Engine::WebPlatform::QueryArguments(Engine::WebPlatform::PageQuery());
  std::vector<char*> argv;
  std::string program = "vermelo";
  argv.push_back(program.data());
  for (std::string& a : args) argv.push_back(a.data());
  CommandLine cl;
  std::string error;
  if (!ParseCommandLine(int(argv.size()), argv.data(), cl, error)) return StartFailed(error, 2);
  try {
    Engine::Application::SetPersistentDataPath(cl.dataDir.empty() ? Engine::WebPlatform::DataDirectory
                                                                   : cl.dataDir);
  } catch (const std::exception& e) {
    return StartFailed(e.what(), 1);
  }
  if (cl.hasSeed) Engine::Random::SetGlobalSeed(cl.seed);
  AnalyticsController::endpointOverride = cl.analytics;
  Engine::Resources::SetOverlay(VERMELO_GENERATED_DIR);  // the version record of this build
  Engine::WebPlatform::Install();
  Kesto::Toolkit::Vibration::VibrationManager::androidOneShot = [](int64_t ms, int32_t) {
    Engine::WebPlatform::Vibrate(ms);
  };

  const Engine::AppLoopOptions defaults;
  Engine::Screen::SetSize(defaults.width, defaults.height);
  // Lives as long as the page.
  auto* scene = new Engine::Scene;
  Engine::Input::Attach(*scene);
  Engine::GLRenderer::Attach(*scene);
  // The page's answers reach the game at the start of a frame, the autoplay's frames too.
  scene->AddPreFrameHook([] { Engine::WebPlatform::Poll(); });
  try {
    Engine::SceneLoader::LoadScene("Game", *scene);
  } catch (const std::exception& e) {
    return StartFailed(std::string("cannot load the game scene: ") + e.what(), 1);
  }
  if (cl.ar) scene->CreateGameObject("AR Auto Start")->AddComponent<ARAutoStart>();
  if (cl.autoplay > 0) {
    // The levels play as on desktop, frame after frame of fixed length, before the page shows
    // the game; the log lines are the desktop's.
    Engine::Application::SetHeadless(true);
    const int rc = RunAutoplay(*scene, cl.autoplay, cl.frames, cl.hasSeed ? &cl.seed : nullptr);
    std::printf("autoplay: finished with exit code %d\n", rc);
    std::fflush(stdout);
  }
  Engine::AppLoopOptions options;
  options.frames = cl.frames >= 0 && cl.autoplay == 0 ? cl.frames : -1;
  if (const int rc = Engine::AppLoop::Run(*scene, options))
    return StartFailed("this browser cannot draw the game (no WebGL 2)", rc);
  return 0;
}
