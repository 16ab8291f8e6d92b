// The parts that take the colour in hand breathe toward it; the other groups' parts do not, a
// part stops once it is done, and the breath never moves the unpainted look further than a
// gentle step, however far the group's colour is from it.
#include <gtest/gtest.h>

#include <cmath>

#include "CoreGameFixture.h"
#include "core/GroupHighlight.h"
#include "engine/render/MeshRenderer.h"

using namespace Engine;

namespace {
float Distance(const Color& a, const Color& b) {
  return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}
}  // namespace

TEST(GroupHighlight, TheLeanIsAShareOfTheWayCappedByADistance) {
  GroupHighlight h;
  h.strength = 0.5f;
  h.maxShift = 0.1f;
  const Color clay(0.7f, 0.68f, 0.72f, 1);
  struct Case {
    Color color;
    float lean;
  } cases[] = {
      {Color(0.75f, 0.7f, 0.7f, 1), 0.5f},  // near: half the way is well under the cap
      {Color(0.9f, 0.2f, 0.15f, 1), -1},    // far: the cap decides
      {clay, 0.5f},                         // the same colour: no move, and no division by zero
  };
  for (const Case& c : cases) {
    const float lean = h.LeanToward(clay, c.color);
    if (c.lean >= 0) {
      EXPECT_FLOAT_EQ(lean, c.lean);
    }
    EXPECT_LE(Distance(clay, Color::LerpUnclamped(clay, c.color, lean)), h.maxShift + 1e-5f);
    EXPECT_TRUE(std::isfinite(lean));
  }

  // Two breaths of 2 s, then 3 s of rest: a cycle of 7 s.
  h.period = 2;
  h.breaths = 2;
  h.rest = 3;
  const struct {
    float t, breath;
  } breaths[] = {{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4.5f, 0}, {6.9f, 0}, {8, 1}, {10, 1}, {11.5f, 0}};
  for (const auto& b : breaths) EXPECT_NEAR(h.BreathAt(b.t), b.breath, 1e-4f) << "at " << b.t << " s";
}

TEST(GroupHighlight, OnlyTheCurrentGroupsUnfinishedPartsBreatheAndStopWhenDone) {
  CoreGameWorld w;
  w.def->autoThrow = false;  // the throw below is only a held touch: no balls
  auto* highlight = w.core->gameObject()->AddComponent<GroupHighlight>();
  highlight->core = w.core;
  highlight->period = 1.0f;
  highlight->strength = 0.4f;
  highlight->maxShift = 1;  // the fixture's pure colours: the share decides
  highlight->breaths = 1;
  highlight->rest = 0;
  highlight->quietAfterThrow = 0.5f;

  w.core->Warmup(w.levelTemplate, nullptr);
  w.core->Go();
  Level* live = w.core->CurrentLevelInstance.get();
  ASSERT_TRUE(live);
  ColorGroup* current = w.core->CurrentColor();
  ASSERT_TRUE(current);
  LevelPaintTarget* first = current->targets.front();
  float strongest = 0, firstFrame = -1;
  for (int i = 0; i < 60; ++i) {  // one whole breath
    w.Frames(1);
    for (LevelPaintTarget* t : live->Targets) {
      const Color h = t->paintable->renderer->highlight;
      if (t == first) {
        if (firstFrame < 0) firstFrame = h.a;
        strongest = std::max(strongest, h.a);
        EXPECT_EQ(Color(h.r, h.g, h.b, 1), current->color);
      } else {
        EXPECT_EQ(h.a, 0) << t->gameObject()->name << " breathes but is not in the current group";
      }
    }
  }
  EXPECT_LT(firstFrame, 0.02f) << "the breath starts from rest";
  EXPECT_GT(strongest, 0.35f);

  // A held throw eases the breath out within a quarter of a second and keeps it quiet; after
  // the touch ends it stays quiet a moment, then starts again from rest.
  w.RunUntil([&] { return first->paintable->renderer->highlight.a > 0.3f; }, 2);
  w.core->isthrowing = true;
  w.Frames(15);
  EXPECT_EQ(first->paintable->renderer->highlight.a, 0);
  w.Frames(60);
  EXPECT_EQ(first->paintable->renderer->highlight.a, 0);
  w.core->isthrowing = false;
  w.Frames(25);
  EXPECT_EQ(first->paintable->renderer->highlight.a, 0) << "quiet right after the throw";
  EXPECT_TRUE(w.RunUntil([&] { return first->paintable->renderer->highlight.a > 0.3f; }, 2));

  // Done: the finished part stops at once, and the pause before the next group shows none.
  first->paintable->Fill(first->targetColor.ToColor32());
  first->UpdateCompletion(*w.def);
  ASSERT_TRUE(first->Completed());
  w.Frames(1);
  EXPECT_EQ(first->paintable->renderer->highlight.a, 0);
  w.core->CompleteLevel();
  w.Frames(1);
  for (LevelPaintTarget* t : live->Targets) EXPECT_EQ(t->paintable->renderer->highlight.a, 0);
}
