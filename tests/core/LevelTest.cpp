/*
 * Checks how a level gathers its paint targets into colour groups, measures their coverage, names
 * the next colour to paint and finishes. The fixture builds a level from a list of specs; the
 * tests then write vertex colours straight into a surface, have it recounted and call
 * UpdateCompletionRatio, which carries the counts into the targets and groups. A paint step
 * without that last call leaves the groups at their old ratios. The test at the end needs no
 * level: it replays the seeded random generator to predict which colours a palette provider hands
 * out.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/CoreDef.h"
#include "core/Level.h"
#include "core/LevelRotator.h"
#include "core/Paintable.h"
#include "engine/assets/Resources.h"
#include "engine/assets/SceneLoader.h"
#include "engine/base/Random.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"

using namespace Engine;

namespace {

const Color kRed(1, 0, 0, 1), kGreen(0, 1, 0, 1), kBlue(0, 0, 1, 1);

struct TargetSpec {
  TargetSpec(std::string n, Color c, std::string p = "", bool a = true)
      : name(std::move(n)), color(c), parent(std::move(p)), active(a) {}
  std::string name;
  Color color;
  std::string parent;  // a plain object under the level root, made on first use
  bool active;
};

class LevelTest : public ::testing::Test {
protected:
  std::unique_ptr<Scene> scene;
  std::shared_ptr<CoreDef> def = std::make_shared<CoreDef>();
  // One mesh serves every target that Build makes, so all have the same vertex count n and a group
  // of two has 2n.
  std::shared_ptr<Mesh> box = MeshBuilder::Box({1, 1, 1}, 3);
  Level* level = nullptr;
  // Targets by spec name. Like `level`, these are borrowed from the scene, so names within one
  // Build must differ and the pointers die with the scene.
  std::map<std::string, LevelPaintTarget*> t;

  void SetUp() override {
    Time::Reset();
    scene = std::make_unique<Scene>();
    // High enough that a half-painted target is not filled by itself. A test that wants another
    // limit sets it before Build.
    def->targetCompletionMinRatio = 0.9f;
  }

  // Builds the level as the pools do (inactive, then switched on), sets it up and runs the
  // first frame, at which the surfaces take their target colours.
  void Build(const std::vector<TargetSpec>& specs) {
    GameObject* root = scene->CreateGameObject("Level");
    root->SetActive(false);
    level = root->AddComponent<Level>();
    std::map<std::string, Transform*> parents;
    float x = 0;
    for (const TargetSpec& s : specs) {
      Transform* parent = root->transform();
      if (!s.parent.empty()) {
        // A reference into the map: the null entry of a first lookup is filled in place, so a
        // second spec naming the same parent lands under the same object.
        auto& p = parents[s.parent];
        if (!p) p = scene->CreateGameObject(s.parent, root->transform())->transform();
        parent = p;
      }
      GameObject* go = scene->CreateGameObject(s.name, parent);
      go->transform()->localPosition = {x += 2, 0, 0};
      auto* target = go->AddComponent<LevelPaintTarget>();
      target->mesh = box;
      target->targetColor = s.color;
      go->SetActive(s.active);
      t[s.name] = target;
    }
    // Switching on makes the level gather its targets, so by now each must be in place with its
    // colour and its own active state; a target switched off is passed over.
    root->SetActive(true);
    level->Setup(def);
    scene->Frame(0.02f);
  }

  // Puts colour `c` on the first `share` of a target's vertices and lets a far-away splash
  // recount the surface.
  static void Paint(LevelPaintTarget* target, float share, Color32 c) {
    Paintable* p = target->paintable.get();
    // Truncates: half of 25 vertices is 12. Vertices past k keep whatever colour they had.
    int k = int(share * float(p->TotalVertexCount));
    for (int i = 0; i < k; ++i) p->vertColors[size_t(i)] = c;
    p->ApplyPaint({1000, 0, 0}, 0.1f, 0.2f, Color(0, 0, 0, 1));
  }
  static void Complete(ColorGroup* g) {
    for (LevelPaintTarget* target : g->targets) Paint(target, 1, target->targetColor.ToColor32());
  }
  ColorGroup* Group(size_t i) { return level->colorGroups[i].get(); }
};

TEST_F(LevelTest, TargetsAreGatheredDepthFirstIntoOneGroupPerColourWithinTheTolerance) {
  const Color nearRed(1 - 5e-6f, 0, 0, 1);  // squared distance 2.5e-11: the same colour
  const Color offRed(1 - 2e-5f, 0, 0, 1);   // 4e-10: another colour
  Build({{"A", kRed},
         {"B", nearRed, "Part"},
         {"C", offRed},
         {"D", kGreen},
         {"Hidden", kBlue, "", false},
         {"E", kGreen}});
  // B sits a level deeper, under Part; a breadth-first walk would put it after E. Hidden is
  // inactive, so it is missing here and blue gets no group below.
  EXPECT_EQ(level->Targets, (std::vector<LevelPaintTarget*>{t["A"], t["B"], t["C"], t["D"], t["E"]}));
  ASSERT_EQ(level->colorGroups.size(), 3u);
  EXPECT_EQ(Group(0)->color, kRed);  // the first target's colour, exactly
  EXPECT_EQ(Group(0)->targets, (std::vector<LevelPaintTarget*>{t["A"], t["B"]}));
  EXPECT_EQ(Group(1)->targets, std::vector<LevelPaintTarget*>{t["C"]});
  EXPECT_EQ(Group(2)->targets, (std::vector<LevelPaintTarget*>{t["D"], t["E"]}));
  // Every surface counts only its own target colour.
  EXPECT_EQ(t["A"]->paintable->targetColor32, Color32(255, 0, 0, 255));
  EXPECT_EQ(t["D"]->paintable->targetColor32, Color32(0, 255, 0, 255));
}

TEST_F(LevelTest, CompletionIsReportedOnlyWhenAGroupsRatioChanges) {
  Build({{"A", kRed}, {"B", kRed}, {"C", kGreen}});
  int red = 0, green = 0;
  Group(0)->onCompletionUpdated.AddListener([&] { ++red; });
  Group(1)->onCompletionUpdated.AddListener([&] { ++green; });
  const int n = t["A"]->paintable->TotalVertexCount;

  EXPECT_FALSE(level->UpdateCompletionRatio());  // nothing painted yet: 0 stays 0
  EXPECT_EQ(red + green, 0);

  // Half stays below the 0.9 threshold, so A is neither filled nor locked and can lose its share
  // again further down.
  Paint(t["A"], 0.5f, {255, 0, 0, 255});
  EXPECT_TRUE(level->UpdateCompletionRatio());
  EXPECT_EQ(red, 1);
  EXPECT_EQ(green, 0);
  // With 25 vertices each: 12 of 50, or 0.24. n / 2 drops the half just as Paint does.
  EXPECT_FLOAT_EQ(Group(0)->globalCompletionRatio, float(n / 2) / float(2 * n));
  EXPECT_FALSE(level->UpdateCompletionRatio());  // a burst that changed nothing
  EXPECT_EQ(red, 1);

  Paint(t["C"], 0.5f, {255, 0, 0, 255});  // red on the green part counts for nobody
  EXPECT_FALSE(level->UpdateCompletionRatio());

  Paint(t["A"], 0.5f, {0, 0, 255, 255});  // other paint covers what matched: the ratio falls
  EXPECT_TRUE(level->UpdateCompletionRatio());
  EXPECT_EQ(red, 2);
  EXPECT_EQ(Group(0)->globalCompletionRatio, 0);
}

TEST_F(LevelTest, ATargetReachingTheThresholdIsFilledAndLockedInTheSameUpdate) {
  def->targetCompletionMinRatio = 0.5f;
  Build({{"A", kRed}, {"B", kRed}});
  Paintable* a = t["A"]->paintable.get();
  const int n = a->TotalVertexCount;
  Paint(t["A"], 0.6f, {255, 0, 0, 255});
  Paint(t["B"], 0.4f, {255, 0, 0, 255});
  EXPECT_TRUE(level->UpdateCompletionRatio());

  EXPECT_TRUE(t["A"]->Completed());
  EXPECT_EQ(t["A"]->CompletionRatio, 1);
  EXPECT_EQ(a->PaintedVertexCount, n);
  EXPECT_EQ(a->vertColors, std::vector<Color32>(size_t(n), Color32(255, 0, 0, 255)));
  EXPECT_TRUE(a->LockColor);
  EXPECT_FALSE(t["B"]->Completed());
  EXPECT_FALSE(t["B"]->paintable->LockColor);
  // The fill is already in the sum. With 25 vertices each, B has 10 and A counts all 25 instead of
  // the 15 painted: 35 of 50, or 0.7.
  EXPECT_FLOAT_EQ(Group(0)->globalCompletionRatio,
                  float(n + int(0.4f * float(n))) / float(2 * n));

  // A completed target stays completed, whatever lands on it later.
  Paint(t["A"], 1, {0, 0, 255, 255});
  // Paint writes into vertColors directly, past the lock, so blue did reach A's vertices;
  // completion must not be judged again from them.
  level->UpdateCompletionRatio();
  EXPECT_TRUE(t["A"]->Completed());
}

TEST_F(LevelTest, TheNextColourIsTheFirstUnfinishedGroupInOrderOfFirstAppearance) {
  Build({{"A", kRed}, {"B", kGreen}, {"C", kRed}, {"D", kBlue}});
  ColorGroup *red = Group(0), *green = Group(1), *blue = Group(2);
  EXPECT_EQ(level->GetNextColor(), red);
  // Finishing out of order must not move the choice: red appeared first and is still open.
  Complete(green);
  level->UpdateCompletionRatio();
  EXPECT_EQ(level->GetNextColor(), red);
  Complete(red);
  level->UpdateCompletionRatio();
  EXPECT_EQ(level->GetNextColor(), blue);  // green, finished earlier, is skipped
  Complete(blue);
  level->UpdateCompletionRatio();
  EXPECT_EQ(level->GetNextColor(), nullptr);
}

TEST_F(LevelTest, RecolouringACompletedGroupKeepsItComplete) {
  Build({{"A", kRed}, {"B", kRed}, {"C", kGreen}});
  Complete(Group(0));
  level->UpdateCompletionRatio();
  int modified = 0;
  Group(0)->onColorGroupModified.AddListener([&] { ++modified; });

  const Color yellow(1, 1, 0, 1);
  // Has to change the target colours and the painted vertices together. With only the targets
  // moved, the red vertices would match nothing any more.
  Group(0)->SetColor(yellow);
  EXPECT_EQ(modified, 1);
  for (const char* name : {"A", "B"}) {
    SCOPED_TRACE(name);
    Paintable* p = t[name]->paintable.get();
    EXPECT_EQ(t[name]->targetColor, yellow);
    EXPECT_EQ(p->targetColor32, Color32(255, 255, 0, 255));
    EXPECT_EQ(p->vertColors, std::vector<Color32>(p->vertColors.size(), Color32(255, 255, 0, 255)));
  }
  EXPECT_FALSE(level->UpdateCompletionRatio());
  EXPECT_GE(Group(0)->globalCompletionRatio, 1);
  EXPECT_EQ(level->GetNextColor(), Group(1));
}

TEST_F(LevelTest, ATransparentPaletteEntryIsUsedOpaqueSoItsGroupStillNeedsItsColour) {
  def->paintCustomColors = {{Color(1, 1, 0, 0)}, {Color(0, 1, 1, 0)}};  // a two-colour palette starts at its second
  Build({{"A", kRed}, {"B", kGreen}});
  // For two entries the start index can only be 0 and the provider steps before it reads, so the
  // first colour handed out is entry 1.
  const Color cyan = Group(0)->colorDefProvider->getNextColorDef().color;
  EXPECT_EQ(cyan, Color(0, 1, 1, 1));
  Group(0)->SetColor(cyan);
  // Full coverage in the wrong colour. A target colour with alpha 0 stands for no target at all,
  // where any paint counts, and A would complete here.
  Paint(t["A"], 1, {255, 0, 0, 255});  // the group's old colour
  level->UpdateCompletionRatio();
  EXPECT_FALSE(t["A"]->Completed());
  EXPECT_EQ(level->GetNextColor(), Group(0));
  Complete(Group(0));
  level->UpdateCompletionRatio();
  EXPECT_EQ(level->GetNextColor(), Group(1));
}

TEST_F(LevelTest, CompleteNowFillsUnfinishedGroupsAndLeavesAFinishedLevelAlone) {
  Build({{"A", kRed}, {"B", kGreen}});
  Paint(t["A"], 0.3f, {0, 0, 255, 255});
  level->CompleteNow();
  EXPECT_EQ(level->GetNextColor(), nullptr);
  for (auto& g : level->colorGroups) EXPECT_EQ(g->globalCompletionRatio, 1);
  EXPECT_EQ(t["A"]->paintable->vertColors[0], Color32(255, 0, 0, 255));

  // Stray paint on a finished level stays where it is: nothing is filled again.
  Paint(t["B"], 0.2f, {0, 0, 255, 255});
  // Taken after the stray paint, so the comparison fails if CompleteNow wipes the blue away.
  const auto before = t["B"]->paintable->vertColors;
  int events = 0;
  for (auto& g : level->colorGroups) g->onCompletionUpdated.AddListener([&] { ++events; });
  level->CompleteNow();
  EXPECT_EQ(t["B"]->paintable->vertColors, before);
  EXPECT_EQ(events, 0);
}

TEST_F(LevelTest, CompletionHidesDecorativeSurfacesAndStartsTheEndSpin) {
  Build({{"A", kRed}});
  // Has a Paintable but no LevelPaintTarget, which is what sets it apart from A. It is created
  // after Setup, so a list made there could not hold it.
  GameObject* deco = scene->CreateGameObject("Deco", level->transform());
  deco->AddComponent<MeshFilter>()->SetSharedMesh(box);
  deco->AddComponent<Paintable>();
  EXPECT_EQ(level->rotator, level->GetComponent<LevelRotator>());

  int done = 0;
  level->OnCompleted([&] { ++done; });  // the end spin lasts 0 s by default
  EXPECT_TRUE(level->Ended);
  EXPECT_FALSE(level->rotator->enabled());
  EXPECT_FALSE(deco->activeSelf());
  EXPECT_TRUE(t["A"]->paintable->gameObject()->activeInHierarchy());
  EXPECT_EQ(done, 1);
}

// A level model's part carries its colour in its material; a colour written in the template
// wins, and a copy (how every played level is made) keeps what the template resolved.
TEST_F(LevelTest, ATargetTakesItsPartsMaterialColourUnlessTheTemplateGivesOne) {
  auto red = MeshBuilder::Box({1, 1, 1}, 1), green = MeshBuilder::Box({1, 1, 1}, 1);
  red->materialColor = kRed;
  green->materialColor = kGreen;
  Resources::Add("test-models/Toy.glb#Red", red);
  Resources::Add("test-models/Toy.glb#Green", green);
  const Json object = Json::parse(R"({"name": "Toy", "active": false, "components": [{"type": "Level"}], "children": [
      {"name": "A", "components": [{"type": "LevelPaintTarget", "mesh": "test-models/Toy.glb#Red"}]},
      {"name": "B", "components": [{"type": "LevelPaintTarget", "mesh": "test-models/Toy.glb#Green"}]},
      {"name": "C", "components": [{"type": "LevelPaintTarget", "mesh": "test-models/Toy.glb#Green", "targetColor": "#0000FF"}]}]})");
  ArchiveContext ctx;
  GameObject* original = SceneLoader::BuildOne(object, *scene, nullptr, ctx);
  GameObject* copy = SceneLoader::Copy(original, *scene, nullptr, false);
  // No Setup is called here: switching the copy on is enough to gather the targets and form the
  // groups.
  copy->SetActive(true);
  Level* built = copy->GetComponent<Level>();
  ASSERT_EQ(built->Targets.size(), 3u);
  EXPECT_EQ(built->Targets[0]->targetColor, kRed);
  EXPECT_EQ(built->Targets[1]->targetColor, kGreen);
  EXPECT_EQ(built->Targets[2]->targetColor, kBlue);
  EXPECT_EQ(built->colorGroups.size(), 3u);
  Resources::UnloadAll();
}

struct PaletteCase {
  int size;
  uint64_t seed;
};

TEST(ColorDefProviderTest, CyclesFromARandomStartThroughTheGroupsOwnColour) {
  const Color own(0.3f, 0.3f, 0.3f, 1);
  const PaletteCase cases[] = {{0, 1}, {1, 1}, {2, 7}, {4, 3}, {4, 11}, {5, 42}};
  for (const PaletteCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "palette of " << c.size << ", seed " << c.seed);
    auto def = std::make_shared<CoreDef>();
    for (int i = 0; i < c.size; ++i) def->paintCustomColors.push_back({Color(float(i) / 10, 1, 0, 1)});

    // The provider draws its start from the shared generator, so the seed must be set before it is
    // built. `replay` repeats the draw from the same seed.
    Random::Shared() = Random(c.seed);
    ColorDefProvider provider(def, own);
    Random replay(c.seed);
    int index = c.size - 1 > 0 ? replay.Next(0, c.size - 1) : 0;
    EXPECT_EQ(provider.currentIndex, index);

    std::vector<Color> expected, got;
    // One cycle is the palette plus the own colour, size + 1 steps, so this covers two cycles and
    // one step more.
    for (int step = 0; step < 2 * c.size + 3; ++step) {
      if (c.size == 0) {
        expected.push_back(own);
      } else if (++index < c.size) {
        expected.push_back(def->paintCustomColors[size_t(index)].color);
      } else {
        // The next step's ++index makes this 0. For size 4 starting at 1 the sequence is 2, 3,
        // own, 0, 1, 2, 3, own and so on.
        index = -1;
        expected.push_back(own);
      }
      got.push_back(provider.getNextColorDef().color);
    }
    EXPECT_EQ(got, expected);
    if (c.size > 0) {
      EXPECT_NE(got[0], def->paintCustomColors[0].color);
    }
  }
}

}  // namespace
