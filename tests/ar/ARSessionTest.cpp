#include <gtest/gtest.h>

#include "ARWorld.h"
#include "ar/UIArLayer.h"
#include "engine/base/Log.h"
#include "engine/ui/Toggle.h"
#include "shell/AppController.h"
#include "ui/UIMenu.h"

using namespace Engine;

namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
void ExpectSameRotation(const Quaternion& a, const Quaternion& b) {
  EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-5f);
}
void ExpectSameMatrix(const Matrix4x4& a, const Matrix4x4& b) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(a[c][r], b[c][r], 1e-5f) << c << "," << r;
}

// The kit starts a frame before the director hands over: pointing the device at the ceiling
// then keeps the session searching.
void LookUpWhenKitStarts(ARWorld& w) {
  ARRuntime::onStarted().AddListener([] {
    if (auto* d = ARCameraDevice::Active()) d->LookAt(d->devicePosition() + Vector3(0, 1, 0.3f));
  });
  (void)w;
}

}  // namespace

TEST(ARSession, StartLoadsTheSceneSwitchesTheCamerasAndPlacesTheModel) {
  ARWorld w;
  w.Play();
  LogCapture log;
  w.director->StartAr();
  // Loading: nothing is on yet.
  EXPECT_FALSE(w.director->IsArOn());
  EXPECT_TRUE(w.director->IsStarting());
  EXPECT_FALSE(w.arRef->activeSelf());
  EXPECT_TRUE(log.Contains("StartAr", LogLevel::Info));
  EXPECT_TRUE(log.Contains("Init AR", LogLevel::Info));
  EXPECT_EQ(ARRuntime::initState(), ARRuntime::InitState::INITIALIZING);

  ASSERT_TRUE(w.RunUntil([&] { return w.director->IsArOn(); }, 1));
  EXPECT_EQ(w.starts, 1);
  EXPECT_TRUE(w.arRef->activeSelf());
  EXPECT_EQ(w.ArScenesLoaded(), 1);
  EXPECT_EQ(w.AllInScene<ARController>().size(), 1u);
  EXPECT_EQ(w.cam->clearFlags, CameraClearFlags::Nothing);
  EXPECT_FALSE(w.cam->IsLayerVisible(w.Controller()->arLayer));
  EXPECT_EQ(w.Controller()->arLayer, ARController::NameToLayer("AR"));

  ASSERT_TRUE(w.RunUntil([&] { return w.Placed(); }, 1));
  ARController* c = w.Controller();
  EXPECT_TRUE(w.director->IsTracking());
  EXPECT_TRUE(c->camFollower->enabled());
  EXPECT_FALSE(c->planeFinder->gameObject()->activeSelf());
  ASSERT_NE(c->EmulatorGroundPlane(), nullptr);
  EXPECT_FALSE(c->EmulatorGroundPlane()->activeSelf());
  EXPECT_EQ(ARRuntime::initState(), ARRuntime::InitState::INITIALIZED);
  EXPECT_EQ(c->GetProvider(), int32_t(ARRuntime::FusionProvider::EMULATOR));
  w.Frames(2);
  ASSERT_TRUE(c->bgPlane);
  EXPECT_EQ(c->bgPlane->gameObject()->layer, c->arLayer);
  EXPECT_EQ(c->GetPlaneTrackingStatus(), int32_t(TrackingStatus::TRACKED));
  // The model stands where the real camera looks: the anchor at the game's origin is in the
  // middle of the picture.
  Vector3 v = c->arCam->WorldToViewportPoint(c->anchor->transform()->position());
  EXPECT_NEAR(v.x, 0.5f, 1e-3f);
  EXPECT_NEAR(v.y, 0.5f, 1e-3f);
}

// Game camera = A + (C - A) / cameraScale, rotation and projection of the AR camera.
TEST(ARSession, GameCameraFollowsTheArCameraScaledAroundTheAnchor) {
  ARWorld w;
  w.Play();
  ASSERT_TRUE(w.StartAndPlace());
  ARController* c = w.Controller();
  Transform* anchor = c->camFollower->anchor.get();
  ASSERT_NE(anchor, nullptr);
  const Vector3 a = anchor->position();
  struct Case { float scale; Vector3 fromAnchor; };
  for (Case k : {Case{2, {0, 0, -2}}, Case{1, {0.5f, 1.2f, -1.5f}}, Case{0.3f, {-0.8f, 0.6f, -1.4f}}}) {
    SCOPED_TRACE(k.scale);
    c->camFollower->cameraScale = k.scale;
    ARCameraDevice* d = w.Device();
    d->SetDevicePose(d->WorldToRoom(a + k.fromAnchor), IdentityRotation());
    d->LookAt(d->WorldToRoom(a));
    w.Frames(1);
    const Vector3 camPos = c->arCam->transform()->position();
    ExpectNear(camPos, a + k.fromAnchor);
    ExpectNear(w.cam->transform()->position(), a + k.fromAnchor / k.scale);
    ExpectSameRotation(w.cam->transform()->rotation(), c->arCam->transform()->rotation());
    ExpectSameMatrix(w.cam->projectionMatrix(), c->arCam->projectionMatrix());
  }
  // Scale 2, the real camera 2 units from the anchor: the game camera 1 unit away, same way.
  c->camFollower->cameraScale = 2;
  w.Frames(1);
  ExpectNear(w.cam->transform()->position(), a + Vector3(-0.8f, 0.6f, -1.4f) / 2.0f);
}

TEST(ARSession, StopPutsTheGameCameraBackAndUnloadsTheScene) {
  ARWorld w;
  w.Play();
  const Vector3 pos = w.cam->transform()->position();
  const Quaternion rot = w.cam->transform()->rotation();
  const Matrix4x4 proj = w.cam->projectionMatrix();
  const CameraClearFlags clear = w.cam->clearFlags;
  ASSERT_TRUE(w.StartAndPlace());
  ARController* c = w.Controller();
  w.Device()->Orbit(30, 10);
  w.Frames(2);
  ASSERT_GT(glm::length(w.cam->transform()->position() - pos), 0.1f);

  w.director->StopAr();
  EXPECT_EQ(w.stops, 1);
  EXPECT_FALSE(w.director->IsArOn());
  EXPECT_FALSE(w.director->IsTracking());
  EXPECT_FALSE(w.arRef->activeSelf());
  EXPECT_FALSE(c->Placed());
  EXPECT_FALSE(c->started);
  EXPECT_FALSE(c->camFollower->enabled());
  ExpectNear(w.cam->transform()->position(), pos);
  ExpectSameRotation(w.cam->transform()->rotation(), rot);
  ExpectSameMatrix(w.cam->projectionMatrix(), proj);
  // It builds its projection from its own fields again, and draws its own background.
  EXPECT_FALSE(w.cam->HasProjectionOverride());
  EXPECT_EQ(w.cam->clearFlags, clear);
  EXPECT_EQ(w.cam->cullingMask, -1);

  w.Frames(3);
  EXPECT_EQ(w.ArScenesLoaded(), 0);
  EXPECT_TRUE(w.AllInScene<ARController>().empty());
  EXPECT_TRUE(w.AllInScene<ARCameraDevice>().empty());
  EXPECT_FALSE(ARRuntime::IsStarted());
  // The camera stays where it was put once the follower is gone.
  ExpectNear(w.cam->transform()->position(), pos);
}

TEST(ARSession, StopWhileOffDoesNothingAndStartWhileOnStartsAFreshSession) {
  ARWorld w;
  w.Play();
  w.director->StopAr();
  w.Frames(2);
  EXPECT_EQ(w.stops, 0);
  EXPECT_EQ(w.starts, 0);

  ASSERT_TRUE(w.StartAndPlace());
  ARController* first = w.Controller();
  w.director->StartAr();
  EXPECT_EQ(w.stops, 1);  // the running session stopped first
  EXPECT_FALSE(w.director->IsArOn());
  ASSERT_TRUE(w.RunUntil([&] { return w.Placed(); }, 2));
  EXPECT_NE(w.Controller(), first);
  EXPECT_EQ(w.starts, 2);
  w.Frames(2);
  EXPECT_EQ(w.ArScenesLoaded(), 1);
  EXPECT_EQ(w.AllInScene<ARController>().size(), 1u);
  EXPECT_EQ(w.AllInScene<ARCameraDevice>().size(), 1u);
}

// A second start while the scene loads, or a stop then (the player leaving the level), must
// not leave two AR scenes or a session nobody asked for.
TEST(ARSession, StartsAndStopsDuringTheLoad) {
  {
    ARWorld w;
    w.Play();
    w.director->StartAr();
    w.director->StartAr();
    ASSERT_TRUE(w.RunUntil([&] { return w.Placed(); }, 2));
    w.Frames(2);
    EXPECT_EQ(w.starts, 1);
    EXPECT_EQ(w.ArScenesLoaded(), 1);
  }
  {
    ARWorld w;
    w.Play();
    w.director->StartAr();
    w.director->StopAr();
    w.Frames(10);
    EXPECT_FALSE(w.director->IsArOn());
    EXPECT_FALSE(w.director->IsStarting());
    EXPECT_EQ(w.starts, 0);
    EXPECT_EQ(w.stops, 0);
    EXPECT_EQ(w.ArScenesLoaded(), 0);
    EXPECT_TRUE(w.AllInScene<ARController>().empty());
    EXPECT_EQ(w.cam->clearFlags, CameraClearFlags::Skybox);
  }
  {
    ARWorld w;
    w.Play();
    w.director->StartAr();
    w.director->gameObject()->SetActive(false);
    w.Frames(4);
    EXPECT_EQ(w.ArScenesLoaded(), 0);
    w.director->gameObject()->SetActive(true);
    EXPECT_FALSE(w.director->IsStarting());
    EXPECT_TRUE(w.StartAndPlace());
  }
}

TEST(ARSession, AMissingArSceneLeavesArOff) {
  ARWorld w;
  w.director->arSceneName = "NoSuchScene";
  LogCapture log;
  w.director->StartAr();
  w.Frames(5);
  EXPECT_TRUE(log.Contains("NoSuchScene", LogLevel::Error));
  EXPECT_FALSE(w.director->IsArOn());
  EXPECT_FALSE(w.director->IsStarting());
  EXPECT_EQ(w.starts, 0);
  // A later start with the right name works.
  w.director->arSceneName = "AR";
  EXPECT_TRUE(w.StartAndPlace());
}

TEST(ARSession, TrackingFollowsTheAnchorUntilPlacedThenStays) {
  ARWorld w;
  w.Play();
  LookUpWhenKitStarts(w);
  w.director->StartAr();
  ASSERT_TRUE(w.RunUntil([&] { return w.director->IsArOn(); }, 1));
  w.Frames(3);
  ARController* c = w.Controller();
  EXPECT_FALSE(c->Placed());
  EXPECT_EQ(c->GetPlaneTrackingStatus(), int32_t(TrackingStatus::NO_POSE));
  EXPECT_FALSE(w.director->IsTracking());
  EXPECT_TRUE(c->planeFinder->gameObject()->activeSelf());  // the kit has started
  EXPECT_TRUE(c->planeFinder->HasPendingHitTest());
  ASSERT_NE(c->EmulatorGroundPlane(), nullptr);
  EXPECT_TRUE(c->EmulatorGroundPlane()->activeSelf());
  const Vector3 searchingPos = w.cam->transform()->position();

  // The floor comes into view: the waiting hit test lands and the model is placed.
  ARCameraDevice* d = w.Device();
  d->LookAt({0.3f, 0, 0.4f});
  ASSERT_TRUE(w.RunUntil([&] { return c->Placed(); }, 1));
  EXPECT_TRUE(w.director->IsTracking());
  // The follower only drives the camera from placement on.
  ExpectNear(searchingPos, CoreGameWorld().cam->transform()->position());

  // Looking away loses the anchor; the session still counts as tracking.
  d->LookAt(d->devicePosition() + Vector3(0, 1, 0.2f));
  w.Frames(2);
  EXPECT_EQ(c->GetPlaneTrackingStatus(), int32_t(TrackingStatus::NO_POSE));
  EXPECT_FALSE(c->IsTracking());
  EXPECT_TRUE(w.director->IsTracking());
  // A later hit test changes nothing once placed.
  c->HitTest({270, 480});
  EXPECT_FALSE(c->planeFinder->HasPendingHitTest());
}

TEST(ARSession, HideArIndicatorKeepsTheSessionAndToggleSwitches) {
  ARWorld w;
  w.Play();
  ASSERT_TRUE(w.StartAndPlace());
  w.director->HideArIndicator();
  EXPECT_FALSE(w.arRef->activeSelf());
  EXPECT_TRUE(w.director->IsArOn());
  EXPECT_TRUE(w.director->IsTracking());
  w.director->ToggleAr();
  EXPECT_FALSE(w.director->IsArOn());
  EXPECT_EQ(w.stops, 1);
  w.director->ToggleAr();
  EXPECT_TRUE(w.RunUntil([&] { return w.Placed(); }, 2));
  EXPECT_EQ(w.starts, 2);
}

// On Android the camera needs the player's leave; refusals leave AR off with no event.
TEST(ARSession, CameraPermissionOnAndroid) {
  using A = AndroidPermissions::Answer;
  struct Case { A answer; bool on; const char* line; };
  for (Case k : {Case{A::Grant, true, nullptr}, Case{A::Deny, false, "Permission denied by user"},
                 Case{A::DenyAndDontAskAgain, false, "Permission denied by user, don't ask again"}}) {
    SCOPED_TRACE(int(k.answer));
    ARWorld w;
    w.Play();
    Application::SetPlatform(RuntimePlatform::Android);
    AndroidPermissions::SetAnswer(k.answer);
    LogCapture log;
    w.director->StartAr();
    EXPECT_EQ(AndroidPermissions::RequestCount(), 1);
    w.Frames(6);
    EXPECT_EQ(w.director->IsArOn(), k.on);
    EXPECT_EQ(w.starts, k.on ? 1 : 0);
    EXPECT_EQ(w.stops, 0);
    if (k.line) {
      EXPECT_TRUE(log.Contains(k.line, LogLevel::Info));
      EXPECT_FALSE(log.Contains("Init AR"));
      EXPECT_EQ(w.ArScenesLoaded(), 0);
    }
  }
}

TEST(ARSession, PermissionAnsweredLaterAndAlreadyGranted) {
  ARWorld w;
  w.Play();
  Application::SetPlatform(RuntimePlatform::Android);
  AndroidPermissions::SetAnswer(AndroidPermissions::Answer::Wait);
  w.director->StartAr();
  w.Frames(3);
  EXPECT_TRUE(AndroidPermissions::HasPendingRequest());
  EXPECT_FALSE(w.director->IsArOn());
  AndroidPermissions::Respond(AndroidPermissions::Answer::Grant);
  EXPECT_TRUE(w.RunUntil([&] { return w.Placed(); }, 2));
  // Granted once, it is not asked again.
  w.director->StopAr();
  w.director->StartAr();
  EXPECT_TRUE(w.RunUntil([&] { return w.Placed(); }, 2));
  EXPECT_EQ(AndroidPermissions::RequestCount(), 1);
}

// ---- the AR controls of the in-game screen ----

struct ArLayerWorld : ARWorld {
  AppController* app = nullptr;
  UIArLayer* layer = nullptr;
  UI::Toggle* toggle = nullptr;
  GameObject *hint = nullptr, *help = nullptr, *popup = nullptr;
  PersistentCall helpCall;

  explicit ArLayerWorld(bool directorKnown = true) {
    // The app controller only as the layer reaches the director through it; it never runs.
    GameObject* appGo = scene->CreateGameObject("App");
    appGo->SetActive(false);
    app = appGo->AddComponent<AppController>();
    app->arDirector = directorKnown ? director : nullptr;

    GameObject* go = scene->CreateGameObject("AR Layer");
    go->SetActive(false);
    hint = scene->CreateGameObject("Not Found", go->transform());
    help = scene->CreateGameObject("Help", go->transform());
    popup = scene->CreateGameObject("Help Popup", go->transform());
    popup->SetActive(false);
    GameObject* t = scene->CreateGameObject("Toggle", go->transform());
    toggle = t->AddComponent<UI::Toggle>();
    toggle->SetIsOnWithoutNotify(false);
    layer = go->AddComponent<UIArLayer>();
    layer->arNotFound = hint;
    layer->arHelpButton = help;
    layer->arHelpPopup = popup->AddComponent<UIMenu>();
    layer->arToggle = toggle;
    // Bound as the screen's data binds them.
    toggle->onValueChanged.persistentCalls.push_back({layer, "ToggleAr", ""});
    helpCall = {layer, "ArHelp", ""};
    go->SetActive(true);
    layer->Setup(app);
  }
};

TEST(UIArLayer, SwitchStartsAndStopsOnlyOnAChange) {
  ArLayerWorld w;
  w.Play();
  w.layer->ToggleAr(false);  // off while off
  w.Frames(3);
  EXPECT_EQ(w.starts + w.stops, 0);
  w.toggle->SetIsOn(true);
  ASSERT_TRUE(w.RunUntil([&] { return w.Placed(); }, 2));
  w.layer->ToggleAr(true);  // on while on
  w.Frames(3);
  EXPECT_EQ(w.starts, 1);
  EXPECT_EQ(w.stops, 0);
  EXPECT_TRUE(w.director->IsArOn());

  // A stop from elsewhere (the player leaving the level) turns the switch off without
  // starting anything.
  w.director->StopAr();
  EXPECT_FALSE(w.toggle->isOn());
  w.Frames(3);
  EXPECT_EQ(w.stops, 1);
  EXPECT_EQ(w.starts, 1);
  EXPECT_FALSE(w.director->IsArOn());
  EXPECT_FALSE(w.director->IsStarting());

  // A start from elsewhere turns the switch on, and nothing else happens.
  w.director->StartAr();
  ASSERT_TRUE(w.RunUntil([&] { return w.Placed(); }, 2));
  EXPECT_TRUE(w.toggle->isOn());
  w.Frames(3);
  EXPECT_EQ(w.starts, 2);
  EXPECT_EQ(w.stops, 1);
  w.toggle->SetIsOn(false);
  EXPECT_FALSE(w.director->IsArOn());
}

TEST(UIArLayer, HintOnlyWhilePlayingWithoutTrackingAndHelpWhileOn) {
  ArLayerWorld w;
  w.Frames(1);
  EXPECT_FALSE(w.hint->activeSelf());
  EXPECT_FALSE(w.help->activeSelf());
  LookUpWhenKitStarts(w);
  // Warm-up: no hint even without tracking.
  w.core->Warmup(w.levelTemplate, nullptr);
  w.director->StartAr();
  ASSERT_TRUE(w.RunUntil([&] { return w.director->IsArOn(); }, 1));
  w.Frames(2);
  EXPECT_FALSE(w.director->IsTracking());
  EXPECT_FALSE(w.hint->activeSelf());
  EXPECT_TRUE(w.help->activeSelf());

  w.core->Go();
  w.Frames(2);
  ASSERT_EQ(w.core->CurrentState(), w.core->GS_STARTED.get());
  EXPECT_TRUE(w.hint->activeSelf());

  // The level ending hides it.
  w.core->CompleteLevel();
  w.Frames(2);
  ASSERT_NE(w.core->CurrentState(), w.core->GS_STARTED.get());
  EXPECT_FALSE(w.hint->activeSelf());

  InvokePersistentCall(w.helpCall);
  EXPECT_TRUE(w.popup->activeSelf());
  w.director->StopAr();
  w.Frames(1);
  EXPECT_FALSE(w.help->activeSelf());
}

// The director may come after the screens were set up.
TEST(UIArLayer, ListensToADirectorPluggedInLater) {
  ArLayerWorld w(false);
  w.Frames(1);
  w.app->arDirector = w.director;
  w.Frames(1);
  w.toggle->SetIsOn(true);
  ASSERT_TRUE(w.RunUntil([&] { return w.Placed(); }, 2));
  w.director->StopAr();
  EXPECT_FALSE(w.toggle->isOn());
}

// The switch is the player's: flicked off while the session loads or while the camera is asked
// for, nothing comes up; a refused camera turns it back off; a session that stops or starts by
// itself moves it without a value change (the click sound listens to those).
TEST(UIArLayer, SwitchOffWhileStartingAndRefusedCameraLeaveArOff) {
  {
    ArLayerWorld w;
    w.Play();
    int changes = 0;
    w.toggle->onValueChanged.AddListener([&](bool) { ++changes; });
    w.toggle->SetIsOn(true);
    ASSERT_TRUE(w.director->IsStarting());
    w.toggle->SetIsOn(false);  // while the AR scene loads
    w.Frames(10);
    EXPECT_FALSE(w.director->IsArOn());
    EXPECT_FALSE(w.toggle->isOn());
    EXPECT_EQ(w.starts, 0);
    EXPECT_EQ(w.ArScenesLoaded(), 0);
    EXPECT_EQ(changes, 2) << "only the player's two flicks";
    // On again: a session comes up, and the switch agrees without a change of its own.
    w.toggle->SetIsOn(true);
    ASSERT_TRUE(w.RunUntil([&] { return w.Placed(); }, 2));
    w.director->StopAr();  // the player leaving the level
    EXPECT_FALSE(w.toggle->isOn());
    w.director->StartAr();  // a start from elsewhere
    ASSERT_TRUE(w.RunUntil([&] { return w.Placed(); }, 2));
    EXPECT_TRUE(w.toggle->isOn());
    EXPECT_EQ(changes, 3) << "the session's own stop and start made no change of value";
  }
  using A = AndroidPermissions::Answer;
  for (A answer : {A::Deny, A::DenyAndDontAskAgain}) {
    SCOPED_TRACE(int(answer));
    ArLayerWorld w;
    w.Play();
    Application::SetPlatform(RuntimePlatform::Android);
    AndroidPermissions::SetAnswer(answer);
    w.toggle->SetIsOn(true);
    w.Frames(6);
    EXPECT_FALSE(w.director->IsArOn());
    EXPECT_FALSE(w.toggle->isOn()) << "a refused camera leaves no switch on with no session";
    // The next flick asks again (the plug-in answers at once after "don't ask again").
    w.toggle->SetIsOn(true);
    w.Frames(2);
    if (answer == A::Deny) {
      EXPECT_EQ(AndroidPermissions::RequestCount(), 2);
    }
    EXPECT_FALSE(w.toggle->isOn());
  }
  {
    ArLayerWorld w;
    w.Play();
    Application::SetPlatform(RuntimePlatform::Android);
    AndroidPermissions::SetAnswer(A::Wait);
    w.toggle->SetIsOn(true);
    w.Frames(2);
    ASSERT_TRUE(AndroidPermissions::HasPendingRequest());
    EXPECT_TRUE(w.director->IsStarting());
    w.toggle->SetIsOn(false);  // while the question is up
    AndroidPermissions::Respond(A::Grant);
    w.Frames(10);
    EXPECT_FALSE(w.director->IsArOn());
    EXPECT_EQ(w.ArScenesLoaded(), 0);
    EXPECT_FALSE(w.toggle->isOn());
  }
}

// A scene that cannot be loaded turns the switch back off too.
TEST(UIArLayer, AFailedStartTurnsTheSwitchOff) {
  ArLayerWorld w;
  w.Play();
  w.director->arSceneName = "NoSuchScene";
  w.toggle->SetIsOn(true);
  w.Frames(5);
  EXPECT_FALSE(w.toggle->isOn());
  EXPECT_EQ(w.stops, 0) << "nothing had started";
}
