#include <gtest/gtest.h>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "toolkit/utils/ComponentsUtils.h"

using Engine::Ref;
using Kesto::Toolkit::ComponentsUtils;

namespace {

class Probe : public Engine::Component {};
class Asker : public Engine::Component {};

// grand (Probe) > parent (Asker) > child (Probe); a stray Probe on another root.
class ComponentsUtilsTest : public ::testing::Test {
protected:
  void SetUp() override {
    Engine::Time::Reset();
    grand = scene.CreateGameObject("Grand");
    mid = scene.CreateGameObject("Mid", grand->transform());
    child = scene.CreateGameObject("Child", mid->transform());
    grandProbe = grand->AddComponent<Probe>();
    asker = mid->AddComponent<Asker>();
    childProbe = child->AddComponent<Probe>();
    stray = scene.CreateGameObject("Stray")->AddComponent<Probe>();
  }

  Engine::Scene scene;
  Engine::GameObject *grand = nullptr, *mid = nullptr, *child = nullptr;
  Probe *grandProbe = nullptr, *childProbe = nullptr, *stray = nullptr;
  Asker* asker = nullptr;
};

TEST_F(ComponentsUtilsTest, OwnObjectLookupLooksNowhereElse) {
  EXPECT_EQ(ComponentsUtils::GetRequiredComponent<Probe>(asker), nullptr);
  EXPECT_EQ(ComponentsUtils::GetRequiredComponent<Asker>(asker), asker);

  Ref<Probe> ref;
  EXPECT_FALSE(ComponentsUtils::GetRequiredComponent(asker, ref));
  EXPECT_FALSE(ref.IsSet());
  auto* own = mid->AddComponent<Probe>();
  EXPECT_TRUE(ComponentsUtils::GetRequiredComponent(asker, ref));
  EXPECT_EQ(ref.get(), own);
}

TEST_F(ComponentsUtilsTest, HierarchyLookupsSearchDescendantsOrAncestors) {
  Ref<Probe> down, up;
  EXPECT_TRUE(ComponentsUtils::GetRequiredComponentInChildren(asker, down));
  EXPECT_EQ(down.get(), childProbe);
  EXPECT_TRUE(ComponentsUtils::GetRequiredComponentInParent(asker, up));
  EXPECT_EQ(up.get(), grandProbe);

  // The host's default child search skips inactive descendants.
  child->SetActive(false);
  Ref<Probe> none;
  EXPECT_FALSE(ComponentsUtils::GetRequiredComponentInChildren(asker, none));
  EXPECT_FALSE(none.IsSet());
}

// A live cached reference is kept by all three, wherever it points.
TEST_F(ComponentsUtilsTest, LiveReferenceIsKeptWithoutSearching) {
  Ref<Probe> a(stray), b(stray), c(stray);
  EXPECT_TRUE(ComponentsUtils::GetRequiredComponent(asker, a));
  EXPECT_TRUE(ComponentsUtils::GetRequiredComponentInChildren(asker, b));
  EXPECT_TRUE(ComponentsUtils::GetRequiredComponentInParent(asker, c));
  EXPECT_EQ(a.get(), stray);
  EXPECT_EQ(b.get(), stray);
  EXPECT_EQ(c.get(), stray);
}

// The own-object lookup refills a reference whose object died; the hierarchy lookups only look
// at whether it was ever set, so they do not search again, and they answer "not found".
TEST_F(ComponentsUtilsTest, DeadReferenceRefilledOnlyByOwnObjectLookup) {
  auto* replacement = mid->AddComponent<Probe>();
  Ref<Probe> own(stray), down(stray), up(stray);
  Engine::Destroy(stray);
  scene.Frame(0.02f);
  ASSERT_FALSE(own);
  ASSERT_TRUE(own.IsSet());

  EXPECT_TRUE(ComponentsUtils::GetRequiredComponent(asker, own));
  EXPECT_EQ(own.get(), replacement);

  EXPECT_FALSE(ComponentsUtils::GetRequiredComponentInChildren(asker, down));
  EXPECT_FALSE(ComponentsUtils::GetRequiredComponentInParent(asker, up));
  EXPECT_TRUE(down.IsSet());
  EXPECT_EQ(down.get(), nullptr);
  EXPECT_EQ(up.get(), nullptr);
}

}  // namespace
