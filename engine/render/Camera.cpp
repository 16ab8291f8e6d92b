/*
 * Turns a camera's transform and lens fields into matrices and uses them to carry points between
 * world, viewport and pixel coordinates. The matrices are worked out afresh on each call, so a
 * changed field takes effect at once and no refresh is needed. Pixel conversions are the viewport
 * ones scaled by the size of the target texture or screen. The scene searches at the end hand out
 * plain pointers to components the scene still owns.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/assets/Archive.h"
#include "engine/platform/Screen.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace Engine {

VERMELO_COMPONENT(Camera, "Camera");

float Camera::aspect() const {
  if (aspectOverride) return *aspectOverride;
  return float(pixelWidth()) / float(pixelHeight());
}

// A rejected value leaves an earlier override in force; it does not fall back to the measured
// shape.
void Camera::SetAspect(float value) {
  // A zero, negative or broken aspect would make every matrix NaN.
  if (std::isfinite(value) && value > 0) aspectOverride = value;
}

void Camera::ResetAspect() { aspectOverride.reset(); }

// The screen counts as at least 1 by 1, so a 0 by 0 screen gives aspect 1 instead of a division by
// zero.
int Camera::pixelWidth() const { return targetTexture ? targetTexture->width() : std::max(Screen::width(), 1); }
int Camera::pixelHeight() const { return targetTexture ? targetTexture->height() : std::max(Screen::height(), 1); }

Matrix4x4 Camera::projectionMatrix() const {
  // An override is returned as it stands: near, far, field of view, size and aspect have no effect
  // on it until it is reset.
  if (projectionOverride) return *projectionOverride;
  // Designer values at their limits still give a usable matrix.
  float n = std::max(nearClipPlane, 1e-5f);
  // Keeps the depth range from being empty or reversed: near 0.3 with far 0.1 gives a far plane of
  // 0.301.
  float f = std::max(farClipPlane, n + 1e-3f);
  float a = aspect();
  if (orthographic) {
    // Half the height of the view; the sign is dropped so a negative size does not flip the
    // picture. Size 5 at aspect 2 shows 20 units across and 10 up.
    float h = std::max(std::fabs(orthographicSize), 1e-5f);
    return glm::ortho(-h * a, h * a, -h, h, n, f);
  }
  // Perspective divides by the tangent of half this angle, which is zero at 0 degrees and runs to
  // infinity at 180.
  float fov = std::clamp(fieldOfView, 1e-3f, 179.0f);
  return glm::perspective(glm::radians(fov), a, n, f);
}

void Camera::SetProjectionMatrix(const Matrix4x4& m) { projectionOverride = m; }
void Camera::ResetProjectionMatrix() { projectionOverride.reset(); }

Matrix4x4 Camera::cameraToWorldMatrix() const {
  // Scale is left out: a scaled camera object does not distort the view.
  Matrix4x4 pose = glm::translate(Matrix4x4(1), transform()->position()) * glm::mat4_cast(transform()->rotation());
  // The object looks along +z but eye space looks down -z, so z is flipped first: the eye-space
  // point (0, 0, -5) lands 5 units ahead of the object.
  return pose * glm::scale(Matrix4x4(1), Vector3(1, 1, -1));
}

Matrix4x4 Camera::worldToCameraMatrix() const { return glm::inverse(cameraToWorldMatrix()); }

namespace {

// Ray ends through a viewport point, in eye space, from the inverse projection (so an
// overridden projection is honoured).
void EyeLine(const glm::dmat4& invProj, const Vector3& viewport, glm::dvec3& nearEye, glm::dvec3& farEye) {
  // Viewport 0..1 becomes clip space -1..1, so 0.25 maps to -0.5. The depths -1 and 1 below are
  // the near and far planes.
  double x = double(viewport.x) * 2 - 1, y = double(viewport.y) * 2 - 1;
  glm::dvec4 n = invProj * glm::dvec4(x, y, -1, 1);
  glm::dvec4 f = invProj * glm::dvec4(x, y, 1, 1);
  nearEye = glm::dvec3(n) / n.w;
  farEye = glm::dvec3(f) / f.w;
}

}  // namespace

// The ray starts on the near plane and points at the matching far-plane point, which also gives
// the parallel rays of an orthographic view.
Ray Camera::ViewportPointToRay(const Vector3& viewport) const {
  glm::dvec3 n, f;
  EyeLine(glm::inverse(glm::dmat4(projectionMatrix())), viewport, n, f);
  glm::dmat4 toWorld(cameraToWorldMatrix());
  glm::dvec3 wn = glm::dvec3(toWorld * glm::dvec4(n, 1));
  glm::dvec3 wf = glm::dvec3(toWorld * glm::dvec4(f, 1));
  return Ray(Vector3(wn), Vector3(glm::normalize(wf - wn)));
}

Ray Camera::ScreenPointToRay(const Vector3& pixel) const { return ViewportPointToRay(ScreenToViewportPoint(pixel)); }

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
  glm::dvec4 eye = glm::dmat4(worldToCameraMatrix()) * glm::dvec4(glm::dvec3(world), 1);
  glm::dvec4 clip = glm::dmat4(projectionMatrix()) * eye;
  // A point in the camera's own plane has no projection; keep the numbers finite.
  double w = std::fabs(clip.w) < 1e-12 ? (clip.w < 0 ? -1e-12 : 1e-12) : clip.w;
  // The returned z is the distance along the view direction, not a depth-buffer value. It is
  // negative behind the camera, so check it before trusting x and y.
  return Vector3(float((clip.x / w + 1) * 0.5), float((clip.y / w + 1) * 0.5), float(-eye.z));
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
  glm::dvec3 n, f;
  EyeLine(glm::inverse(glm::dmat4(projectionMatrix())), viewport, n, f);
  // The point on that line whose distance in front of the camera is viewport.z.
  double dz = f.z - n.z;
  glm::dvec3 eye = n;
  // Near 0.3, far 1000 and a wanted distance of 10 give (-10 + 0.3) / -999.7, about 0.0097 of the
  // way along the line. Distances outside the planes extend the line.
  if (std::fabs(dz) > 1e-12) eye = n + (f - n) * ((-double(viewport.z) - n.z) / dz);
  return Vector3(glm::dmat4(cameraToWorldMatrix()) * glm::dvec4(eye, 1));
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& pixel) const {
  return {pixel.x / float(pixelWidth()), pixel.y / float(pixelHeight()), pixel.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& viewport) const {
  return {viewport.x * float(pixelWidth()), viewport.y * float(pixelHeight()), viewport.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& pixel) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(pixel));
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  Scene* scene = Scene::Current();
  if (!scene) return out;
  for (GameObject* root : scene->RootObjects()) {
    root->VisitHierarchy(false, [&](const GameObject* go) {
      for (auto& c : go->Components())
        if (auto cam = dynamic_cast<Camera*>(c.get()); cam && cam->isActiveAndEnabled() && !cam->IsDestroyed())
          out.push_back(cam);
      return true;
    });
  }
  return out;
}

Camera* Camera::main() {
  Scene* scene = Scene::Current();
  if (!scene) return nullptr;
  Camera* found = nullptr;
  // Roots are tried in order and the search ends at the first that yields a camera. Nothing is
  // remembered between calls, so a tag or enabled flag changed since is seen.
  for (GameObject* root : scene->RootObjects()) {
    root->VisitHierarchy(false, [&](const GameObject* go) {
      if (go->tag != MainCameraTag) return true;
      for (auto& c : go->Components())
        if (auto cam = dynamic_cast<Camera*>(c.get()); cam && cam->isActiveAndEnabled() && !cam->IsDestroyed()) {
          found = cam;
          return false;
        }
      return true;
    });
    if (found) break;
  }
  return found;
}

// The aspect and projection overrides are not listed, so they are not part of what the archive
// handles.
void Camera::Fields(Archive& ar) {
  ar("fieldOfView", fieldOfView);
  ar("nearClipPlane", nearClipPlane);
  ar("farClipPlane", farClipPlane);
  ar("orthographic", orthographic);
  ar("orthographicSize", orthographicSize);
  ar("clearFlags", clearFlags);
  ar("backgroundColor", backgroundColor);
  ar("cullingMask", cullingMask);
  ar("depth", depth);
  ar("targetTexture", targetTexture);
}

}  // namespace Engine
