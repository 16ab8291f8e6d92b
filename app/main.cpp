// The game binary: parses the command line, prepares the platform, loads the game scene from
// the bundled content and runs it.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/Autoplay.h"
#include "ar/ARAutoStart.h"
#include "app/CommandLine.h"
#include "engine/assets/Resources.h"
#include "engine/assets/SceneLoader.h"
#include "engine/base/Log.h"
#include "engine/audio/AudioDevice.h"
#include "engine/base/Random.h"
#include "engine/input/Input.h"
#include "engine/platform/AppLoop.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/render/GLRenderer.h"
#include "engine/scene/Scene.h"
#include "shell/AnalyticsController.h"
#include "shell/ModelImport.h"

namespace {

// --model: the model becomes the only level of a private copy of the content, played by a
// new player (so it starts at once) unless a data folder is given. Removed when the run ends.
struct OneOffModel {
  std::filesystem::path dir;
  ~OneOffModel() {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
  bool Prepare(CommandLine& cl) {
    std::error_code ec;
    dir = std::filesystem::temp_directory_path(ec) / ("vermelo-model-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
    ModelImport::ImportOptions options;
    options.model = cl.model;
    options.assetsDir = (dir / "assets").string();
    options.bundledDir = cl.assetsDir.empty() ? Engine::Resources::Root() : cl.assetsDir;
    options.group = "LevelGroup_Model";
    options.alone = true;
    ModelImport::ImportReport report;
    std::string error;
    if (!ModelImport::Import(options, report, error)) {
      std::fprintf(stderr, "vermelo: %s: %s\n", cl.model.c_str(), error.c_str());
      return false;
    }
    cl.assetsDir = options.assetsDir;
    if (cl.dataDir.empty()) cl.dataDir = (dir / "data").string();
    return true;
  }
};

}  // namespace

int main(int argc, char** argv) {
  CommandLine cl;
  std::string error;
  if (!ParseCommandLine(argc, argv, cl, error)) {
    std::fprintf(stderr, "vermelo: %s (see --help)\n", error.c_str());
    return 2;
  }
  if (cl.help) {
    std::fputs(CommandLineHelp().c_str(), stdout);
    return 0;
  }
  OneOffModel oneOff;
  if (!cl.model.empty() && !oneOff.Prepare(cl)) return 1;
  try {
    Engine::Application::SetPersistentDataPath(cl.dataDir.empty()
                                                   ? Engine::Application::DefaultPersistentDataPath()
                                                   : cl.dataDir);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vermelo: %s\n", e.what());
    return 1;
  }
  if (cl.hasSeed) Engine::Random::SetGlobalSeed(cl.seed);
  AnalyticsController::endpointOverride = cl.analytics;
  if (!cl.assetsDir.empty())
    Engine::Resources::SetRoot(cl.assetsDir);
  else
    Engine::Resources::SetOverlay(VERMELO_GENERATED_DIR);  // the version record of this build

  bool headless = cl.headless;
  if (!headless && !Engine::AppLoop::DisplayAvailable()) {
    std::fprintf(stderr, "No display found: running headless.\n");
    headless = true;
  }

  // Headless runs make no sound and must not wait on a sound card.
  if (headless) Engine::AudioDevice::PreferNullOutput();
  // The screen has its size before the scene loads: the interface lays itself out on it.
  const Engine::AppLoopOptions defaults;
  Engine::Screen::SetSize(defaults.width, defaults.height);
  Engine::Scene scene;
  Engine::Input::Attach(scene);
  Engine::GLRenderer::Attach(scene);
  try {
    Engine::SceneLoader::LoadScene("Game", scene);
  } catch (const std::exception& e) {
    Engine::Log::Error(std::string("Cannot load the game scene: ") + e.what());
    return 1;
  }
  // --ar: AR switches on as each level starts; the screenshot is then the level's last frame.
  ARAutoStart* arAutoStart = nullptr;
  if (cl.ar) {
    arAutoStart = scene.CreateGameObject("AR Auto Start")->AddComponent<ARAutoStart>();
    arAutoStart->levelEndScreenshot = cl.screenshot;
  }
  // --screenshot: the last frame, written however the run ended; failing to write it fails the run.
  auto finish = [&](int rc) {
    if (cl.pauseAtExit) scene.SendApplicationPause(true);  // leaves what a pause schedules
    const bool shotTaken = arAutoStart && arAutoStart->ScreenshotWritten();
    if (!cl.screenshot.empty() && !shotTaken && !Engine::GLRenderer::SaveScreenshot(cl.screenshot)) return rc ? rc : 1;
    return rc;
  };
  if (cl.autoplay > 0) {
    if (!headless) std::fprintf(stderr, "autoplay runs headless\n");
    Engine::Application::SetHeadless(true);
    return finish(RunAutoplay(scene, cl.autoplay, cl.frames, cl.hasSeed ? &cl.seed : nullptr));
  }
  Engine::AppLoopOptions options;
  options.headless = headless;
  options.frames = cl.frames >= 0 ? cl.frames : (headless ? 300 : -1);
  return finish(Engine::AppLoop::Run(scene, options));
}
