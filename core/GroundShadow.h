#pragma once
// A soft round shadow on the floor under the level being played: it grounds the model, which
// otherwise floats on a flat stage. It follows the live level and spans its footprint; with no
// level it is hidden. The disc is made here (dark in the middle, fading to nothing at its rim)
// and drawn by the renderer on this object with a "Shadow" material. The scene puts it on a
// layer of its own that the snapshot camera leaves out: the photo frames the model alone.
#include <memory>

#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

class CoreController;
class Level;

class GroundShadow : public Engine::Component {
public:
  Engine::Ref<CoreController> core;
  float darkness = 0.3f;  // coverage at the middle
  float spread = 1.1f;    // the shadow's radius over the model's widest reach from its axis

  void Fields(Engine::Archive& ar) override;

  // The unit disc: rings of vertices whose alpha falls smoothly from `darkness` to 0.
  static std::shared_ptr<Engine::Mesh> MakeDisc(float darkness, int rings = 10, int segments = 48);

protected:
  void Awake() override;
  void LateUpdate() override;

private:
  // A weak reference: a new level may be built where a released one stood.
  Engine::Ref<Level> measured;
  float radius = 1, bottom = 0;
};
