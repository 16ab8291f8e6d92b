#pragma once
// Effects simulated on the CPU: a burst of paint, a target glowing as it completes. The
// modules follow how designers think about effects: main (lifetime, speed, size, colour,
// space), emission (a rate and timed bursts), shape (where particles are born and which way
// they fly) and colour over lifetime. Each system draws from its own seeded generator, so a
// run repeats exactly. A renderer draws `particles()`; `SimulationVersion()` moves each step.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/anim/Gradient.h"
#include "engine/base/Color.h"
#include "engine/base/Math.h"
#include "engine/base/Random.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"

namespace Engine {

enum class ParticleSystemSimulationSpace { Local = 0, World = 1 };
enum class ParticleSystemShapeType { Sphere = 0, Cone = 1, Mesh = 2 };
enum class ParticleSystemMeshShapeType { Vertex = 0, Triangle = 1 };
enum class ParticleSystemStopBehavior { StopEmittingAndClear = 0, StopEmitting = 1 };

struct Particle {
  Vector3 position{0, 0, 0};  // in the simulation space
  Vector3 velocity{0, 0, 0};
  float startSize = 1;
  Color startColor = Color::White();
  Color color = Color::White();  // start colour times colour over lifetime, this step
  float startLifetime = 1;
  float remainingLifetime = 1;
  float age() const { return startLifetime - remainingLifetime; }
};

struct ParticleBurst {
  float time = 0;  // seconds into the cycle
  int count = 30;
  void Fields(Archive& ar);
};

class ParticleSystem : public Component {
public:
  struct MainModule {
    float duration = 5;  // one cycle, at least 0.05 s
    bool loop = true;
    float startLifetime = 5;
    float startSpeed = 5;
    float startSize = 1;
    Color startColor = Color::White();
    float gravityModifier = 0;  // times 9.81 m/s² downwards
    float simulationSpeed = 1;
    int maxParticles = 1000;
    bool playOnAwake = true;
    ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
    void Fields(Archive& ar);
  };
  struct EmissionModule {
    bool enabled = true;
    float rateOverTime = 10;  // particles per second
    std::vector<ParticleBurst> bursts;
    void Fields(Archive& ar);
  };
  // Placed by position, rotation (Euler degrees) and scale relative to the system's object.
  struct ShapeModule {
    bool enabled = true;
    ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
    float radius = 1;
    float angle = 25;  // cone half-angle, degrees
    std::shared_ptr<Engine::Mesh> mesh;
    ParticleSystemMeshShapeType meshShapeType = ParticleSystemMeshShapeType::Triangle;
    Vector3 position{0, 0, 0};
    Vector3 rotation{0, 0, 0};
    Vector3 scale{1, 1, 1};
    // 0: along the shape's own direction (a mesh's normal); 1: any way at all. Between, the
    // two are blended, so drops off one flat face fan out instead of flying as one clump.
    float randomDirectionAmount = 0;
    void Fields(Archive& ar);
  };
  struct ColorOverLifetimeModule {
    bool enabled = false;
    Gradient color;
    void Fields(Archive& ar);
  };

  MainModule main;
  EmissionModule emission;
  ShapeModule shape;
  ColorOverLifetimeModule colorOverLifetime;
  bool useAutoRandomSeed = true;  // a fresh seed from the global source on every Play
  uint32_t randomSeed = 0;

  // Starts a cycle from time 0 unless already playing. withChildren: systems below too.
  void Play(bool withChildren = true);
  // Ends emission; with StopEmitting the particles already out live their lives.
  void Stop(bool withChildren = true, ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
  void Clear(bool withChildren = true);
  // Emits `count` particles now, playing or not.
  void Emit(int count);
  // Advances the simulation by `dt` seconds (Update does this with the frame's delta).
  void Simulate(float dt);

  bool isPlaying() const { return playing; }
  bool isEmitting() const { return playing && emitting; }
  // Playing or still showing particles.
  bool IsAlive() const { return playing || !live.empty(); }
  int particleCount() const { return int(live.size()); }
  float time() const { return cycleTime; }
  const std::vector<Particle>& particles() const { return live; }
  Vector3 WorldPosition(const Particle& p) const;
  uint64_t SimulationVersion() const { return version; }

  void Fields(Archive& ar) override;

protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

private:
  void PlaySelf();
  void StopSelf(ParticleSystemStopBehavior behavior);
  void SeedIfNeeded();
  void EmitOne(float preAge);
  Vector3 GravityInSimulationSpace() const;
  void Advance(Particle& p, float dt, const Vector3& gravity) const;
  void SampleShape(Vector3& pos, Vector3& dir);
  void SampleMesh(const Engine::Mesh& m, Vector3& pos, Vector3& dir);
  void UpdateColor(Particle& p) const;
  float RandomFloat() { return float(rng.NextDouble()); }
  Vector3 RandomInUnitSphere();

  std::vector<Particle> live;
  Random rng{0};
  bool needsSeed = true;
  bool playing = false;
  bool emitting = false;
  float cycleTime = 0;
  float rateCarry = 0;
  uint64_t version = 1;

  // Triangle areas, cumulative, for drawing points evenly over a mesh's surface.
  std::weak_ptr<const Object> areaMesh;
  uint64_t areaMeshVersion = 0;
  std::vector<double> cumulativeArea;
};

}  // namespace Engine
