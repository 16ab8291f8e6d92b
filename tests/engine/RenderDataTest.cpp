/*
 * Checks the data side of rendering, with no drawing: camera rays and projections, choice of the
 * main camera, layer masks, light direction, and the sharing of materials and meshes. Each test
 * builds objects in the fixture's scene and queries them directly. Screen size is global state
 * that cameras without a target read, so the fixture resets it before and after each test. The
 * sharing tests depend on call order, because the first access to a renderer's material or a
 * filter's mesh can replace the shared one with a private copy.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"

using namespace Engine;

namespace {

// Compares each component with an absolute tolerance, so callers working with large coordinates
// must pass a wider eps.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// GoogleTest builds a new fixture for each test, so the scene starts empty and no camera from an
// earlier test can become the main one.
class RenderData : public ::testing::Test {
protected:
  void SetUp() override {
    Time::Reset();
    Screen::Reset();  // 540x960
  }
  void TearDown() override { Screen::Reset(); }

  Camera* MakeCamera(const Vector3& pos, const Vector3& euler) {
    auto* go = scene.CreateGameObject("Cam");
    go->transform()->SetPosition(pos);
    go->transform()->SetEulerAngles(euler);
    return go->AddComponent<Camera>();
  }

  Scene scene;
};

// The position is a fraction of the target's width and height, with (0, 0) at the bottom-left, so
// the same cases serve targets of different sizes.
struct PixelCase {
  const char* what;
  Vector2 pixel;
};

// Every pixel's ray leaves the near plane in the direction the field of view and aspect
// give, and projecting points along it lands back on the same pixel at their depth.
TEST_F(RenderData, ScreenRaysAndViewportPointsRoundTripForEachCameraKind) {
  struct CameraCase {
    const char* what;
    bool ortho;
    int targetW, targetH;  // 0: the screen
  };
  const CameraCase cameras[] = {{"perspective on screen", false, 0, 0},
                                {"perspective into a wide target", false, 400, 200},
                                {"orthographic", true, 0, 0}};
  const PixelCase pixels[] = {{"centre", {0.5f, 0.5f}}, {"bottom-left", {0, 0}}, {"top-right", {1, 1}},
                              {"top-left", {0, 1}},     {"bottom-right", {1, 0}}, {"off-centre", {0.2f, 0.7f}}};
  for (const auto& cc : cameras) {
    Camera* cam = MakeCamera({1, 2, -10}, {15, 30, 0});
    cam->fieldOfView = 50;
    cam->orthographic = cc.ortho;
    cam->orthographicSize = 4;
    // A target texture takes over from the screen as the source of the aspect: 400 / 200 gives 2,
    // where the screen gives 540 / 960 = 0.5625.
    if (cc.targetW) cam->targetTexture = std::make_shared<RenderTexture>(cc.targetW, cc.targetH);
    float w = float(cc.targetW ? cc.targetW : 540), h = float(cc.targetH ? cc.targetH : 960);
    ASSERT_FLOAT_EQ(cam->aspect(), w / h) << cc.what;
    EXPECT_EQ(cam->pixelWidth(), int(w)) << cc.what;
    Transform* t = cam->transform();
    // Half of the 50 degree field of view, which is measured vertically; the horizontal extent
    // comes from multiplying by the aspect.
    float tanHalf = std::tan(glm::radians(25.0f));
    for (const auto& pc : pixels) {
      SCOPED_TRACE(std::string(cc.what) + ", " + pc.what);
      // Maps 0..1 to -1..1 across the view: the off-centre case (0.2, 0.7) becomes (-0.6, 0.4).
      float sx = pc.pixel.x * 2 - 1, sy = pc.pixel.y * 2 - 1;
      // The z of 123 must have no effect on the ray; the expected values below do not use it.
      Ray ray = cam->ScreenPointToRay({pc.pixel.x * w, pc.pixel.y * h, 123});
      Vector3 localDir = t->InverseTransformDirection(ray.direction);
      Vector3 localOrigin = t->InverseTransformPoint(ray.origin);
      if (cc.ortho) {
        ExpectNear(localDir, {0, 0, 1});
        // Orthographic rays are parallel and differ in origin. The size of 4 is half the view's
        // height, so on the screen the bottom-left ray starts at (-4 * 0.5625, -4) = (-2.25, -4),
        // on the near plane at 0.3.
        ExpectNear(localOrigin, {sx * 4 * (w / h), sy * 4, 0.3f});
      } else {
        // Perspective rays differ in direction. At top-right of the 400 x 200 target, tan 25° is
        // about 0.466, so the direction is (0.933, 0.466, 1) before normalising.
        ExpectNear(localDir, glm::normalize(Vector3(sx * tanHalf * (w / h), sy * tanHalf, 1)));
        EXPECT_NEAR(localOrigin.z, 0.3f, 1e-3f);
      }
      if (pc.pixel == Vector2(0.5f, 0.5f)) ExpectNear(ray.direction, t->forward());

      for (float dist : {1.0f, 7.5f, 300.0f}) {
        Vector3 world = ray.GetPoint(dist);
        Vector3 vp = cam->WorldToViewportPoint(world);
        // Viewport depth is measured along the camera's forward axis, not along the ray, so for an
        // off-centre perspective ray it is smaller than dist.
        float depth = glm::dot(world - t->position(), t->forward());
        ExpectNear(vp, {pc.pixel.x, pc.pixel.y, depth}, 2e-3f);
        // Float error grows with distance, so the tolerance does too: 0.002 up to a distance of
        // 10, and 0.06 at 300.
        ExpectNear(cam->ViewportToWorldPoint(vp), world, 2e-3f * std::max(1.0f, dist / 10));
        Vector3 sp = cam->WorldToScreenPoint(world);
        EXPECT_NEAR(sp.x, pc.pixel.x * w, 0.05f);
        EXPECT_NEAR(sp.y, pc.pixel.y * h, 0.05f);
      }
    }
  }
}

TEST_F(RenderData, ProjectionOverrideIsUsedUntilResetAndAspectFollowsItsSource) {
  Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 0});
  Matrix4x4 computed = cam->projectionMatrix();
  // Off-centre: the axis of view lands at a quarter of the width, not the middle.
  Matrix4x4 offCentre = glm::frustum(-0.1f, 0.3f, -0.2f, 0.2f, 0.3f, 100.0f);
  cam->SetProjectionMatrix(offCentre);
  cam->fieldOfView = 90;  // ignored while overridden
  EXPECT_EQ(cam->projectionMatrix(), offCentre);
  // The frustum spans -0.1 to 0.3 across, so the axis at 0 lies 0.1 / 0.4 = 0.25 of the way from
  // the left. Vertically it is symmetric, hence 0.5. The ray and the unprojection below must use
  // the same override.
  ExpectNear(cam->WorldToViewportPoint({0, 0, 5}), {0.25f, 0.5f, 5});
  ExpectNear(cam->ScreenPointToRay({0.25f * 540, 480, 0}).direction, {0, 0, 1});
  ExpectNear(cam->ViewportToWorldPoint({0.25f, 0.5f, 5}), {0, 0, 5});

  cam->ResetProjectionMatrix();
  EXPECT_FALSE(cam->HasProjectionOverride());
  // The 90 degrees set during the override were stored all the same and take effect now. Going
  // back to 60, the default, restores the first matrix exactly.
  EXPECT_NE(cam->projectionMatrix(), computed);  // follows the new field of view
  cam->fieldOfView = 60;
  EXPECT_EQ(cam->projectionMatrix(), computed);

  // With no aspect set by hand, the camera follows a screen resize without being told.
  Screen::SetSize(1000, 500);
  EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);
  cam->SetAspect(0.5f);
  cam->SetAspect(0);  // refused: would break every matrix
  EXPECT_FLOAT_EQ(cam->aspect(), 0.5f);
  // Returns to the screen's 1000 / 500, not to the value computed when the camera was made.
  cam->ResetAspect();
  EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);
}

TEST_F(RenderData, MainCameraIsTheFirstActiveEnabledOneTagged) {
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* untagged = MakeCamera({}, {});
  Camera* a = MakeCamera({}, {});
  Camera* b = MakeCamera({}, {});
  // The untagged camera was made first and still must not be chosen; among the tagged ones,
  // creation order decides.
  a->gameObject()->tag = b->gameObject()->tag = "MainCamera";
  EXPECT_EQ(Camera::main(), a);
  a->SetEnabled(false);
  EXPECT_EQ(Camera::main(), b);
  b->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  // Leaves out both the disabled camera and the one whose object is inactive, while the untagged
  // one still counts.
  EXPECT_EQ(Camera::allCameras(), std::vector<Camera*>{untagged});
}

TEST_F(RenderData, CullingMaskAndLightDirection) {
  Camera* cam = MakeCamera({}, {});
  // Layer 31 is the sign bit of a 32-bit mask, and the default mask has to include it.
  EXPECT_TRUE(cam->IsLayerVisible(31));
  cam->cullingMask = (1 << 0) | (1 << 8);
  EXPECT_TRUE(cam->IsLayerVisible(8));
  EXPECT_FALSE(cam->IsLayerVisible(5));
  // Shifting a 32-bit value by 32 is undefined and on common processors wraps to bit 0, which this
  // mask has set. Without a range check, layer 32 could come out visible.
  EXPECT_FALSE(cam->IsLayerVisible(32));

  auto* go = scene.CreateGameObject("Sun");
  auto* light = go->AddComponent<Light>();
  // A pitch of 90 degrees turns the forward axis from +z to straight down, and a light shines
  // along its forward axis.
  go->transform()->SetEulerAngles({90, 0, 0});
  ExpectNear(light->direction(), {0, -1, 0});
}

TEST_F(RenderData, MaterialCopyOnFirstAccessKeepsOtherRenderersUntouched) {
  auto shared = std::make_shared<Material>("Unlit/VertexColor");
  shared->name = "Ball";
  shared->SetColor(Color::White());
  shared->SetFloat("_Glossiness", 0.5f);
  auto* r1 = scene.CreateGameObject("A")->AddComponent<MeshRenderer>();
  auto* r2 = scene.CreateGameObject("B")->AddComponent<MeshRenderer>();
  r1->SetSharedMaterial(shared);
  r2->SetSharedMaterial(shared);

  // This first access makes the copy and puts it in the renderer's slot; the name, shader and
  // properties come along.
  auto own = r1->material();
  ASSERT_NE(own, shared);
  EXPECT_EQ(own->name, "Ball (Instance)");
  EXPECT_EQ(own->shaderName(), "Unlit/VertexColor");
  EXPECT_FLOAT_EQ(own->GetFloat("_Glossiness"), 0.5f);
  uint64_t before = own->Version();
  own->SetColor(Color(1, 0, 0));
  own->SetFloat("_Glossiness", 0.9f);
  EXPECT_GT(own->Version(), before);
  EXPECT_EQ(r1->material(), own);        // one copy, not one per access
  EXPECT_EQ(r1->sharedMaterial(), own);  // the renderer now draws its copy
  EXPECT_EQ(shared->color(), Color::White());
  EXPECT_FLOAT_EQ(shared->GetFloat("_Glossiness"), 0.5f);
  EXPECT_EQ(r2->sharedMaterial(), shared);
  // SetColor without a property name writes the main colour, so reading it by that name gives the
  // same value.
  EXPECT_EQ(own->GetColor(Material::MainColorName), Color(1, 0, 0));

  // A new shared material starts the copy-on-access over.
  r1->SetSharedMaterial(shared);
  // The old copy is still held by own, so its address cannot be reused and the inequality really
  // means a new material.
  EXPECT_NE(r1->material(), own);
  // No material at all still yields one to colour.
  auto* bare = scene.CreateGameObject("C")->AddComponent<MeshRenderer>();
  ASSERT_NE(bare->material(), nullptr);
  // Works only if the second access returns the material that the first one created; otherwise the
  // colour would go to a discarded object.
  bare->material()->SetColor(Color(0, 1, 0));
  EXPECT_EQ(bare->sharedMaterial()->color(), Color(0, 1, 0));
}

TEST_F(RenderData, MeshCopyOnFirstAccessIsolatesPaintFromOtherFilters) {
  auto shared = std::make_shared<Mesh>();
  shared->name = "Part";
  shared->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  shared->triangles = {0, 1, 2};
  shared->colors32.assign(3, Color32(255, 255, 255, 255));
  auto* f1 = scene.CreateGameObject("A")->AddComponent<MeshFilter>();
  auto* f2 = scene.CreateGameObject("B")->AddComponent<MeshFilter>();
  f1->SetSharedMesh(shared);
  f2->SetSharedMesh(shared);

  auto own = f1->mesh();
  ASSERT_NE(own, shared);
  EXPECT_EQ(own->name, "Part Instance");
  // Writing into the array directly does not advance the mesh's colour version, so the mark has to
  // follow for a renderer to pick up the change.
  own->colors32[1] = Color32(255, 0, 0, 255);
  own->MarkColorsDirty();
  EXPECT_EQ(f1->mesh(), own);
  EXPECT_EQ(f1->sharedMesh(), own);
  EXPECT_EQ(shared->colors32[1], Color32(255, 255, 255, 255));
  EXPECT_EQ(f2->sharedMesh(), shared);

  // A mesh handed over as the filter's own is not copied again.
  auto built = std::make_shared<Mesh>();
  // Unlike SetSharedMesh, this hands the mesh over as the filter's own, so the access below
  // returns the same object and edits reach it directly.
  f2->SetMesh(built);
  EXPECT_EQ(f2->mesh(), built);
}

TEST_F(RenderData, CopiedObjectsKeepFieldsAndStartSharingTheOriginalsData) {
  auto* go = scene.CreateGameObject("Thing");
  auto mesh = std::make_shared<Mesh>();
  go->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
  auto* r = go->AddComponent<MeshRenderer>();
  r->sortingOrder = 3;
  // No shared material was set, so this access creates one that the original renderer owns.
  r->material()->SetColor(Color(0, 0, 1));
  auto* cam = go->AddComponent<Camera>();
  cam->fieldOfView = 35;
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = Color(0.1f, 0.2f, 0.3f, 1);
  cam->targetTexture = std::make_shared<RenderTexture>(64, 32);

  GameObject* copy = Instantiate(go);
  auto* rc = copy->GetComponent<MeshRenderer>();
  EXPECT_EQ(rc->sortingOrder, 3);
  // Has to come before the material() call below, which swaps the copy's shared material for a
  // private one. Ownership is not carried over by Instantiate, or that call would return the
  // original's material and a colour change would show on both.
  EXPECT_EQ(rc->sharedMaterial(), r->sharedMaterial());
  EXPECT_NE(rc->material(), r->sharedMaterial());  // the copy makes its own on access
  EXPECT_EQ(rc->material()->color(), Color(0, 0, 1));
  // Read through sharedMesh(), since mesh() would make a private copy and hide whether the
  // original's mesh was shared.
  EXPECT_EQ(copy->GetComponent<MeshFilter>()->sharedMesh(), mesh);
  auto* cc = copy->GetComponent<Camera>();
  EXPECT_FLOAT_EQ(cc->fieldOfView, 35);
  EXPECT_EQ(cc->clearFlags, CameraClearFlags::SolidColor);
  EXPECT_EQ(cc->backgroundColor, Color(0.1f, 0.2f, 0.3f, 1));
  ASSERT_TRUE(cc->targetTexture);
  EXPECT_EQ(cc->targetTexture->width(), 64);
}

}  // namespace
