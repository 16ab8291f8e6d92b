/*
 * Ages, moves, colours and spawns the particles of one system. Update passes the scaled frame
 * delta to Simulate, which first compacts `live`, then walks the elapsed time through emission
 * cycles and calls EmitOne for the bursts and rate particles that fall due. EmitOne takes a place
 * and direction from SampleShape, which turns to SampleMesh for mesh shapes, and ages the newcomer
 * by its share of the step. Simulate and Emit both call SeedIfNeeded before anything draws from
 * `rng`. Changes to `live` are followed by a bump of `version`, so a reader can tell that its copy
 * is stale.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/assets/Archive.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"

namespace Engine {

VERMELO_COMPONENT(ParticleSystem, "ParticleSystem");

namespace {
// Floor for a cycle's length, so a zero or tiny duration still uses up time on each pass of the
// loop in Simulate.
constexpr float MinDuration = 0.05f;
constexpr float Gravity = 9.81f;
constexpr float Pi = 3.14159265358979f;
// A frame longer than this many cycles (a stall) fires the extra cycles' bursts no more.
constexpr int MaxCyclesPerStep = 64;
}  // namespace

void ParticleBurst::Fields(Archive& ar) {
  ar("time", time);
  ar("count", count);
}

void ParticleSystem::MainModule::Fields(Archive& ar) {
  ar("duration", duration);
  ar("loop", loop);
  ar("startLifetime", startLifetime);
  ar("startSpeed", startSpeed);
  ar("startSize", startSize);
  ar("startColor", startColor);
  ar("gravityModifier", gravityModifier);
  ar("simulationSpeed", simulationSpeed);
  ar("maxParticles", maxParticles);
  ar("playOnAwake", playOnAwake);
  ar("simulationSpace", simulationSpace);
}

void ParticleSystem::EmissionModule::Fields(Archive& ar) {
  ar("enabled", enabled);
  ar("rateOverTime", rateOverTime);
  ar("bursts", bursts);
}

void ParticleSystem::ShapeModule::Fields(Archive& ar) {
  ar("enabled", enabled);
  ar("shapeType", shapeType);
  ar("radius", radius);
  ar("angle", angle);
  ar("mesh", mesh);
  ar("meshShapeType", meshShapeType);
  ar("position", position);
  ar("rotation", rotation);
  ar("scale", scale);
  ar("randomDirectionAmount", randomDirectionAmount);
}

void ParticleSystem::ColorOverLifetimeModule::Fields(Archive& ar) {
  ar("enabled", enabled);
  ar("color", color);
}

// Only settings go through the archive; the live particles, the cycle time and the generator's
// state do not.
void ParticleSystem::Fields(Archive& ar) {
  ar("main", main);
  ar("emission", emission);
  ar("shape", shape);
  ar("colorOverLifetime", colorOverLifetime);
  ar("useAutoRandomSeed", useAutoRandomSeed);
  ar("randomSeed", randomSeed);
}

void ParticleSystem::OnEnable() {
  if (main.playOnAwake) PlaySelf();
}

void ParticleSystem::OnDisable() {
  // A pooled effect comes back clean when it is next shown.
  StopSelf(ParticleSystemStopBehavior::StopEmittingAndClear);
}

// A zero or negative product makes Simulate return at once, so the effect freezes and `version`
// stands still.
void ParticleSystem::Update() { Simulate(Time::deltaTime() * main.simulationSpeed); }

// Applies `f` to `self` first, then to the systems below it. The `ps != self` test keeps `self`
// from being handled twice if the search returns it too.
template <class F>
static void ForSystems(ParticleSystem* self, bool withChildren, F&& f) {
  f(self);
  if (!withChildren || !self->gameObject()) return;
  for (ParticleSystem* ps : self->GetComponentsInChildren<ParticleSystem>())
    if (ps != self) f(ps);
}

void ParticleSystem::Play(bool withChildren) {
  ForSystems(this, withChildren, [](ParticleSystem* ps) { ps->PlaySelf(); });
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
  ForSystems(this, withChildren, [behavior](ParticleSystem* ps) { ps->StopSelf(behavior); });
}

void ParticleSystem::Clear(bool withChildren) {
  ForSystems(this, withChildren, [](ParticleSystem* ps) {
    ps->live.clear();
    ++ps->version;
  });
}

// A one-shot system counts as playing until its last particle dies, so Play does nothing during
// that tail. After a Stop with StopEmitting it does restart from time 0, and the old particles
// live on beside the new ones.
void ParticleSystem::PlaySelf() {
  if (playing) return;
  playing = true;
  emitting = true;
  cycleTime = 0;
  rateCarry = 0;
  // Seeded at the first step, so fields set right after creation still count.
  needsSeed = true;
}

void ParticleSystem::StopSelf(ParticleSystemStopBehavior behavior) {
  playing = false;
  emitting = false;
  if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) {
    live.clear();
    ++version;
  }
}

// Runs once per Play, and also before a first Emit without one, since `needsSeed` starts out true.
// A Play after such an Emit seeds again, so a fixed `randomSeed` starts its sequence over.
void ParticleSystem::SeedIfNeeded() {
  if (!needsSeed) return;
  needsSeed = false;
  rng = useAutoRandomSeed ? Random() : Random(randomSeed);
}

void ParticleSystem::Emit(int count) {
  SeedIfNeeded();
  for (int i = 0; i < count; ++i) EmitOne(0);
  ++version;
}

// World down is turned into the object's axes for local simulation, so particles of a tilted
// system still fall towards the ground.
Vector3 ParticleSystem::GravityInSimulationSpace() const {
  Vector3 gravity(0, -Gravity * main.gravityModifier, 0);
  if (main.simulationSpace == ParticleSystemSimulationSpace::Local && transform())
    gravity = transform()->InverseTransformDirection(gravity);
  return gravity;
}

void ParticleSystem::Advance(Particle& p, float dt, const Vector3& gravity) const {
  p.remainingLifetime -= dt;
  p.velocity += gravity * dt;
  p.position += p.velocity * dt;
}

void ParticleSystem::Simulate(float dt) {
  // Written as a negated comparison so that NaN is refused along with zero and negative steps.
  if (!(dt > 0) || !std::isfinite(dt)) return;
  SeedIfNeeded();

  // Age and move what is out; the dead go.
  Vector3 gravity = GravityInSimulationSpace();
  // Survivors are packed towards the front in place and keep their order. `kept` never runs ahead
  // of the particle being read, so nothing unread is overwritten.
  size_t kept = 0;
  for (auto& p : live) {
    Advance(p, dt, gravity);
    if (p.remainingLifetime <= 0) continue;
    UpdateColor(p);
    live[kept++] = p;
  }
  live.resize(kept);

  if (playing && emitting) {
    // Particles born part-way through the step are aged by the rest of it, so a lifetime
    // ends at the same game time whatever the frame rate.
    float duration = std::max(main.duration, MinDuration);
    // The step is cut at cycle ends. With duration 1, cycleTime 0.9 and dt 0.3, the stretches are
    // 0.1 and 0.2 long, with offsets 0 and 0.1. A burst at 0.05 in the second cycle is then born
    // with age 0.3 - 0.1 - 0.05 = 0.15.
    float t0 = cycleTime, left = dt, offset = 0;  // offset: where in the step this stretch starts
    for (int cycle = 0; cycle < MaxCyclesPerStep; ++cycle) {
      float end = std::min(t0 + left, duration);
      float stretch = end - t0;
      bool reachesEnd = end >= duration;
      // With emission off the cycle clock still runs: bursts passed meanwhile are not made up
      // later, and no rate fraction builds up.
      if (emission.enabled) {
        for (const auto& b : emission.bursts)
          // The last stretch of a cycle includes its end, so a burst at `duration` fires.
          if (b.time >= t0 && (b.time < end || (reachesEnd && b.time <= duration)))
            for (int i = 0; i < b.count; ++i) EmitOne(dt - offset - (std::min(b.time, end) - t0));
        float rate = std::max(emission.rateOverTime, 0.0f);
        if (rate > 0) {
          // The fraction of a particle left over is kept for the next stretch. At rate 25 and dt
          // 0.1 from carry 0, 2.5 are due: two are born at 0.04 and 0.08 and 0.5 is carried. In
          // the next step the first comes at (1 - 0.5) / 25 = 0.02, which keeps the 0.04 spacing.
          float carry = rateCarry;
          rateCarry += rate * stretch;
          int n = int(std::floor(rateCarry));
          rateCarry -= float(n);
          for (int j = 1; j <= n; ++j) EmitOne(dt - offset - std::min((float(j) - carry) / rate, stretch));
        }
      }
      offset += stretch;
      left -= stretch;
      t0 = end;
      if (!reachesEnd) break;
      // Only emission ends here; `playing` stays true until the particles are gone. `t0` already
      // equals the duration, so time() rests there.
      if (!main.loop) {
        emitting = false;
        break;
      }
      t0 = 0;
      if (left <= 0) break;
    }
    cycleTime = t0;
  }
  // A one-shot system has finished once its cycle is over and its particles are gone.
  if (playing && !emitting && live.empty()) playing = false;
  ++version;
}

Vector3 ParticleSystem::WorldPosition(const Particle& p) const {
  if (main.simulationSpace == ParticleSystemSimulationSpace::World || !transform()) return p.position;
  return transform()->TransformPoint(p.position);
}

// Starts again from `startColor` each time, so the tint does not compound from step to step. With
// a lifetime of 4 and 3 remaining, the gradient is read at 0.25.
void ParticleSystem::UpdateColor(Particle& p) const {
  p.color = p.startColor;
  if (colorOverLifetime.enabled) {
    float t = p.startLifetime > 0 ? p.age() / p.startLifetime : 1.0f;
    p.color = p.color * colorOverLifetime.color.Evaluate(std::clamp(t, 0.0f, 1.0f));
  }
}

// Draws points in the enclosing cube until one falls inside the sphere, which spreads them evenly
// through the volume. The number of draws taken from `rng` therefore varies.
Vector3 ParticleSystem::RandomInUnitSphere() {
  for (;;) {
    Vector3 v(RandomFloat() * 2 - 1, RandomFloat() * 2 - 1, RandomFloat() * 2 - 1);
    if (glm::dot(v, v) <= 1) return v;
  }
}

// Needs at least one vertex, which SampleShape checks: both the fallback to index 0 and the vertex
// draw at the end rely on it.
void ParticleSystem::SampleMesh(const Engine::Mesh& m, Vector3& pos, Vector3& dir) {
  const auto& v = m.vertices;
  const auto& nrm = m.normals;
  auto normalAt = [&](uint32_t i) { return i < nrm.size() ? nrm[i] : Vector3(0, 0, 1); };

  if (shape.meshShapeType == ParticleSystemMeshShapeType::Triangle) {
    // The cache holds the mesh weakly, so it neither keeps it alive nor mistakes a new mesh at a
    // reused address for the old one. The version and triangle count catch edits to the same mesh.
    auto cached = areaMesh.lock();
    if (cached.get() != static_cast<const Object*>(&m) || areaMeshVersion != m.GeometryVersion() ||
        cumulativeArea.size() != m.triangles.size() / 3) {
      cumulativeArea.clear();
      double total = 0;
      for (size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
        uint32_t a = m.triangles[t], b = m.triangles[t + 1], c = m.triangles[t + 2];
        // Broken indices weigh nothing rather than read past the vertices.
        if (a < v.size() && b < v.size() && c < v.size())
          total += 0.5 * double(glm::length(glm::cross(v[b] - v[a], v[c] - v[a])));
        cumulativeArea.push_back(total);
      }
      areaMesh = m.weak_from_this();
      areaMeshVersion = m.GeometryVersion();
    }
    double total = cumulativeArea.empty() ? 0 : cumulativeArea.back();
    if (total > 0) {
      // Picks a triangle in proportion to its area. Areas 2, 0 and 3 accumulate to 2, 2, 5: a pick
      // of 1 gives triangle 0, and a pick of 2 gives triangle 2, as upper_bound steps over the one
      // without area.
      double pick = rng.NextDouble() * total;
      size_t tri = size_t(std::upper_bound(cumulativeArea.begin(), cumulativeArea.end(), pick) - cumulativeArea.begin());
      tri = std::min(tri, cumulativeArea.size() - 1);
      uint32_t a = m.triangles[tri * 3], b = m.triangles[tri * 3 + 1], c = m.triangles[tri * 3 + 2];
      if (a >= v.size() || b >= v.size() || c >= v.size()) a = b = c = 0;  // edited without a version bump
      // Uniform over the triangle.
      float s = std::sqrt(RandomFloat()), r = RandomFloat();
      float wa = 1 - s, wb = s * (1 - r), wc = s * r;
      pos = v[a] * wa + v[b] * wb + v[c] * wc;
      dir = normalAt(a) * wa + normalAt(b) * wb + normalAt(c) * wc;
      return;
    }
    // No surface to speak of: fall back to the vertices.
  }
  uint32_t i = uint32_t(rng.Next(int32_t(v.size())));
  pos = v[i];
  dir = normalAt(i);
}

void ParticleSystem::SampleShape(Vector3& pos, Vector3& dir) {
  pos = Vector3(0);
  dir = Vector3(0, 0, 1);
  if (!shape.enabled) return;
  switch (shape.shapeType) {
    case ParticleSystemShapeType::Sphere: {
      Vector3 u = RandomInUnitSphere();
      pos = u * shape.radius;
      float len = glm::length(u);
      dir = len > 1e-6f ? u / len : Vector3(0, 0, 1);
      break;
    }
    case ParticleSystemShapeType::Cone: {
      // Born on the base disc; the further out, the more the path leans outwards.
      float radial = std::sqrt(RandomFloat());
      float around = RandomFloat() * 2 * Pi;
      float r = std::max(shape.radius, 0.0f);
      pos = Vector3(std::cos(around), std::sin(around), 0) * (radial * r);
      float maxTilt = glm::radians(std::clamp(shape.angle, 0.0f, 90.0f));
      // With radius 1 and angle 25, a particle born halfway out tilts by 12.5 degrees. A zero
      // radius has no "further out", so the tilt is drawn evenly over the cap of directions
      // instead.
      float tilt = r > 0 ? maxTilt * radial : std::acos(1 - RandomFloat() * (1 - std::cos(maxTilt)));
      dir = Vector3(std::sin(tilt) * std::cos(around), std::sin(tilt) * std::sin(around), std::cos(tilt));
      break;
    }
    case ParticleSystemShapeType::Mesh:
      if (shape.mesh && !shape.mesh->vertices.empty()) SampleMesh(*shape.mesh, pos, dir);
      break;
  }
  Quaternion rot = EulerToQuaternion(shape.rotation);
  // Scale, then rotation, then offset. The direction is only rotated, so a stretched shape does
  // not bend the flight paths.
  pos = shape.position + rot * (shape.scale * pos);
  dir = rot * dir;
  const float amount = std::clamp(shape.randomDirectionAmount, 0.0f, 1.0f);
  if (amount > 0) {  // no draw at 0, so systems that do not ask keep their sequences
    const float len = glm::length(dir);
    Vector3 any = RandomInUnitSphere();
    const float anyLen = glm::length(any);
    any = anyLen > 1e-6f ? any / anyLen : Vector3(0, 0, 1);
    dir = (len > 1e-6f ? dir / len : Vector3(0, 0, 1)) * (1 - amount) + any * amount;
  }
}

// `preAge` is how long before the end of the step the particle was born. A full system returns
// before drawing any random numbers.
void ParticleSystem::EmitOne(float preAge) {
  if (int(live.size()) >= main.maxParticles) return;
  Vector3 pos, dir;
  SampleShape(pos, dir);
  float len = glm::length(dir);
  dir = len > 1e-6f ? dir / len : Vector3(0, 0, 1);
  // In world space the object's placement is applied once, at birth, so moving the object later
  // leaves these particles where they are.
  if (main.simulationSpace == ParticleSystemSimulationSpace::World && transform()) {
    pos = transform()->TransformPoint(pos);
    dir = transform()->TransformDirection(dir);
  }
  Particle p;
  p.position = pos;
  p.velocity = dir * main.startSpeed;
  p.startSize = main.startSize;
  p.startColor = main.startColor;
  p.startLifetime = p.remainingLifetime = std::max(main.startLifetime, 1e-4f);
  // Rounding in the caller's subtractions can leave a tiny negative age.
  preAge = std::max(preAge, 0.0f);
  if (preAge > 0) {
    Advance(p, preAge, GravityInSimulationSpace());
    if (p.remainingLifetime <= 0) return;  // born and gone within the step
  }
  UpdateColor(p);
  live.push_back(p);
}

}  // namespace Engine
