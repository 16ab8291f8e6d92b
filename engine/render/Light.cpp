/*
 * Registers the light, names the fields it saves and loads, and takes its direction from the
 * transform's forward axis, so that none is stored.
 */
#include "engine/render/Light.h"

#include "engine/assets/Archive.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Transform.h"

namespace Engine {

VERMELO_COMPONENT(Light, "Light");

Vector3 Light::direction() const { return transform()->forward(); }

void Light::Fields(Archive& ar) {
  ar("lightType", type);  // "type" names the component in scene data
  ar("color", color);
  ar("intensity", intensity);
  ar("ambientSky", ambientSky);
  ar("ambientGround", ambientGround);
}

}  // namespace Engine
