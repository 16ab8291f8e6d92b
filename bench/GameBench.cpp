// The game around the paint kernels, headless (no GPU work at all): a ball's look-ahead and
// burst queries on the largest bundled level's colliders, whole frames of play with automatic
// throwing, the object pools, saving a large record and starting the game.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchResults.h"
#include "core/CoreController.h"
#include "core/Level.h"
#include "core/PaintBall.h"
#include "core/Paintable.h"
#include "engine/assets/Resources.h"
#include "engine/assets/SceneLoader.h"
#include "engine/audio/AudioDevice.h"
#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "shell/SavedDataController.h"
#include "shell/SavedLevelData.h"
#include "toolkit/pooling/PoolsManager.h"

using namespace Engine;
namespace fs = std::filesystem;
using Kesto::Toolkit::Pooling::PoolsManager;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr double kBudgetNs = 1e9 / 60;

// CPU time of this thread: what the frame costs on its core, whatever else the machine runs.
// Where there is no such clock (a browser page, one thread) the monotonic clock stands in.
double CpuNow() {
  timespec t;
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0) clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// Information lines (one per level start, per save...) would flood the figures.
void QuietLog() {
  Log::SetSink([](const LogEntry& e) {
    if (e.level != LogLevel::Info) Log::WriteToStderr(e);
  });
}

template <class T>
T* Find(Scene& scene) {
  for (GameObject* root : scene.RootObjects())
    if (T* c = root->GetComponentInChildren<T>(true)) return c;
  return nullptr;
}

fs::path FreshDataDir(const std::string& tag) {
  fs::path dir = fs::temp_directory_path() / ("vermelo-bench-" + tag + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// The bundled level whose paint targets hold the most vertices.
const std::string& LargestLevel() {
  static const std::string name = [] {
    std::string best;
    size_t most = 0;
    for (auto& e : fs::directory_iterator(fs::path(Resources::Root()) / "templates")) {
      if (!e.is_regular_file() || e.path().extension() != ".json") continue;
      const std::string stem = e.path().stem().string();
      Json j = Resources::LoadJson("templates/" + stem);
      bool isLevel = false;
      for (auto& c : j["root"].value("components", Json::array())) isLevel |= c.value("type", "") == "Level";
      if (!isLevel) continue;
      GameObject* root = Resources::LoadTemplate(stem);
      if (!root) continue;
      size_t vertices = 0;
      for (LevelPaintTarget* t : root->GetComponentsInChildren<LevelPaintTarget>(true))
        if (t->mesh) vertices += t->mesh->vertexCount();
      if (vertices > most) {
        most = vertices;
        best = stem;
      }
    }
    return best;
  }();
  return name;
}

// A level made here: four balls of a quarter of a million vertices each, in two colours.
Level* SyntheticLevel() {
  static Level* level = [] {
    Scene& store = Resources::TemplateStore();
    GameObject* root = store.CreateGameObject("Synthetic1M");
    Level* l = root->AddComponent<Level>();
    const Vector3 at[4] = {{-0.55f, 0.55f, 0}, {0.55f, 0.55f, 0}, {-0.55f, -0.55f, 0}, {0.55f, -0.55f, 0}};
    for (int i = 0; i < 4; ++i) {
      GameObject* part = store.CreateGameObject("Ball" + std::to_string(i), root->transform());
      part->transform()->localPosition = at[i];
      auto* target = part->AddComponent<LevelPaintTarget>();
      target->mesh = MeshBuilder::UVSphere(0.5f, 353, 706);  // 354 x 707 vertices
      target->targetColor = i % 2 ? Color(0.2f, 0.4f, 0.9f, 1) : Color(0.9f, 0.3f, 0.2f, 1);
    }
    return l;
  }();
  return level;
}

// Splits a frame: the probe is the first component of the scene, so its Update opens the
// per-frame phase; its pre-frame hook closes input. Paint surfaces are switched off and faded
// by the probe instead, timed, with the same frame length: the same work at a known place.
class FrameProbe : public Component {
public:
  std::vector<Paintable*> surfaces;
  double inputEnd = 0, updateStart = 0, fadeNs = 0;

protected:
  void Update() override {
    updateStart = CpuNow();
    for (Paintable* p : surfaces) p->Fade(Time::deltaTime());
    fadeNs = CpuNow() - updateStart;
  }
};

// The shipped game scene, headless, with a held pointer throwing automatically.
struct HeadlessGame {
  fs::path dir = FreshDataDir("game");
  std::unique_ptr<Scene> scene;
  FrameProbe* probe = nullptr;
  CoreController* core = nullptr;
  Level* level = nullptr;
  int64_t throws = 0;

  HeadlessGame() {
    Application::SetPersistentDataPath(dir.string());
    Application::SetHeadless(true);
    AudioDevice::PreferNullOutput();
    Time::Reset();
    Physics::ResetSettings();
    Input::Reset();
    Screen::SetSize(540, 960);
    scene = std::make_unique<Scene>();
    probe = scene->CreateGameObject("FrameProbe")->AddComponent<FrameProbe>();
    Input::Attach(*scene);
    scene->AddPreFrameHook([this] { probe->inputEnd = CpuNow(); });
    SceneLoader::LoadScene("Game", *scene);
    core = Find<CoreController>(*scene);
    if (core) core->onThrowBall.AddListener([this] { ++throws; });
    scene->Frame(kFrame);  // start-up
  }
  ~HeadlessGame() {
    Input::Reset();
    scene.reset();
    fs::remove_all(dir);
  }

  void Play(Level* levelTemplate) {
    Input::InjectPointerUp(Aim());
    scene->Frame(kFrame);
    core->Warmup(levelTemplate, nullptr);
    core->Go();
    TakeSurfaces();
    Input::InjectPointerDown(Aim());
    scene->Frame(kFrame);
  }
  void Restart() {
    Input::InjectPointerUp(Aim());
    scene->Frame(kFrame);
    core->Restart(nullptr);
    TakeSurfaces();
    Input::InjectPointerDown(Aim());
    scene->Frame(kFrame);
  }
  bool Playing() const {
    auto* s = core->CurrentState();
    return s == core->GS_STARTED.get() || s == core->GS_COLOR_CHANGE.get();
  }
  // The middle of the screen, well above the band that turns the model.
  static Vector2 Aim() { return Vector2(float(Screen::width()) * 0.5f, float(Screen::height()) * 0.5f); }

  void TakeSurfaces() {
    level = core->CurrentLevelInstance.get();
    probe->surfaces.clear();
    if (!level) return;
    for (Paintable* p : level->gameObject()->GetComponentsInChildren<Paintable>(true)) {
      p->SetEnabled(false);
      probe->surfaces.push_back(p);
    }
  }
};

// Per-frame split, kept per repetition for the summary (medians).
struct Split {
  double input = 0, fixed = 0, fades = 0, update = 0, total = 0, throwsPerFrame = 0;
  double medianFrame = 0, worstFrame = 0;  // one frame, not the mean
};
std::map<std::string, std::vector<Split>>& Splits() {
  static std::map<std::string, std::vector<Split>> s;
  return s;
}

void DropCollisions();

void Frames(benchmark::State& state, Level* levelTemplate, const std::string& name) {
  QuietLog();
  DropCollisions();
  HeadlessGame g;
  if (!g.core || !levelTemplate) {
    state.SkipWithError("no game core or no level");
    return;
  }
  g.Play(levelTemplate);
  // Settle: the first balls reach the model and the first splashes land.
  for (int i = 0; i < 120; ++i) g.scene->Frame(kFrame);
  Split sum;
  int64_t throwsBefore = g.throws, frames = 0, restarts = 0;
  size_t vertices = 0;
  for (Paintable* p : g.probe->surfaces) vertices += size_t(p->TotalVertexCount);
  std::vector<double> each;
  each.reserve(1 << 16);
  for (auto _ : state) {
    if (!g.Playing()) {
      state.PauseTiming();
      g.Restart();
      ++restarts;
      state.ResumeTiming();
    }
    const double t0 = CpuNow();
    g.scene->Frame(kFrame);
    const double t1 = CpuNow();
    sum.input += g.probe->inputEnd - t0;
    sum.fixed += g.probe->updateStart - g.probe->inputEnd;
    sum.fades += g.probe->fadeNs;
    sum.update += t1 - g.probe->updateStart - g.probe->fadeNs;
    sum.total += t1 - t0;
    if (each.size() < each.capacity()) each.push_back(t1 - t0);
    ++frames;
  }
  const double f = double(std::max<int64_t>(frames, 1));
  Split avg{sum.input / f, sum.fixed / f, sum.fades / f, sum.update / f, sum.total / f,
            double(g.throws - throwsBefore) / f};
  if (!each.empty()) {
    std::sort(each.begin(), each.end());
    avg.medianFrame = each[each.size() / 2];
    avg.worstFrame = each.back();
  }
  state.counters["median_ms"] = avg.medianFrame / 1e6;
  state.counters["worst_ms"] = avg.worstFrame / 1e6;
  Splits()[name].push_back(avg);
  state.counters["input_us"] = avg.input / 1e3;
  state.counters["fixed_us"] = avg.fixed / 1e3;
  state.counters["fades_us"] = avg.fades / 1e3;
  state.counters["update_us"] = avg.update / 1e3;
  state.counters["balls_per_s"] = double(g.throws - throwsBefore) / (f * kFrame);
  state.counters["vertices"] = double(vertices);
  state.counters["restarts"] = double(restarts);
}

void FrameLargest(benchmark::State& state) {
  Frames(state, Resources::LoadTemplate(LargestLevel())->GetComponent<Level>(), "Frame/LargestLevel");
  state.SetLabel(LargestLevel());
}
// What the renderer asks the interface for every frame while the largest level is played (the
// in-game screen over it): each visible element's triangles, built again from its rectangle,
// colour and content. The headless frames above draw nothing, so this is not in them.
void UiDrawList(benchmark::State& state) {
  QuietLog();
  DropCollisions();
  HeadlessGame g;
  Level* levelTemplate = Resources::LoadTemplate(LargestLevel())->GetComponent<Level>();
  if (!g.core || !levelTemplate) {
    state.SkipWithError("no game core or no level");
    return;
  }
  g.Play(levelTemplate);
  for (int i = 0; i < 30; ++i) g.scene->Frame(kFrame);
  size_t items = 0, vertices = 0;
  for (auto _ : state) {
    std::vector<UI::UIDrawItem> list = UI::CollectUIDrawList();
    items = list.size();
    vertices = 0;
    for (const UI::UIDrawItem& it : list) vertices += it.mesh.vertices.size();
    benchmark::DoNotOptimize(list.data());
  }
  state.counters["items"] = double(items);
  state.counters["vertices"] = double(vertices);
}

void FrameSynthetic(benchmark::State& state) { Frames(state, SyntheticLevel(), "Frame/Synthetic1M"); }

// Points a ball meets on the largest level: on its painted surfaces (bursts) and short of
// them on the way from the throw origin (look-ahead that finds nothing yet).
struct CollisionScene {
  HeadlessGame g;
  std::vector<Vector3> onSurface, inFlight;
  std::vector<Vector3> velocity;
  float radius = 0.07f, outRadius = 0.36f;
  int mask = Physics::AllLayers;

  explicit CollisionScene(Level* level) {
    g.Play(level);
    Input::InjectPointerUp(HeadlessGame::Aim());
    g.scene->Frame(kFrame);
    const CoreDef& def = *g.core->coreDef;
    radius = def.ballRadius;
    outRadius = def.paintOutRadius;
    if (def.ballTemplate) mask = int(~(1u << unsigned(def.ballTemplate->gameObject()->layer & 31)));
    const Vector3 origin = g.core->throwOrigin ? g.core->throwOrigin->position() : Vector3(0, 0, -10);
    for (Paintable* p : g.probe->surfaces) {
      const auto& v = p->verts.vector();
      for (size_t i = 0; i < v.size(); i += std::max<size_t>(1, v.size() / 64)) {
        const Vector3 w = p->transform()->TransformPoint(v[i]);
        onSurface.push_back(w);
        const Vector3 dir = glm::normalize(w - origin);
        inFlight.push_back(w - dir * 1.5f);
        velocity.push_back(dir * def.throwSpeed);
      }
    }
  }
};

// Made by the first benchmark that needs it, dropped before any other game scene is made:
// two live game scenes would share their single-instance services.
std::unique_ptr<CollisionScene>& CollisionsSlot() {
  static std::unique_ptr<CollisionScene> c;
  return c;
}
int& CollisionsLevel() {
  static int which = -1;
  return which;
}
// 0: the largest bundled level; 1: the synthetic 1M-vertex level.
CollisionScene& Collisions(int which = 0) {
  if (!CollisionsSlot() || CollisionsLevel() != which) {
    CollisionsSlot().reset();
    CollisionsSlot() = std::make_unique<CollisionScene>(
        which ? SyntheticLevel() : Resources::LoadTemplate(LargestLevel())->GetComponent<Level>());
    CollisionsLevel() = which;
  }
  return *CollisionsSlot();
}
void DropCollisions() { CollisionsSlot().reset(); }

// One physics step of a flying ball that meets nothing yet: two spheres and a capsule.
void LookAhead(benchmark::State& state) {
  QuietLog();
  CollisionScene& c = Collisions(int(state.range(0)));
  const float step = Time::fixedDeltaTime();
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    const Vector3 p = c.inFlight[i], q = p + c.velocity[i] * step;
    hits += Physics::OverlapSphere(p, c.radius, c.mask).size();
    hits += Physics::OverlapSphere(q, c.radius, c.mask).size();
    hits += Physics::OverlapCapsule(p, q, c.radius, c.mask).size();
    i = (i + 1) % c.inFlight.size();
  }
  benchmark::DoNotOptimize(hits);
  state.counters["points"] = double(c.inFlight.size());
}

// The burst: every collider within the splash radius, and each surface painted.
void BurstQuery(benchmark::State& state) {
  CollisionScene& c = Collisions(int(state.range(0)));
  size_t i = 0, found = 0;
  for (auto _ : state) {
    found += Physics::OverlapSphere(c.onSurface[i], c.outRadius, Physics::AllLayers).size();
    i = (i + 1) % c.onSurface.size();
  }
  state.counters["colliders"] = double(found) / double(std::max<int64_t>(state.iterations(), 1));
}

void Burst(benchmark::State& state) {
  CollisionScene& c = Collisions(int(state.range(0)));
  const CoreDef& def = *c.g.core->coreDef;
  size_t i = 0;
  int64_t k = 0;
  for (auto _ : state) {
    const Color color = k++ & 1 ? Color(0.2f, 0.4f, 0.9f, 1) : Color(0.9f, 0.3f, 0.2f, 1);
    for (Collider* col : Physics::OverlapSphere(c.onSurface[i], c.outRadius, Physics::AllLayers))
      if (auto* p = col->gameObject()->GetComponent<Paintable>())
        p->ApplyPaint(c.onSurface[i], def.paintInRadius, def.paintOutRadius, color);
    i = (i + 1) % c.onSurface.size();
  }
}

// A ball taken from its warm pool and given back.
void PoolBall(benchmark::State& state) {
  CollisionScene& c = Collisions();
  PaintBall* tpl = c.g.core->coreDef->ballTemplate.get();
  Transform* parent = c.g.core->instanceCont.get();
  for (auto _ : state) {
    PaintBall* ball = PoolsManager::InstantiateTemplate(tpl, parent);
    PoolsManager::ReleaseObject(ball->gameObject());
  }
}

// Frames of play with a given number of balls in the air that miss the model: thrown from the
// throw origin away from it, in a fan, and topped up each frame as they retire. Nothing is
// painted, so the frame's cost is the flight: look-ahead queries, the physics step, pools.
void BallsInFlight(benchmark::State& state) {
  QuietLog();
  DropCollisions();
  HeadlessGame g;
  Level* tpl = Resources::LoadTemplate(LargestLevel())->GetComponent<Level>();
  if (!g.core || !tpl || !g.core->coreDef || !g.core->coreDef->ballTemplate) {
    state.SkipWithError("no game core or no level");
    return;
  }
  g.Play(tpl);
  Input::InjectPointerUp(HeadlessGame::Aim());
  g.scene->Frame(kFrame);
  for (Paintable* p : g.probe->surfaces) p->SetEnabled(true);
  g.probe->surfaces.clear();
  const size_t wanted = size_t(state.range(0));
  CoreController& core = *g.core;
  const Vector3 origin = core.throwOrigin ? core.throwOrigin->position() : Vector3(0, 0, -10);
  const Vector3 away = glm::normalize(origin - (core.CurrentLevelInstance ? core.CurrentLevelInstance->transform()->position() : Vector3(0)));
  std::vector<Ref<PaintBall>> flying;
  flying.reserve(wanted);
  size_t thrown = 0;
  auto topUp = [&] {
    std::erase_if(flying, [](const Ref<PaintBall>& b) { return !b || !b->gameObject()->activeSelf(); });
    while (flying.size() < wanted) {
      PaintBall* ball = PoolsManager::InstantiateTemplate(core.coreDef->ballTemplate.get(), core.instanceCont.get());
      // Starts on an 8 x 8 grid across the throw, so no two balls start inside each other: a
      // real stream is one ball per throw, metres apart.
      const Vector3 side = glm::normalize(glm::cross(away, Vector3(0, 1, 0)));
      const Vector3 up = glm::cross(side, away);
      const int cell = int(thrown % 64);
      ball->transform()->SetPosition(origin + side * (0.3f * float(cell % 8 - 4)) + up * (0.3f * float(cell / 8 - 4)));
      ball->Setup(core.coreDef, nullptr);
      ball->gameObject()->SetActive(true);
      // A fan behind the throw origin, never toward the model.
      const float a = float(thrown++ % 97) / 97.0f * 6.2831853f;
      const Vector3 dir = glm::normalize(away + 0.6f * Vector3(std::cos(a), std::sin(a), 0.3f * std::cos(2 * a)));
      ball->Throw(dir * core.coreDef->throwSpeed);
      flying.emplace_back(ball);
    }
  };
  for (int i = 0; i < 30; ++i) {
    topUp();
    g.scene->Frame(kFrame);
  }
  double total = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    topUp();
    const double t0 = CpuNow();
    g.scene->Frame(kFrame);
    total += CpuNow() - t0;
    ++frames;
  }
  state.counters["frame_ms"] = total / double(std::max<int64_t>(frames, 1)) / 1e6;
  state.counters["in_flight"] = double(flying.size());
  state.counters["thrown"] = double(thrown);
}

// The saved record with 1000 levels, written whole (atomically, synced), as after each change.
void SaveRecord(benchmark::State& state) {
  QuietLog();
  DropCollisions();
  fs::path dir = FreshDataDir("save");
  Application::SetPersistentDataPath(dir.string());
  {
    Scene scene;
    auto* saved = scene.CreateGameObject("Shell")->AddComponent<::SavedDataController>();
    saved->dataPath = "PlayerData.json";
    ::SavedData& data = saved->SavedData();
    for (int i = 0; i < 1000; ++i) {
      auto level = std::make_shared<SavedLevelData>("Level" + std::to_string(i));
      level->completed = i % 3 != 0;
      data.AddSavedLevelData(level);
    }
    for (auto _ : state) saved->SaveData();
    state.counters["bytes"] = double(fs::file_size(dir / "PlayerData.json"));
  }
  fs::remove_all(dir);
}

// From nothing to the first frame: the scene loaded, every component created, the start-up
// routine run. Warm: the content is already in memory (a return to the game); cold: it is read
// and parsed again, pictures included. A new player's first frame starts the first level; a
// returning player's (one level done) shows the gallery.
void Startup(benchmark::State& state, bool returning) {
  const bool cold = state.range(0) != 0;
  QuietLog();
  DropCollisions();
  for (auto _ : state) {
    state.PauseTiming();
    if (cold) {
      Resources::UnloadAll();
      Texture2D::UnloadResources();
    }
    fs::path dir = FreshDataDir("start");
    if (returning) std::ofstream(dir / "player.json") << R"({"levels": [{"levelId": "House", "completed": true}]})";
    Application::SetPersistentDataPath(dir.string());
    Application::SetHeadless(true);
    AudioDevice::PreferNullOutput();
    Time::Reset();
    Input::Reset();
    state.ResumeTiming();
    {
      auto scene = std::make_unique<Scene>();
      Input::Attach(*scene);
      SceneLoader::LoadScene("Game", *scene);
      scene->Frame(kFrame);
      state.PauseTiming();
      Input::Reset();
      scene.reset();
    }
    fs::remove_all(dir);
    state.ResumeTiming();
  }
}

// Argument 0: the largest bundled level; 1: the synthetic 1M-vertex level (one level at a
// time: each switch builds its colliders again).
BENCHMARK(LookAhead)->Name("Ball/LookAhead")->ArgName("level1M")->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BurstQuery)->Name("Ball/BurstQuery")->ArgName("level1M")->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(Burst)->Name("Ball/BurstAndPaint")->ArgName("level1M")->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(PoolBall)->Name("Pools/BallTakeAndRelease")->Unit(benchmark::kMicrosecond);
BENCHMARK(LookAhead)->Name("Ball/LookAhead")->ArgName("level1M")->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BurstQuery)->Name("Ball/BurstQuery")->ArgName("level1M")->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(Burst)->Name("Ball/BurstAndPaint")->ArgName("level1M")->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(FrameLargest)->Name("Frame/LargestLevel")->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(UiDrawList)->Name("Frame/UiDrawList")->Unit(benchmark::kMicrosecond);
BENCHMARK(FrameSynthetic)->Name("Frame/Synthetic1M")->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BallsInFlight)->Name("Frame/BallsInFlight")->ArgName("balls")->Arg(10)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveRecord)->Name("Save/Record1000Levels")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Startup, new, false)->Name("Startup/FirstFrame")->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Startup, returning, true)
    ->Name("Startup/GalleryFirstFrame")
    ->ArgName("cold")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

const bool kSummary = Bench::AddSummary([] {
  // The collision scene would otherwise outlive the input and pools it was made with.
  DropCollisions();
  const double pool = Bench::CpuTimeOf("Pools/BallTakeAndRelease");
  for (auto [name, what] : {std::pair{"Startup/GalleryFirstFrame/cold:1", "start-up to the gallery's first frame, cold"},
                            std::pair{"Startup/FirstFrame/cold:1", "start-up to a new player's first frame, cold"}})
    if (const double t = Bench::TimeOf(name); t > 0)
      std::printf("  %-58s %8.1f ms   target < 100 ms (CPU %.1f ms)\n", what, t / 1e6, Bench::CpuTimeOf(name) / 1e6);
  if (const double burst = Bench::CpuTimeOf("Ball/BurstQuery/level1M:1"); burst > 0)
    std::printf("  %-58s %8.3f ms   target <= 1 ms\n", "burst sphere query against the 1M-vertex level", burst / 1e6);
  {
    const double few = Bench::CpuTimeOf("Frame/BallsInFlight/balls:10");
    const double many = Bench::CpuTimeOf("Frame/BallsInFlight/balls:400");
    if (few > 0 && many > 0)
      std::printf("  %-58s %9.2f   target <= 1.5\n", "frame with 400 balls in flight / with 10", many / few);
  }
  for (const char* name : {"Frame/LargestLevel", "Frame/Synthetic1M"}) {
    const auto& runs = Splits()[name];
    if (runs.empty()) continue;
    std::vector<double> in, fx, fd, up, total, throws, median, worst;
    for (const Split& s : runs) {
      median.push_back(s.medianFrame);
      worst.push_back(s.worstFrame);
      in.push_back(s.input);
      fx.push_back(s.fixed);
      fd.push_back(s.fades);
      up.push_back(s.update);
      total.push_back(s.total);
      throws.push_back(s.throwsPerFrame);
    }
    const bool large = std::string(name) == "Frame/LargestLevel";
    std::printf("  %-58s %8.1f%%   target %s\n", (std::string(name) + ": median frame's CPU / 16.7 ms").c_str(),
                100 * Median(median) / kBudgetNs, large ? "< 25%" : "< 50%");
    std::printf("  %-58s %8.1f%%%s\n", (std::string(name) + ": mean frame's CPU / 16.7 ms").c_str(),
                100 * Median(total) / kBudgetNs, large ? "" : "   target < 10%");
    std::printf("  %-58s %8.1f%%%s\n", (std::string(name) + ": worst frame's CPU / 16.7 ms").c_str(),
                100 * Median(worst) / kBudgetNs, large ? "" : "   target < 50%");
    std::printf("    mean per frame: input %.3f ms, fixed steps (physics queries, balls, splashes) %.3f ms, "
                "fades %.3f ms, update (UI, rotation, effects) %.3f ms",
                Median(in) / 1e6, Median(fx) / 1e6, Median(fd) / 1e6, Median(up) / 1e6);
    // Pool work sits inside the fixed steps: one take and one give-back per ball.
    if (pool >= 0) std::printf(", of which pools about %.4f ms", Median(throws) * pool / 1e6);
    std::printf("\n");
  }
});

}  // namespace
