// Paint kernels: a splash over about 1% of a surface and the per-frame fade, each against the
// plain algorithm (bench/LiteralPaint.h) and against a loop that only streams the bytes the
// work must touch. Surfaces are evenly spread points on a unit sphere (index order runs
// from pole to pole, as meshes keep neighbours near one another).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>
#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "bench/BenchResults.h"
#include "tests/core/LiteralPaint.h"
#include "core/Paintable.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"

using namespace Engine;

namespace {

const Color32 kBg(255, 255, 255, 0);
const Color kTarget(1, 0, 0, 1);
const Color32 kOther(0, 0, 255, 255);  // paint that does not match the target
// A cap of chord radius 0.2 holds 1% of a unit sphere's area.
constexpr float kSplashOuter = 0.2f, kSplashInner = 0.1f;
// Half a colour step per frame: rising channels stay, coverage loses one step a frame.
constexpr float kEvapSpeed = 25, kFrame = 0.02f;
constexpr int kSpots = 64;

std::vector<Vector3> Sphere(size_t n) {
  std::vector<Vector3> p(n);
  const double golden = M_PI * (3 - std::sqrt(5.0));
  for (size_t i = 0; i < n; ++i) {
    double y = 1 - 2 * (double(i) + 0.5) / double(n);
    double r = std::sqrt(1 - y * y), phi = golden * double(i);
    p[i] = Vector3(float(r * std::cos(phi)), float(y), float(r * std::sin(phi)));
  }
  return p;
}

// One live surface in its own scene.
struct Surface {
  std::unique_ptr<Scene> scene;
  Paintable* p = nullptr;
  std::vector<Vector3> points;

  explicit Surface(size_t n) : Surface(Sphere(n)) {}
  explicit Surface(std::vector<Vector3> pts) : points(std::move(pts)) {
    Time::Reset();
    scene = std::make_unique<Scene>();
    GameObject* go = scene->CreateGameObject("Surface");
    auto mesh = std::make_shared<Mesh>();
    mesh->vertices = points;
    go->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
    p = go->AddComponent<Paintable>();
    p->evapSpeed = kEvapSpeed;
    p->SetBGColor(Color(1, 1, 1, 1));
    p->SetTargetColor(kTarget);
  }
};

LiteralPaint Literal(std::vector<Vector3> points) {
  LiteralPaint l(std::move(points));
  l.evapSpeed = kEvapSpeed;
  l.SetBGColor(Color(1, 1, 1, 1));
  l.targetColor32 = kTarget.ToColor32();
  return l;
}
LiteralPaint Literal(size_t n) { return Literal(Sphere(n)); }

// The same points in the order a mesh builder lays a sphere out, ring after ring and round
// each ring, so that a splash meets runs of consecutive vertices; the spiral order above
// scatters them (its neighbours in index order lie far apart), the worst case for caches.
std::vector<Vector3> Rings(size_t n) {
  std::vector<Vector3> p = Sphere(n);
  const double bands = std::sqrt(double(n) / M_PI);
  auto key = [&](const Vector3& v) {
    return std::pair<int, float>(int((double(v.y) + 1) * 0.5 * bands), std::atan2(v.z, v.x));
  };
  std::sort(p.begin(), p.end(), [&](const Vector3& a, const Vector3& b) { return key(a) < key(b); });
  return p;
}

const std::vector<Vector3>& Spots() {
  static const std::vector<Vector3> s = Sphere(kSpots);
  return s;
}
// Alternating colours so every splash really repaints.
Color SplashColor(int64_t i) { return i & 1 ? Color(0, 0, 1, 1) : kTarget; }

size_t Affected(const std::vector<Vector3>& points, const Vector3& at, float r) {
  size_t k = 0;
  for (const Vector3& v : points) k += glm::dot(v - at, v - at) <= r * r;
  return k;
}

void SplashFast(benchmark::State& state) {
  Surface s(size_t(state.range(0)));
  int64_t i = 0;
  for (auto _ : state) {
    s.p->ApplyPaint(Spots()[size_t(i % kSpots)], kSplashInner, kSplashOuter, SplashColor(i));
    ++i;
  }
  benchmark::DoNotOptimize(s.p->PaintedVertexCount);
  state.counters["affected"] = double(Affected(s.points, Spots()[0], kSplashOuter));
}

void SplashFastRings(benchmark::State& state) {
  Surface s(Rings(size_t(state.range(0))));
  int64_t i = 0;
  for (auto _ : state) {
    s.p->ApplyPaint(Spots()[size_t(i % kSpots)], kSplashInner, kSplashOuter, SplashColor(i));
    ++i;
  }
  benchmark::DoNotOptimize(s.p->PaintedVertexCount);
  state.counters["affected"] = double(Affected(s.points, Spots()[0], kSplashOuter));
}

void SplashLiteralRings(benchmark::State& state) {
  LiteralPaint l = Literal(Rings(size_t(state.range(0))));
  const Matrix4x4 identity(1);
  int64_t i = 0;
  for (auto _ : state) {
    l.ApplyPaint(identity, Spots()[size_t(i % kSpots)], kSplashInner, kSplashOuter, SplashColor(i));
    ++i;
  }
  benchmark::DoNotOptimize(l.PaintedVertexCount);
}

void SplashLiteral(benchmark::State& state) {
  LiteralPaint l = Literal(size_t(state.range(0)));
  const Matrix4x4 identity(1);
  int64_t i = 0;
  for (auto _ : state) {
    l.ApplyPaint(identity, Spots()[size_t(i % kSpots)], kSplashInner, kSplashOuter, SplashColor(i));
    ++i;
  }
  benchmark::DoNotOptimize(l.PaintedVertexCount);
}

// The bytes a splash must touch, streamed as fast as the machine goes: each affected vertex's
// position read, its colour read and written, and its colour written to the mesh. Written
// with the same vector width as the splash's kernels (a plain loop over the 12-byte positions
// stays scalar and measures the loop, not the memory: about twice as slow).
#if defined(__SSE2__)
void StreamTouched4(const Vector3* pos, uint32_t* c, uint32_t* m, size_t k) {
  const float* f = &pos[0].x;
  size_t j = 0;
  for (; j + 4 <= k; j += 4) {
    const __m128 s =
        _mm_add_ps(_mm_add_ps(_mm_loadu_ps(f + 3 * j), _mm_loadu_ps(f + 3 * j + 4)), _mm_loadu_ps(f + 3 * j + 8));
    const __m128i up = _mm_and_si128(_mm_castps_si128(_mm_cmpgt_ps(s, _mm_setzero_ps())), _mm_set1_epi32(0x01000000));
    const __m128i v = _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c + j)), up);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(c + j), v);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(m + j), v);
  }
  for (; j < k; ++j) c[j] = m[j] = c[j] + (pos[j].x > 0 ? 0x01000000u : 0);
}

__attribute__((target("avx2"))) void StreamTouched8(const Vector3* pos, uint32_t* c, uint32_t* m, size_t k) {
  const float* f = &pos[0].x;
  size_t j = 0;
  for (; j + 8 <= k; j += 8) {
    const __m256 s = _mm256_add_ps(_mm256_add_ps(_mm256_loadu_ps(f + 3 * j), _mm256_loadu_ps(f + 3 * j + 8)),
                                   _mm256_loadu_ps(f + 3 * j + 16));
    const __m256i up = _mm256_and_si256(_mm256_castps_si256(_mm256_cmp_ps(s, _mm256_setzero_ps(), _CMP_GT_OQ)),
                                        _mm256_set1_epi32(0x01000000));
    const __m256i v = _mm256_add_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(c + j)), up);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(c + j), v);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(m + j), v);
  }
  for (; j < k; ++j) c[j] = m[j] = c[j] + (pos[j].x > 0 ? 0x01000000u : 0);
}
#endif

void SplashStream(benchmark::State& state) {
  const size_t n = size_t(state.range(0));
  const size_t k = Affected(Sphere(n), Spots()[0], kSplashOuter);
  // As many separate regions as the splash cycles through, so caches see the same volume.
  std::vector<Vector3> pos(k * kSpots, Vector3(0.5f));
  std::vector<uint32_t> colors(k * kSpots), mirror(k * kSpots);
#if defined(__SSE2__)
  const bool wide = Paintable::allowWideKernels && __builtin_cpu_supports("avx2");
#endif
  int64_t i = 0;
  for (auto _ : state) {
    const size_t base = size_t(i % kSpots) * k;
    const Vector3* pp = pos.data() + base;
    uint32_t* c = colors.data() + base;
    uint32_t* m = mirror.data() + base;
#if defined(__SSE2__)
    (wide ? StreamTouched8 : StreamTouched4)(pp, c, m, k);
#else
    for (size_t j = 0; j < k; ++j) c[j] = m[j] = c[j] + (pp[j].x > 0 ? 0x01000000u : 0);
#endif
    benchmark::ClobberMemory();
    ++i;
  }
  state.counters["affected"] = double(k);
}

// A splash that covers the whole of a small surface: as many affected vertices as 1% of 1M.
void SplashWhole(benchmark::State& state) {
  Surface s(size_t(state.range(0)));
  int64_t i = 0;
  for (auto _ : state) {
    s.p->ApplyPaint({0, 0, 0}, 0.5f, 1.01f, SplashColor(i));
    ++i;
  }
  benchmark::DoNotOptimize(s.p->PaintedVertexCount);
  state.counters["affected"] = double(s.points.size());
}

// Half the surface (its upper half) painted in a colour that is not the target's.
std::vector<Color32> HalfPainted(const std::vector<Vector3>& points) {
  std::vector<Color32> c(points.size(), kBg);
  for (size_t i = 0; i < points.size(); ++i)
    if (points[i].y > 0) c[i] = kOther;
  return c;
}
// Coverage falls one step a frame: restore the paint well before it dries.
constexpr int64_t kRestoreEvery = 200;

void FadeFast(benchmark::State& state) {
  const bool none = state.range(1) == 0;
  Surface s(size_t(state.range(0)));
  // By the surface's own vertex order (it renumbers its mesh copy at creation).
  const std::vector<Color32> start = none ? std::vector<Color32>(s.points.size(), kBg) : HalfPainted(s.p->verts);
  int64_t i = 0;
  for (auto _ : state) {
    // Nothing to restore when nothing fades (and restoring would dwarf the timed work).
    if (!none && i++ % kRestoreEvery == 0) {
      state.PauseTiming();
      s.p->vertColors = start;
      s.p->Fade(0);  // absorbs the rebuild a direct write asks for; changes nothing
      state.ResumeTiming();
    }
    s.p->Fade(kFrame);
  }
  state.counters["fading"] = double(s.p->FadingVertexCount());
}

void FadeLiteral(benchmark::State& state) {
  const bool none = state.range(1) == 0;
  LiteralPaint l = Literal(size_t(state.range(0)));
  const std::vector<Color32> start = none ? std::vector<Color32>(l.verts.size(), kBg) : HalfPainted(l.verts);
  int64_t i = 0;
  for (auto _ : state) {
    if (!none && i++ % kRestoreEvery == 0) {
      state.PauseTiming();
      l.vertColors = start;
      state.ResumeTiming();
    }
    l.Fade(kFrame);
  }
}

// The bytes the fade must touch, streamed as fast as a plain loop goes: each fading vertex's
// colour read and written, and written to the mesh.
void FadeStream(benchmark::State& state) {
  const size_t k = size_t(state.range(0)) / 2;
  std::vector<uint32_t> colors(k, 0xFFFF0000u), mirror(k);
  for (auto _ : state) {
    uint32_t* c = colors.data();
    uint32_t* m = mirror.data();
    for (size_t j = 0; j < k; ++j) {
      const uint32_t v = c[j] - 0x01000000u;
      c[j] = v;
      m[j] = v;
    }
    benchmark::ClobberMemory();
  }
}

const std::vector<int64_t> kSizes = {10000, 100000, 1000000};

void Sizes(benchmark::internal::Benchmark* b) {
  for (int64_t n : kSizes) b->Arg(n);
  b->Unit(benchmark::kMicrosecond);
}
void SizesPainted(benchmark::internal::Benchmark* b) {
  for (int64_t painted : {1, 0})
    for (int64_t n : kSizes) b->Args({n, painted});
  b->ArgNames({"n", "half"});
  b->Unit(benchmark::kMicrosecond);
}

// The splash's ratios compare the fastest of five repetitions: load from other processes
// (and their use of the shared cache) only ever adds time, so the minimum is the figure that
// holds on an idle machine; the medians moved the ratios by half their value between runs.
void Steady(benchmark::internal::Benchmark* b) {
  b->Repetitions(5)->ComputeStatistics(
      "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

BENCHMARK(SplashFast)->Name("Splash/Fast")->Apply(Sizes)->Apply(Steady);
BENCHMARK(SplashLiteral)->Name("Splash/Literal")->Apply(Sizes)->Apply(Steady);
BENCHMARK(SplashFastRings)->Name("Splash/FastRings")->Arg(1000000)->Unit(benchmark::kMicrosecond)->Apply(Steady);
BENCHMARK(SplashLiteralRings)->Name("Splash/LiteralRings")->Arg(1000000)->Unit(benchmark::kMicrosecond)->Apply(Steady);
BENCHMARK(SplashStream)->Name("Splash/Stream")->Apply(Sizes)->Apply(Steady);
BENCHMARK(SplashWhole)->Name("Splash/WholeSurface")->Arg(10000)->Unit(benchmark::kMicrosecond)->Apply(Steady);
BENCHMARK(FadeFast)->Name("Fade/Fast")->Apply(SizesPainted);
BENCHMARK(FadeLiteral)->Name("Fade/Literal")->Apply(SizesPainted);
BENCHMARK(FadeStream)->Name("Fade/Stream")->Apply(Sizes);

// The paint work runs on one thread: CPU time leaves out the turns other processes take on
// its core, which on a loaded machine doubled the wall time.
constexpr bool kCpu = true;

const bool kSummary = Bench::AddSummary([] {
  for (int64_t n : kSizes) {
    const std::string s = std::to_string(n);
    Bench::PrintRatio("splash " + s + ": literal / fast", "Splash/Literal/" + s, "Splash/Fast/" + s,
                      n == 1000000 ? ">= 40" : "", kCpu);
    Bench::PrintRatio("splash " + s + ": fast / streaming the touched bytes", "Splash/Fast/" + s,
                      "Splash/Stream/" + s, n == 1000000 ? "<= 3" : "", kCpu);
  }
  Bench::PrintRatio("splash 1M, vertices in ring order: literal / fast", "Splash/LiteralRings/1000000",
                    "Splash/FastRings/1000000", ">= 40", kCpu);
  Bench::PrintRatio("splash 1M, vertices in ring order: fast / streaming the touched bytes",
                    "Splash/FastRings/1000000", "Splash/Stream/1000000", "<= 3", kCpu);
  Bench::PrintRatio("splash 1M at 1% / splash over all of 10k (same vertex count)", "Splash/Fast/1000000",
                    "Splash/WholeSurface/10000", "<= 1.5", kCpu);
  for (int64_t n : kSizes) {
    const std::string s = std::to_string(n);
    Bench::PrintRatio("fade " + s + ", half painted: fast / streaming the touched bytes",
                      "Fade/Fast/n:" + s + "/half:1", "Fade/Stream/" + s, "<= 1.5", kCpu);
    Bench::PrintRatio("fade " + s + ", half painted: literal / fast", "Fade/Literal/n:" + s + "/half:1",
                      "Fade/Fast/n:" + s + "/half:1", "", kCpu);
    double none = Bench::CpuTimeOf("Fade/Fast/n:" + s + "/half:0");
    if (none >= 0) std::printf("  %-58s %9.0f ns   target close to 0\n", ("fade " + s + ", nothing to fade").c_str(), none);
  }
});

}  // namespace
