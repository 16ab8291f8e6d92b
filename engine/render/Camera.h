#pragma once
// A view of the scene: where from (the transform; it looks along its forward, +z), how wide
// (vertical field of view or orthographic size), what it clears to and which layers it sees.
// Pixels are counted from the bottom-left of the screen, or of the target texture when set.
// Viewport points run 0..1 across that area; their z is the distance in front of the camera.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Math.h"
#include "engine/render/Ray.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Component.h"

namespace Engine {

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera : public Component {
public:
  static constexpr const char* MainCameraTag = "MainCamera";

  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  bool orthographic = false;
  float orthographicSize = 5;  // half the view height in world units
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0.19215687f, 0.3019608f, 0.4745098f, 0.0f};
  int32_t cullingMask = -1;  // one bit per layer; all by default
  float depth = 0;           // cameras draw in increasing depth
  std::shared_ptr<RenderTexture> targetTexture;

  // Width over height: the override when set, else the target's or the screen's.
  float aspect() const;
  void SetAspect(float value);
  void ResetAspect();
  int pixelWidth() const;
  int pixelHeight() const;

  // Built from the fields above unless overridden (off-centre or custom projections).
  Matrix4x4 projectionMatrix() const;
  void SetProjectionMatrix(const Matrix4x4& m);
  void ResetProjectionMatrix();
  bool HasProjectionOverride() const { return projectionOverride.has_value(); }
  // World to eye space; eye space looks down -z, as the projection expects.
  Matrix4x4 worldToCameraMatrix() const;
  Matrix4x4 cameraToWorldMatrix() const;

  // Draws this camera now, into its target or the screen image (the renderer's, GLRenderer.cpp).
  void Render();

  bool IsLayerVisible(int layer) const { return layer >= 0 && layer < 32 && ((uint32_t(cullingMask) >> layer) & 1u); }

  // From the near plane through the point (z of the point is ignored).
  Ray ScreenPointToRay(const Vector3& pixel) const;
  Ray ViewportPointToRay(const Vector3& viewport) const;
  Vector3 WorldToViewportPoint(const Vector3& world) const;
  Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
  Vector3 WorldToScreenPoint(const Vector3& world) const;
  Vector3 ScreenToWorldPoint(const Vector3& pixel) const;
  Vector3 ScreenToViewportPoint(const Vector3& pixel) const;
  Vector3 ViewportToScreenPoint(const Vector3& viewport) const;

  // The first active and enabled camera tagged "MainCamera" in the current scene, or null.
  static Camera* main();
  // Every active and enabled camera of the current scene, in hierarchy order.
  static std::vector<Camera*> allCameras();

  void Fields(Archive& ar) override;

private:
  std::optional<float> aspectOverride;
  std::optional<Matrix4x4> projectionOverride;
};

}  // namespace Engine
