/*
 * Draws an emulated camera picture as vertex colours on a grid in front of the camera. LateUpdate
 * calls Rebuild when the screen grid or the camera's view settings change, and Repaint when the
 * camera pose or the room's offset changes. Repaint sends a ray from the camera through each
 * vertex and asks RoomColor what it meets. The built and painted fields remember what the mesh was
 * last made for, so a still frame costs only comparisons.
 */
#include "engine/services/ar/ARBackgroundPlane.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "engine/assets/Archive.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/services/ar/ARCameraDevice.h"

namespace Engine {

VERMELO_COMPONENT(ARBackgroundPlane, "ARBackgroundPlane");

namespace {

Color32 Mix(Color32 a, Color32 b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  // The bytes widen to int before the subtraction, so a darker target works too. From 176 to 205
  // at t = 0.5 gives 190.5, rounded to 191.
  auto m = [t](uint8_t x, uint8_t y) { return uint8_t(std::lround(x + (y - x) * t)); };
  return Color32{m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), 255};
}

// A small repeatable shade per plank, so the floor reads as boards.
float PlankShade(int i, int j) {
  // Hashes the plank's row and column, so a plank keeps its shade from one repaint to the next.
  // The arithmetic is unsigned, so negative indices and overflow simply wrap; the low byte becomes
  // a value from 0 to 1.
  uint32_t h = uint32_t(i) * 73856093u ^ uint32_t(j) * 19349663u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return float(h & 0xffu) / 255.0f;
}

Color32 FloorColor(float x, float z) {
  // Far out (or from a pose that is not a number) the boards are too small to see.
  if (!(std::abs(x) < 1e5f && std::abs(z) < 1e5f)) return Color32{176, 128, 82, 255};
  const float rug = std::sqrt(x * x + z * z);
  if (rug < 0.75f) {
    if (rug > 0.67f) return Color32{214, 196, 150, 255};  // fringe
    // Rings one eighth of a unit wide alternate in colour: radius 0.5 gives ring 4, which is even
    // and takes the lighter red.
    return (int(std::floor(rug * 8)) % 2) ? Color32{150, 52, 48, 255} : Color32{178, 74, 60, 255};
  }
  const float plankWidth = 0.22f, plankLength = 1.4f;
  int row = int(std::floor(z / plankWidth));
  // Shifts neighbouring rows by a third of a plank so their end joints do not line up. Row 4 has
  // remainder 1 and moves by about 0.47; negative rows have negative remainders and shift the
  // other way.
  float along = x + (row % 3) * plankLength / 3;
  int col = int(std::floor(along / plankLength));
  // Position inside the board as fractions from 0 to 1; floor, unlike a plain cast, keeps them
  // positive at negative coordinates. The gaps below come to about 0.013 units along the sides and
  // 0.021 at the ends.
  float v = z / plankWidth - row, u = along / plankLength - col;
  if (v < 0.06f || u < 0.015f) return Color32{92, 64, 40, 255};  // the gaps between boards
  return Mix(Color32{176, 128, 82, 255}, Color32{205, 160, 108, 255}, PlankShade(row, col));
}

}  // namespace

void ARBackgroundPlane::Fields(Archive& ar) {
  ar("columns", columns);
  ar("rows", rows);
  ar("cellPixels", cellPixels);
  ar("distanceRatio", distanceRatio);
  ar("roomHalfSize", roomHalfSize);
  ar("roomHeight", roomHeight);
}

std::pair<int, int> ARBackgroundPlane::ScreenGrid() const {
  const float cell = std::max(cellPixels, 1.0f);
  // Rounds up so that a partly filled cell still counts: 1080 pixels at 7 per cell give 155. The
  // cap of 512 bounds the vertex count when cells are tiny.
  auto count = [cell](int pixels) { return std::clamp(int(std::ceil(float(std::max(pixels, 1)) / cell)), 1, 512); };
  return {count(Screen::width()), count(Screen::height())};
}

ARCameraDevice* ARBackgroundPlane::Device() const {
  if (auto* d = GetComponentInParent<ARCameraDevice>()) return d;
  return ARCameraDevice::Active();
}

void ARBackgroundPlane::Awake() {
  auto* filter = GetComponent<MeshFilter>();
  if (!filter) filter = gameObject()->AddComponent<MeshFilter>();
  auto* renderer = GetComponent<MeshRenderer>();
  // The material is set only on a renderer made here; one that is already on the object keeps its
  // own.
  if (!renderer) {
    renderer = gameObject()->AddComponent<MeshRenderer>();
    auto mat = std::make_shared<Material>("Unlit");
    mat->name = "AR camera picture";
    renderer->SetSharedMaterial(mat);
  }
  // Stays empty until the first LateUpdate, where the starting values of -1 in the built fields
  // lead to a Rebuild.
  grid = std::make_shared<Mesh>();
  grid->name = "AR camera picture";
  filter->SetMesh(grid);
}

void ARBackgroundPlane::Rebuild(const Camera& cam) {
  if (cellPixels > 0 && std::isfinite(cellPixels)) std::tie(columns, rows) = ScreenGrid();
  columns = std::clamp(columns, 1, 512);
  rows = std::clamp(rows, 1, 512);
  // At least twice the near distance, so the grid is not clipped when the far plane is close.
  // LateUpdate repeats this expression to detect changes; if the two differed, the grid would be
  // rebuilt every frame.
  const float d = std::max(cam.nearClipPlane * 2, cam.farClipPlane * std::clamp(distanceRatio, 0.01f, 0.99f));
  // A little larger than the view, so the edges never show.
  const float halfH = d * std::tan(glm::radians(cam.fieldOfView) * 0.5f) * 1.02f;
  const float halfW = halfH * cam.aspect();
  grid->vertices.clear();
  grid->normals.clear();
  grid->triangles.clear();
  for (int r = 0; r <= rows; ++r)
    for (int c = 0; c <= columns; ++c) {
      grid->vertices.emplace_back(-halfW + 2 * halfW * c / columns, -halfH + 2 * halfH * r / rows, d);
      grid->normals.emplace_back(0, 0, -1);
    }
  const uint32_t w = uint32_t(columns + 1);
  for (uint32_t r = 0; r < uint32_t(rows); ++r)
    for (uint32_t c = 0; c < uint32_t(columns); ++c) {
      uint32_t i = r * w + c;
      // Each row holds columns + 1 vertices, so i + w is the vertex directly above i. With 48
      // columns w is 49, and the first cell of row 1 uses 49, 98, 50 and 50, 98, 99.
      grid->triangles.insert(grid->triangles.end(), {i, i + w, i + 1, i + 1, i + w, i + w + 1});
    }
  grid->colors32.assign(grid->vertices.size(), Color32{0, 0, 0, 255});
  grid->MarkGeometryDirty();
  builtFov = cam.fieldOfView;
  builtAspect = cam.aspect();
  builtDistance = d;
  // No real pose equals the zero matrix, so the pose check in LateUpdate fails and the new grid is
  // painted in the same frame.
  paintedPose = Matrix4x4(0.0f);
}

Color32 ARBackgroundPlane::RoomColor(const Vector3& worldOrigin, const Vector3& worldDirection) const {
  ARCameraDevice* device = Device();
  // Only the origin is converted: room and world differ by a shift, so directions are the same in
  // both.
  const Vector3 o = device ? device->WorldToRoom(worldOrigin) : worldOrigin;
  const float floorY = device ? device->floorHeight : 0;
  const Vector3 dir = glm::normalize(worldDirection);
  // The nearest surface of the room box that the ray leaves through.
  float t = 1e30f;
  int surface = -1;  // 0 floor, 1 ceiling, 2 wall x, 3 wall z
  // Keeps the nearest surface ahead of the eye. From 1.5 above the room's centre along (0, -0.6,
  // 0.8), the floor is at 1.5 / 0.6 = 2.5 and the wall at 4 / 0.8 = 5, so the floor wins.
  auto consider = [&](float tt, int s) {
    if (tt > 1e-4f && tt < t) {
      t = tt;
      surface = s;
    }
  };
  if (dir.y < 0) consider((floorY - o.y) / dir.y, 0);
  if (dir.y > 0) consider((floorY + roomHeight - o.y) / dir.y, 1);
  if (dir.x != 0) consider(((dir.x > 0 ? roomHalfSize : -roomHalfSize) - o.x) / dir.x, 2);
  if (dir.z != 0) consider(((dir.z > 0 ? roomHalfSize : -roomHalfSize) - o.z) / dir.z, 3);
  // Reached when no surface lies ahead, as from outside the room looking away, or when the
  // direction is NaN.
  if (surface < 0) return Color32{200, 200, 200, 255};
  const Vector3 p = o + dir * t;
  const float h = p.y - floorY;
  Color32 c;
  switch (surface) {
    case 0: c = FloorColor(p.x, p.z); break;
    case 1: c = Color32{236, 234, 228, 255}; break;
    default:
      // Pictures repeat every 2.4 units and are 0.8 wide. The 0.4 shift centres one on the wall's
      // middle, from -0.4 to 0.4, and the next ones span 2.0 to 2.8 on either side.
      if (h < 0.12f) c = Color32{240, 238, 232, 255};  // skirting board
      else if (h > 0.9f && h < 1.5f && std::fmod(std::abs(surface == 2 ? p.z : p.x) + 0.4f, 2.4f) < 0.8f)
        c = Color32{120, 162, 196, 255};  // pictures on the walls
      else c = surface == 2 ? Color32{222, 212, 190, 255} : Color32{214, 204, 182, 255};
  }
  // Farther surfaces get a little darker, as a phone camera's picture does.
  return Mix(c, Color32{60, 56, 52, 255}, std::min(0.35f, t / 40.0f));
}

void ARBackgroundPlane::Repaint(const Camera& cam) {
  const Matrix4x4 toWorld = transform()->localToWorldMatrix();
  const Vector3 eye = cam.transform()->position();
  for (size_t i = 0; i < grid->vertices.size(); ++i) {
    const Vector3 p = Vector3(toWorld * Vector4(grid->vertices[i], 1));
    grid->colors32[i] = RoomColor(eye, p - eye);
  }
  grid->MarkColorsDirty();
}

// After the device has moved this frame.
void ARBackgroundPlane::LateUpdate() {
  Camera* cam = GetComponentInParent<Camera>();
  if (!cam || !grid) return;
  const bool gridChanged = cellPixels > 0 && std::isfinite(cellPixels) && ScreenGrid() != std::pair(columns, rows);
  if (gridChanged || cam->fieldOfView != builtFov || cam->aspect() != builtAspect ||
      builtDistance != std::max(cam->nearClipPlane * 2,
                                cam->farClipPlane * std::clamp(distanceRatio, 0.01f, 0.99f)))
    Rebuild(*cam);
  const Matrix4x4 pose = cam->transform()->localToWorldMatrix();
  ARCameraDevice* device = Device();
  const Vector3 off = device ? device->worldOffset() : Vector3(0, 0, 0);
  // The offset is compared as well, because the same world pose shows another part of the room
  // once the room has been shifted.
  if (pose == paintedPose && off == paintedOffset) return;
  paintedPose = pose;
  paintedOffset = off;
  Repaint(*cam);
}

}  // namespace Engine
