/*
 * Runs particle systems in a scene with a fixed time step and checks their counts, colours,
 * positions and directions against values worked out by hand. A test takes a quiet, seeded system
 * from MakeSystem, sets its modules, and lets the scene's frames start and advance it. The clock
 * is static and reset before each fixture test, but it runs on within one, so a system made later
 * starts at a later game time. The gradient that colours particles is also tested on its own.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/Gradient.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"

using namespace Engine;

namespace {

constexpr float Step = 0.02f;

class Particles : public ::testing::Test {
protected:
  void SetUp() override { Time::Reset(); }

  // Bursts only, no rate, seeded; fields may be changed before the first frame.
  ParticleSystem* MakeSystem() {
    // Each call makes a new object and points go at it; earlier ones stay in the scene and go on
    // running unless the test destroys them.
    go = scene.CreateGameObject("FX");
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->emission.rateOverTime = 0;
    ps->useAutoRandomSeed = false;
    ps->randomSeed = 7;
    return ps;
  }
  // Frames until the game clock has passed `t`.
  void RunUntil(float t) {
    while (Time::time() < t) scene.Frame(Step);
  }

  Scene scene;
  GameObject* go = nullptr;
};

TEST(Gradient, InterpolatesColourAndAlphaKeysApartAndClampsOutside) {
  Gradient g;
  EXPECT_EQ(g.Evaluate(0.3f), Color::White());
  // Given out of order: kept sorted.
  g.SetKeys({{Color(0, 0, 1), 0.8f}, {Color(1, 0, 0), 0.2f}}, {{1, 0}, {0, 1}});
  struct Case {
    float t;
    Color expected;
  };
  // Colour and alpha have keys at different times: at 0.2 the colour is still pure red while alpha
  // has already fallen to 0.8, and at 0.5 both are halfway. Outside the keys the end values hold,
  // and NaN reads like a time before the first key.
  const Case cases[] = {{-1, {1, 0, 0, 1}},      {0.2f, {1, 0, 0, 0.8f}}, {0.5f, {0.5f, 0, 0.5f, 0.5f}},
                        {0.8f, {0, 0, 1, 0.2f}}, {2, {0, 0, 1, 0}},       {NAN, {1, 0, 0, 1}}};
  for (const auto& c : cases) {
    Color got = g.Evaluate(c.t);
    SCOPED_TRACE(c.t);
    EXPECT_NEAR(got.r, c.expected.r, 1e-5f);
    EXPECT_NEAR(got.g, c.expected.g, 1e-5f);
    EXPECT_NEAR(got.b, c.expected.b, 1e-5f);
    EXPECT_NEAR(got.a, c.expected.a, 1e-5f);
  }
}

TEST_F(Particles, BurstsEmitTheirCountsAndParticlesLiveTheirLifetime) {
  auto* ps = MakeSystem();
  ps->main.duration = 1;
  ps->main.loop = false;
  ps->main.startLifetime = 0.3f;
  // With a lifetime of 0.3 the ten are gone by 0.35, before the second burst at 0.51. The checks
  // stand a little after each event because frames move the clock in steps of 0.02.
  ps->emission.bursts = {{0, 10}, {0.51f, 5}};
  EXPECT_TRUE(ps->isPlaying());  // plays on awake

  scene.Frame(Step);
  EXPECT_EQ(ps->particleCount(), 10);
  for (const auto& p : ps->particles()) EXPECT_FLOAT_EQ(p.startLifetime, 0.3f);
  RunUntil(0.25f);
  EXPECT_EQ(ps->particleCount(), 10);
  RunUntil(0.35f);
  EXPECT_EQ(ps->particleCount(), 0);
  RunUntil(0.53f);
  EXPECT_EQ(ps->particleCount(), 5);
  EXPECT_TRUE(ps->isPlaying());
  // One cycle only; the system finishes when its last particle goes.
  RunUntil(1.5f);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
}

TEST_F(Particles, LoopingRepeatsBurstsAndRateFillsTheCapAtMost) {
  auto* ps = MakeSystem();
  ps->main.duration = 0.5f;
  ps->main.startLifetime = 10;
  ps->emission.bursts = {{0, 3}};
  RunUntil(1.1f);  // cycles starting at 0, 0.5 and 1.0
  // Three cycles of three; the lifetime of 10 keeps any from dying in between.
  EXPECT_EQ(ps->particleCount(), 9);

  auto* rated = MakeSystem();
  rated->main.startLifetime = 10;
  rated->main.maxParticles = 30;
  rated->emission.rateOverTime = 50;
  // The clock already stands past 1.1, so the second system's times count from here.
  float start = Time::time();
  RunUntil(start + 0.4f);
  // 50 a second for 0.4 s is 20, give or take one for where the frames fall. After 2 s the rate
  // alone would have given 100, and the cap holds it at 30.
  EXPECT_NEAR(rated->particleCount(), 20, 1);
  RunUntil(start + 2);
  EXPECT_EQ(rated->particleCount(), 30);
}

TEST_F(Particles, ColourIsStartColourTimesTheGradientAtTheParticlesAge) {
  auto* ps = MakeSystem();
  ps->main.loop = false;
  ps->main.startLifetime = 1;
  ps->main.startColor = Color(1, 1, 0.5f, 1);
  ps->emission.bursts = {{0, 4}};
  ps->colorOverLifetime.enabled = true;
  ps->colorOverLifetime.color.SetKeys({{Color(1, 0, 0), 0}, {Color(0, 0, 1), 1}}, {{1, 0}, {0, 1}});
  // Born at 0, so the age is the game time; checked early, midway and late.
  for (float t : {0.02f, 0.5f, 0.9f}) {
    RunUntil(t);
    const Particle& p = ps->particles()[0];
    // The lifetime is 1, so seconds lived and the share of life used are the same number. The
    // gradient gives (1 - age, 0, age, 1 - age), and the start colour halves its blue.
    float age = p.age();
    ASSERT_NEAR(age, Time::time(), 1e-4f);
    EXPECT_NEAR(p.color.r, 1 - age, 1e-4f);
    EXPECT_NEAR(p.color.g, 0, 1e-4f);
    EXPECT_NEAR(p.color.b, 0.5f * age, 1e-4f);
    EXPECT_NEAR(p.color.a, 1 - age, 1e-4f);
  }
}

// Barycentric test: is `p` on triangle abc (within eps)?
bool OnTriangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c, float eps = 1e-3f) {
  Vector3 n = glm::cross(b - a, c - a);
  // The cross product's length is twice the triangle's area. Dividing by it makes n a unit normal
  // here and turns u and v below into shares of the area, both at least 0 and together at most 1
  // inside. A triangle without area gives NaN, which fails the last comparison.
  float area2 = glm::length(n);
  n /= area2;
  if (std::fabs(glm::dot(p - a, n)) > eps) return false;
  float u = glm::dot(glm::cross(c - b, p - b), n) / area2;
  float v = glm::dot(glm::cross(a - c, p - c), n) / area2;
  return u >= -eps && v >= -eps && u + v <= 1 + eps;
}

TEST_F(Particles, MeshShapeEmitsOnTheMeshPlacedByTheShapeAndTheObject) {
  // A tent of two slanted triangles.
  auto mesh = std::make_shared<Mesh>();
  // The two triangles share the edge from vertex 0 to 1 and lean to opposite sides in z.
  mesh->vertices = {{-1, 0, 0}, {1, 0, 0}, {0, 1, 1}, {0, 1, -1}};
  mesh->triangles = {0, 1, 2, 1, 0, 3};
  mesh->RecalculateNormals();

  for (auto mode : {ParticleSystemMeshShapeType::Vertex, ParticleSystemMeshShapeType::Triangle}) {
    SCOPED_TRACE(int(mode));
    auto* ps = MakeSystem();
    go->transform()->SetPosition({0, 0, 5});
    ps->main.simulationSpace = ParticleSystemSimulationSpace::World;
    // Without speed the particles are still where they were born when the frame ends.
    ps->main.startSpeed = 0;
    ps->emission.bursts = {{0, 200}};
    ps->shape.shapeType = ParticleSystemShapeType::Mesh;
    ps->shape.meshShapeType = mode;
    ps->shape.mesh = mesh;
    ps->shape.position = {10, 0, 0};
    ps->shape.rotation = {0, 90, 0};
    ps->shape.scale = {2, 3, 2};
    scene.Frame(Step);
    ASSERT_EQ(ps->particleCount(), 200);

    Quaternion rot = EulerToQuaternion({0, 90, 0});
    std::vector<Vector3> w;
    // The expected corners: scaled, then turned, then moved by the shape's position and last by
    // the object's. The object has no rotation, so plain addition does for it.
    for (auto& v : mesh->vertices) w.push_back(Vector3(0, 0, 5) + Vector3(10, 0, 0) + rot * (Vector3(2, 3, 2) * v));
    int offMesh = 0, onVertex = 0;
    for (const auto& p : ps->particles()) {
      Vector3 at = ps->WorldPosition(p);
      if (!OnTriangle(at, w[0], w[1], w[2]) && !OnTriangle(at, w[1], w[0], w[3])) ++offMesh;
      for (auto& v : w)
        if (glm::length(at - v) < 1e-3f) ++onVertex;
    }
    EXPECT_EQ(offMesh, 0);
    if (mode == ParticleSystemMeshShapeType::Vertex)
      EXPECT_EQ(onVertex, 200);
    else
      EXPECT_LT(onVertex, 5);  // spread over the faces
  }
}

// Drops off one flat face: along its normal by default; with some random direction they fan
// out, still leaving the face's front.
TEST_F(Particles, RandomDirectionFansParticlesOutAroundTheShapesDirection) {
  auto plate = std::make_shared<Mesh>();
  plate->vertices = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
  // The triangles wind towards +z, but the stored normals say -z. Particles must leave along -z,
  // so it is the normals that set the direction.
  plate->normals = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
  plate->triangles = {0, 1, 2, 0, 2, 3};
  for (float amount : {0.0f, 0.5f}) {
    SCOPED_TRACE(amount);
    auto* ps = MakeSystem();
    ps->main.startSpeed = 2;
    ps->emission.bursts = {{0, 300}};
    ps->shape.shapeType = ParticleSystemShapeType::Mesh;
    ps->shape.mesh = plate;
    ps->shape.randomDirectionAmount = amount;
    scene.Frame(Step);
    ASSERT_EQ(ps->particleCount(), 300);
    float leastAlong = 1;
    for (const auto& p : ps->particles()) {
      const Vector3 d = glm::normalize(p.velocity);
      // For a unit direction, -z is the cosine of its angle to the normal. The smallest one
      // belongs to the particle that strays furthest: above 0.999 all fly straight, and below 0.9
      // at least one is more than 25 degrees off.
      leastAlong = std::min(leastAlong, -d.z);
      ASSERT_GE(-d.z, -1e-4f) << "a particle flew into the face";
    }
    if (amount == 0)
      EXPECT_GT(leastAlong, 0.999f);
    else
      EXPECT_LT(leastAlong, 0.9f) << "no fanning out";
  }
}

TEST_F(Particles, StopEndsEmissionWhileParticlesLiveOutAndClearRemovesThem) {
  auto* ps = MakeSystem();
  ps->main.startLifetime = 0.5f;
  ps->emission.rateOverTime = 100;
  RunUntil(0.2f);
  int before = ps->particleCount();
  ASSERT_GT(before, 10);
  ps->Stop();
  // Stopping shows at once, without a frame; IsAlive stays true for as long as particles remain.
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_FALSE(ps->isEmitting());
  scene.Frame(Step);
  EXPECT_LE(ps->particleCount(), before);
  EXPECT_TRUE(ps->IsAlive());
  // The last particles were born shortly after 0.2 at the latest and live 0.5, so all are gone by
  // 0.8.
  RunUntil(0.8f);
  EXPECT_EQ(ps->particleCount(), 0);

  ps->Play();
  RunUntil(1.0f);
  EXPECT_GT(ps->particleCount(), 10);
  ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
  // No frame runs in between: clearing takes effect in the call itself.
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(Particles, PlayWithChildrenStartsTheSystemsBelow) {
  auto* parent = MakeSystem();
  parent->main.playOnAwake = false;
  parent->Stop();
  auto* child = scene.CreateGameObject("Child", go->transform())->AddComponent<ParticleSystem>();
  // Both systems are stopped by hand, so the child can be playing only because the parent's Play
  // reached it.
  child->Stop();
  parent->Play();
  EXPECT_TRUE(child->isPlaying());
  // With false the stop is the parent's alone.
  parent->Stop(false);
  EXPECT_TRUE(child->isPlaying());
}

TEST_F(Particles, TheSameSeedRepeatsTheSameParticles) {
  auto run = [&](uint32_t seed) {
    auto* ps = MakeSystem();
    ps->randomSeed = seed;
    ps->main.startSpeed = 0;
    ps->shape.shapeType = ParticleSystemShapeType::Sphere;
    ps->emission.bursts = {{0, 20}};
    scene.Frame(Step);
    std::vector<Vector3> out;
    for (auto& p : ps->particles()) out.push_back(p.position);
    // The positions have been copied out by now; removing the object keeps the next run from
    // sharing the scene with this system.
    Destroy(go);
    return out;
  };
  auto a = run(3), b = run(3), c = run(4);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  for (auto& p : a) EXPECT_LE(glm::length(p), 1.0f + 1e-5f);
}

TEST_F(Particles, ACopiedSystemKeepsItsModules) {
  auto* ps = MakeSystem();
  auto mesh = std::make_shared<Mesh>();
  ps->main.startColor = Color(0, 1, 0, 1);
  ps->emission.bursts = {{0.25f, 12}};
  ps->shape.shapeType = ParticleSystemShapeType::Mesh;
  ps->shape.mesh = mesh;
  ps->shape.rotation = {0, 45, 0};
  ps->colorOverLifetime.enabled = true;
  ps->colorOverLifetime.color.SetKeys({{Color(1, 0, 0), 0}, {Color(0, 0, 1), 1}}, {{1, 0}});
  auto* copy = Instantiate(go)->GetComponent<ParticleSystem>();
  EXPECT_EQ(copy->main.startColor, Color(0, 1, 0, 1));
  ASSERT_EQ(copy->emission.bursts.size(), 1u);
  EXPECT_EQ(copy->emission.bursts[0].count, 12);
  EXPECT_EQ(copy->shape.shapeType, ParticleSystemShapeType::Mesh);
  // The copy points to the same mesh and does not clone it.
  EXPECT_EQ(copy->shape.mesh, mesh);
  EXPECT_EQ(copy->shape.rotation, Vector3(0, 45, 0));
  EXPECT_TRUE(copy->colorOverLifetime.enabled);
  EXPECT_EQ(copy->colorOverLifetime.color.colorKeys().size(), 2u);
  // The single alpha key at 0 holds for the whole range, so alpha is still 1 at the end.
  EXPECT_EQ(copy->colorOverLifetime.color.Evaluate(1), Color(0, 0, 1, 1));
  EXPECT_FALSE(copy->useAutoRandomSeed);
}

}  // namespace
