// What the page can ask the game about itself (the browser test drives the game through the
// browser's own input with it): the core's state, the screens shown, where on the canvas paint
// is still needed and where the controls that take a tap are. Positions are page pixels from
// the canvas's top-left corner, as touch events give them.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/UiPilot.h"
#include "core/CoreController.h"
#include "core/InputController.h"
#include "core/Level.h"
#include "core/Paintable.h"
#include "engine/base/Random.h"
#include "engine/platform/Screen.h"
#include "engine/platform/web/WebPlatform.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/FindInScene.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "shell/AppController.h"
#include "shell/LevelDef.h"
#include "ui/UIFinish.h"
#include "ui/UIMainMenu.h"
#include "ui/UIRate.h"

using Engine::Vector2;
using Engine::Vector3;

using Engine::FindInScene;

namespace {

bool Shown(const Engine::Component* c) { return c && c->gameObject()->activeInHierarchy(); }

nlohmann::json Page(Vector2 screen) {
  const double ratio = emscripten_get_device_pixel_ratio();
  return {double(screen.x) / ratio, double(float(Engine::Screen::height()) - screen.y) / ratio};
}

const char* StateName(CoreController& core) {
  auto* s = core.CurrentState();
  if (!s) return "none";
  if (s == core.GS_WARMUP.get()) return "GS_WARMUP";
  if (s == core.GS_STARTED.get()) return "GS_STARTED";
  if (s == core.GS_COLOR_CHANGE.get()) return "GS_COLOR_CHANGE";
  if (s == core.GS_LEVEL_ENDING.get()) return "GS_LEVEL_ENDING";
  if (s == core.GS_LEVEL_ENDED.get()) return "GS_LEVEL_ENDED";
  if (s == core.GS_OFF.get()) return "GS_OFF";
  return "other";
}

// Vertices that still lack the current group's colour, face the camera and lie above the
// band that turns the model: where a tap paints something needed. None means the player
// should turn the model.
std::vector<nlohmann::json> Aims(CoreController& core, float band) {
  std::vector<nlohmann::json> out;
  Engine::Camera* cam = Engine::Camera::main();
  if (!cam) cam = core.cam.get();
  ColorGroup* group = core.CurrentColor();
  if (!cam || !group) return out;
  const Vector3 eye = cam->transform()->position();
  const Engine::Color32 want = group->color.ToColor32();
  std::vector<LevelPaintTarget*> open;
  for (LevelPaintTarget* t : group->targets)
    if (!t->Completed() && t->paintable && !t->paintable->verts.empty()) open.push_back(t);
  if (open.empty()) return out;
  // Random vertices (a fresh sample at every call), as a player's eye wanders over the model.
  static Engine::Random rng{7};
  for (int attempt = 0; attempt < 400 && out.size() < 16; ++attempt) {
    LevelPaintTarget* t = open[size_t(rng.Next(int32_t(open.size())))];
    const Paintable* p = t->paintable.get();
    const auto& mesh = p->mesh ? p->mesh->sharedMesh() : nullptr;
    const size_t i = p->IndexOf(uint32_t(rng.Next(int32_t(p->verts.size()))));
    if (p->vertColors[i].a > 0 && p->vertColors[i].SameColor(want)) continue;
    Engine::Transform* tr = p->transform();
    const Vector3 world = tr->TransformPoint(p->verts[i]);
    // Well turned towards the camera: a ball aimed at a grazing face flies past it.
    if (mesh && i < mesh->normals.size() &&
        glm::dot(glm::normalize(tr->TransformDirection(mesh->normals[i])), glm::normalize(eye - world)) < 0.35f)
      continue;
    const Vector3 s = cam->WorldToScreenPoint(world);
    if (s.z <= 0 || s.x < 0 || s.y <= band || s.x >= float(Engine::Screen::width()) ||
        s.y >= float(Engine::Screen::height()))
      continue;
    out.push_back(Page({s.x, s.y}));
  }
  return out;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* vermelo_web_report() {
  static std::string text;
  nlohmann::json r;
  Engine::Scene* scene = Engine::Scene::Current();
  if (!scene) return "{}";
  AppController* app = FindInScene<AppController>(*scene);
  CoreController* core = FindInScene<CoreController>(*scene);
  InputController* input = FindInScene<InputController>(*scene);
  if (app) {
    r["gems"] = app->GetCurrencies();
    r["completedLevels"] = app->GetCompletedLevelCount();
    r["pendingRewards"] = app->HasPendingLevelRewards();
  }
  if (core) {
    r["state"] = StateName(*core);
    if (core->CurrentLevelTemplate) {
      r["level"] = LevelTemplateRef::NameOf(core->CurrentLevelTemplate->gameObject());
      if (ColorGroup* g = core->CurrentColor()) {
        r["groupCompletion"] = g->globalCompletionRatio;
        r["group"] = g->color.ToColor32().r * 65536 + g->color.ToColor32().g * 256 + g->color.ToColor32().b;
      }
    }
    const float band = input ? input->rotateHeight * float(Engine::Screen::height()) : 0;
    r["bandTop"] = (double(Engine::Screen::height()) - band) / emscripten_get_device_pixel_ratio();
    r["aims"] = core->CurrentState() == core->GS_STARTED.get() ? Aims(*core, band) : std::vector<nlohmann::json>{};
  }
  r["screens"] = {{"finish", Shown(FindInScene<UIFinish>(*scene))},
                  {"gallery", Shown(FindInScene<UIMainMenu>(*scene))},
                  {"rate", Shown(FindInScene<UIRate>(*scene))}};
  nlohmann::json buttons = nlohmann::json::array();
  for (Engine::GameObject* root : scene->RootObjects())
    for (Engine::UI::Button* b : root->GetComponentsInChildren<Engine::UI::Button>(false))
      if (UiPilot::Reachable(*b)) {
        auto* rect = dynamic_cast<Engine::UI::RectTransform*>(b->gameObject()->transform());
        if (rect) buttons.push_back({{"name", b->gameObject()->name}, {"at", Page(UiPilot::ScreenCenter(*rect))}});
      }
  r["buttons"] = buttons;
  r["ratio"] = emscripten_get_device_pixel_ratio();
  r["frameMs"] = Engine::WebPlatform::LastFrameMilliseconds();
  r["meanFrameMs"] = Engine::WebPlatform::MeanFrameMilliseconds();
  r["frames"] = Engine::WebPlatform::FramesRecorded();
  text = r.dump();
  return text.c_str();
}
