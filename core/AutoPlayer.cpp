#include "core/AutoPlayer.h"

#include "core/CoreController.h"
#include "core/InputController.h"
#include "core/Level.h"
#include "core/Paintable.h"
#include "engine/assets/Archive.h"
#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"

using namespace Engine;

VERMELO_COMPONENT(AutoPlayer, "AutoPlayer");

void AutoPlayer::Fields(Archive& ar) {
  ar("core", core);
  ar("input", input);
  ar("holdFrames", holdFrames);
  ar("seed", seed);
}

void AutoPlayer::Awake() {
  rng = Random(seed);
  if (core) core->onThrowBall.AddListener(this, [this] { ++ballsThrown; });
}

void AutoPlayer::Release() {
  if (!holding) return;
  Input::InjectPointerUp(lastAim);
  holding = false;
}

bool AutoPlayer::PickAim(Vector2& screen) {
  if (!core || !core->CurrentLevelInstance) return false;
  Camera* cam = Camera::main();
  if (!cam) cam = core->cam.get();
  if (!cam) return false;
  ColorGroup* group = core->CurrentColor();
  if (!group) return false;
  Vector3 eye = cam->transform()->position();
  float band = input ? input->rotateHeight * float(Screen::height()) : 0;
  // A few tries at a random vertex that still lacks the group's colour and faces the camera.
  for (int attempt = 0; attempt < 64; ++attempt) {
    std::vector<LevelPaintTarget*> open;
    for (LevelPaintTarget* t : group->targets)
      if (!t->Completed() && t->paintable && t->paintable->TotalVertexCount > 0) open.push_back(t);
    if (open.empty()) return false;
    LevelPaintTarget* t = open[size_t(rng.Next(int32_t(open.size())))];
    const Paintable* p = t->paintable.get();  // read only: writes would make the surface rebuild
    size_t i = size_t(rng.Next(p->TotalVertexCount));
    Color32 want = group->color.ToColor32();
    if (p->vertColors[i].a > 0 && p->vertColors[i].SameColor(want)) continue;
    Transform* tr = p->transform();
    Vector3 world = tr->TransformPoint(p->verts[i]);
    const auto& mesh = p->mesh ? p->mesh->sharedMesh() : nullptr;
    if (mesh && i < mesh->normals.size()) {
      Vector3 n = tr->TransformDirection(mesh->normals[i]);
      if (glm::dot(n, eye - world) <= 0) continue;
    }
    Vector3 s = cam->WorldToScreenPoint(world);
    if (s.z <= 0 || s.x < 0 || s.y <= band || s.x >= float(Screen::width()) || s.y >= float(Screen::height()))
      continue;
    screen = {s.x, s.y};
    return true;
  }
  return false;
}

void AutoPlayer::Drag() {
  constexpr int kSteps = 10;
  float band = input ? input->rotateHeight * float(Screen::height()) : 0;
  Vector2 at{float(Screen::width()) * (0.2f + 0.04f * float(dragFrame)), band * 0.5f};
  if (dragFrame == 0)
    Input::InjectPointerDown(at);
  else if (dragFrame < kSteps)
    Input::InjectPointerMove(at);
  else
    Input::InjectPointerUp(at);
  lastAim = at;
  dragFrame = dragFrame < kSteps ? dragFrame + 1 : -1;
}

bool AutoPlayer::Stalled() {
  constexpr int kStaleHolds = 4;
  ColorGroup* group = core ? core->CurrentColor() : nullptr;
  if (!group) return false;
  if (group != stallGroup) {
    stallGroup = group;
    bestRatio = group->globalCompletionRatio;
    staleHolds = 0;
    return false;
  }
  if (group->globalCompletionRatio > bestRatio) {
    bestRatio = group->globalCompletionRatio;
    staleHolds = 0;
    return false;
  }
  if (++staleHolds < kStaleHolds) return false;
  staleHolds = 0;
  return true;
}

void AutoPlayer::Update() {
  if (!core) return;
  if (dragFrame >= 0) {
    Drag();
    return;
  }
  if (core->CurrentState() != core->GS_STARTED.get()) {
    Release();
    return;
  }
  Vector2 aim;
  if (!holding) {
    if (Stalled() || !PickAim(aim)) {
      dragFrame = 0;
      Drag();
      return;
    }
    Input::InjectPointerDown(aim);
    lastAim = aim;
    holding = true;
    heldFor = 0;
    return;
  }
  if (++heldFor >= holdFrames) {
    Release();
    return;
  }
  // Follow the model as it turns: a new aim every frame of the hold.
  if (PickAim(aim)) {
    Input::InjectPointerMove(aim);
    lastAim = aim;
  }
}
