#include "core/Paintable.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/PaintController.h"
#include "engine/assets/Archive.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"

using namespace Engine;

VERMELO_COMPONENT(Paintable, "Paintable");

namespace {

// Below this many fading vertices a frame computes each channel directly; above it, one table
// per channel (256 entries) is cheaper than four moves per vertex.
constexpr size_t kFadeTableMin = 128;
// About this many vertices per grid cell on average over the bounding box.
constexpr double kVertsPerCell = 2;

uint8_t FadeStep(uint8_t from, uint8_t to, float maxDelta) {
  float f = MoveTowards(float(from), float(to), maxDelta);
  return uint8_t(int(f));  // toward zero, always inside 0..255
}

// Colours as one 32-bit word: whole-word loads and stores keep the kernels free of byte
// stores read back as words.
static_assert(sizeof(Color32) == 4 && std::endian::native == std::endian::little);
constexpr uint32_t kRgb = 0x00FFFFFFu;
inline uint32_t Load(const Color32* c) {
  uint32_t w;
  std::memcpy(&w, c, 4);
  return w;
}
inline void Store(Color32* c, uint32_t w) { std::memcpy(static_cast<void*>(c), &w, 4); }

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// One fade pass over the listed vertices with the channel tables; the surface's flags are
// template arguments so the loop carries no tests of them. Returns how many stay listed.
template <bool kForce, bool kNoTarget, bool kMirror>
size_t FadeListed(uint32_t* list, size_t count, uint8_t* listed, Color32* colors, Color32* mirror,
                  const uint8_t (&tab)[4][256], uint32_t bgRgb, uint32_t targetRgb, int32_t& delta) {
  auto counted = [&](uint32_t w) { return (w >> 24) != 0 && (kNoTarget || (w & kRgb) == targetRgb); };
  auto fading = [&](uint32_t w) {
    return (w >> 24) != 0 && (kForce || (!kNoTarget && (w & kRgb) != targetRgb));
  };
  size_t kept = 0;
  int32_t d = 0;
  for (size_t k = 0; k < count; ++k) {
    const uint32_t i = list[k];
    const uint32_t v = Load(colors + i);
    if (!fading(v)) {
      listed[i] = 0;  // repainted since it was listed
      continue;
    }
    uint32_t next = uint32_t(tab[0][v & 255]) | uint32_t(tab[1][(v >> 8) & 255]) << 8 |
                    uint32_t(tab[2][(v >> 16) & 255]) << 16 | uint32_t(tab[3][v >> 24]) << 24;
    if ((next & kRgb) == bgRgb) next &= kRgb;
    Store(colors + i, next);
    if (kMirror) Store(mirror + i, next);
    d += int32_t(counted(next)) - int32_t(counted(v));
    if (fading(next)) {
      list[kept] = i;
      ++kept;
    } else {
      listed[i] = 0;
    }
  }
  delta += d;
  return kept;
}

}  // namespace

void Paintable::Fields(Archive& ar) {
  ar("mesh", mesh);
  ar("renderer", renderer);
  ar("ForceEvaporation", ForceEvaporation);
  ar("LockColor", LockColor);
}

void Paintable::Awake() {
  if (!mesh) mesh = GetComponent<MeshFilter>();
  if (!renderer) renderer = GetComponent<MeshRenderer>();
  PaintController* pc = PaintController::Instance();
  if (renderer && pc && pc->paintMaterial) renderer->SetSharedMaterial(pc->paintMaterial);
  evapSpeed = pc ? pc->EvaporationSpeed() : 0;
  verts.items.clear();
  if (mesh && mesh->sharedMesh()) verts.items = mesh->mesh()->vertices;
  vertColors.items.assign(verts.items.size(), Color32(0, 0, 0, 0));
  TotalVertexCount = int32_t(verts.items.size());
  verts.written = vertColors.written = true;
  Sync();
}

void Paintable::Sync() {
  const size_t paintable = std::min(verts.items.size(), vertColors.items.size());
  if (verts.written || gridEntries.size() != paintable) {
    BuildGrid();
    verts.written = false;
    derivedValid = false;
  }
  if (vertColors.written) {
    vertColors.written = false;
    derivedValid = false;
    meshHoldsUpload = false;
  }
  if (!derivedValid || !(targetColor32 == syncedTarget) || ForceEvaporation != syncedForce)
    RebuildDerived();
}

void Paintable::BuildGrid() {
  const std::vector<Vector3>& v = verts.items;
  const size_t n = std::min(v.size(), vertColors.items.size());
  Vector3 lo(INFINITY), hi(-INFINITY);
  for (size_t i = 0; i < n; ++i)
    if (Finite(v[i])) {
      lo = glm::min(lo, v[i]);
      hi = glm::max(hi, v[i]);
    }
  if (!(lo.x <= hi.x)) lo = hi = Vector3(0);
  gridMin = lo;
  const Vector3 ext = hi - lo;
  const double longest = std::max({double(ext.x), double(ext.y), double(ext.z)});
  dims[0] = dims[1] = dims[2] = 1;
  cellInv = 1;
  if (longest > 0 && n > 1) {
    // Flat or thin meshes: give every axis some depth so the cell volume stays meaningful.
    const double floorExt = longest * 1e-3;
    const double e[3] = {std::max(double(ext.x), floorExt), std::max(double(ext.y), floorExt),
                         std::max(double(ext.z), floorExt)};
    const double cells = std::max(1.0, double(n) / kVertsPerCell);
    double size = std::cbrt(e[0] * e[1] * e[2] / cells);
    for (int a = 0; a < 3; ++a) dims[a] = int(std::clamp(std::ceil(double(ext[a]) / size), 1.0, 1024.0));
    // Rounding up per axis can overshoot; keep the cell table near the vertex count.
    while (double(dims[0]) * dims[1] * dims[2] > 2 * cells + 8) {
      size *= 1.1;
      for (int a = 0; a < 3; ++a) dims[a] = int(std::clamp(std::ceil(double(ext[a]) / size), 1.0, 1024.0));
    }
    cellInv = 1 / size;
  }
  const size_t cellCount = size_t(dims[0]) * size_t(dims[1]) * size_t(dims[2]);
  auto cellOf = [&](const Vector3& p) {
    size_t c[3];
    for (int a = 0; a < 3; ++a) {
      double t = std::floor((double(p[a]) - double(gridMin[a])) * cellInv);
      c[a] = t >= 0 ? size_t(std::min(t, double(dims[a] - 1))) : 0;  // NaN lands in 0 too
    }
    return c[0] + size_t(dims[0]) * (c[1] + size_t(dims[1]) * c[2]);
  };
  cellStart.assign(cellCount + 1, 0);
  std::vector<uint32_t> cellOfVertex(n);
  for (size_t i = 0; i < n; ++i) {
    cellOfVertex[i] = uint32_t(cellOf(v[i]));
    ++cellStart[cellOfVertex[i] + 1];
  }
  for (size_t c = 0; c < cellCount; ++c) cellStart[c + 1] += cellStart[c];
  gridEntries.resize(n);
  std::vector<uint32_t> fill(cellStart.begin(), cellStart.end() - 1);
  for (size_t i = 0; i < n; ++i) gridEntries[fill[cellOfVertex[i]]++] = {v[i], uint32_t(i)};
}

void Paintable::RebuildDerived() {
  syncedTarget = targetColor32;
  syncedForce = ForceEvaporation;
  const std::vector<Color32>& c = vertColors.items;
  const size_t n = c.size();
  fadeState.assign(n, kOut);
  fadeList.clear();
  fadeList.reserve(n);  // never grows again: each vertex is listed at most once
  for (size_t i = 0; i < n; ++i)
    if (Fading(c[i])) {
      fadeList.push_back(uint32_t(i));
      fadeState[i] = kListed;
    }
  liveCount = 0;
  const size_t counted = std::min(n, verts.items.size());
  for (size_t i = 0; i < counted; ++i) liveCount += Counted(c[i]);
  derivedValid = true;
}

Color32* Paintable::Mirror() {
  if (!meshHoldsUpload || !mesh) return nullptr;
  const auto& m = mesh->mesh();
  if (!m || uploadedTo.owner_before(m) || m.owner_before(uploadedTo)) return nullptr;
  if (m->ColorVersion() != uploadedVersion || m->colors32.data() != uploadedData ||
      m->colors32.size() != vertColors.items.size())
    return nullptr;
  return m->colors32.data();
}

void Paintable::Upload(bool mirrored) {
  if (!mesh) return;
  const auto& m = mesh->mesh();
  if (!m) return;
  // The mesh already holds every change when they were mirrored into it as they were made.
  if (!mirrored) m->colors32 = vertColors.items;
  m->MarkColorsDirty();
  uploadedTo = m;
  uploadedVersion = m->ColorVersion();
  uploadedData = m->colors32.data();
  meshHoldsUpload = true;
}

void Paintable::ApplyPaint(const Vector3& position, float innerRadius, float outerRadius,
                           const Color& color) {
  Sync();
  Matrix4x4 toLocal = transform()->worldToLocalMatrix();
  Vector3 p = Vector3(toLocal * Vector4(position, 1));
  float R = glm::length(Vector3(toLocal * Vector4(outerRadius, 0, 0, 0)));
  // A zero outer radius would divide by zero; it paints nothing but the exact centre.
  float h = outerRadius > 0 ? R * innerRadius / outerRadius : 0;
  float R2 = R * R, h2 = h * h;
  const Color32 c = color.ToColor32();
  Color32* colors = vertColors.items.data();
  Color32* mirror = Mirror();

  const uint32_t cw = std::bit_cast<uint32_t>(c);
  const uint32_t targetRgb = std::bit_cast<uint32_t>(syncedTarget) & kRgb;
  const bool noTarget = syncedTarget.a == 0;
  const float ring = R - h;
  auto counted = [&](uint32_t w) { return (w >> 24) != 0 && (noTarget || (w & kRgb) == targetRgb); };
  // Vertices inside the splash are gathered in small batches; the fall-off of a batch is
  // computed four at a time (the same correctly rounded square roots and divisions as one at
  // a time), then applied one by one.
  constexpr int kBatch = 256;
  uint32_t batchIndex[kBatch];
  alignas(16) float batchD2[kBatch];
  alignas(16) int32_t batchM[kBatch];
  int batched = 0;
  int32_t delta = 0;
  auto flush = [&]() {
    if (ring > 0) {
      int j = 0;
#if defined(__SSE2__)
      const __m128 hv = _mm_set1_ps(h), k255 = _mm_set1_ps(255.0f), rv = _mm_set1_ps(ring);
      for (; j + 4 <= batched; j += 4) {
        __m128 sq = _mm_sqrt_ps(_mm_load_ps(batchD2 + j));
        __m128 mf = _mm_sub_ps(k255, _mm_div_ps(_mm_mul_ps(_mm_sub_ps(sq, hv), k255), rv));
        _mm_store_si128(reinterpret_cast<__m128i*>(batchM + j), _mm_cvttps_epi32(mf));
      }
#endif
      for (; j < batched; ++j) batchM[j] = int(255.0f - (std::sqrt(batchD2[j]) - h) * 255.0f / ring);
    } else {
      for (int j = 0; j < batched; ++j) batchM[j] = 0;
    }
    for (int j = 0; j < batched; ++j) {
      const uint32_t i = batchIndex[j];
      const uint32_t old = Load(colors + i);
      uint32_t a;
      if (batchD2[j] < h2) {
        a = 255;
      } else {
        int m = batchM[j];  // toward zero
        m = m < 0 ? 0 : (m > 255 ? 255 : m);
        a = uint32_t(m) >= (old >> 24) ? uint32_t(m) : (cw >> 24);
      }
      const uint32_t v = (cw & kRgb) | (a << 24);
      Store(colors + i, v);
      if (mirror) Store(mirror + i, v);
      delta += int32_t(counted(v)) - int32_t(counted(old));
      NoteFading(i, std::bit_cast<Color32>(v));
    }
    batched = 0;
  };
  auto paint = [&](uint32_t i, const Vector3& pos) __attribute__((always_inline)) {
    Vector3 d = pos - p;
    float d2 = glm::dot(d, d);
    if (!(d2 <= R2)) return;
    batchIndex[batched] = i;
    batchD2[batched] = d2;
    if (++batched == kBatch) flush();
  };

  const size_t n = gridEntries.size();
  bool scanned = false;
  if (n > 0 && Finite(p) && std::isfinite(R)) {
    // Cells that can hold a vertex the distance test accepts: the margin covers the rounding
    // of that test, and the same floor as in BuildGrid keeps cell edges consistent.
    const double reach = double(R) * (1 + 1e-5) + 1e-18;
    int lo[3], hi[3];
    bool outside = false;
    double cells = 1;
    for (int a = 0; a < 3; ++a) {
      double l = std::floor((double(p[a]) - reach - double(gridMin[a])) * cellInv);
      double u = std::floor((double(p[a]) + reach - double(gridMin[a])) * cellInv);
      if (u < 0 || l > double(dims[a] - 1)) outside = true;
      lo[a] = int(std::max(l, 0.0));
      hi[a] = int(std::min(u, double(dims[a] - 1)));
      cells *= double(hi[a] - lo[a] + 1);
    }
    if (outside) {
      scanned = true;
    } else if (cells * 2 <= double(cellStart.size() - 1)) {
      scanned = true;
      for (int z = lo[2]; z <= hi[2]; ++z)
        for (int y = lo[1]; y <= hi[1]; ++y) {
          // A row of cells along x is one run of entries.
          const size_t row = size_t(dims[0]) * (size_t(y) + size_t(dims[1]) * size_t(z));
          const uint32_t end = cellStart[row + size_t(hi[0]) + 1];
          for (uint32_t k = cellStart[row + size_t(lo[0])]; k < end; ++k)
            paint(gridEntries[k].index, gridEntries[k].pos);
        }
    }
  }
  if (!scanned) {
    const Vector3* v = verts.items.data();
    for (size_t i = 0; i < n; ++i) paint(uint32_t(i), v[i]);
  }
  flush();
  liveCount += delta;
  PaintedVertexCount = liveCount;
  Upload(mirror != nullptr);
}

void Paintable::Fill(Color32 color) {
  Sync();
  for (auto& v : vertColors.items) v = color;
  PaintedVertexCount = TotalVertexCount;
  RebuildDerived();
  Upload(false);
}

void Paintable::UpdateTargetAndVertexColors(Color32 color) {
  Sync();
  for (auto& v : vertColors.items)
    if (v.SameColor(targetColor32)) {
      v.r = color.r;
      v.g = color.g;
      v.b = color.b;
    }
  Upload(false);
  targetColor32 = color;
  RebuildDerived();
}

void Paintable::SetTargetColor(const Color& color) { targetColor32 = color.ToColor32(); }

void Paintable::SetBGColor(const Color& color) {
  Sync();
  bgColor = color.ToColor32();
  bgColor.a = 0;
  // Bare vertices neither count nor fade, before or after: nothing derived changes.
  Color32* mirror = Mirror();
  Color32* colors = vertColors.items.data();
  const size_t n = vertColors.items.size();
  for (size_t i = 0; i < n; ++i)
    if (colors[i].a == 0) {
      colors[i] = bgColor;
      if (mirror) mirror[i] = bgColor;
    }
  Upload(mirror != nullptr);
}

void Paintable::Update() { Fade(Time::deltaTime()); }

void Paintable::Fade(float deltaTime) {
  Sync();
  const bool hasTarget = targetColor32.a != 0;
  if (!hasTarget && !ForceEvaporation) return;
  const Color32 T = LockColor ? targetColor32 : bgColor;
  const float maxDelta = deltaTime * evapSpeed;
  Color32* mirror = Mirror();
  if (!fadeList.empty()) {
    Color32* colors = vertColors.items.data();
    const bool table = fadeList.size() >= kFadeTableMin;
    if (table && !(fadeTable.valid && std::memcmp(&fadeTable.maxDelta, &maxDelta, sizeof maxDelta) == 0 &&
                   fadeTable.to == T)) {
      const uint8_t to[4] = {T.r, T.g, T.b, T.a};
      for (int ch = 0; ch < 4; ++ch)
        for (int from = 0; from < 256; ++from)
          fadeTable.channel[ch][from] = FadeStep(uint8_t(from), to[ch], maxDelta);
      fadeTable.valid = true;
      fadeTable.maxDelta = maxDelta;
      fadeTable.to = T;
    }
    const auto& tab = fadeTable.channel;
    const uint32_t bgRgb = std::bit_cast<uint32_t>(bgColor) & kRgb;
    const uint32_t targetRgb = std::bit_cast<uint32_t>(syncedTarget) & kRgb;
    const bool noTarget = syncedTarget.a == 0, force = syncedForce;
    auto counted = [&](uint32_t w) { return (w >> 24) != 0 && (noTarget || (w & kRgb) == targetRgb); };
    auto fading = [&](uint32_t w) {
      return (w >> 24) != 0 && (force || (!noTarget && (w & kRgb) != targetRgb));
    };
    uint32_t* list = fadeList.data();
    uint8_t* listed = fadeState.data();
    const size_t count = fadeList.size();
    size_t kept = 0;
    int32_t delta = 0;
    if (table) {
      const int flags = (force ? 4 : 0) | (noTarget ? 2 : 0) | (mirror ? 1 : 0);
#define VERMELO_FADE(F, N, M) \
  kept = FadeListed<F, N, M>(list, count, listed, colors, mirror, tab, bgRgb, targetRgb, delta)
      switch (flags) {
        case 0: VERMELO_FADE(false, false, false); break;
        case 1: VERMELO_FADE(false, false, true); break;
        case 2: VERMELO_FADE(false, true, false); break;
        case 3: VERMELO_FADE(false, true, true); break;
        case 4: VERMELO_FADE(true, false, false); break;
        case 5: VERMELO_FADE(true, false, true); break;
        case 6: VERMELO_FADE(true, true, false); break;
        default: VERMELO_FADE(true, true, true); break;
      }
#undef VERMELO_FADE
    } else {
      for (size_t k = 0; k < count; ++k) {
        const uint32_t i = list[k];
        const uint32_t v = Load(colors + i);
        if (!fading(v)) {
          listed[i] = kOut;  // repainted since it was listed
          continue;
        }
        uint32_t next = uint32_t(FadeStep(uint8_t(v), T.r, maxDelta)) |
                        uint32_t(FadeStep(uint8_t(v >> 8), T.g, maxDelta)) << 8 |
                        uint32_t(FadeStep(uint8_t(v >> 16), T.b, maxDelta)) << 16 |
                        uint32_t(FadeStep(uint8_t(v >> 24), T.a, maxDelta)) << 24;
        if ((next & kRgb) == bgRgb) next &= kRgb;
        Store(colors + i, next);
        if (mirror) Store(mirror + i, next);
        delta += int32_t(counted(next)) - int32_t(counted(v));
        if (fading(next))
          list[kept++] = i;
        else
          listed[i] = kOut;
      }
    }
    fadeList.resize(kept);
    liveCount += delta;
  }
  Upload(mirror != nullptr);
}
