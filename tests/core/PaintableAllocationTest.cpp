// Painting and throwing allocate nothing once warm: a phone game that allocates per splash or
// per frame stutters when the allocator takes its time. This binary counts every allocation
// through a replaced global operator new (under the address sanitizer, through its hook).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "CoreGameFixture.h"

namespace {
std::atomic<long> gAllocations{0};
}  // namespace

#if defined(__SANITIZE_ADDRESS__) || defined(VERMELO_ASAN)
// The sanitizer owns operator new; it counts through its allocation hook instead (every
// malloc, which is stricter still).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                        void (*)(const volatile void*));
namespace {
void CountAllocation(const volatile void*, size_t) { gAllocations.fetch_add(1, std::memory_order_relaxed); }
void IgnoreFree(const volatile void*) {}
[[maybe_unused]] const int kHooksInstalled = __sanitizer_install_malloc_and_free_hooks(CountAllocation, IgnoreFree);
}  // namespace
#else
// Deliberately malloc and free underneath: the compiler's new/delete pairing check does not
// know that.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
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
  const long before = gAllocations.load();
  f();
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

}  // namespace
