#include "ui/UISnapshotsManager.h"

#include <algorithm>

#include "ar/ARCamFollower.h"
#include "ar/ARController.h"
#include "ar/ARDirector.h"
#include "core/Level.h"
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
  } else {
    // Transparent white: the picture keeps a transparent background.
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = Engine::Color(1, 1, 1, 0);
  }
  std::shared_ptr<Engine::RenderTexture> snapTarget = cam->targetTexture;
  cam->targetTexture = target;
  drawn = Engine::GLRenderer::Render(*cam) && drawn;
  cam->targetTexture = snapTarget;
  cam->clearFlags = CameraClearFlags::Depth;

  Texture2D capture(size.width, size.height, Engine::TextureFormat::ARGB32, false);
  // Without a picture there is nothing to store: an empty file would pass for a snapshot.
  if (!drawn || !capture.ReadPixels(target.get(), 0, 0, size.width, size.height, 0, 0)) {
    Log::Error("Could not take the snapshot: the snapshot camera could not draw", this);
    return false;
  }
  target.reset();

  const Zone zone = SnapshotZone(sw, sh, size.width, size.height, snapHeightRatio, snapDeltaHeightRatio);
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
