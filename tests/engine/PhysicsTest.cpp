#include <gtest/gtest.h>

#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/assets/Archive.h"
#include "engine/assets/SceneLoader.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/BulletGlue.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"

using namespace Engine;

namespace {

// A flat n x n grid of `size` in the local xz plane, facing +y. Cell (ix, iz) holds triangles
// 2 * (iz * n + ix) (the half nearer the cell's low corner) and the next one.
std::shared_ptr<Mesh> Grid(int n, float size) {
  auto mesh = std::make_shared<Mesh>();
  const float step = size / n, h = size / 2;
  for (int iz = 0; iz <= n; ++iz)
    for (int ix = 0; ix <= n; ++ix) mesh->vertices.push_back({-h + ix * step, 0, -h + iz * step});
  for (int iz = 0; iz < n; ++iz)
    for (int ix = 0; ix < n; ++ix) {
      uint32_t a = iz * (n + 1) + ix, b = a + 1, c = a + n + 1, d = c + 1;
      mesh->triangles.insert(mesh->triangles.end(), {a, c, b, b, c, d});
    }
  mesh->RecalculateNormals();
  return mesh;
}

struct TriggerLog : Component {
  std::vector<Collider*> entered;
  bool destroyOther = false;
  void OnTriggerEnter(Collider* other) override {
    entered.push_back(other);
    if (destroyOther) DestroyImmediate(other->gameObject());
  }
};

bool Contains(const std::vector<Collider*>& v, const Collider* c) {
  return std::find(v.begin(), v.end(), c) != v.end();
}

class PhysicsTest : public ::testing::Test {
protected:
  PhysicsTest() {
    Time::Reset();
    Physics::ResetSettings();
  }
  ~PhysicsTest() override { Physics::ResetSettings(); }

  void Run(float seconds) {
    for (int i = 0, n = int(std::lround(seconds / 0.02f)); i < n; ++i) scene.Frame(0.02f);
  }
  GameObject* Object(const char* name, Vector3 position, int layer = 0) {
    GameObject* go = scene.CreateGameObject(name);
    go->transform()->localPosition = position;
    go->layer = layer;
    return go;
  }

  Scene scene;
};

TEST_F(PhysicsTest, BallFallsUnderGravityAndLandsOnBox) {
  Object("Ground", {0, 0, 0})->AddComponent<BoxCollider>()->size = {10, 1, 10};  // top at 0.5
  GameObject* ball = Object("Ball", {0, 5, 0});
  ball->AddComponent<SphereCollider>()->radius = 0.5f;
  auto* body = ball->AddComponent<Rigidbody>();

  Run(0.5f);
  EXPECT_NEAR(ball->transform()->position().y, 5 - 0.5f * 9.81f * 0.25f, 0.1f);
  EXPECT_NEAR(body->velocity().y, -9.81f * 0.5f, 0.2f);

  Run(2.5f);
  EXPECT_NEAR(ball->transform()->position().y, 1.0f, 0.05f);
  EXPECT_LT(glm::length(body->velocity()), 0.1f);
}

TEST_F(PhysicsTest, KinematicBodiesAndBodiesWithoutGravityStayPut) {
  auto* kinematic = Object("Kinematic", {0, 3, 0})->AddComponent<Rigidbody>();
  kinematic->isKinematic = true;
  kinematic->gameObject()->AddComponent<SphereCollider>();
  auto* floating = Object("Floating", {5, 3, 0})->AddComponent<Rigidbody>();
  floating->useGravity = false;

  Run(1);
  EXPECT_EQ(kinematic->transform()->position(), Vector3(0, 3, 0));
  EXPECT_EQ(floating->transform()->position(), Vector3(5, 3, 0));

  kinematic->MovePosition({1, 2, 3});
  scene.Frame(0.02f);
  EXPECT_NEAR(glm::distance(kinematic->transform()->position(), Vector3(1, 2, 3)), 0, 1e-5f);
}

TEST_F(PhysicsTest, ForceModesScaleByMassAsNamed) {
  struct Case {
    ForceMode mode;
    float mass;
    bool startsKinematic;
    float expected;  // x velocity after one step of 0.02 s, force 10
  } cases[] = {
      {ForceMode::VelocityChange, 1, false, 10},  {ForceMode::VelocityChange, 4, false, 10},
      {ForceMode::VelocityChange, 4, true, 10},   {ForceMode::Impulse, 1, false, 10},
      {ForceMode::Impulse, 4, false, 2.5f},       {ForceMode::Force, 4, false, 10 / 4.0f * 0.02f},
      {ForceMode::Acceleration, 4, false, 0.2f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.mode));
    auto* body = Object("Body", {0, 0, 0})->AddComponent<Rigidbody>();
    body->gameObject()->AddComponent<SphereCollider>();
    body->mass = c.mass;
    body->useGravity = false;
    body->isKinematic = c.startsKinematic;
    scene.Frame(0.02f);
    // A pooled ball is thrown this way: made dynamic, then given its speed at once.
    body->isKinematic = false;
    body->AddForce({10, 0, 0}, c.mode);
    scene.Frame(0.02f);
    EXPECT_NEAR(body->velocity().x, c.expected, 1e-4f);
    DestroyImmediate(body->gameObject());
  }

  // A flying ball parked in its pool and thrown again starts from rest.
  auto* ball = Object("Ball", {0, 0, 0})->AddComponent<Rigidbody>();
  ball->gameObject()->AddComponent<SphereCollider>();
  ball->AddForce({0, 0, 7}, ForceMode::VelocityChange);
  scene.Frame(0.02f);
  ball->gameObject()->SetActive(false);
  ball->isKinematic = true;
  ball->gameObject()->SetActive(true);
  ball->isKinematic = false;
  ball->AddForce({3, 0, 0}, ForceMode::VelocityChange);
  EXPECT_EQ(ball->velocity(), Vector3(3, 0, 0));
}

TEST_F(PhysicsTest, SphereOverlapsScaledMeshColliderOnItsLayer) {
  GameObject* surface = Object("Surface", {0, 1, 0}, 8);
  surface->transform()->localScale = {2, 1, 2};  // spans -2..2 in x and z
  auto mesh = Grid(8, 2);
  auto* collider = surface->AddComponent<MeshCollider>();
  collider->sharedMesh = mesh;

  struct Case {
    Vector3 center;
    int mask;
    bool hits;
  } cases[] = {
      {{0, 1.2f, 0}, Physics::AllLayers, true},   {{0, 1.2f, 0}, ~(1 << 8), false},
      {{0, 1.2f, 0}, 1 << 8, true},                {{0, 1.5f, 0}, Physics::AllLayers, false},
      {{1.8f, 1.1f, 0}, Physics::AllLayers, true}, {{2.5f, 1.0f, 0}, Physics::AllLayers, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.center.x << "," << c.center.y << " mask " << c.mask);
    auto found = Physics::OverlapSphere(c.center, 0.3f, c.mask);
    EXPECT_EQ(Contains(found, collider), c.hits);
    EXPECT_EQ(found.size(), c.hits ? 1u : 0u);  // one collider, however many triangles
  }

  // Queries follow the transform without waiting for a step...
  surface->transform()->SetPosition({0, 3, 0});
  EXPECT_TRUE(Contains(Physics::OverlapSphere({0, 3.1f, 0}, 0.3f), collider));
  // ...and the mesh's geometry when it says it changed.
  for (auto& v : mesh->vertices) v.y += 1;
  mesh->MarkGeometryDirty();
  EXPECT_TRUE(Physics::OverlapSphere({0, 3.1f, 0}, 0.3f).empty());
  EXPECT_TRUE(Contains(Physics::OverlapSphere({0, 4.1f, 0}, 0.3f), collider));
}

// Sphere and capsule queries answer for a mesh collider by their own walk of the mesh's tree; they must agree
// with Bullet's contact test everywhere: near faces, edges and corners, inside and outside,
// under a turned, unevenly and negatively scaled transform, and on a bumpy mesh.
TEST_F(PhysicsTest, SphereQueryOnAMeshAgreesWithBulletsContactTest) {
  GameObject* surface = Object("Surface", {0.3f, 1, -0.2f});
  surface->transform()->localScale = {1.5f, -0.7f, 2};
  surface->transform()->localRotation = EulerToQuaternion({20, 35, -10});
  auto mesh = Grid(12, 2);
  for (size_t i = 0; i < mesh->vertices.size(); ++i) mesh->vertices[i].y = 0.15f * std::sin(float(i) * 0.7f);
  mesh->MarkGeometryDirty();
  surface->AddComponent<MeshCollider>()->sharedMesh = mesh;
  scene.Frame(0.02f);
  PhysicsWorld* world = PhysicsWorld::For(&scene, false);
  ASSERT_NE(world, nullptr);

  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return float(seed >> 8) / float(1 << 24);
  };
  int touched = 0, missed = 0;
  for (int i = 0; i < 600; ++i) {
    const Vector3 center{0.3f + (next() - 0.5f) * 4.5f, 1 + (next() - 0.5f) * 2.5f, -0.2f + (next() - 0.5f) * 5};
    const float radius = 0.02f + next() * 0.5f;
    btSphereShape sphere(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    const bool bullet = !world->Overlap(probe, Physics::AllLayers, true).empty();
    const bool ours = !Physics::OverlapSphere(center, radius).empty();
    // Bullet's own answer wobbles within a hair of the surface; away from it both must agree.
    if (bullet != ours) {
      const bool nearly = !Physics::OverlapSphere(center, radius * 1.01f).empty() &&
                          Physics::OverlapSphere(center, radius * 0.99f).empty();
      EXPECT_TRUE(nearly) << "at " << center.x << "," << center.y << "," << center.z << " r " << radius
                          << ": Bullet " << bullet;
    }
    (bullet ? touched : missed)++;

    // A capsule from there: the look-ahead's swept step.
    const Vector3 end = center + Vector3(next() - 0.5f, next() - 0.5f, next() - 0.5f) * 1.2f;
    const float length = glm::length(end - center);
    btCapsuleShape capsule(radius, length);
    btCollisionObject swept;
    swept.setCollisionShape(&capsule);
    swept.setWorldTransform(btTransform(ToBt(glm::rotation(Vector3(0, 1, 0), (end - center) / length)),
                                        ToBt((center + end) * 0.5f)));
    const bool bulletSwept = !world->Overlap(swept, Physics::AllLayers, true).empty();
    const bool oursSwept = !Physics::OverlapCapsule(center, end, radius).empty();
    if (bulletSwept != oursSwept) {
      const bool nearly = !Physics::OverlapCapsule(center, end, radius * 1.01f).empty() &&
                          Physics::OverlapCapsule(center, end, radius * 0.99f).empty();
      EXPECT_TRUE(nearly) << "capsule from " << center.x << "," << center.y << "," << center.z << " to "
                          << end.x << "," << end.y << "," << end.z << " r " << radius << ": Bullet " << bulletSwept;
    }
    (bulletSwept ? touched : missed)++;
  }
  EXPECT_GT(touched, 200);
  EXPECT_GT(missed, 200);
}

TEST_F(PhysicsTest, CapsuleQueryCoversTheWholeSegment) {
  // A step that would jump over a thin surface: both ends miss, the capsule between them hits.
  auto* surface = Object("Surface", {0, 1, 0})->AddComponent<MeshCollider>();
  surface->sharedMesh = Grid(2, 2);
  EXPECT_TRUE(Physics::OverlapSphere({0, 2, 0}, 0.2f).empty());
  EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, 0.2f).empty());
  EXPECT_TRUE(Contains(Physics::OverlapCapsule({0, 2, 0}, {0, 0, 0}, 0.2f), surface));

  struct Case {
    Vector3 at;
    bool hits;
  } cases[] = {{{2, 5.6f, 0}, true}, {{2, 6, 0}, false}, {{3.6f, 5, 0}, true}, {{3.8f, 5, 0}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
    GameObject* go = Object("Target", c.at);
    go->AddComponent<SphereCollider>()->radius = 0.2f;
    auto found = Physics::OverlapCapsule({-3, 5, 0}, {3, 5, 0}, 0.5f);  // reach 0.7 from the axis
    EXPECT_EQ(Contains(found, go->GetComponent<SphereCollider>()), c.hits);
    DestroyImmediate(go);
  }
}

TEST_F(PhysicsTest, RayOnMeshReportsPointNormalAndTriangle) {
  // A 4 x 4 grid of unit cells turned to face +z, at z = -3: local (x, 0, z) is world (x, -z, -3).
  GameObject* wall = Object("Wall", {0, 0, -3});
  wall->transform()->localRotation = AngleAxis(90, {1, 0, 0});
  auto* collider = wall->AddComponent<MeshCollider>();
  collider->sharedMesh = Grid(4, 4);

  struct Case {
    float x, y;
    int triangle;
  } cases[] = {{0.3f, 0.6f, 12}, {0.8f, 0.6f, 13}, {-1.7f, -1.4f, 2 * (3 * 4 + 0)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({c.x, c.y, 5}, {0, 0, -1}, 100, Physics::AllLayers, hit));
    EXPECT_EQ(hit.collider, collider);
    EXPECT_NEAR(glm::distance(hit.point, Vector3(c.x, c.y, -3)), 0, 1e-4f);
    EXPECT_NEAR(glm::distance(hit.normal, Vector3(0, 0, 1)), 0, 1e-4f);
    EXPECT_NEAR(hit.distance, 8, 1e-4f);
    EXPECT_EQ(hit.triangleIndex, c.triangle);
  }

  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast({0.3f, 0.6f, 5}, {0, 0, -1}, 7.9f, Physics::AllLayers, hit));
  // Back faces only when asked for; the normal then faces the ray.
  EXPECT_FALSE(Physics::Raycast({0.3f, 0.6f, -10}, {0, 0, 1}, 100, Physics::AllLayers, hit));
  Physics::queriesHitBackfaces = true;
  ASSERT_TRUE(Physics::Raycast({0.3f, 0.6f, -10}, {0, 0, 1}, 100, Physics::AllLayers, hit));
  EXPECT_NEAR(glm::distance(hit.normal, Vector3(0, 0, -1)), 0, 1e-4f);
  Physics::queriesHitBackfaces = false;

  auto* behind = Object("Behind", {0, 0, -6})->AddComponent<BoxCollider>();
  behind->size = {2, 2, 1};
  auto all = Physics::RaycastAll({0.3f, 0.6f, 5}, {0, 0, -1});
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].collider, collider);
  EXPECT_EQ(all[1].collider, behind);
  EXPECT_NEAR(all[1].distance, 10.5f, 1e-3f);
}

TEST_F(PhysicsTest, TriggersReportEnterOncePerNewOverlap) {
  GameObject* pickup = Object("Pickup", {0, 0, 0});
  pickup->AddComponent<BoxCollider>()->isTrigger = true;
  auto* pickupLog = pickup->AddComponent<TriggerLog>();
  GameObject* ball = Object("Ball", {-3, 0, 0});
  auto* ballCollider = ball->AddComponent<SphereCollider>();
  ballCollider->radius = 0.25f;
  ball->AddComponent<Rigidbody>()->isKinematic = true;
  auto* ballLog = ball->AddComponent<TriggerLog>();
  // Without a body on either side nothing is reported, as on the host.
  Object("Static", {0, 0.2f, 0})->AddComponent<SphereCollider>()->radius = 0.1f;

  auto sweep = [&](float from, float to) {
    for (int i = 0; i <= 12; ++i) {
      ball->transform()->SetPosition({from + (to - from) * i / 12.0f, 0, 0});
      scene.Frame(0.02f);
    }
  };
  sweep(-3, 3);
  ASSERT_EQ(pickupLog->entered.size(), 1u);
  EXPECT_EQ(pickupLog->entered[0], ballCollider);
  ASSERT_EQ(ballLog->entered.size(), 1u);
  EXPECT_EQ(ballLog->entered[0], pickup->GetComponent<Collider>());

  sweep(3, 0);  // comes back in and stays
  Run(0.2f);
  EXPECT_EQ(pickupLog->entered.size(), 2u);
  EXPECT_EQ(ballLog->entered.size(), 2u);

  // Layers that ignore each other never meet.
  ball->layer = 9;
  Physics::IgnoreLayerCollision(0, 9);
  sweep(0, 3);
  sweep(3, 0);
  EXPECT_EQ(pickupLog->entered.size(), 2u);
}

TEST_F(PhysicsTest, DestroyedCollidersLeaveTheWorld) {
  GameObject* target = Object("Target", {0, 0, 0});
  target->AddComponent<SphereCollider>();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, 10, Physics::AllLayers, hit));
  Destroy(target);
  scene.Frame(0.02f);
  EXPECT_FALSE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, 10, Physics::AllLayers, hit));
  EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, 1).empty());

  // A body made of two child colliders loses one part, then the body itself.
  GameObject* root = Object("Root", {0, 5, 0});
  auto* body = root->AddComponent<Rigidbody>();
  body->useGravity = false;
  GameObject* left = scene.CreateGameObject("Left", root->transform());
  left->transform()->localPosition = {-1, 0, 0};
  auto* leftCollider = left->AddComponent<SphereCollider>();
  GameObject* right = scene.CreateGameObject("Right", root->transform());
  right->transform()->localPosition = {1, 0, 0};
  auto* rightCollider = right->AddComponent<SphereCollider>();
  scene.Frame(0.02f);
  EXPECT_TRUE(Contains(Physics::OverlapSphere({-1, 5, 0}, 0.1f), leftCollider));
  ASSERT_TRUE(Physics::Raycast({1, 10, 0}, {0, -1, 0}, 10, Physics::AllLayers, hit));
  EXPECT_EQ(hit.collider, rightCollider);
  EXPECT_EQ(hit.rigidbody(), body);
  DestroyImmediate(leftCollider);
  EXPECT_TRUE(Physics::OverlapSphere({-1, 5, 0}, 0.1f).empty());
  DestroyImmediate(body);
  scene.Frame(0.02f);
  ASSERT_TRUE(Physics::Raycast({1, 10, 0}, {0, -1, 0}, 10, Physics::AllLayers, hit));
  EXPECT_EQ(hit.collider, rightCollider);
  EXPECT_EQ(hit.rigidbody(), nullptr);

  // A trigger handler that destroys what came in, mid-step.
  GameObject* pickup = Object("Pickup", {5, 0, 0});
  pickup->AddComponent<BoxCollider>()->isTrigger = true;
  pickup->AddComponent<TriggerLog>()->destroyOther = true;
  GameObject* ball = Object("Ball", {5, 0, 0});
  ball->AddComponent<SphereCollider>();
  ball->AddComponent<Rigidbody>();
  scene.Frame(0.02f);
  EXPECT_EQ(pickup->GetComponent<TriggerLog>()->entered.size(), 1u);
  EXPECT_TRUE(Physics::OverlapSphere({5, 0, 0}, 0.1f, Physics::AllLayers,
                                     QueryTriggerInteraction::Ignore).empty());

  // When the last collider goes, so does the world.
  DestroyImmediate(pickup);
  DestroyImmediate(right);
  EXPECT_EQ(PhysicsWorld::For(&scene, false), nullptr);
  scene.Frame(0.02f);
}

// A body switched off (a pooled ball waiting for its next throw) stays out of everything, and
// switched on again elsewhere it falls and is found there, at rest where it was put.
TEST_F(PhysicsTest, ASwitchedOffBodyMeetsNothingAndComesBackWhole) {
  Object("Ground", {0, 0, 0})->AddComponent<BoxCollider>()->size = {10, 1, 10};  // top at 0.5
  GameObject* waiting = Object("Waiting", {0, 1.5f, 0});
  auto* waitingBody = waiting->AddComponent<Rigidbody>();
  waitingBody->useGravity = false;
  auto* waitingCollider = waiting->AddComponent<SphereCollider>();
  waitingCollider->radius = 0.5f;
  waitingBody->SetVelocity({0, 0, 3});
  scene.Frame(0.02f);
  ASSERT_TRUE(Contains(Physics::OverlapSphere({0, 1.5f, 0.06f}, 0.1f), waitingCollider));
  waiting->SetActive(false);

  GameObject* trigger = Object("Trigger", {0, 1.5f, 0});
  trigger->AddComponent<BoxCollider>()->isTrigger = true;
  auto* log = trigger->AddComponent<TriggerLog>();
  GameObject* faller = Object("Faller", {0, 4, 0});
  faller->AddComponent<SphereCollider>()->radius = 0.5f;
  auto* fallerBody = faller->AddComponent<Rigidbody>();
  Run(0.2f);
  EXPECT_TRUE(Physics::OverlapSphere({0, 1.5f, 0}, 0.3f, Physics::AllLayers, QueryTriggerInteraction::Ignore).empty());
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast({0, 1.5f, 3}, {0, 0, -1}, 6, Physics::AllLayers, hit, QueryTriggerInteraction::Ignore))
      << "a ray passes the waiting body by";
  Run(2.5f);
  EXPECT_NEAR(faller->transform()->position().y, 1.0f, 0.05f) << "it fell through where the waiting body sits";
  EXPECT_EQ(log->entered, std::vector<Collider*>{faller->GetComponent<SphereCollider>()});
  EXPECT_LT(glm::length(fallerBody->velocity()), 0.1f);

  waiting->transform()->localPosition = {3, 3, 0};
  waitingBody->useGravity = true;
  waiting->SetActive(true);
  EXPECT_EQ(waitingBody->velocity(), Vector3(0)) << "back at rest";
  EXPECT_TRUE(Contains(Physics::OverlapSphere({3, 3, 0}, 0.1f), waitingCollider));
  Run(2.5f);
  EXPECT_NEAR(waiting->transform()->position().y, 1.0f, 0.05f);
  EXPECT_NEAR(waiting->transform()->position().x, 3.0f, 0.05f);

  // Switched off and destroyed, or left switched off when the scene goes: nothing dangles.
  waiting->SetActive(false);
  Run(0.1f);
  DestroyImmediate(waiting);
  faller->SetActive(false);
  scene.Frame(0.02f);
}

TEST_F(PhysicsTest, BodiesAndCollidersComeFromSceneData) {
  ArchiveContext ctx;
  GameObject* go = SceneLoader::BuildOne(Json::parse(R"({"name": "Thing", "layer": 5,
    "transform": {"position": [0, 10, 0]},
    "components": [
      {"type": "Rigidbody", "mass": 2, "useGravity": false, "isKinematic": true, "drag": 0.5},
      {"type": "SphereCollider", "center": [0, 1, 0], "radius": 0.25},
      {"type": "CapsuleCollider", "radius": 0.5, "height": 4, "direction": 0, "isTrigger": true}]})"),
                                         scene, nullptr, ctx);
  auto* body = go->GetComponent<Rigidbody>();
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->mass, 2);
  EXPECT_TRUE(body->isKinematic);
  EXPECT_FALSE(body->useGravity);
  auto* sphere = go->GetComponent<SphereCollider>();
  auto* capsule = go->GetComponent<CapsuleCollider>();
  ASSERT_TRUE(sphere && capsule);
  EXPECT_TRUE(capsule->isTrigger);
  EXPECT_EQ(Physics::OverlapSphere({0, 11.2f, 0}, 0.01f, 1 << 5), std::vector<Collider*>{sphere});
  EXPECT_EQ(Physics::OverlapSphere({1.9f, 10, 0}, 0.01f), std::vector<Collider*>{capsule});
  EXPECT_TRUE(Physics::OverlapSphere({1.9f, 10, 0}, 0.01f, Physics::AllLayers,
                                     QueryTriggerInteraction::Ignore).empty());
  EXPECT_NEAR(capsule->bounds().max.x, 2, 1e-4f);

  // The layers that pass through one another come from the scene too; a bad entry is skipped.
  SceneLoader::BuildOne(Json::parse(R"({"name": "Physics", "components": [
      {"type": "PhysicsSettings", "ignoreLayerCollisions": [[8, 8], [3], [4, 40], [2, 6]]}]})"),
                        scene, nullptr, ctx);
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(8, 8));
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(6, 2));
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 9));
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(3, 3));
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(4, 4));
}

}  // namespace

namespace {

// A query on some layers syncs only what sits on them; whatever it syncs must still be where
// game code just put it, a body's parts and a collider that came since the last step included.
TEST_F(PhysicsTest, QueriesOnSomeLayersSeeTheirCollidersWhereTheyAreNow) {
  GameObject* wall = Object("Wall", {0, 0, 0}, 3);
  auto* wallCollider = wall->AddComponent<BoxCollider>();
  GameObject* root = Object("Root", {0, 0, 0}, 5);
  auto* body = root->AddComponent<Rigidbody>();
  body->useGravity = false;
  GameObject* part = scene.CreateGameObject("Part", root->transform());
  part->layer = 5;
  auto* partCollider = part->AddComponent<SphereCollider>();
  scene.Frame(0.02f);
  ASSERT_TRUE(Contains(Physics::OverlapSphere({0, 0, 0}, 0.1f, 1 << 3), wallCollider));

  wall->transform()->localPosition = {4, 0, 0};
  root->transform()->localPosition = {0, 4, 0};
  EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, 0.1f, 1 << 3).empty());
  EXPECT_TRUE(Contains(Physics::OverlapSphere({4, 0, 0}, 0.1f, 1 << 3), wallCollider));
  EXPECT_TRUE(Contains(Physics::OverlapSphere({0, 4, 0}, 0.1f, 1 << 5), partCollider));
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 4, -5}, {0, 0, 1}, 10, 1 << 5, hit));
  EXPECT_EQ(hit.collider, partCollider);

  // Moved again after those queries, and a newcomer on the same layer.
  wall->transform()->localPosition = {-4, 0, 0};
  part->transform()->localPosition = {1, 0, 0};
  auto* late = Object("Late", {0, -4, 0}, 3)->AddComponent<SphereCollider>();
  EXPECT_TRUE(Contains(Physics::OverlapSphere({-4, 0, 0}, 0.1f, 1 << 3), wallCollider));
  EXPECT_TRUE(Contains(Physics::OverlapSphere({0, -4, 0}, 0.1f, 1 << 3), late));
  EXPECT_TRUE(Contains(Physics::OverlapSphere({1, 4, 0}, 0.1f, 1 << 5), partCollider));
  EXPECT_TRUE(Physics::OverlapSphere({0, 4, 0}, 0.1f, 1 << 5).empty());
}

}  // namespace

// Balls that fly alone leave Bullet's step; everything they do must stay as it was with
// every body stepping in Bullet, to the bit.
namespace {
struct Flights {
  std::vector<Vector3> positions, velocities;
  std::vector<Quaternion> rotations;
  std::vector<std::string> rayHits, found, entered;
  size_t mostInFreeFlight = 0;
};

struct NameLog : Component {
  std::vector<std::string>* log = nullptr;
  void OnTriggerEnter(Collider* other) override { log->push_back(other->gameObject()->name); }
};

Flights FlyBalls(bool freeFlight) {
  Time::Reset();
  PhysicsWorld::freeFlight = freeFlight;
  Flights out;
  Scene scene;
  auto object = [&](const char* name, Vector3 at, int layer) {
    GameObject* go = scene.CreateGameObject(name);
    go->transform()->localPosition = at;
    go->layer = layer;
    return go;
  };
  object("Ground", {0, -0.5f, 0}, 0)->AddComponent<BoxCollider>()->size = {40, 1, 40};
  object("Wall", {0, 1, 10}, 0)->AddComponent<BoxCollider>()->size = {20, 4, 1};
  GameObject* gate = object("Gate", {0, 1, 5}, 0);
  gate->AddComponent<BoxCollider>()->isTrigger = true;
  gate->AddComponent<NameLog>()->log = &out.entered;
  struct Ball {
    Rigidbody* body;
    Transform* t;
  };
  std::vector<Ball> balls;
  // The game's balls fly under a holder of their own, which is turned and placed.
  GameObject* holder = object("Holder", {-6, 0.5f, -1}, 0);
  holder->transform()->localRotation = EulerToQuaternion({10, 30, 0});
  auto ball = [&](const char* name, Vector3 at, Vector3 velocity, int layer = 8, bool gravity = false,
                  GameObject* under = nullptr) {
    GameObject* go = object(name, at, layer);
    if (under) go->transform()->SetParent(under->transform(), false);
    go->AddComponent<SphereCollider>()->radius = 0.1f;
    auto* body = go->AddComponent<Rigidbody>();
    body->useGravity = gravity;
    body->mass = 0.1f;
    body->AddForce(velocity, ForceMode::VelocityChange);
    balls.push_back({body, go->transform()});
  };
  ball("Straight", {0, 1, 0}, {0, 0, 12});           // through the gate, off the wall, back
  ball("Turned", {1, 1, 0}, {0.5f, 0.5f, 5});         // game code turns it every step
  ball("Moved", {2, 1, 0}, {3, 0, 0});                // teleported, pushed, sped up
  ball("Falling", {-1, 1, 0}, {0, 2, 1}, 8, true);    // under gravity: stays in Bullet
  ball("Crossing", {-3, 1, 4}, {6, 0, 0}, 9);         // meets Straight's layer on the way
  ball("Twin", {0, 1.05f, -1}, {0, 0, 12});           // on Straight's heels, passes through it
  ball("Held", {0, 1, 0}, {0.3f, 0.2f, 8}, 8, false, holder);     // turned every step, as the game does
  ball("Carried", {1, 1.5f, 0}, {-0.2f, 0.1f, 7}, 8, false, holder);  // left alone under the holder

  for (int step = 0; step < 150; ++step) {
    Transform* turned = balls[1].t;
    turned->LookAt(turned->position() + balls[1].body->velocity() + Vector3(0, 0, 0.01f * float(step)));
    balls[6].t->LookAt(balls[6].t->position() + balls[6].body->velocity());
    if (step == 20) balls[2].t->SetPosition({2, 2, 3});
    if (step == 30) balls[2].body->AddForce({0, 0, 2}, ForceMode::Force);
    if (step == 40) balls[2].body->SetVelocity({-1, 0, 2});
    // The holder moves and turns: what flies under it is carried along, as a teleport.
    if (step == 50) holder->transform()->SetPosition({-6.5f, 0.7f, -0.5f});
    if (step == 60) holder->transform()->Rotate({0, 5, 0});
    scene.Frame(0.02f);
    for (const Ball& b : balls) {
      out.positions.push_back(b.t->position());
      out.rotations.push_back(b.t->rotation());
      out.velocities.push_back(b.body->velocity());
    }
    RaycastHit hit;
    out.rayHits.push_back(Physics::Raycast({0, 1, -2}, {0, 0, 1}, 30, Physics::AllLayers, hit)
                              ? hit.collider->gameObject()->name + " " + std::to_string(hit.distance)
                              : "");
    for (Collider* c : Physics::OverlapSphere(balls[2].t->position(), 1.5f, 1 << 8))
      out.found.push_back(std::to_string(step) + " " + c->gameObject()->name);
    if (PhysicsWorld* w = PhysicsWorld::For(&scene, false))
      out.mostInFreeFlight = std::max(out.mostInFreeFlight, w->FreeBodyCount());
  }
  PhysicsWorld::freeFlight = true;
  return out;
}
}  // namespace

TEST_F(PhysicsTest, BallsFlyingAloneMoveAndMeetAsInBulletsOwnStep) {
  Physics::IgnoreLayerCollision(8, 8);
  const Flights bullet = FlyBalls(false), free = FlyBalls(true);
  EXPECT_EQ(bullet.mostInFreeFlight, 0u);
  EXPECT_GE(free.mostInFreeFlight, 5u) << "the straight, turned, moved, held and carried balls flew free";
  ASSERT_EQ(free.positions.size(), bullet.positions.size());
  for (size_t i = 0; i < free.positions.size(); ++i) {
    ASSERT_EQ(free.positions[i], bullet.positions[i]) << "ball " << i % 8 << " at step " << i / 8;
    ASSERT_EQ(free.rotations[i], bullet.rotations[i]) << "ball " << i % 8 << " at step " << i / 8;
    ASSERT_EQ(free.velocities[i], bullet.velocities[i]) << "ball " << i % 8 << " at step " << i / 8;
  }
  // Nothing lost along the way: the wall turned the straight ball back, the crossing ball
  // knocked something, the trigger saw the balls that went through, the ray and the query found
  // the balls where they were.
  EXPECT_LT(free.velocities[free.velocities.size() - 8].z, 0) << "the wall sent it back";
  EXPECT_EQ(free.entered, bullet.entered);
  EXPECT_FALSE(free.entered.empty());
  EXPECT_EQ(free.rayHits, bullet.rayHits);
  EXPECT_NE(std::count(free.rayHits.begin(), free.rayHits.end(), "Wall 11.500000"), std::ptrdiff_t(free.rayHits.size()))
      << "the ray met balls too";
  // Which balls a query finds, in any order.
  auto sorted = [](std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  EXPECT_EQ(sorted(free.found), sorted(bullet.found));
  EXPECT_GT(free.found.size(), 150u) << "the query found other balls than the one it sits on";
}
