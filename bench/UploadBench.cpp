// What a painted frame sends to the GPU, with the renderer on (Mesa's offscreen context here):
// a splash and the fade on a 1M-vertex sphere, then the frame drawn; the colour bytes handed to
// GL against the bytes whose colour the paint changed in that frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/BenchResults.h"
#include "core/Paintable.h"
#include "engine/render/Camera.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"

using namespace Engine;

namespace {

double gUploaded = -1, gChanged = -1, gWholeBuffer = -1;

void PaintedFrameUploads(benchmark::State& state) {
  if (!GraphicsContext::Ensure()) {
    state.SkipWithError("no GL context");
    return;
  }
  Time::Reset();
  Scene scene;
  GameObject* camGo = scene.CreateGameObject("Camera");
  camGo->transform()->SetPosition({0, 0, -3});
  auto* cam = camGo->AddComponent<Camera>();
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->targetTexture = std::make_shared<RenderTexture>(256, 256, 24);
  scene.CreateGameObject("Light")->AddComponent<Light>();

  // About a million vertices; the splash covers about 1% of the sphere, on the side in view.
  const int rows = int(state.range(0));
  GameObject* go = scene.CreateGameObject("Sphere");
  go->AddComponent<MeshFilter>()->SetSharedMesh(MeshBuilder::UVSphere(1, rows, rows));
  auto* renderer = go->AddComponent<MeshRenderer>();
  auto mat = std::make_shared<Material>("VertexPaint");
  mat->SetColor(Color(0.8f, 0.8f, 0.8f, 1));
  renderer->SetSharedMaterial(mat);
  Paintable* p = go->AddComponent<Paintable>();
  p->evapSpeed = 25;  // half a step a frame: coverage falls one step each frame
  p->SetBGColor(Color(1, 1, 1, 1));
  p->SetTargetColor(Color(1, 0, 0, 1));
  GLRenderer::RenderFrame(&scene);

  const Mesh& shown = *p->mesh->mesh();
  std::vector<Color32> before(shown.colors32.size());
  double uploaded = 0, changed = 0;
  int64_t i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(before.data(), shown.colors32.data(), before.size() * sizeof(Color32));
    const uint64_t bytesBefore = GLRenderer::stats().colorBytes;
    state.ResumeTiming();
    // Spots over the visible half; every other one in a colour that fades.
    const float a = float(i) * 0.7f, b = float(i % 5) * 0.25f - 0.5f;
    const Vector3 at = glm::normalize(Vector3(std::sin(a) * 0.7f, b, -1));
    p->ApplyPaint(at, 0.1f, 0.2f, i & 1 ? Color(0, 0, 1, 1) : Color(1, 0, 0, 1));
    p->Fade(0.02f);
    GLRenderer::RenderFrame(&scene);
    state.PauseTiming();
    uploaded += double(GLRenderer::stats().colorBytes - bytesBefore);
    size_t words = 0;
    for (size_t k = 0; k < before.size(); ++k) words += !(before[k] == shown.colors32[k]);
    changed += double(words * sizeof(Color32));
    ++i;
    state.ResumeTiming();
  }
  gUploaded = uploaded / double(i);
  gChanged = changed / double(i);
  gWholeBuffer = double(shown.colors32.size() * sizeof(Color32));
  state.counters["gpuBytes"] = gUploaded;
  state.counters["changedBytes"] = gChanged;
}

BENCHMARK(PaintedFrameUploads)->Name("Frame/PaintedUploads")->ArgName("rows")->Arg(1000)->Iterations(30)->Unit(benchmark::kMillisecond);

const bool kSummary = Bench::AddSummary([] {
  if (gUploaded < 0 || gChanged <= 0) return;
  std::printf("  %-58s %9.2f   target <= 2\n", "painted frame, 1M: GPU colour bytes / bytes the paint changed",
              gUploaded / gChanged);
  std::printf("  %-58s %9.0f KB (%0.f KB changed, %0.f KB whole buffer)\n", "painted frame, 1M: colour bytes sent",
              gUploaded / 1024, gChanged / 1024, gWholeBuffer / 1024);
});

}  // namespace
