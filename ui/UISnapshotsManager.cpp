#include "ui/UISnapshotsManager.h"

#include <algorithm>
#include <cmath>

#include "ar/ARCamFollower.h"
#include "ar/ARController.h"
#include "ar/ARDirector.h"
#include "core/CoreController.h"
#include "core/Level.h"
#include "core/Pickup.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/assets/Archive.h"
#include "engine/base/Log.h"
#include "engine/platform/Screen.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureRequest.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "ui/UIUtils.h"

VERMELO_COMPONENT(UISnapshotsManager, "UISnapshotsManager");

using Engine::CameraClearFlags;
using Engine::Log;
using Engine::Texture2D;

void UISnapshotsManager::Fields(Engine::Archive& ar) {
  ar("snapCam", snapCam);
  ar("arDirector", arDirector);
  ar("snapFileWidth", snapFileWidth);
  ar("snapFileHeight", snapFileHeight);
  ar("snapThumbWidth", snapThumbWidth);
  ar("snapThumbHeight", snapThumbHeight);
  ar("snapHeightRatio", snapHeightRatio);
  ar("snapDeltaHeightRatio", snapDeltaHeightRatio);
  ar("maxCachedSnapshots", maxCachedSnapshots);
  ar("snapModelMargin", snapModelMargin);
}

// The application controller may be created before or after this manager.
void UISnapshotsManager::InitInstance() { PlugIntoApp(); }
void UISnapshotsManager::Start() { PlugIntoApp(); }

void UISnapshotsManager::PlugIntoApp() {
  if (Instance() != this) return;
  if (AppController* app = AppController::Instance()) app->snapshotCache = this;
}

void UISnapshotsManager::OnDestroy() {
  if (AppController* app = AppController::Instance(); app && app->snapshotCache == this) app->snapshotCache = nullptr;
}

UISnapshotsManager::Capture UISnapshotsManager::CaptureSize(int screenWidth, int screenHeight, int fileHeight) {
  int s = 1;
  if (screenHeight > 0 && screenHeight < fileHeight) s = fileHeight / screenHeight;
  return {s, s * screenWidth, s * screenHeight};
}

UISnapshotsManager::Zone UISnapshotsManager::SnapshotZone(int screenWidth, int screenHeight, int captureWidth,
                                                          int captureHeight, float heightRatio, float deltaHeightRatio) {
  const float z = std::min(heightRatio, float(screenWidth) / float(std::max(screenHeight, 1)));
  const float zw = z * float(captureHeight) / float(std::max(captureWidth, 1));
  // A zero ratio takes no square at all; it must not turn the shift into NaN as well.
  const float shift = heightRatio != 0 ? z * deltaHeightRatio / heightRatio : 0.0f;
  return {0.5f - zw / 2, 0.5f - z / 2 + shift, zw, z};
}

bool UISnapshotsManager::TakeSnapShot(Level* level) {
  if (!level) {
    Log::Warning("No level to take a snapshot of", this);
    return false;
  }
  Engine::Camera* cam = snapCam.get();
  if (!cam) {
    Log::Error("UISnapshotsManager has no snapshot camera", this);
    return false;
  }
  const int sw = Engine::Screen::width(), sh = Engine::Screen::height();
  const Capture size = CaptureSize(sw, sh, snapFileHeight);
  auto target = std::make_shared<Engine::RenderTexture>(size.width, size.height, 24);
  target->name = "Snapshot";

  // While AR runs the camera picture goes first and the level is drawn over it. A session
  // without its AR camera is shot as outside AR: over nothing, the target would hold garbage.
  ARDirector* director = arDirector.get();
  ARController* controller = director ? director->controller.get() : nullptr;
  ARCamFollower* follower = controller ? controller->camFollower.get() : nullptr;
  Engine::Camera* arCam = follower ? follower->arCam.get() : nullptr;
  bool drawn = true;
  if (controller && arCam) {
    std::shared_ptr<Engine::RenderTexture> arTarget = arCam->targetTexture;
    arCam->targetTexture = target;
    drawn = Engine::GLRenderer::Render(*arCam);
    arCam->targetTexture = arTarget;
    cam->clearFlags = CameraClearFlags::Nothing;
  }
  const Zone zone = SnapshotZone(sw, sh, size.width, size.height, snapHeightRatio, snapDeltaHeightRatio);
  // Outside AR the camera is moved to frame the model for this shot (a tall model would lose its
  // top in a fixed square); in AR the shot keeps the player's view over the camera picture.
  const Engine::Vector3 camPosition = cam->transform()->position();
  if (!(controller && arCam)) {
    // Transparent white: the picture keeps a transparent background.
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = Engine::Color(1, 1, 1, 0);
    FrameModel(*cam, level, zone);
  }
  // The picture is of the model: colour pickups floating beside it stay out of it.
  // Only their drawing is switched off, for the one render: the pickups themselves run on.
  std::vector<Engine::MeshRenderer*> pickups;
  if (AppController* app = AppController::Instance())
    if (CoreController* core = app->coreGame.get(); core && core->CurrentLevelInstance)
      for (Pickup* p : core->CurrentLevelInstance->GetComponentsInChildren<Pickup>())
        for (Engine::MeshRenderer* r : p->GetComponentsInChildren<Engine::MeshRenderer>())
          if (r->enabled()) pickups.push_back(r);
  for (Engine::MeshRenderer* r : pickups) r->SetEnabled(false);
  std::shared_ptr<Engine::RenderTexture> snapTarget = cam->targetTexture;
  cam->targetTexture = target;
  drawn = Engine::GLRenderer::Render(*cam) && drawn;
  cam->targetTexture = snapTarget;
  cam->clearFlags = CameraClearFlags::Depth;
  cam->transform()->SetPosition(camPosition);
  for (Engine::MeshRenderer* r : pickups) r->SetEnabled(true);

  Texture2D capture(size.width, size.height, Engine::TextureFormat::ARGB32, false);
  // Without a picture there is nothing to store: an empty file would pass for a snapshot.
  if (!drawn || !capture.ReadPixels(target.get(), 0, 0, size.width, size.height, 0, 0)) {
    Log::Error("Could not take the snapshot: the snapshot camera could not draw", this);
    return false;
  }
  target.reset();

  std::shared_ptr<Texture2D> result =
      UIUtils::GetTextureZone(capture, zone.x0, zone.y0, zone.zw, zone.zh, snapFileWidth, snapFileHeight);
  const std::string path = UIUtils::GetLevelSnapShotPath(level);
  if (!UIUtils::WritePng(*result, path)) return false;  // the earlier file, if any, is intact
  Log::Info("Took screenshot to: " + path, this);

  // A load of this level that is under way may have read the earlier file: start it again.
  if (loadRunning && loadingFor == level) StopLoad();
  if (auto it = snapshotDic.find(level); it != snapshotDic.end()) snapshotDic.erase(it);
  lastUse.erase(level);
  GetSnapshot(level);
  return true;
}

std::vector<Engine::Vector3> UISnapshotsManager::ModelPoints(Level& live, const Engine::Camera& cam) {
  std::vector<Engine::Vector3> points;
  for (Engine::MeshRenderer* r : live.GetComponentsInChildren<Engine::MeshRenderer>()) {
    auto* filter = r->GetComponent<Engine::MeshFilter>();
    if (!r->isActiveAndEnabled() || !filter || !filter->sharedMesh() || r->GetComponentInParent<Pickup>()) continue;
    if (!cam.IsLayerVisible(r->gameObject()->layer)) continue;
    const Engine::Matrix4x4 m = r->transform()->localToWorldMatrix();
    for (const Engine::Vector3& v : filter->sharedMesh()->vertices) points.push_back(Engine::Vector3(m * Engine::Vector4(v, 1)));
  }
  return points;
}

void UISnapshotsManager::FrameModel(Engine::Camera& cam, Level* level, const Zone& zone) {
  if (snapModelMargin < 0) return;
  AppController* app = AppController::Instance();
  CoreController* core = app ? app->coreGame.get() : nullptr;
  Level* live = core ? core->CurrentLevelInstance.get() : nullptr;
  if (!live || core->CurrentLevelTemplate.get() != level) return;
  const std::vector<Engine::Vector3> points = ModelPoints(*live, cam);
  if (points.empty()) return;
  Engine::Transform* t = cam.transform();
  const Engine::Vector3 right = t->right(), up = t->up(), forward = t->forward();
  const float fill = std::clamp(1 - 2 * snapModelMargin, 0.1f, 1.0f);
  Engine::Vector3 centre(0);
  for (const Engine::Vector3& p : points) centre += p;
  centre /= float(points.size());
  // A few corrections from where the vertices land: centre the model on the zone, then scale
  // its larger side to the zone's free part by moving along the view.
  for (int pass = 0; pass < 5; ++pass) {
    float x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
    bool behind = false;
    for (const Engine::Vector3& p : points) {
      const Engine::Vector3 v = cam.WorldToViewportPoint(p);
      if (v.z <= cam.nearClipPlane) behind = true;
      x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
    }
    const float distance = glm::dot(centre - t->position(), forward);
    if (behind || !(distance > 0)) {
      t->SetPosition(t->position() - forward * std::max(1.0f, std::abs(distance)));
      continue;
    }
    // Viewport units to world units at the model's depth.
    const float tanHalf = std::tan(glm::radians(cam.fieldOfView * 0.5f));
    const float spanY = 2 * distance * tanHalf, spanX = spanY * cam.aspect();
    const float dx = (x0 + x1) * 0.5f - (zone.x0 + zone.zw * 0.5f);
    const float dy = (y0 + y1) * 0.5f - (zone.y0 + zone.zh * 0.5f);
    const float scale = std::max((x1 - x0) / (zone.zw * fill), (y1 - y0) / (zone.zh * fill));
    t->SetPosition(t->position() + right * (dx * spanX) + up * (dy * spanY) - forward * (distance * (scale - 1)));
  }
}

Texture2D* UISnapshotsManager::GetSnapshot(Level* level) {
  if (!level) return nullptr;
  if (auto it = snapshotDic.find(level); it != snapshotDic.end() && it->second) {
    lastUse[level] = ++useClock;
    return it->second.get();
  }
  LoadSnapshot(level);
  return nullptr;
}

void UISnapshotsManager::LoadSnapshot(Level* level) {
  if (!level) return;
  for (const auto& queued : levelsToLoad)
    if (queued.get() == level) return;
  levelsToLoad.emplace_back(level);
}

void UISnapshotsManager::Clear() {
  if (loadRunning) StopLoad();
  snapshotDic.clear();
  lastUse.clear();
  levelsToLoad.clear();
}

void UISnapshotsManager::Store(const Level* level, std::shared_ptr<Texture2D> texture) {
  const size_t cap = size_t(std::max<int32_t>(maxCachedSnapshots, 1));
  snapshotDic.erase(level);
  while (snapshotDic.size() >= cap) {
    // The entry asked for longest ago (one never asked for counts as oldest).
    auto oldest = snapshotDic.begin();
    uint64_t oldestUse = UINT64_MAX;
    for (auto it = snapshotDic.begin(); it != snapshotDic.end(); ++it) {
      auto use = lastUse.find(it->first);
      const uint64_t at = use == lastUse.end() ? 0 : use->second;
      if (at < oldestUse) {
        oldestUse = at;
        oldest = it;
      }
    }
    lastUse.erase(oldest->first);
    snapshotDic.erase(oldest);
  }
  snapshotDic[level] = std::move(texture);
  lastUse[level] = ++useClock;
}

void UISnapshotsManager::StopLoad() {
  if (loadingLevel) StopCoroutine(loadingLevel);
  loadingLevel = {};
  loadRunning = false;
  loadingFor = nullptr;
}

void UISnapshotsManager::Update() {
  if (loadRunning) return;
  // Templates that went away since they were queued have nothing to load.
  while (!levelsToLoad.empty() && !levelsToLoad.front()) levelsToLoad.erase(levelsToLoad.begin());
  if (levelsToLoad.empty()) return;
  loadRunning = true;
  loadingFor = levelsToLoad.front().get();
  Engine::RoutineHandle handle = StartCoroutine(LoadRoutine(levelsToLoad.front()));
  if (!handle) {
    loadRunning = false;
    loadingFor = nullptr;
  } else if (loadRunning) {
    loadingLevel = handle;
  }
}

// Deactivation stops routines: the interrupted load is started again once back.
void UISnapshotsManager::OnDisable() {
  if (loadRunning) StopLoad();
}

Engine::Routine UISnapshotsManager::LoadRoutine(Engine::Ref<Level> level) {
  const Level* key = level.get();
  std::shared_ptr<Engine::TextureRequest> request =
      Engine::TextureRequest::GetTexture("file://" + UIUtils::GetLevelSnapShotPath(level.get()));
  // Polled once a frame; the request finishes its texture on this thread.
  while (!request->isDone()) co_await Engine::NextFrame{};
  if (request->failed()) {
    // Left out of the cache: a later GetSnapshot queues it again.
    Log::Warning("Failed to load snapshot: " + request->error(), this);
  } else {
    std::shared_ptr<Texture2D> texture = request->texture();
    co_await Engine::WaitForEndOfFrame{};
    if (level) Store(key, std::move(texture));
  }
  FinishLoad(key);
}

void UISnapshotsManager::FinishLoad(const Level* level) {
  levelsToLoad.erase(std::remove_if(levelsToLoad.begin(), levelsToLoad.end(),
                                    [level](const Engine::Ref<Level>& l) { return l.get() == level || !l; }),
                     levelsToLoad.end());
  loadingLevel = {};
  loadRunning = false;
  loadingFor = nullptr;
}
