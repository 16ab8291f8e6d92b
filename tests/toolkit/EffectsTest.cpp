/*
 * Plays effects from templates and checks the copies, then tests small camera and scene helpers.
 * The effect tests share a fixture: it sets up a pool manager in the scene, and its helpers build
 * templates in the resource store, outside that scene. PlayInstance turns a template into a
 * placed, playing copy, and releasing the copy to the pool lets a later play use it again. The
 * helper tests need no pools and build a scene each. Every test resets the clock before it creates
 * objects, because time is global state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "toolkit/audio/SFXInstance.h"
#include "toolkit/effects/CameraUtils.h"
#include "toolkit/effects/FX.h"
#include "toolkit/effects/FXCamAnimator.h"
#include "toolkit/effects/FacingCamera.h"
#include "toolkit/effects/PlaceBetween.h"
#include "toolkit/effects/SortingLayer.h"
#include "toolkit/pooling/PooledObject.h"
#include "toolkit/pooling/PoolsManager.h"

using namespace Engine;
using Kesto::Toolkit::CameraUtils;
using Kesto::Toolkit::FacingCamera;
using Kesto::Toolkit::FX;
using Kesto::Toolkit::FXCamAnimator;
using Kesto::Toolkit::PlaceBetween;
using Kesto::Toolkit::SFXInstance;
using Kesto::Toolkit::SortingLayer;
using Kesto::Toolkit::Pooling::PooledObject;
using Kesto::Toolkit::Pooling::PoolsManager;

namespace {

// The controller has one state and no transition that could use up the trigger, so once fired it
// stays set and a test can read it back with GetBool.
std::shared_ptr<AnimatorController> ControllerWithTrigger(const std::string& trigger) {
  auto c = std::make_shared<AnimatorController>();
  AnimatorControllerParameter p;
  p.name = trigger;
  p.type = AnimatorControllerParameterType::Trigger;
  c->parameters.push_back(p);
  AnimatorState idle;
  idle.name = "Idle";
  c->states.push_back(idle);
  return c;
}

// A quaternion and its negative describe the same rotation, so the sign of the dot product is
// dropped: -1 and 1 both count as equal. Both inputs must have unit length.
bool SameRotation(const Quaternion& a, const Quaternion& b) {
  return std::fabs(std::fabs(glm::dot(a, b)) - 1.0f) < 1e-5f;
}

bool Near(const Vector3& a, const Vector3& b) { return glm::length(a - b) < 1e-4f; }

class EffectsTest : public ::testing::Test {
protected:
  void SetUp() override {
    Time::Reset();
    Application::SetPlaying(true);
    GameObject* pools = scene.CreateGameObject("Pools");
    // Adding a component to an active object wakes it at once. The object is therefore off while
    // the manager is added, and switching it on wakes the manager with poolsContainer already set.
    pools->SetActive(false);
    auto* m = pools->AddComponent<PoolsManager>();
    m->poolsContainer = scene.CreateGameObject("PoolsContainer", pools->transform())->transform();
    pools->SetActive(true);
  }
  // Templates live in the shared resource store and not in the fixture's scene, so they would
  // outlast the test if they were not destroyed here.
  void TearDown() override {
    for (GameObject* t : templates) Resources::TemplateStore().DestroyImmediate(t);
  }

  // Records the root for TearDown. Child objects of a template are created directly in the store
  // and are not listed, as they belong to their root.
  GameObject* Template(const std::string& name) {
    GameObject* t = Resources::TemplateStore().CreateGameObject(name);
    templates.push_back(t);
    return t;
  }

  static ParticleSystem* System(GameObject* go) {
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->main.playOnAwake = false;  // only FX may start it
    return ps;
  }

  // A pooled burst with everything an effect can carry: animator, main and extra systems, sound.
  FX* FullTemplate(const std::string& cameraTrigger = "") {
    GameObject* t = Template("Burst");
    t->AddComponent<PooledObject>();
    auto* fx = t->AddComponent<FX>();
    auto* anim = t->AddComponent<Animator>();
    anim->controller = ControllerWithTrigger("Play");
    fx->animator = anim;
    fx->particles = System(Resources::TemplateStore().CreateGameObject("Main", t->transform()));
    fx->particlesArray.push_back(System(Resources::TemplateStore().CreateGameObject("Sparks", t->transform())));
    // The sound is a template of its own, not a child of the burst. A played copy gets its own
    // instance of it, while the burst template keeps none.
    GameObject* pop = Template("Pop");
    pop->AddComponent<AudioSource>()->playOnAwake = false;
    fx->soundFx.customTemplate = pop->AddComponent<SFXInstance>();
    fx->cameraTrigger = cameraTrigger;
    return fx;
  }

  Camera* MainCamera() {
    GameObject* go = scene.CreateGameObject("Camera");
    // The tag is what makes this the main camera; a test that wants the effect to find no camera
    // simply doesn't call this helper.
    go->tag = Camera::MainCameraTag;
    return go->AddComponent<Camera>();
  }

  std::vector<GameObject*> templates;
  Scene scene;
};

TEST_F(EffectsTest, PlayedCopyIsPlacedOnTheSpawnerAndStartsEverything) {
  FX* templ = FullTemplate();
  // Spawner and parents sit under rotated, moved parents, so local and world poses differ.
  Transform* level = scene.CreateGameObject("Level")->transform();
  // With this turn and offset the spawner's local (1, 2, 3) becomes (8, 2, -1) in the world, so a
  // copy placed with local values by mistake would fail the checks.
  level->localPosition = Vector3(5, 0, 0);
  level->SetLocalEulerAngles(Vector3(0, 90, 0));
  Transform* spawner = scene.CreateGameObject("Ball", level)->transform();
  spawner->localPosition = Vector3(1, 2, 3);
  spawner->SetLocalEulerAngles(Vector3(30, 0, 10));
  Transform* other = scene.CreateGameObject("Other", level)->transform();
  other->localPosition = Vector3(0, -4, 0);
  Transform* fallback = scene.CreateGameObject("Fallback")->transform();
  fallback->localPosition = Vector3(0, 7, 0);
  fallback->SetLocalEulerAngles(Vector3(0, 0, 45));

  // The first three transforms are the inputs and the last two the expected results. Parent and
  // pose are separate because a copy can hang under one object while standing at another; a null
  // expected pose means the world origin without rotation.
  struct Case {
    const char* label;
    Transform *spawner, *parent, *defaultCont;
    Transform *expectedParent, *expectedPose;
  };
  const Case cases[] = {
      {"spawner only", spawner, nullptr, nullptr, spawner, spawner},
      {"spawner and other parent", spawner, other, nullptr, other, spawner},
      {"default spawner", nullptr, nullptr, fallback, fallback, fallback},
      {"given spawner beats the default", spawner, nullptr, fallback, spawner, spawner},
      {"nothing: scene origin", nullptr, nullptr, nullptr, nullptr, nullptr},
      // With a parent but no spawner at all the copy stays at the parent's origin.
      {"parent without spawner", nullptr, other, nullptr, other, other},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Written on the template, which all cases share, so each pass must set it again, also to
    // null, or the previous case's default would leak into the next.
    templ->defaultSpawningCont = c.defaultCont;
    FX* copy = templ->PlayInstance(c.spawner, c.parent);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, templ);
    EXPECT_TRUE(copy->gameObject()->activeInHierarchy());
    EXPECT_EQ(copy->transform()->parent(), c.expectedParent);
    Vector3 pos = c.expectedPose ? c.expectedPose->position() : Vector3(0, 0, 0);
    Quaternion rot = c.expectedPose ? c.expectedPose->rotation() : IdentityRotation();
    EXPECT_TRUE(Near(copy->transform()->position(), pos));
    EXPECT_TRUE(SameRotation(copy->transform()->rotation(), rot));

    // The copy's own parts play, not the template's.
    ASSERT_TRUE(copy->animator && copy->particles && copy->particlesArray.size() == 1 && copy->particlesArray[0]);
    EXPECT_TRUE(copy->particles->transform()->IsChildOf(copy->transform()));
    EXPECT_TRUE(copy->animator->GetBool("Play"));
    EXPECT_TRUE(copy->particles->isPlaying());
    EXPECT_TRUE(copy->particlesArray[0]->isPlaying());
    // Guards against copied references that still point into the template: in that case the
    // template's system would start and the copy would stay silent.
    EXPECT_FALSE(templ->particles->isPlaying());
    ASSERT_NE(copy->SfxInstance(), nullptr);
    EXPECT_EQ(copy->SfxInstance()->transform()->parent(), copy->transform());
    EXPECT_EQ(templ->SfxInstance(), nullptr);

    copy->StopParticles();
    EXPECT_FALSE(copy->particles->isPlaying());
    EXPECT_FALSE(copy->particlesArray[0]->isPlaying());
    // Returns the copy to the pool, so that later cases can get a used copy with an old parent and
    // pose. The checks above then also cover placing it anew and restarting its stopped particles.
    PoolsManager::ReleaseObject(copy->gameObject());
  }
}

// Two plays without a release must give two objects, since the first is still in use. After the
// release the pool has one free copy, and the next play must hand out exactly that one.
TEST_F(EffectsTest, SecondPlayMakesANewCopyUntilTheFirstIsReleased) {
  FX* templ = FullTemplate();
  Transform* spawner = scene.CreateGameObject("Spawner")->transform();
  FX* first = templ->PlayInstance(spawner, nullptr);
  FX* second = templ->PlayInstance(spawner, nullptr);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first, second);

  PoolsManager::ReleaseObject(first->gameObject());
  EXPECT_FALSE(first->particles->isPlaying()) << "switched off in the pool";
  Transform* elsewhere = scene.CreateGameObject("Elsewhere")->transform();
  elsewhere->localPosition = Vector3(3, 3, 3);
  FX* again = templ->PlayInstance(elsewhere, nullptr);
  EXPECT_EQ(again, first);
  // Nothing of the first use may remain: the reused copy has to move to the new spawner, take its
  // position, start its particles again and carry a sound instance under itself.
  EXPECT_EQ(again->transform()->parent(), elsewhere);
  EXPECT_TRUE(Near(again->transform()->position(), Vector3(3, 3, 3)));
  EXPECT_TRUE(again->particles->isPlaying());
  ASSERT_NE(again->SfxInstance(), nullptr);
  EXPECT_EQ(again->SfxInstance()->transform()->parent(), again->transform());
}

TEST_F(EffectsTest, CameraTriggerReachesTheMainCameraOnlyWhenItHasAnAnimatorHelper) {
  Camera* cam = MainCamera();
  FX* shaking = FullTemplate("Shake");
  {
    // The capture covers just this block, so it sees what is logged while the main camera exists
    // but has neither animator nor helper.
    LogCapture cap;
    ASSERT_NE(shaking->PlayInstance(nullptr, nullptr), nullptr);
    EXPECT_TRUE(cap.Entries().empty()) << "a camera without the helper is skipped silently";
  }

  auto* camAnim = cam->gameObject()->AddComponent<Animator>();
  camAnim->controller = ControllerWithTrigger("Shake");
  cam->gameObject()->AddComponent<FXCamAnimator>()->animator = camAnim;
  FX* quiet = Template("Quiet")->AddComponent<FX>();  // no trigger: the camera is left alone
  quiet->PlayInstance(nullptr, nullptr);
  // The quiet effect plays first on purpose. A fired trigger stays set in this controller, so
  // after the shaking effect this check could no longer tell the two apart.
  EXPECT_FALSE(camAnim->GetBool("Shake"));
  shaking->PlayInstance(nullptr, nullptr);
  EXPECT_TRUE(camAnim->GetBool("Shake"));
}

TEST_F(EffectsTest, BareEffectAndEmptyEffectPlayWithoutComplaint) {
  // Not pooled and with no optional part: still a playing copy, and nothing logged.
  FX* bare = Template("Bare")->AddComponent<FX>();
  Transform* spawner = scene.CreateGameObject("Spawner")->transform();
  LogCapture cap;
  FX* copy = FX::TryPlayInstance(bare, spawner, nullptr);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, bare);
  EXPECT_EQ(copy->transform()->parent(), spawner);
  EXPECT_EQ(copy->SfxInstance(), nullptr);
  // The static form accepts a null template and answers null, without a log entry, so callers with
  // an optional effect need no check of their own.
  EXPECT_EQ(FX::TryPlayInstance(nullptr, spawner, nullptr), nullptr);
  EXPECT_TRUE(cap.Entries().empty());
}

// The visible height at distance d is 2 * d * tan(fov / 2). With the camera at z -10, depth 5 and
// 60 degrees, d is 15 and the height 30 * tan30, about 17.32; the aspect of 0.5 halves that for
// the width.
TEST(CameraUtilsTest, FrustumSizesAndCameraDistance) {
  Time::Reset();
  Scene scene;
  Camera* cam = scene.CreateGameObject("Camera")->AddComponent<Camera>();
  cam->SetAspect(0.5f);
  const float tan30 = std::tan(30.0f * 3.14159265f / 180.0f);
  struct Case {
    Vector3 camPos;
    float fov, z, height;
  };
  const Case cases[] = {
      {{0, 0, -10}, 60, 0, 20 * tan30},
      {{0, 3, -10}, 60, 5, 30 * tan30},
      {{0, 0, 10}, 60, 0, 20 * tan30},  // distance, whichever side the camera is on
      {{0, 0, -4}, 90, 0, 8},
      {{0, 0, 2}, 60, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "cam z " << c.camPos.z << " fov " << c.fov << " z " << c.z);
    cam->transform()->localPosition = c.camPos;
    cam->fieldOfView = c.fov;
    EXPECT_NEAR(CameraUtils::GetFrustumHeightAtZ(cam, c.z), c.height, 1e-4f);
    EXPECT_NEAR(CameraUtils::GetFrustumWidthAtZ(cam, c.z), c.height * 0.5f, 1e-4f);
    // The bounds are centred on the camera's own height, not on zero: in the second case y is 3,
    // so top is about 11.66 and bottom about -5.66.
    CameraUtils::CamBounds b = CameraUtils::GetCamBounds(cam, c.z);
    EXPECT_NEAR(b.top, c.camPos.y + c.height * 0.5f, 1e-4f);
    EXPECT_NEAR(b.bottom, c.camPos.y - c.height * 0.5f, 1e-4f);
  }

  // The z found for a width gives back that width, with the camera in front of the depth.
  cam->fieldOfView = 60;
  // Width 6 at aspect 0.5 means height 12, hence a distance of 6 / tan30, about 10.39, and a
  // camera z of about -6.39.
  float camZ = CameraUtils::GetCamZForFrustumWidthAtZ(cam, 4, 6);
  EXPECT_LT(camZ, 4);
  cam->transform()->localPosition = Vector3(0, 0, camZ);
  EXPECT_NEAR(CameraUtils::GetFrustumWidthAtZ(cam, 4), 6, 1e-4f);
}

TEST(SceneHelpersTest, PlaceBetweenNeedsBothEnds) {
  Time::Reset();
  Scene scene;
  Transform* holder = scene.CreateGameObject("Holder")->transform();
  holder->localPosition = Vector3(10, 0, 0);
  holder->SetLocalEulerAngles(Vector3(0, 90, 0));
  Transform* a = scene.CreateGameObject("A", holder)->transform();
  a->localPosition = Vector3(0, 2, 0);
  Transform* b = scene.CreateGameObject("B")->transform();
  b->localPosition = Vector3(-4, 4, 6);
  auto* between = scene.CreateGameObject("Between", holder)->AddComponent<PlaceBetween>();
  between->transform()->localPosition = Vector3(1, 1, 1);
  // Kept in world space, to show that Place leaves the object where it is while either end is
  // null, whichever of the two it is.
  const Vector3 start = between->transform()->position();

  between->obj1 = a;
  between->Place();
  EXPECT_TRUE(Near(between->transform()->position(), start));
  between->obj1 = nullptr;
  between->obj2 = b;
  between->Place();
  EXPECT_TRUE(Near(between->transform()->position(), start));

  between->obj1 = a;
  between->Place();
  EXPECT_TRUE(Near(between->transform()->position(), (a->position() + b->position()) * 0.5f));
  // In the world a is at (10, 2, 0) and b at (-4, 4, 6), so the middle is (3, 3, 3). Writing that
  // as a local position under the turned holder would put the object elsewhere.
  EXPECT_TRUE(Near(between->transform()->position(), Vector3(3, 3, 3)));
}

TEST(SceneHelpersTest, FacingCameraCopiesTheMainCameraWorldRotationEachFrame) {
  Time::Reset();
  Scene scene;
  Transform* parent = scene.CreateGameObject("Parent")->transform();
  parent->SetLocalEulerAngles(Vector3(0, 45, 0));
  Transform* board = scene.CreateGameObject("Board", parent)->transform();
  board->gameObject()->AddComponent<FacingCamera>();

  // No main camera yet: left as it is.
  scene.Frame(0.02f);
  EXPECT_TRUE(SameRotation(board->rotation(), parent->rotation()));

  GameObject* camGo = scene.CreateGameObject("Camera");
  camGo->tag = Camera::MainCameraTag;
  camGo->AddComponent<Camera>();
  // Two different rotations show that the copy is repeated each frame. The board's parent is
  // turned by 45 degrees, so copying into the local rotation would be off by that turn.
  for (Vector3 euler : {Vector3(20, 0, 0), Vector3(-10, 130, 5)}) {
    camGo->transform()->SetLocalEulerAngles(euler);
    scene.Frame(0.02f);
    EXPECT_TRUE(SameRotation(board->rotation(), camGo->transform()->rotation()));
  }
}

TEST(SceneHelpersTest, SortingLayerIsWrittenToTheRendererAtCreation) {
  Time::Reset();
  Scene scene;
  GameObject* go = scene.CreateGameObject("Decal");
  // The object stays off until the fields are filled, because the component writes them to the
  // renderer when it wakes; on an active object it would wake before they were set.
  go->SetActive(false);
  auto* renderer = go->AddComponent<MeshRenderer>();
  auto* sorting = go->AddComponent<SortingLayer>();
  sorting->SortingLayerName = "Overlay";
  sorting->SortingOrder = 7;
  go->SetActive(true);
  EXPECT_EQ(renderer->sortingLayerName, "Overlay");
  EXPECT_EQ(renderer->sortingOrder, 7);
  sorting->SortingOrder = -2;
  // Changing the field after waking needs an explicit Apply to bring the new order to the
  // renderer; negative orders are passed on as they are.
  sorting->Apply();
  EXPECT_EQ(renderer->sortingOrder, -2);
}

}  // namespace
