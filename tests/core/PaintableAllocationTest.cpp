// Painting and throwing allocate nothing once warm: a phone game that allocates per splash or
// per frame stutters when the allocator takes its time. This binary counts every allocation
// through a replaced global operator new (under the address sanitizer, through its hook).
#include <gtest/gtest.h>

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "CoreGameFixture.h"
#include "toolkit/vibration/VibrationManager.h"

namespace {
std::atomic<long> gAllocations{0};
// With VERMELO_ALLOC_TRACE set, every allocation inside a counted stretch prints its call
// stack to stderr, so a failing count says where from.
std::atomic<bool> gTracing{false};
thread_local bool tInTrace = false;
// Allocations inside the platform's vibration bridge are counted apart (see below).
std::atomic<long> gBridgeAllocations{0};
thread_local bool tInBridge = false;
void CountOne() {
  (tInBridge ? gBridgeAllocations : gAllocations).fetch_add(1, std::memory_order_relaxed);
}
void TraceAllocation() {
  if (!gTracing.load(std::memory_order_relaxed) || tInTrace) return;
  tInTrace = true;
  void* frames[24];
  const int n = backtrace(frames, 24);
  static const char kHead[] = "--- allocation during a counted stretch:\n";
  [[maybe_unused]] auto w = write(2, kHead, sizeof kHead - 1);
  backtrace_symbols_fd(frames, n, 2);
  tInTrace = false;
}
}  // namespace

#if defined(__SANITIZE_ADDRESS__) || defined(VERMELO_ASAN)
// The sanitizer owns operator new; it counts through its allocation hook instead (every
// malloc, which is stricter still).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                        void (*)(const volatile void*));
namespace {
void CountAllocation(const volatile void*, size_t) {
  CountOne();
  TraceAllocation();
}
void IgnoreFree(const volatile void*) {}
[[maybe_unused]] const int kHooksInstalled = __sanitizer_install_malloc_and_free_hooks(CountAllocation, IgnoreFree);
}  // namespace
#else
// Deliberately malloc and free underneath: the compiler's new/delete pairing check does not
// know that.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  CountOne();
  TraceAllocation();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
#endif

using namespace Engine;

namespace {

// Allocations made while `f` runs.
template <class F>
long AllocationsDuring(F&& f) {
  static const bool trace = std::getenv("VERMELO_ALLOC_TRACE") != nullptr;
  if (trace) {  // its first call loads the unwinder, which allocates
    void* frame[1];
    backtrace(frame, 1);
  }
  const long before = gAllocations.load();
  gTracing = trace;
  f();
  gTracing = false;
  return gAllocations.load() - before;
}

TEST(PaintableAllocation, SplashesFadesAndFillsAllocateNothing) {
  Time::Reset();
  Scene scene;
  GameObject* go = scene.CreateGameObject("Surface");
  go->transform()->localScale = {1.2f, 0.9f, 1};
  go->AddComponent<MeshFilter>()->SetSharedMesh(MeshBuilder::UVSphere(1, 60, 120));
  Paintable* p = go->AddComponent<Paintable>();
  p->evapSpeed = 90;
  p->SetBGColor(Color(1, 1, 1, 1));
  p->SetTargetColor(Color(1, 0, 0, 1));
  const Color colours[] = {Color(1, 0, 0, 1), Color(0, 0, 1, 1), Color(0, 1, 0, 1)};
  auto play = [&](int rounds) {
    for (int i = 0; i < rounds; ++i) {
      const float a = float(i) * 0.37f;
      p->ApplyPaint({std::cos(a), std::sin(a * 1.3f), std::sin(a)}, 0.1f, 0.3f, colours[i % 3]);
      p->Fade(1.0f / 60);
      if (i % 7 == 0) p->Fade(0.02f);  // another frame length: another step table
      if (i % 50 == 49) p->ApplyPaint({0, 0, 0}, 2, 3, colours[1]);  // the whole surface
    }
  };
  play(200);  // warm: the fade list has seen every block
  EXPECT_EQ(AllocationsDuring([&] { play(500); }), 0);
  EXPECT_EQ(AllocationsDuring([&] {
              p->Fill(Color32(255, 0, 0, 255));
              p->UpdateTargetAndVertexColors(Color32(0, 255, 0, 255));
              p->SetBGColor(Color(0.5f, 0.5f, 0.5f, 1));
            }),
            0);
}

struct WarmGame : ::testing::Test {
  CoreGameWorld w;
  void SetUp() override {
    w.core->Warmup(w.levelTemplate, nullptr);
    w.core->Go();
  }
};

// A ball taken from a warm pool, set up, launched and, once it bursts, given back: the pool
// reuses its copies, and the take, the listeners' reset, the component lookup, the switch-on
// and the thrower's hook-up all reuse storage kept from earlier throws.
TEST_F(WarmGame, ThrowsFromAWarmPoolAllocateNothing) {
  const Vector3 dir = glm::normalize(Vector3(0, 0, 1));
  for (int i = 0; i < 10; ++i) {  // warm the pool with enough balls
    w.core->InputDown(dir);
    w.core->InputUp();
  }
  w.Frames(120);  // every ball bursts or flies off, and goes back
  long during = AllocationsDuring([&] {
    for (int i = 0; i < 5; ++i) {
      w.core->InputDown(dir);
      w.core->InputUp();
    }
  });
  EXPECT_EQ(during, 0);
}

// Whole frames of play at ten throws a second, aimed over the whole level so balls splash on
// every part, miss and burst on the way: the physics step, the triggers, the queries, the
// splashes, the fades, the pool's returns and the listeners all run on kept storage.
// The pulse each burst sends to the platform's vibrator goes through the Java bridge; that is
// counted apart, so a failure says which side allocated.
TEST_F(WarmGame, WholeFramesOfPlayAtTenBallsASecondAllocateNothing) {
  using Kesto::Toolkit::Vibration::VibrationManager;
  static VibrationManager::OneShotFunction platform = nullptr;
  platform = VibrationManager::androidOneShot;
  const bool logWas = VibrationManager::LogEnabled, enabledWas = VibrationManager::Enabled;
  VibrationManager::LogEnabled = false;  // as the game's settings leave it
  VibrationManager::Enabled = true;
  // The pulse window is process-wide: a pulse from an earlier test at a later game time would
  // hold back every pulse here.
  VibrationManager::lastVibrationFrameTime = -1;
  static int pulses = 0;
  pulses = 0;
  VibrationManager::androidOneShot = [](int64_t ms, int32_t amplitude) {
    ++pulses;
    tInBridge = true;
    if (platform) platform(ms, amplitude);
    tInBridge = false;
  };
  int frame = 0;
  auto play = [&](int frames) {
    for (int i = 0; i < frames; ++i, ++frame) {
      if (frame % 6 == 0) {  // 60 frames a second, a throw every sixth
        const float a = float(frame) * 0.61f;
        const Vector3 dir = glm::normalize(Vector3(0.2f * std::sin(a), 0.07f * std::cos(a * 1.7f), 1));
        w.core->InputDown(dir);
        w.core->InputUp();
      }
      w.Frames(1);
    }
  };
  play(240);  // warm: the pool, the contact lists and the fade lists have grown to size
  ASSERT_NE(w.core->CurrentState(), w.core->GS_LEVEL_ENDING.get());
  const long bridgeBefore = gBridgeAllocations.load();
  const int pulsesBefore = pulses;
  const long during = AllocationsDuring([&] { play(120); });
  VibrationManager::androidOneShot = platform;
  VibrationManager::LogEnabled = logWas;
  VibrationManager::Enabled = enabledWas;
  EXPECT_GT(pulses - pulsesBefore, 3) << "too few bursts in the counted frames to say anything";
  EXPECT_EQ(during, 0) << "over 120 frames (VERMELO_ALLOC_TRACE=1 prints where from)";
  EXPECT_EQ(gBridgeAllocations.load() - bridgeBefore, 0)
      << "in the vibration bridge, for " << pulses - pulsesBefore << " pulses";
}

}  // namespace
