#pragma once
// What a perspective camera sees at a given world depth, for laying scenery out to the screen.
// Depths are world z; the camera is assumed to look along +z.
namespace Engine {
class Camera;
}

namespace Kesto::Toolkit {

class CameraUtils {
public:
  struct CamBounds {
    float top = 0;     // world y
    float bottom = 0;  // world y
  };

  // Vertical band seen at depth z, centred on the camera's height.
  static CamBounds GetCamBounds(const Engine::Camera* cam, float z);
  static float GetFrustumHeightAtZ(const Engine::Camera* cam, float z);
  static float GetFrustumWidthAtZ(const Engine::Camera* cam, float z);
  // The camera z at which the width seen at depth z equals `width`.
  static float GetCamZForFrustumWidthAtZ(const Engine::Camera* cam, float z, float width);
};

}  // namespace Kesto::Toolkit
