#include "core/LevelPicture.h"

#include <algorithm>
#include <cmath>

#include "core/Level.h"
#include "core/Paintable.h"
#include "core/Pickup.h"
#include "engine/assets/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

using namespace Engine;

namespace LevelPicture {

namespace {

constexpr int kSupersample = 4;       // rendered this many times larger, then averaged down
constexpr float kFieldOfView = 30;    // narrow: little perspective at icon size
constexpr float kPitch = 18;          // looking down on the model a little, as the game does
constexpr float kYaw = 25;            // three-quarter view of the front (the side facing -z)
constexpr float kFill = 0.86f;        // share of the picture's side the model spans

// Pixels of a render `factor` times larger averaged down, colour weighted by coverage so the
// transparent background leaves no dark fringe on the model's edge.
Image DownsampleImpl(const std::vector<Color32>& src, int srcSide, int factor) {
  Image out;
  out.width = out.height = srcSide / factor;
  out.pixels.resize(size_t(out.width) * size_t(out.height));
  const int n = factor * factor;
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      int r = 0, g = 0, b = 0, a = 0;
      for (int j = 0; j < factor; ++j)
        for (int i = 0; i < factor; ++i) {
          const Color32& p = src[size_t(y * factor + j) * size_t(srcSide) + size_t(x * factor + i)];
          r += p.r * p.a;
          g += p.g * p.a;
          b += p.b * p.a;
          a += p.a;
        }
      Color32& o = out.pixels[size_t(y) * size_t(out.width) + size_t(x)];
      if (a == 0) continue;  // stays transparent black
      o = Color32(uint8_t((r + a / 2) / a), uint8_t((g + a / 2) / a), uint8_t((b + a / 2) / a),
                  uint8_t((a + n / 2) / n));
    }
  return out;
}

// Every vertex that will be drawn, in world space.
std::vector<Vector3> VisiblePoints(GameObject* root) {
  std::vector<Vector3> points;
  for (MeshRenderer* r : root->GetComponentsInChildren<MeshRenderer>()) {
    auto* filter = r->GetComponent<MeshFilter>();
    if (!r->enabled() || !filter || !filter->sharedMesh()) continue;
    const Matrix4x4 m = r->transform()->localToWorldMatrix();
    for (const Vector3& v : filter->sharedMesh()->vertices) points.push_back(Vector3(m * Vector4(v, 1)));
  }
  return points;
}

// Places the camera so the model fills the square picture, centred: a first guess from the
// model's extent across the view, then a few corrections from where its vertices really land.
void Frame(Camera& cam, const std::vector<Vector3>& points) {
  Transform* t = cam.transform();
  t->SetEulerAngles({kPitch, 0, 0});
  const Vector3 right = t->right(), up = t->up(), forward = t->forward();
  Vector3 lo(INFINITY), hi(-INFINITY);
  for (const Vector3& p : points) {
    Vector3 q(glm::dot(p, right), glm::dot(p, up), glm::dot(p, forward));
    lo = glm::min(lo, q);
    hi = glm::max(hi, q);
  }
  const Vector3 mid = (lo + hi) * 0.5f;
  const Vector3 centre = right * mid.x + up * mid.y + forward * mid.z;
  const float tanHalf = std::tan(glm::radians(kFieldOfView * 0.5f));
  float distance = 0;
  for (const Vector3& p : points) {
    Vector3 d = p - centre;
    float x = std::abs(glm::dot(d, right)), y = std::abs(glm::dot(d, up)), z = glm::dot(d, forward);
    distance = std::max({distance, x / (tanHalf * kFill) - z, y / (tanHalf * kFill) - z});
  }
  distance = std::max(distance, cam.nearClipPlane + (hi.z - lo.z));
  Vector3 position = centre - forward * distance;
  for (int pass = 0; pass < 4; ++pass) {
    t->SetPosition(position);
    float x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
    for (const Vector3& p : points) {
      Vector3 v = cam.WorldToViewportPoint(p);
      x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
    }
    const float span = 2 * distance * tanHalf;  // picture side in world units at the centre
    position += right * (((x0 + x1) * 0.5f - 0.5f) * span) + up * (((y0 + y1) * 0.5f - 0.5f) * span);
    const float scale = std::max(x1 - x0, y1 - y0) / kFill;
    position -= forward * (distance * (scale - 1));
    distance *= scale;
  }
  t->SetPosition(position);
}

// The level as the player leaves it: every target filled with its colour, decorative paint
// surfaces hidden, lit like the game scene.
bool RenderImpl(const std::string& levelId, int size, Image& out, std::string& thumbnail, std::string& error) {
  GameObject* templateRoot = Resources::LoadTemplate(levelId);
  if (!templateRoot) {
    error = "no template " + levelId;
    return false;
  }
  Level* levelTemplate = templateRoot->GetComponent<Level>();
  if (!levelTemplate) {
    error = "template " + levelId + " has no level";
    return false;
  }
  thumbnail = levelTemplate->thumbnail;

  Scene scene;
  auto paint = Resources::Load<Material>("materials/Paint");
  GameObject* light = scene.CreateGameObject("Light");
  light->transform()->SetEulerAngles({50, -30, 0});
  auto* sun = light->AddComponent<Light>();
  sun->color = Color(1, 0.97f, 0.92f, 1);
  sun->intensity = 1.1f;
  GLRenderer::SetAmbientLight(Color(0.3f, 0.3f, 0.32f, 1));

  GameObject* level = Instantiate(templateRoot);
  level->transform()->SetRotation(AngleAxis(kYaw, {0, 1, 0}));
  level->SetActive(true);
  for (LevelPaintTarget* target : level->GetComponentsInChildren<LevelPaintTarget>())
    if (target->paintable) target->paintable->Fill(target->targetColor.ToColor32());
  for (Paintable* p : level->GetComponentsInChildren<Paintable>())
    if (!p->GetComponentInParent<LevelPaintTarget>()) p->gameObject()->SetActive(false);
  // The picture is of the model: colour pickups floating beside it stay out.
  for (Pickup* pickup : level->GetComponentsInChildren<Pickup>()) pickup->gameObject()->SetActive(false);
  for (MeshRenderer* r : level->GetComponentsInChildren<MeshRenderer>())
    if (!r->sharedMaterial()) r->SetSharedMaterial(paint);

  std::vector<Vector3> points = VisiblePoints(level);
  if (points.empty()) {
    error = "level " + levelId + " shows nothing";
    return false;
  }
  const int side = size * kSupersample;
  GameObject* camObject = scene.CreateGameObject("ThumbnailCamera");
  auto* cam = camObject->AddComponent<Camera>();
  cam->fieldOfView = kFieldOfView;
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = Color::Clear();
  cam->targetTexture = std::make_shared<RenderTexture>(side, side, 24);
  Frame(*cam, points);

  std::vector<Color32> pixels;
  int w = 0, h = 0;
  if (!GLRenderer::Render(*cam) || !GLRenderer::ReadPixels(cam->targetTexture.get(), 0, 0, side, side, pixels, w, h) ||
      w != side || h != side) {
    error = "level " + levelId + " could not be drawn";
    return false;
  }
  out = DownsampleImpl(pixels, side, kSupersample);
  return true;
}

}  // namespace

bool Render(const std::string& levelId, int size, Image& out, std::string& thumbnail, std::string& error) {
  return RenderImpl(levelId, size, out, thumbnail, error);
}

Image Downsample(const std::vector<Color32>& src, int srcSide, int factor) { return DownsampleImpl(src, srcSide, factor); }

}  // namespace LevelPicture
