// The game in a real window on a virtual X server, driven by real X input (xdotool) through SDL
// and read back from the server's own screen: a new player's first level starts, a click on the
// model puts paint where it landed, a drag in the turning band turns the model, Escape leaves
// the level for the gallery, the settings cog opens its drawer and Escape closes it. And a
// model file played as a one-off level comes up in a window as the bundled game does.
//
// Every wait is on something seen on the screen (or a log line), with deadlines generous enough
// for a loaded two-core machine. Without an X server to start, the test skips and says so.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "XScreen.h"
#include "core/InputController.h"
#include "engine/assets/SceneLoader.h"
#include "engine/audio/AudioDevice.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "shell/AppController.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr int kWidth = 720, kHeight = 1280;

void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// A child process with its own environment additions; output to a file.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, const std::string& out,
            int keepFd = -1) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  for (const auto& e : extraEnv) env.push_back(e);
  std::vector<char*> argv, envp;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!out.empty()) {
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  (void)keepFd;
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

bool Exited(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, WNOHANG) == pid;
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int i = 0; i < 50; ++i) {
    if (Exited(pid)) return;
    Sleep(0.1);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Rgb {
  int r = 0, g = 0, b = 0;
};
int Diff(Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

struct Shot {
  int w = 0, h = 0;
  std::vector<Rgb> px;
  Rgb at(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
};

// Where the game draws things at this window size, read from the shipped scene itself: the
// settings cog, its drawer, the gallery's backdrop colour and the turning band's height.
struct Layout {
  int cogX = 0, cogY = 0;
  int drawerX0 = 0, drawerY0 = 0, drawerX1 = 0, drawerY1 = 0;
  Rgb galleryBg;
  float rotateHeight = 0.14f;
};

Engine::GameObject* Named(Engine::Scene& scene, const std::string& name) {
  Engine::GameObject* found = nullptr;
  for (Engine::GameObject* root : scene.RootObjects())
    root->VisitHierarchy(true, [&](const Engine::GameObject* go) {
      if (!found && go->name == name) found = const_cast<Engine::GameObject*>(go);
      return !found;
    });
  return found;
}

bool ReadLayout(Layout& out, std::string& error) {
  using namespace Engine;
  const fs::path dir = fs::temp_directory_path() / ("vermelo-window-layout-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  Application::SetPersistentDataPath(dir.string());
  PlayerPrefs::Reload();
  Time::Reset();
  Input::Reset();
  Screen::SetSize(kWidth, kHeight);
  AudioDevice::PreferNullOutput();
  bool ok = false;
  {
    Scene scene;
    Input::Attach(scene);
    SceneLoader::LoadScene("Game", scene);
    for (int i = 0; i < 2; ++i) scene.Frame(1 / 60.0f);
    AppController* app = nullptr;
    for (GameObject* root : scene.RootObjects())
      if ((app = root->GetComponentInChildren<AppController>(true))) break;
    if (app) app->Quit();  // the gallery, as Escape will show it
    for (int i = 0; i < 90; ++i) scene.Frame(1 / 60.0f);
    auto rectOf = [](GameObject* go, UI::Rect& r) {
      auto* rt = go ? dynamic_cast<UI::RectTransform*>(go->transform()) : nullptr;
      UI::Canvas* canvas = rt ? rt->canvas() : nullptr;
      if (!canvas) return false;
      const float s = canvas->EffectiveScaleFactor();
      const UI::Rect c = rt->CanvasRect();
      r = {c.x * s, c.y * s, c.width * s, c.height * s};
      return true;
    };
    UI::Rect cog, drawer;
    GameObject* background = nullptr;
    if (GameObject* menu = Named(scene, "MainMenu"))
      for (int i = 0; i < menu->transform()->childCount(); ++i)
        if (GameObject* child = menu->transform()->GetChild(i)->gameObject(); child->name == "Background")
          background = child;
    auto* image = background ? background->GetComponent<UI::Image>() : nullptr;
    auto* input = Named(scene, "Core") ? Named(scene, "Core")->GetComponent<InputController>() : nullptr;
    if (!rectOf(Named(scene, "SettingsButton"), cog) || !rectOf(Named(scene, "SettingsDrawer"), drawer) || !image ||
        !input) {
      error = "the game scene has no settings cog, drawer, gallery backdrop or input controller";
    } else {
      // X counts rows from the top.
      out.cogX = int(cog.center().x);
      out.cogY = kHeight - int(cog.center().y);
      out.drawerX0 = int(drawer.x);
      out.drawerX1 = int(drawer.x + drawer.width);
      out.drawerY0 = kHeight - int(drawer.y + drawer.height);
      out.drawerY1 = kHeight - int(drawer.y);
      const Color32 c = image->color.ToColor32();
      out.galleryBg = {c.r, c.g, c.b};
      out.rotateHeight = input->rotateHeight;
      ok = true;
    }
  }
  Input::Reset();
  fs::remove_all(dir);
  return ok;
}

class WindowedPlay : public ::testing::Test {
protected:
  void SetUp() override {
    work = fs::temp_directory_path() / ("vermelo-window-" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work / "data");
    if (!StartXServer()) GTEST_SKIP() << "No X server could be started (Xvfb " << xvfbProblem
                                       << "): the windowed test is skipped.";
    screen = XScreen::Open(displayName);
    ASSERT_TRUE(screen) << "cannot connect to " << displayName;
  }
  void TearDown() override {
    Stop(game);
    screen.reset();
    Stop(xvfb);
    // The screenshots stay for a failed run, or when asked for.
    if (!HasFailure() && !std::getenv("VERMELO_KEEP_WINDOW_SHOTS")) fs::remove_all(work);
  }

  bool StartXServer() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    // -displayfd: the server picks a free display and writes its number when it is ready.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const std::string log = (work / "xvfb.log").string();
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string fd = std::to_string(fds[1]);
    const std::string screen = std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24";
    std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = posix_spawnp(&xvfb, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
      xvfb = -1;
      close(fds[0]);
      xvfbProblem = "is not installed";
      return false;
    }
    std::string number;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < deadline) {
      pollfd p{fds[0], POLLIN, 0};
      if (poll(&p, 1, 500) > 0) {
        char buf[32];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        number.append(buf, size_t(n));
        if (number.find('\n') != std::string::npos) break;
      }
      if (Exited(xvfb)) break;
    }
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
    if (number.empty()) {
      xvfbProblem = "did not start: " + ReadFile(log);
      Stop(xvfb);
      xvfb = -1;
      return false;
    }
    displayName = ":" + number;
    return true;
  }

  // Runs xdotool on our display and waits for it.
  void Xdo(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"xdotool"};
    all.insert(all.end(), args.begin(), args.end());
    pid_t pid = Spawn(all, {"DISPLAY=" + displayName}, (work / "xdotool.log").string());
    ASSERT_GT(pid, 0) << "xdotool cannot be run: `make deps` installs it";
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "xdotool failed: " << ReadFile((work / "xdotool.log").string());
  }
  void Click(int x, int y) { Xdo({"mousemove", std::to_string(x), std::to_string(y), "click", "1"}); }
  void Key(const std::string& key) { Xdo({"key", key}); }

  Shot Capture() {
    Shot s;
    std::vector<uint8_t> rgb;
    if (!screen || !screen->Grab(kWidth, kHeight, rgb)) return s;
    s.w = kWidth;
    s.h = kHeight;
    s.px.resize(size_t(kWidth) * kHeight);
    for (size_t i = 0; i < s.px.size(); ++i) s.px[i] = {rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]};
    return s;
  }
  void Save(const Shot& s, const std::string& name) {
    // Kept for a failing run: a plain PPM anyone can open.
    std::ofstream out(work / (name + ".ppm"), std::ios::binary);
    out << "P6\n" << s.w << " " << s.h << "\n255\n";
    for (const Rgb& p : s.px) out << char(p.r) << char(p.g) << char(p.b);
  }

  // Share of the pixels in [x0,x1) x [y0,y1) that differ by more than `threshold`.
  static double Changed(const Shot& a, const Shot& b, int x0, int y0, int x1, int y1, int threshold = 40) {
    long n = 0, changed = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        ++n;
        if (Diff(a.at(x, y), b.at(x, y)) > threshold) ++changed;
      }
    return n ? double(changed) / double(n) : 0;
  }

  // Polls the screen until `ready` holds or `seconds` pass.
  bool WaitForScreen(const std::function<bool(const Shot&)>& ready, double seconds, Shot* last = nullptr) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    do {
      Shot s = Capture();
      if (last) *last = s;
      if (!s.px.empty() && ready(s)) return true;
      if (game > 0 && Exited(game)) {
        game = -1;
        ADD_FAILURE() << "the game exited: " << ReadFile(gameLog);
        return false;
      }
      Sleep(0.15);
    } while (Clock::now() < deadline);
    return false;
  }
  // The model's band of the screen stops changing (the free spin or a glide has ended): no
  // visible change for a whole second.
  bool WaitForStill(Shot& out, double seconds) {
    Shot reference = Capture();
    auto since = Clock::now();
    return WaitForScreen(
        [&](const Shot& s) {
          if (Changed(reference, s, 0, kHeight / 4, kWidth, kHeight * 3 / 5, 30) > 0.002) {
            reference = s;
            since = Clock::now();
            return false;
          }
          out = s;
          return Clock::now() - since >= std::chrono::seconds(1);
        },
        seconds);
  }
  static double ShareOfColour(const Shot& s, Rgb c, int y0, int y1) {
    long n = 0, hit = 0;
    for (int y = y0; y < y1; y += 2)
      for (int x = 0; x < s.w; x += 2) {
        ++n;
        if (Diff(s.at(x, y), c) <= 12) ++hit;
      }
    return n ? double(hit) / double(n) : 0;
  }

  fs::path work;
  std::string displayName, xvfbProblem, gameLog;
  pid_t xvfb = -1, game = -1;
  std::unique_ptr<XScreen> screen;
};

TEST_F(WindowedPlay, ANewPlayerPaintsTurnsLeavesAndOpensTheSettings) {
  Layout layout;
  std::string error;
  ASSERT_TRUE(ReadLayout(layout, error)) << error;

  gameLog = (work / "game.log").string();
  game = Spawn({std::string(VERMELO_BINARY_DIR) + "/vermelo", "--data-dir", (work / "data").string()},
               {"DISPLAY=" + displayName, "SDL_VIDEODRIVER=x11", "ALSOFT_DRIVERS=null", "SDL_AUDIODRIVER=dummy"},
               gameLog);
  ASSERT_GT(game, 0);

  // The first level starts by itself and its model stands in the middle of the window.
  Shot level;
  ASSERT_TRUE(WaitForScreen(
      [&](const Shot&) { return ReadFile(gameLog).find("Start-up: new player, starting the first level") != std::string::npos; },
      90))
      << ReadFile(gameLog);
  // The click goes well inside the model: among the spots whose whole surroundings are model,
  // the one nearest their middle. The window comes up black, then the model is drawn, then its
  // free spin runs down.
  int bestX = -1, bestY = -1;
  auto modelFound = [&](const Shot& s) {
    const Rgb background = s.at(8, kHeight / 2);
    std::vector<std::pair<int, int>> inside;
    for (int y = kHeight / 4 + 24; y < kHeight * 3 / 5 - 24; y += 8)
      for (int x = 24; x < kWidth - 24; x += 8) {
        // Well inside one face: every pixel around differs from the backdrop and looks like
        // the middle one, so the tap is not on an edge between two parts.
        const Rgb middle = s.at(x, y);
        int n = 0;
        for (int dy = -20; dy <= 20; dy += 4)
          for (int dx = -20; dx <= 20; dx += 4) {
            const Rgb p = s.at(x + dx, y + dy);
            n += Diff(p, background) > 40 && Diff(p, middle) <= 30;
          }
        if (n == 121) inside.emplace_back(x, y);
      }
    if (inside.size() < 4) return false;
    double cx = 0, cy = 0;
    for (auto [x, y] : inside) cx += x, cy += y;
    cx /= double(inside.size());
    cy /= double(inside.size());
    double nearest = 1e18;
    for (auto [x, y] : inside)
      if (double d = std::hypot(x - cx, y - cy); d < nearest) nearest = d, bestX = x, bestY = y;
    return true;
  };
  const bool modelShown = WaitForScreen(modelFound, 90, &level);
  Save(level, "1-level");
  ASSERT_TRUE(modelShown) << "no model on the screen, see " << work;
  ASSERT_TRUE(WaitForStill(level, 90)) << "the model never came to rest";
  ASSERT_TRUE(modelFound(level));
  Save(level, "1-level");

  // A click on it: paint appears where it was clicked, and nowhere else on the model. Only the
  // current colour group takes paint, so a tap on another part splashes the nearest part of the
  // group instead: the paint is looked for around the click, not on the very pixel.
  ASSERT_NO_FATAL_FAILURE(Click(bestX, bestY));
  // Held for most of a second: the ball itself, flying in, also covers the spot for a moment.
  Shot painted;
  std::optional<Clock::time_point> seenSince;
  auto paintThere = [&](const Shot& s) {
        if (Changed(level, s, std::max(bestX - 60, 0), std::max(bestY - 60, 0), std::min(bestX + 60, kWidth),
                    std::min(bestY + 60, kHeight), 25) < 0.12)
          return false;
        // The changed pixels of the model's band gather around the click.
        double sx = 0, sy = 0;
        long n = 0;
        for (int y = kHeight / 4; y < kHeight * 3 / 5; y += 2)
          for (int x = 0; x < kWidth; x += 2)
            if (Diff(level.at(x, y), s.at(x, y)) > 25) sx += x, sy += y, ++n;
        return n > 0 && std::hypot(sx / double(n) - bestX, sy / double(n) - bestY) < 80;
  };
  const bool paint = WaitForScreen(
      [&](const Shot& s) {
        if (!paintThere(s)) {
          seenSince.reset();
          return false;
        }
        if (!seenSince) seenSince = Clock::now();
        return Clock::now() - *seenSince >= std::chrono::milliseconds(800);
      },
      60, &painted);
  Save(painted, "2-painted");
  ASSERT_TRUE(paint) << "no paint appeared at (" << bestX << ", " << bestY << "), see " << work;

  // A drag along the turning band at the bottom turns the model visibly.
  Shot before;
  ASSERT_TRUE(WaitForStill(before, 60));
  const int bandY = kHeight - int(layout.rotateHeight * float(kHeight) / 2);
  std::vector<std::string> drag = {"mousemove", std::to_string(kWidth / 5), std::to_string(bandY), "mousedown", "1"};
  for (int i = 1; i <= 24; ++i) {
    drag.insert(drag.end(), {"sleep", "0.02", "mousemove", std::to_string(kWidth / 5 + i * (kWidth * 3 / 5) / 24),
                             std::to_string(bandY)});
  }
  drag.insert(drag.end(), {"sleep", "0.05", "mouseup", "1"});
  ASSERT_NO_FATAL_FAILURE(Xdo(drag));
  Shot turned;
  const bool turn = WaitForScreen(
      [&](const Shot& s) { return Changed(before, s, 0, kHeight / 4, kWidth, kHeight * 3 / 5) > 0.05; }, 30, &turned);
  Save(turned, "3-turned");
  ASSERT_TRUE(turn) << "the drag in the band did not turn the model, see " << work;

  // Escape leaves the level: the gallery shows.
  ASSERT_NO_FATAL_FAILURE(Key("Escape"));
  Shot gallery;
  const bool galleryShown = WaitForScreen(
      [&](const Shot& s) { return ShareOfColour(s, layout.galleryBg, kHeight / 5, kHeight) > 0.2; }, 60, &gallery);
  Save(gallery, "4-gallery");
  ASSERT_TRUE(galleryShown) << "Escape in the level did not show the gallery, see " << work;
  ASSERT_TRUE(WaitForStill(gallery, 30));

  // The cog opens the settings drawer; Escape closes it and the gallery stays.
  const int x0 = std::max(layout.drawerX0, 0), x1 = std::min(layout.drawerX1, kWidth);
  const int y0 = std::max(layout.drawerY0, 0), y1 = std::min(layout.drawerY1, kHeight);
  ASSERT_LT(x0, x1);
  ASSERT_LT(y0, y1);
  ASSERT_NO_FATAL_FAILURE(Click(layout.cogX, layout.cogY));
  Shot open;
  const bool opened =
      WaitForScreen([&](const Shot& s) { return Changed(gallery, s, x0, y0, x1, y1) > 0.25; }, 30, &open);
  Save(open, "5-drawer");
  ASSERT_TRUE(opened) << "a click on the cog at (" << layout.cogX << ", " << layout.cogY << ") opened no drawer";
  ASSERT_NO_FATAL_FAILURE(Key("Escape"));
  Shot closed;
  const bool shut = WaitForScreen(
      [&](const Shot& s) {
        return Changed(gallery, s, x0, y0, x1, y1) < 0.08 && ShareOfColour(s, layout.galleryBg, kHeight / 5, kHeight) > 0.2;
      },
      30, &closed);
  Save(closed, "6-closed");
  EXPECT_TRUE(shut) << "Escape did not close the drawer (or left the gallery), see " << work;
}

}  // namespace

namespace {

// A one-off level from a model file draws its picture in an offscreen context before the window
// opens; the window must still get a context of its own and show the model.
TEST_F(WindowedPlay, AModelFileIsPlayedInAWindow) {
  gameLog = (work / "game.log").string();
  const std::string model = std::string(VERMELO_SOURCE_DIR) + "/tests/data/models/good/house_matrices.glb";
  game = Spawn({std::string(VERMELO_BINARY_DIR) + "/vermelo", "--model", model},
               {"DISPLAY=" + displayName, "SDL_VIDEODRIVER=x11", "ALSOFT_DRIVERS=null", "SDL_AUDIODRIVER=dummy"},
               gameLog);
  ASSERT_GT(game, 0);
  Shot shown;
  std::optional<Clock::time_point> since;
  const bool drawn = WaitForScreen(
      [&](const Shot& s) {
        const Rgb background = s.at(8, kHeight / 2);
        long n = 0, model = 0;
        for (int y = kHeight / 4; y < kHeight * 3 / 4; y += 4)
          for (int x = 0; x < kWidth; x += 4) ++n, model += Diff(s.at(x, y), background) > 30;
        if (double(model) / double(n) < 0.05) {
          since.reset();
          return false;
        }
        if (!since) since = Clock::now();
        return Clock::now() - *since >= std::chrono::seconds(1);  // and the game keeps running
      },
      90, &shown);
  Save(shown, "model");
  ASSERT_TRUE(drawn) << "the model was not shown in the window, see " << work << "\n" << ReadFile(gameLog);
  EXPECT_EQ(ReadFile(gameLog).find("X Error"), std::string::npos) << ReadFile(gameLog);
}

}  // namespace
