#pragma once
// The projectile: flies under physics, looks one step ahead for something to hit, bursts into
// a splash that paints every surface within reach, then goes back to the pool.
#include <memory>
#include <vector>

#include "engine/base/Color.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "toolkit/pooling/PooledObjectListener.h"

class CoreDef;
namespace Kesto::Toolkit {
class FX;
}

class PaintBall : public Engine::Component, public Kesto::Toolkit::PooledObjectListener {
public:
  Engine::Ref<Engine::Rigidbody> body;
  Engine::Ref<Engine::Renderer> renderer;
  Engine::Ref<Engine::Collider> thisCollider;
  Engine::Ref<Engine::Transform> visual;
  Engine::Ref<Kesto::Toolkit::FX> explosionFx;
  Engine::Event<> onExploded;

  Engine::Color Color = Engine::Color::White();
  std::shared_ptr<CoreDef> coreDef;
  float radius = 0;
  Engine::Ref<PaintBall> prev;
  int32_t collisionLayerMask = -1;

  void Fields(Engine::Archive& ar) override;

  void Setup(std::shared_ptr<CoreDef> def, PaintBall* previous);
  void SetColor(const Engine::Color& color);
  void Throw(const Engine::Vector3& force);
  bool CheckCollision(const std::vector<Engine::Collider*>& collisions, const Engine::Vector3& explosionPoint);
  void Explode(const Engine::Vector3& position);

  // The thrower hears of the burst through this rather than through a listener added to
  // onExploded on every throw, which allocates. Cleared when the ball goes back to its pool.
  void SetThrower(Engine::Component* owner, void (*onBurst)(Engine::Component*));

  void OnRelease() override;
  void OnReset() override {}

protected:
  void Awake() override;
  void FixedUpdate() override;

private:
  void Face(const Engine::Vector3& direction);
  void Face(const Engine::Vector3& at, const Engine::Vector3& direction);
  bool Retire(const Engine::Vector3& at);
  void AnnounceBurst();

  Engine::Ref<Engine::Component> thrower;
  void (*throwerBurst)(Engine::Component*) = nullptr;
  // Where and when the flight began; a ball that misses is retired from these.
  bool flying = false;
  Engine::Vector3 thrownFrom{0, 0, 0};
  float thrownAt = 0;
  // The flight's queries fill these every step; kept so a warm ball allocates nothing.
  std::vector<Engine::Collider*> hits, path, splashed;
};
