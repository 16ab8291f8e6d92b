#pragma once
// Takes the picture of a finished level with its own camera, stores it as a PNG under the
// level's name, and keeps the snapshots it has loaded back from disk, one load at a time.
// It is the application controller's snapshot cache: a reset of the player's data clears it.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/scene/Routine.h"
#include "engine/scene/UniqueInstance.h"
#include "shell/AppController.h"

class ARDirector;

namespace Engine {
class Texture2D;
}
class Level;

class UISnapshotsManager : public Engine::UniqueInstance<UISnapshotsManager>, public AppController::SnapshotCache {
public:
  // Designer data.
  Engine::Ref<Engine::Camera> snapCam;  // its normal clear mode is depth only
  Engine::Ref<ARDirector> arDirector;   // while AR runs, the shot goes over the camera picture
  int32_t snapFileWidth = 1024;
  int32_t snapFileHeight = 1024;  // also the screen height below which the capture is scaled up
  int32_t snapThumbWidth = 256;
  int32_t snapThumbHeight = 256;
  float snapHeightRatio = 0.5f;       // side of the captured square over the screen height
  float snapDeltaHeightRatio = 0.0f;  // upward shift of the square, in units of snapHeightRatio
  // How many loaded snapshots stay in memory (4 MiB each at 1024 x 1024); past it the one used
  // longest ago goes, and is loaded again from its file when asked for.
  int32_t maxCachedSnapshots = 3;
  // Share of the picture's side left free around the model on each side; the camera is moved
  // (for the shot only) so the whole model fits inside, whatever its height. Negative: no framing.
  float snapModelMargin = 0.06f;

  // Run-time state.
  std::map<const Level*, std::shared_ptr<Engine::Texture2D>> snapshotDic;
  std::vector<Engine::Ref<Level>> levelsToLoad;
  Engine::RoutineHandle loadingLevel;

  void Fields(Engine::Archive& ar) override;

  // Captures, writes and re-caches the level's snapshot. False (logged) when nothing was written.
  bool TakeSnapShot(Level* level);
  // The cached texture; when there is none, queues the file for loading and returns null.
  Engine::Texture2D* GetSnapshot(Level* level);
  void LoadSnapshot(Level* level);
  // Stops the running load, drops every cached texture and the queue.
  void Clear();
  void ClearCache() override { Clear(); }

  // The capture size for a screen: the screen scaled up by a whole factor when it is shorter
  // than a snapshot file.
  struct Capture {
    int scale, width, height;
  };
  static Capture CaptureSize(int screenWidth, int screenHeight, int snapFileHeight);
  // The square cut from the capture, in normalised capture coordinates.
  struct Zone {
    float x0, y0, zw, zh;
  };
  static Zone SnapshotZone(int screenWidth, int screenHeight, int captureWidth, int captureHeight,
                           float snapHeightRatio, float snapDeltaHeightRatio);
  // The live level's model as `cam` draws it: the world positions of the vertices of its visible
  // meshes, without the colour pickups floating beside it.
  static std::vector<Engine::Vector3> ModelPoints(Level& live, const Engine::Camera& cam);

protected:
  void InitInstance() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

private:
  Engine::Routine LoadRoutine(Engine::Ref<Level> level);
  void FinishLoad(const Level* level);
  // Stops the running load; its level stays first in the queue, so the next frame starts it
  // again.
  void StopLoad();
  void PlugIntoApp();
  // Moves the snapshot camera so the level's model fills the zone with the margin around it.
  void FrameModel(Engine::Camera& cam, Level* level, const Zone& zone);

  // Puts a loaded texture in the cache, making room within maxCachedSnapshots.
  void Store(const Level* level, std::shared_ptr<Engine::Texture2D> texture);
  // When each cached level was last stored or asked for.
  std::map<const Level*, uint64_t> lastUse;
  uint64_t useClock = 0;

  // loadingLevel stays empty while the routine runs its first step, so this says whether a
  // load is under way; loadingFor is its level.
  bool loadRunning = false;
  const Level* loadingFor = nullptr;
};
