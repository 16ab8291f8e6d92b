/*
 * Exercises the emulated AR kit object by object, without the game's director, then the scene
 * loading, the bench tool and the Android permission answers. Most kit tests build a small room,
 * step it frame by frame and read the state back. A hit test goes from the plane finder to the
 * content positioning, which places the anchor stage and announces it. Runtime, input, time,
 * screen size and permissions are static and outlive a test, so the tests reset what they touch.
 * Work that is started in one call usually finishes in a later frame, which is why the checks are
 * split around Frames.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ar/ARTEster.h"
#include "engine/assets/SceneOperation.h"
#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/services/ar/ARAnchor.h"
#include "engine/services/ar/ARBackgroundPlane.h"
#include "engine/services/ar/ARCameraDevice.h"
#include "engine/services/ar/ARContentPositioning.h"
#include "engine/services/ar/ARPlaneFinder.h"
#include "engine/services/ar/ARRuntime.h"
#include "engine/services/android/AndroidPermissions.h"
#include "engine/time/Time.h"

using namespace Engine;

namespace {

// A fixed step keeps the tests independent of the real clock: 30 frames are exactly half a second
// of movement.
constexpr float kFrame = 1.0f / 60.0f;

// The kit's objects alone: a device 2 units back and 1 up, looking at the room's origin.
struct Kit {
  // Owns every object the raw pointers below refer to; they are valid only until the destructor
  // resets it.
  std::unique_ptr<Scene> scene = std::make_unique<Scene>();
  ARCameraDevice* device = nullptr;
  ARPlaneFinder* finder = nullptr;
  ARAnchor* anchor = nullptr;
  ARContentPositioning* positioning = nullptr;
  int placedCount = 0;

  Kit() {
    // The static state is cleared before any component exists, so nothing left by an earlier test
    // reaches the new scene. The runtime is left uninitialised: a test that needs tracking calls
    // Initialize itself.
    Time::Reset();
    Input::Reset();
    Screen::SetSize(540, 960);
    ARRuntime::Reset();
    Input::Attach(*scene);
    GameObject* camGo = scene->CreateGameObject("AR Camera");
    camGo->transform()->localPosition = {0, 1, -2};
    camGo->AddComponent<Camera>();
    device = camGo->AddComponent<ARCameraDevice>();
    device->LookAt({0, 0, 0});
    GameObject* a = scene->CreateGameObject("Anchor");
    // Deliberately away from the room's origin, so a placement that failed to move the room would
    // show up as a distance between the hit spot and the anchor.
    a->transform()->localPosition = {3, 0, 5};  // where the game's model stands
    anchor = a->AddComponent<ARAnchor>();
    positioning = scene->CreateGameObject("Positioning")->AddComponent<ARContentPositioning>();
    positioning->anchorStage = anchor;
    // Capturing this is sound because a Kit can be neither copied nor moved: it holds a unique_ptr
    // and declares its own destructor.
    positioning->onContentPlaced.AddListener([this](GameObject* go) {
      EXPECT_EQ(go, anchor->gameObject());
      ++placedCount;
    });
    GameObject* f = scene->CreateGameObject("Plane Finder");
    finder = f->AddComponent<ARPlaneFinder>();
    finder->contentPositioning = positioning;
    finder->planeIndicator = scene->CreateGameObject("Indicator", f->transform());
  }
  ~Kit() {
    // The scene goes first, so its components are torn down before the runtime and the input they
    // use are reset.
    scene.reset();
    ARRuntime::Reset();
    Input::Reset();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene->Frame(kFrame);
  }
  Vector2 Centre() const { return {Screen::width() * 0.5f, Screen::height() * 0.5f}; }
};

}  // namespace

TEST(ARKit, RuntimeInitialisesAndStartsWithItsCamera) {
  Kit k;
  int started = 0;
  ARRuntime::onStarted().AddListener([&] { ++started; });
  k.Frames(2);
  // Frames alone start nothing: without Initialize the runtime stays uninitialised, even with a
  // camera device in the scene.
  EXPECT_EQ(ARRuntime::initState(), ARRuntime::InitState::NOT_INITIALIZED);
  EXPECT_FALSE(k.device->IsRunning());
  EXPECT_EQ(ARRuntime::ActiveFusionProvider(), ARRuntime::FusionProvider::UNKNOWN);
  ARRuntime::Initialize();
  EXPECT_EQ(ARRuntime::initState(), ARRuntime::InitState::INITIALIZING);
  k.Frames(1);
  EXPECT_EQ(ARRuntime::initState(), ARRuntime::InitState::INITIALIZED);
  EXPECT_TRUE(k.device->IsRunning());
  EXPECT_TRUE(ARRuntime::IsStarted());
  EXPECT_EQ(started, 1);
  k.Frames(3);
  EXPECT_EQ(started, 1);  // once per start
  // Switching the device's object off stops the runtime at once. Switching it on again needs a
  // frame to start, and that counts as a second start, so the event fires again.
  k.device->gameObject()->SetActive(false);
  EXPECT_FALSE(ARRuntime::IsStarted());
  k.device->gameObject()->SetActive(true);
  k.Frames(1);
  EXPECT_EQ(started, 2);
}

// A hit test before the tracker runs, or with no floor in view, waits for one; once it lands
// the room is moved so the hit spot is under the anchor, and the content is announced once.
TEST(ARKit, HitTestWaitsForAPlaneThenPlacesTheContentOnTheAnchor) {
  Kit k;
  // False means not placed yet, not refused: the request is kept and tried again in later frames.
  EXPECT_FALSE(k.finder->PerformHitTest(k.Centre()));
  EXPECT_TRUE(k.finder->HasPendingHitTest());
  ARRuntime::Initialize();
  // LookAt takes a point in room coordinates, so an offset added to the device's own room position
  // sets a pure direction, here steeply upwards.
  k.device->LookAt(k.device->devicePosition() + Vector3(0, 1, 0.5f));  // the ceiling
  k.Frames(3);
  EXPECT_TRUE(k.finder->HasPendingHitTest());
  EXPECT_FALSE(k.finder->PlaneInView());
  EXPECT_FALSE(k.finder->planeIndicator->activeSelf());
  EXPECT_EQ(k.anchor->Status(), TrackingStatus::NO_POSE);
  EXPECT_EQ(k.placedCount, 0);

  // No second PerformHitTest is made: the waiting request has to land by itself in the next frame,
  // now that the floor is in the middle of the picture.
  k.device->LookAt({0.5f, 0, 0.5f});
  k.Frames(1);
  EXPECT_EQ(k.placedCount, 1);
  EXPECT_FALSE(k.finder->HasPendingHitTest());
  EXPECT_TRUE(k.anchor->IsPlaced());
  // The spot the device looked at on the floor is now the anchor's position.
  Vector3 hit;
  // Casting the same ray again finds the same spot of the room, but its world position is now the
  // anchor's (3, 0, 5), as it is the room that moved and not the anchor.
  ASSERT_TRUE(k.device->RaycastFloor(k.Centre(), hit));
  EXPECT_NEAR(glm::length(hit - k.anchor->transform()->position()), 0, 1e-3f);
  EXPECT_NEAR(k.device->FloorWorldHeight(), 0, 1e-5f);
  // The device did not move in the room.
  EXPECT_NEAR(glm::length(k.device->WorldToRoom(k.device->transform()->position()) - Vector3(0, 1, -2)), 0, 1e-4f);
  k.Frames(1);
  EXPECT_EQ(k.anchor->Status(), TrackingStatus::TRACKED);
  // Facing back and slightly up takes both the anchor and the floor out of the picture.
  k.device->LookAt(k.device->devicePosition() + Vector3(0, 0.2f, -1));  // turned away
  k.Frames(1);
  EXPECT_EQ(k.anchor->Status(), TrackingStatus::NO_POSE);
}

TEST(ARKit, AnchorStatusAnnouncesChangesOnly) {
  Kit k;
  std::vector<TrackingStatus> seen;
  k.anchor->RegisterOnStatusChanged(nullptr, [&](TrackingStatus s) { seen.push_back(s); });
  ARRuntime::Initialize();
  k.Frames(3);  // floor in view, nothing placed yet
  // Three frames in the same state leave a single entry; a listener called each frame would have
  // collected three.
  EXPECT_EQ(seen, std::vector<TrackingStatus>{TrackingStatus::DETECTED});
  k.finder->PerformHitTest(k.Centre());
  k.Frames(2);
  EXPECT_EQ(seen, (std::vector<TrackingStatus>{TrackingStatus::DETECTED, TrackingStatus::TRACKED}));
}

TEST(ARKit, DeviceOrbitsTheFloorPointInViewAndMovesWithTheKeys) {
  Kit k;
  k.Frames(1);
  Vector3 pivot;
  ASSERT_TRUE(k.device->RaycastFloor(k.Centre(), pivot));
  // The device is at (0, 1, -2) and the pivot at the origin, so the distance is the square root of
  // 5, about 2.236.
  const float dist = glm::length(k.device->transform()->position() - pivot);
  k.device->Orbit(90, 0);
  Vector3 after;
  ASSERT_TRUE(k.device->RaycastFloor(k.Centre(), after));
  EXPECT_NEAR(glm::length(after - pivot), 0, 1e-3f);
  EXPECT_NEAR(glm::length(k.device->transform()->position() - pivot), dist, 1e-3f);
  // The elevation's sine is 1 / 2.236, so the horizontal distance is 2.236 * cos(26.6 degrees) =
  // 2. A quarter turn carries the device from z = -2 to x = -2 at the same height.
  EXPECT_NEAR(k.device->transform()->position().x, -dist * std::cos(std::asin(1 / dist)), 1e-3f);
  // Elevation stays within 5..85 degrees, so the floor point stays in view.
  k.device->Orbit(0, 170);
  ASSERT_TRUE(k.device->RaycastFloor(k.Centre(), after));
  EXPECT_NEAR(glm::degrees(std::asin((k.device->transform()->position().y - after.y) / dist)), 85, 0.1f);
  // Ten units down would end far below the floor, so this checks that Move keeps the device above
  // it.
  k.device->Move({0, -10, 0});
  EXPECT_GT(k.device->transform()->position().y, 0);

  const Vector3 before = k.device->devicePosition();
  Input::InjectKeyDown(KeyCode::W);
  k.Frames(30);
  Input::InjectKeyUp(KeyCode::W);
  k.Frames(1);
  const Vector3 moved = k.device->devicePosition() - before;
  // The dot product measures travel along the view direction only, so W must push the device where
  // it looks and not along a fixed axis of the room.
  EXPECT_GT(glm::dot(moved, k.device->deviceRotation() * Vector3(0, 0, 1)), 0.3f);
}

// The emulated camera picture: the rug under the room's origin, boards around it, a lighter
// ceiling above; the grid repaints when the device moves.
TEST(ARKit, BackgroundPictureShowsTheRoomFromTheDevice) {
  Kit k;
  // A child of the device, so the grid stays in front of the camera as it moves and only the
  // colours have to follow the room.
  GameObject* bg = k.scene->CreateGameObject("Background", k.device->transform());
  auto* plane = bg->AddComponent<ARBackgroundPlane>();
  k.Frames(1);
  const Vector3 eye = k.device->transform()->position();
  // RoomColor takes a ray's origin and direction; target minus eye serves as the direction without
  // being normalised.
  Color32 rug = plane->RoomColor(eye, Vector3(0, 0, 0) - eye);
  EXPECT_GT(rug.r, rug.g + 60);
  Color32 boards = plane->RoomColor(eye, Vector3(2.5f, 0, 1) - eye);
  EXPECT_GT(boards.r, boards.b + 40);
  EXPECT_GT(boards.g, boards.b);
  Color32 ceiling = plane->RoomColor(eye, {0, 1, 0.1f});
  EXPECT_GT(ceiling.r + ceiling.g + ceiling.b, boards.r + boards.g + boards.b);

  auto mesh = plane->mesh();
  ASSERT_TRUE(mesh);
  // A grid of n cells has n + 1 vertices along a side, hence the ones added to both factors.
  ASSERT_EQ(mesh->vertexCount(), (plane->columns + 1) * (plane->rows + 1));
  // The grid fills the view: its corners project just outside the picture.
  Camera* cam = k.device->camera();
  // Viewport coordinates run from 0 to 1 across the picture, so a negative x and y put this corner
  // past the lower left edge and no strip stays uncovered. Its depth must be under the far plane
  // or it would be clipped.
  Vector3 corner = cam->WorldToViewportPoint(bg->transform()->TransformPoint(mesh->vertices.front()));
  EXPECT_LT(corner.x, 0);
  EXPECT_LT(corner.y, 0);
  EXPECT_LT(corner.z, cam->farClipPlane);
  // The version rises when the colours are rewritten, so comparing it tells a repaint from an idle
  // frame without comparing the colours.
  const uint64_t version = mesh->ColorVersion();
  k.Frames(1);
  EXPECT_EQ(mesh->ColorVersion(), version);  // nothing moved, nothing repainted
  k.device->Orbit(40, 0);
  k.Frames(1);
  EXPECT_GT(mesh->ColorVersion(), version);
}

// A picture with a vertex every few pixels keeps the boards' gaps and the rug's rings sharp; it
// follows the window when it changes size.
TEST(ARKit, BackgroundGridFollowsTheScreenWhenGivenACellSize) {
  Kit k;
  auto* plane = k.scene->CreateGameObject("Background", k.device->transform())->AddComponent<ARBackgroundPlane>();
  plane->cellPixels = 4;
  struct Case {
    int width, height, columns, rows;
  };
  // One cell per 4 pixels: 720 / 4 = 180 and 1280 / 4 = 320. The last case would need 1000 by 750
  // cells and is held at 512 on each side.
  for (const Case& c : {Case{720, 1280, 180, 320}, Case{800, 800, 200, 200}, Case{4000, 3000, 512, 512}}) {
    Screen::SetSize(c.width, c.height);
    k.Frames(1);
    EXPECT_EQ(plane->columns, c.columns) << c.width;
    EXPECT_EQ(plane->rows, c.rows) << c.height;
    EXPECT_EQ(plane->mesh()->vertexCount(), size_t(c.columns + 1) * size_t(c.rows + 1));
  }
  // The Kit's destructor leaves the screen size alone, so the 4000 by 3000 of the last case would
  // otherwise stay for later tests.
  Screen::Reset();
}

TEST(SceneOperation, LoadsAndUnloadsByNameOverTheNextFrames) {
  Time::Reset();
  Scene scene;
  // The call only queues the work: the handle is not done and the scene is still empty until a
  // frame has run.
  auto load = SceneOperation::LoadSceneAsync("AR", scene);
  EXPECT_FALSE(load->isDone());
  EXPECT_EQ(scene.ObjectCount(), 0u);
  scene.Frame(kFrame);
  ASSERT_TRUE(load->isDone());
  EXPECT_FALSE(load->failed());
  EXPECT_FALSE(load->roots().empty());
  EXPECT_EQ(SceneOperation::LoadedCount("AR", scene), 1);
  // Taken while the scene is loaded and checked after the unload, so the zero found then is known
  // to come from removing real objects.
  const size_t count = scene.ObjectCount();

  auto unload = SceneOperation::UnloadSceneAsync("AR", scene);
  EXPECT_FALSE(unload->isDone());
  scene.Frame(kFrame);
  EXPECT_TRUE(unload->isDone());
  EXPECT_EQ(scene.ObjectCount(), 0u);
  EXPECT_EQ(SceneOperation::LoadedCount("AR", scene), 0);
  EXPECT_GT(count, 5u);

  LogCapture log;
  auto again = SceneOperation::UnloadSceneAsync("AR", scene);
  auto missing = SceneOperation::LoadSceneAsync("NoSuchScene", scene);
  scene.Frame(kFrame);
  // A failed operation still reports itself done, so code waiting on isDone does not wait forever;
  // failed tells the two endings apart.
  EXPECT_TRUE(again->isDone() && again->failed());
  EXPECT_TRUE(missing->isDone() && missing->failed());
  EXPECT_TRUE(log.Contains("is not loaded", LogLevel::Warning));
  EXPECT_TRUE(log.Contains("NoSuchScene", LogLevel::Error));
}

// The bench tool loads the scene at once and starts the kit.
TEST(ARTEster, LoadsTheSceneAtOnce) {
  Time::Reset();
  ARRuntime::Reset();
  Scene scene;
  auto* tester = scene.CreateGameObject("Tester")->AddComponent<ARTEster>();
  tester->scene = "AR";
  tester->Test();
  // Counted before any frame has run, unlike the asynchronous load above, which needs one. The
  // runtime still takes a frame to start, with the camera that came with the scene.
  EXPECT_EQ(SceneOperation::LoadedCount("AR", scene), 1);
  EXPECT_EQ(ARRuntime::initState(), ARRuntime::InitState::INITIALIZING);
  scene.Frame(kFrame);
  EXPECT_TRUE(ARRuntime::IsStarted());
  // The same order as in the Kit's destructor: objects first, then the runtime they use.
  scene.Clear();
  ARRuntime::Reset();
}

TEST(AndroidPermissions, AnswersOnceAndRemembers) {
  AndroidPermissions::Reset();
  std::vector<std::string> heard;
  // The callbacks run inside RequestUserPermission when an answer is set in advance, so the list
  // can be checked without running frames.
  AndroidPermissions::Callbacks cb;
  cb.PermissionGranted = [&](const std::string& p) { heard.push_back("granted " + p); };
  cb.PermissionDenied = [&](const std::string& p) { heard.push_back("denied " + p); };
  cb.PermissionDeniedAndDontAskAgain = [&](const std::string& p) { heard.push_back("never " + p); };
  AndroidPermissions::SetAnswer(AndroidPermissions::Answer::Deny);
  AndroidPermissions::RequestUserPermission("cam", cb);
  EXPECT_FALSE(AndroidPermissions::HasUserAuthorizedPermission("cam"));
  AndroidPermissions::SetAnswer(AndroidPermissions::Answer::DenyAndDontAskAgain);
  AndroidPermissions::RequestUserPermission("cam", cb);
  AndroidPermissions::SetAnswer(AndroidPermissions::Answer::Grant);
  AndroidPermissions::RequestUserPermission("cam", cb);  // refused at once, no dialog
  AndroidPermissions::RequestUserPermission("mic", cb);
  AndroidPermissions::RequestUserPermission("mic", cb);  // granted already, no dialog
  EXPECT_EQ(heard, (std::vector<std::string>{"denied cam", "never cam", "never cam", "granted mic", "granted mic"}));
  // Five requests but three questions: cam twice and mic once. The third cam request and the
  // second mic request were answered from memory, yet each still called its callback.
  EXPECT_EQ(AndroidPermissions::RequestCount(), 3);
  EXPECT_TRUE(AndroidPermissions::HasUserAuthorizedPermission("mic"));
  AndroidPermissions::Reset();
}
