#include "core/AutoPlayer.h"

#include <cmath>
#include <limits>

#include "core/CoreController.h"
#include "core/CoreDef.h"
#include "core/InputController.h"
#include "core/Level.h"
#include "core/LevelRotator.h"
#include "core/Paintable.h"
#include "engine/assets/Archive.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"

using namespace Engine;

VERMELO_COMPONENT(AutoPlayer, "AutoPlayer");

void AutoPlayer::Fields(Archive& ar) {
  ar("core", core);
  ar("input", input);
  ar("holdFrames", holdFrames);
  ar("seed", seed);
}

void AutoPlayer::Reseed(uint64_t value) {
  seed = value;
  rng = Random(seed);
}

// Past the model's centre a ball may still meet paint this far on, and it bursts within a
// couple of physics steps of meeting it.
constexpr float kModelReach = 2.0f;
constexpr float kBurstMargin = 0.05f;

void AutoPlayer::Awake() {
  rng = Random(seed);
  if (core) core->onThrowBall.AddListener(this, [this] { ++ballsThrown; });
}

void AutoPlayer::WatchThrows() {
  // Hooked here rather than at creation: a player given its core later watches it too.
  if (!core || watched == core.get()) return;
  watched = core.get();
  core->onThrowBall.AddListener(this, [this] {
    // Until then the ball is on its way: a turn now would move the paint it was aimed at.
    const float speed = std::max(core->coreDef ? core->coreDef->throwSpeed : 0.0f, 1.0f);
    const Level* level = core->CurrentLevelInstance.get();
    const float reach = core->throwOrigin && level
                            ? glm::length(level->transform()->position() - core->throwOrigin->position()) + kModelReach
                            : 0.0f;
    inFlightUntil = Time::time() + reach / speed + kBurstMargin;
  });
}

void AutoPlayer::Release() {
  if (!holding) return;
  Input::InjectPointerUp(lastAim);
  holding = false;
}

// Where a throw at a vertex bursts must be this close to it for the splash to paint it fully
// (the splash's inner radius is 0.2); otherwise the closest burst found within the outer
// part of the splash (0.36, less a margin), which still paints it, is taken: that is how
// paint reaches vertices at the edge of what the camera sees.
constexpr float kLandingSlack = 0.18f;
constexpr float kBurstBefore = 0.12f;
constexpr float kLandingReach = 0.34f;
constexpr int kTurnsBeforeAnyAim = 8;
// A ray meeting a face more slantwise than this may not be where the ball meets it.
constexpr float kGrazing = 0.3f;
constexpr int kThrowsBeforeStall = 24;
constexpr int kThrowsBeforeTurn = 12;
// Degrees per second of spin above which no throw is aimed.
constexpr float kMaxAimedSpin = 90.0f;

// The model's yaw, about the vertical axis it spins on.
float Yaw(const Transform& t) {
  const Vector3 f = t.rotation() * Vector3(0, 0, 1);
  return glm::degrees(std::atan2(f.x, f.z));
}

bool AutoPlayer::PickAim(Vector2& screen) {
  if (!core || !core->CurrentLevelInstance) return false;
  Camera* cam = Camera::main();
  if (!cam) cam = core->cam.get();
  if (!cam) return false;
  ColorGroup* group = core->CurrentColor();
  if (!group) return false;
  const Vector3 eye = cam->transform()->position();
  const Vector3 origin = core->throwOrigin ? core->throwOrigin->position() : eye;
  const float band = input ? input->rotateHeight * float(Screen::height()) : 0;
  const Color32 want = group->color.ToColor32();
  const float ballRadius = core->coreDef ? core->coreDef->ballRadius : 0;
  // Paint the group still needs: every vertex of its open targets not yet in its colour.
  candidates.clear();
  for (LevelPaintTarget* t : group->targets) {
    if (t->Completed() || !t->paintable) continue;
    const Paintable* p = t->paintable.get();  // read only: writes would make the surface rebuild
    // In the loaded mesh's vertex order (the surface keeps its own): a seed replays the same aims.
    for (int o = 0; o < p->TotalVertexCount; ++o) {
      const size_t i = p->IndexOf(uint32_t(o));
      if (!(p->vertColors[i].a > 0 && p->vertColors[i].SameColor(want))) candidates.push_back({p, int(i)});
    }
  }
  // A few of them drawn at random; the first that shows above the turning band and that a
  // ball from the throw origin really reaches (nothing in front of it) wins.
  float bestMiss = std::numeric_limits<float>::max();
  const bool stalled = Stalled();
  for (int attempt = 0; attempt < 48 && !candidates.empty() && !stalled; ++attempt) {
    const Candidate c = candidates[size_t(rng.Next(int32_t(candidates.size())))];
    const Vector3 world = c.surface->transform()->TransformPoint(c.surface->verts[size_t(c.vertex)]);
    Vector3 s = cam->WorldToScreenPoint(world);
    if (s.z <= 0 || s.x < 0 || s.y <= band || s.x >= float(Screen::width()) || s.y >= float(Screen::height()))
      continue;
    // Aimed where the point will be when the ball arrives: the model turns on meanwhile.
    const float flight = glm::length(world - origin) / std::max(core->coreDef ? core->coreDef->throwSpeed : 0.0f, 1.0f);
    const Vector3 pivot = core->CurrentLevelInstance->transform()->position();
    const Quaternion turn = AngleAxis(spinSpeed * flight, Vector3(0, 1, 0));
    const Vector3 ahead = pivot + turn * (world - pivot);
    const Vector3 led = cam->WorldToScreenPoint(ahead);
    if (led.z <= 0 || led.y <= band) continue;
    // The ball leaves the throw origin along the touch's ray. What stands in its way is what
    // will be there when it arrives (a tower turning in front of a door): the ray is turned
    // back by the model's turn and cast against the model as it stands now.
    const Quaternion back = glm::inverse(turn);
    const Vector3 dir = back * glm::normalize(ahead - eye);
    const Vector3 from = pivot + back * (origin - pivot);
    RaycastHit hit;
    if (!Physics::Raycast(from, dir, hit, 100.0f, Physics::AllLayers, QueryTriggerInteraction::Ignore)) continue;
    if (!hit.collider || !hit.collider->GetComponent<Paintable>()) continue;
    // The ball is round: aimed along a face or past a curve it meets it with its side well
    // before its centre line arrives, so lines along its sides tell where it first touches.
    float touch = hit.distance;
    if (std::abs(glm::dot(dir, hit.normal)) < kGrazing) {
      const Vector3 u = glm::normalize(glm::cross(dir, std::abs(dir.y) < 0.9f ? Vector3(0, 1, 0) : Vector3(1, 0, 0)));
      const Vector3 v = glm::cross(dir, u);
      for (const Vector3& side : {u, -u, v, -v}) {
        RaycastHit edge;
        if (Physics::Raycast(from + side * ballRadius, dir, edge, touch, Physics::AllLayers, QueryTriggerInteraction::Ignore))
          touch = std::min(touch, edge.distance);
      }
    }
    // The ball bursts a little before the face (it looks one physics step ahead).
    const float miss = glm::length(from + dir * (touch - kBurstBefore) - world);
    if (miss >= bestMiss) continue;
    screen = {led.x, led.y};
    bestMiss = miss;
    if (miss <= kLandingSlack) return true;
  }
  if (bestMiss <= kLandingReach) return true;
  // After a whole turn without a reachable aim, or many throws that did not raise the group's
  // share, the paint left can only come from splashes nearby: any of it that faces the camera
  // is aimed at.
  if (fruitlessTurns < kTurnsBeforeAnyAim && !stalled) return false;
  for (int attempt = 0; attempt < 48 && !candidates.empty(); ++attempt) {
    const Candidate c = candidates[size_t(rng.Next(int32_t(candidates.size())))];
    Transform* tr = c.surface->transform();
    const Vector3 world = tr->TransformPoint(c.surface->verts[size_t(c.vertex)]);
    const auto& mesh = c.surface->mesh ? c.surface->mesh->sharedMesh() : nullptr;
    if (mesh && size_t(c.vertex) < mesh->normals.size() &&
        glm::dot(tr->TransformDirection(mesh->normals[size_t(c.vertex)]), eye - world) <= 0)
      continue;
    const Vector3 s = cam->WorldToScreenPoint(world);
    if (s.z <= 0 || s.x < 0 || s.y <= band || s.x >= float(Screen::width()) || s.y >= float(Screen::height()))
      continue;
    screen = {s.x, s.y};
    return true;
  }
  return false;
}

bool AutoPlayer::Stalled() const { return throwsSinceGain >= kThrowsBeforeStall; }

void AutoPlayer::TrackProgress() {
  ColorGroup* group = core ? core->CurrentColor() : nullptr;
  if (group != progressGroup) {
    progressGroup = group;
    bestRatio = -1;
    throwsSinceGain = 0;
    turnDue = false;
  }
  if (!group) return;
  if (group->globalCompletionRatio > bestRatio + 1e-4f) {
    bestRatio = group->globalCompletionRatio;
    throwsSinceGain = 0;
  } else if (throwsSinceGain < 2 * kThrowsBeforeStall) {
    // Throws that paint nothing new here: the model is turned for another view.
    if (++throwsSinceGain % kThrowsBeforeTurn == 0) turnDue = true;
  } else {
    throwsSinceGain = 0;  // back to the careful aim for a while
  }
}

void AutoPlayer::TrackSpin() {
  Level* level = core ? core->CurrentLevelInstance.get() : nullptr;
  const float dt = Time::deltaTime();
  if (!level || dt <= 0) {
    spinSpeed = 0;
    hasYaw = false;
    return;
  }
  const float yaw = Yaw(*level->transform());
  if (hasYaw) {
    float d = yaw - lastYaw;
    d -= 360.0f * std::round(d / 360.0f);
    spinSpeed = d / dt;
  }
  lastYaw = yaw;
  hasYaw = true;
}

void AutoPlayer::Drag() {
  // A slow turn: the drag moves for kSteps frames, then the finger rests until the turn's
  // speed has run out of the rotator's history, so no fling is left spinning the model faster
  // than a throw can follow.
  constexpr int kSteps = 10;
  constexpr int kRest = LevelRotator::velHistoryCount + 2;
  float band = input ? input->rotateHeight * float(Screen::height()) : 0;
  Vector2 at{float(Screen::width()) * (0.2f + 0.04f * float(std::min(dragFrame, kSteps))), band * 0.5f};
  if (dragFrame == 0)
    Input::InjectPointerDown(at);
  else if (dragFrame < kSteps)
    Input::InjectPointerMove(at);
  else if (dragFrame == kSteps + kRest)
    Input::InjectPointerUp(at);
  lastAim = at;
  dragFrame = dragFrame < kSteps + kRest ? dragFrame + 1 : -1;
}

void AutoPlayer::Update() {
  if (!core) return;
  WatchThrows();
  TrackSpin();
  if (dragFrame >= 0) {
    Drag();
    return;
  }
  if (core->CurrentState() != core->GS_STARTED.get()) {
    Release();
    return;
  }
  Vector2 aim;
  // A fling spins the model faster than a throw can follow: wait for it to slow down.
  if (std::abs(spinSpeed) > kMaxAimedSpin) {
    Release();
    return;
  }
  if (!holding) {
    if (turnDue) {
      if (Time::time() < inFlightUntil) return;
      turnDue = false;
      dragFrame = 0;
      Drag();
      return;
    }
    if (!PickAim(aim)) {
      // Balls still flying land first: the model stays put for them, and the next frames may
      // find another aim before it has to turn.
      if (Time::time() < inFlightUntil) return;
      ++fruitlessTurns;
      dragFrame = 0;
      Drag();
      return;
    }
    fruitlessTurns = 0;
    TrackProgress();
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
  // Follow the model as it turns: a new aim every frame of the hold, and no more throws once
  // nothing can be reached (a held aim would paint where the part was, not where it is).
  if (PickAim(aim)) {
    Input::InjectPointerMove(aim);
    lastAim = aim;
  } else {
    Release();
  }
}
