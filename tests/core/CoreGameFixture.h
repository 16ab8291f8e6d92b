/*
 * Builds a playable scene in memory for the core tests and steps it by hand at a fixed 1/60 s. The
 * constructor resets the engine's static state, puts a ball and a level template into the resource
 * store, fills a CoreDef and wires pools, camera, core and input in a new scene. A test then
 * adjusts `def` or the templates, starts play with Warmup and Go on the core, and lets time pass
 * through Frames or RunUntil. The destructor takes it all down again, since the template store and
 * the input state outlive one world.
 */
#pragma once
// A small but real game: a three-colour level of dense meshes, a pooled ball with a physics
// body, the core, its input reader and a camera, all wired as the game scene wires them.
#include <memory>
#include <string>
#include <vector>

#include "core/AutoPlayer.h"
#include "core/CoreController.h"
#include "core/CoreDef.h"
#include "core/InputController.h"
#include "core/LevelRotator.h"
#include "core/Level.h"
#include "core/PaintBall.h"
#include "core/PaintController.h"
#include "core/Paintable.h"
#include "engine/assets/Resources.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "toolkit/pooling/PooledObject.h"
#include "toolkit/pooling/PoolsManager.h"

struct CoreGameWorld {
  static constexpr float kFrame = 1.0f / 60.0f;

  std::unique_ptr<Engine::Scene> scene;
  // The core works from this same object, so a test can change a setting in mid-level, as the
  // throw test does when it turns autoThrow off.
  std::shared_ptr<CoreDef> def = std::make_shared<CoreDef>();
  CoreController* core = nullptr;
  InputController* input = nullptr;
  Engine::Camera* cam = nullptr;
  Level* levelTemplate = nullptr;
  PaintBall* ballTemplate = nullptr;
  // Roots created in the template store, which the scene does not own, so the destructor has to
  // destroy them. The level's parts hang under its root and are not listed.
  std::vector<Engine::GameObject*> templates;

  CoreGameWorld() {
    using namespace Engine;
    // Clock, physics settings, input and screen size are shared by all tests in the process. They
    // are set before anything is built, or one test's leftovers would leak into the next.
    Time::Reset();
    Physics::ResetSettings();
    Input::Reset();
    Screen::SetSize(540, 960);
    scene = std::make_unique<Scene>();
    Input::Attach(*scene);

    Scene& store = Resources::TemplateStore();
    GameObject* ball = store.CreateGameObject("Ball");
    ball->layer = 8;
    ball->AddComponent<Kesto::Toolkit::Pooling::PooledObject>();
    auto* body = ball->AddComponent<Rigidbody>();
    body->useGravity = false;
    body->isKinematic = true;
    auto* col = ball->AddComponent<SphereCollider>();
    col->radius = 0.08f;
    ballTemplate = ball->AddComponent<PaintBall>();
    ballTemplate->body = body;
    ballTemplate->thisCollider = col;
    templates.push_back(ball);

    GameObject* level = store.CreateGameObject("TestLevel");
    levelTemplate = level->AddComponent<Level>();
    struct Part { const char* name; std::shared_ptr<Mesh> mesh; Vector3 at; Color color; };
    // One target per colour gives three colour groups, and the order here is the order of play:
    // red, green, blue. The head's outer edge lies 1.2 + 0.5 = 1.7 from the y axis, which the
    // ground shadow test counts on.
    std::vector<Part> parts = {
        {"Head", MeshBuilder::UVSphere(0.5f, 24, 48), {-1.2f, 0.5f, 0}, Color(1, 0, 0, 1)},
        {"Body", MeshBuilder::Box({0.9f, 0.9f, 0.9f}, 12), {0, 0.5f, 0}, Color(0, 1, 0, 1)},
        {"Hat", MeshBuilder::Cone(0.5f, 1.0f, 48, 16), {1.2f, 0, 0}, Color(0, 0, 1, 1)},
    };
    for (auto& p : parts) {
      GameObject* t = store.CreateGameObject(p.name, level->transform());
      t->transform()->localPosition = p.at;
      auto* target = t->AddComponent<LevelPaintTarget>();
      target->mesh = p.mesh;
      target->targetColor = p.color;
    }
    templates.push_back(level);

    def->ballTemplate = ballTemplate;
    def->ballRadius = 0.08f;
    def->throwSpeed = 30;
    def->autoThrow = true;
    def->autoThrowDelay = 0.08f;
    def->paintInRadius = 0.2f;
    def->paintOutRadius = 0.35f;
    def->evaporationSpeed = 40;
    def->targetCompletionMinRatio = 0.85f;
    def->colorChangeDelay = 0.3f;
    def->defaultFreeRotationSpeed = 20;
    def->freeRotationDeceleration = 4;
    def->freeRotationMaxSpeed = 180;
    def->manualRotationPerUnit = 200;
    def->endLevelRotationDuration = 1;
    def->endLevelRotationCurve = AnimationCurve::Linear(0, 0, 1, 1);

    GameObject* pools = scene->CreateGameObject("Pools");
    pools->AddComponent<Kesto::Toolkit::Pooling::PoolsManager>();

    GameObject* camGo = scene->CreateGameObject("Camera");
    camGo->tag = Camera::MainCameraTag;
    camGo->transform()->localPosition = {0, 0.5f, -8};
    cam = camGo->AddComponent<Camera>();

    GameObject* coreGo = scene->CreateGameObject("Core");
    coreGo->SetActive(false);  // wire the fields before its creation step, as scene data does
    core = coreGo->AddComponent<CoreController>();
    core->coreDef = def;
    core->cam = cam;
    GameObject* cont = scene->CreateGameObject("Instances", coreGo->transform());
    core->instanceCont = cont->transform();
    GameObject* origin = scene->CreateGameObject("ThrowOrigin");
    origin->transform()->localPosition = {0, 0.5f, -7.5f};  // on the camera axis: balls fly where the player aims
    core->throwOrigin = origin->transform();
    input = coreGo->AddComponent<InputController>();
    input->core = core;
    input->rotateHeight = 0.12f;
    input->refSize = 500;
    auto* paint = coreGo->AddComponent<PaintController>();
    paint->paintMaterial = std::make_shared<Material>();
    paint->core = core;
    // Input and paint controller point at the core, and the core at the definition, camera,
    // container and throw origin, so all these links must be set before the object goes live.
    coreGo->SetActive(true);
  }

  // The scene goes first, so that level and ball instances are gone before the templates they were
  // made from.
  ~CoreGameWorld() {
    scene.reset();
    for (auto* t : templates) Engine::Resources::TemplateStore().DestroyImmediate(t);
    Engine::Input::Reset();
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene->Frame(kFrame);
  }
  // Frames until the predicate holds or `seconds` of game time pass.
  template <class F>
  bool RunUntil(F&& done, float seconds) {
    // The predicate is tested before each frame, so one that already holds costs no frame, and
    // once more after the last. The cast rounds down, so a run may end up to a frame short of
    // `seconds`.
    for (int i = 0; i < int(seconds / kFrame); ++i) {
      if (done()) return true;
      scene->Frame(kFrame);
    }
    return done();
  }
};

// The auto player on the world's core and pointer, counting the balls it throws.
inline AutoPlayer* AddAutoPlayer(CoreGameWorld& w) {
  auto* player = w.core->gameObject()->AddComponent<AutoPlayer>();
  player->core = w.core;
  player->input = w.input;
  // Counts every throw of the core, also one caused by a touch the test injects itself. The
  // listener keeps a raw pointer, so the player must not be removed while the core can still
  // throw.
  w.core->onThrowBall.AddListener([player] { ++player->ballsThrown; });
  return player;
}
