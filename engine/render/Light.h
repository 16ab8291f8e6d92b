#pragma once
// A light. The game uses one directional light: it shines along its transform's forward.
#include "engine/base/Color.h"
#include "engine/base/Math.h"
#include "engine/scene/Component.h"

namespace Engine {

enum class LightType { Spot = 0, Directional = 1, Point = 2 };

class Light : public Component {
public:
  LightType type = LightType::Directional;
  Color color = Color::White();
  float intensity = 1;
  // Light from the sky and bounced off the ground, blended by how far a face looks up: no face
  // in the light's shadow falls to black. Alpha 0 (the default) leaves the renderer's ambient.
  Color ambientSky{0, 0, 0, 0};
  Color ambientGround{0, 0, 0, 0};

  // World direction the light travels in.
  Vector3 direction() const;

  void Fields(Archive& ar) override;
};

}  // namespace Engine
