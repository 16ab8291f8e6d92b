// Handing out a copy and switching objects on walk lists kept between calls; a call made from
// inside one of those walks (a listener taking another copy, an Awake switching on another
// object) must not disturb the walk it interrupts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/platform/Application.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "toolkit/pooling/PooledObject.h"
#include "toolkit/pooling/PooledObjectListener.h"
#include "toolkit/pooling/PoolsManager.h"

using namespace Engine;
using Kesto::Toolkit::PooledObjectListener;
using Kesto::Toolkit::Pooling::PooledObject;
using Kesto::Toolkit::Pooling::PoolsManager;

namespace {

std::vector<std::string> journal;

// Journals its calls; on Awake it may switch another object on, on reset take another copy.
class NestingProbe : public Component, public PooledObjectListener {
public:
  std::string label;
  Ref<GameObject> switchOn;
  Ref<PooledObject> take;
  void Fields(Archive& ar) override { ar("label", label); }
  void OnRelease() override { journal.push_back(label + ".OnRelease"); }
  void OnReset() override {
    journal.push_back(label + ".OnReset");
    if (PooledObject* t = take.get()) {
      take.Reset();  // once
      PoolsManager::InstantiateTemplate(t, nullptr, Vector3(0, 0, 0), Quaternion(0, 0, 0, 0), true);
    }
  }

protected:
  void Awake() override {
    journal.push_back(label + ".Awake");
    if (GameObject* go = switchOn.get()) go->SetActive(true);
  }
};

VERMELO_COMPONENT(NestingProbe, "NestingTestProbe");

NestingProbe* AddProbe(GameObject* go, const std::string& label) {
  auto* p = go->AddComponent<NestingProbe>();
  p->label = label;
  return p;
}

TEST(KeptWalkLists, AnAwakeSwitchingOnAnotherObjectLetsTheInterruptedWalkFinish) {
  Time::Reset();
  journal.clear();
  Scene scene;
  GameObject* a = scene.CreateGameObject("A");
  a->SetActive(false);
  GameObject* b = scene.CreateGameObject("B");
  b->SetActive(false);
  AddProbe(a, "a1")->switchOn = b;
  AddProbe(a, "a2");
  AddProbe(scene.CreateGameObject("C", a->transform()), "c");
  AddProbe(b, "b");
  AddProbe(scene.CreateGameObject("D", b->transform()), "d");

  a->SetActive(true);
  EXPECT_EQ(journal, (std::vector<std::string>{"a1.Awake", "b.Awake", "d.Awake", "a2.Awake", "c.Awake"}));
}

TEST(KeptWalkLists, AListenerTakingAnotherCopyLetsTheInterruptedResetFinish) {
  Time::Reset();
  Application::SetPlaying(true);
  journal.clear();
  Scene scene;
  GameObject* pools = scene.CreateGameObject("Pools");
  pools->SetActive(false);
  auto* manager = pools->AddComponent<PoolsManager>();
  manager->poolsContainer = scene.CreateGameObject("Container", pools->transform())->transform();
  pools->SetActive(true);

  GameObject* outer = Resources::TemplateStore().CreateGameObject("Outer");
  GameObject* inner = Resources::TemplateStore().CreateGameObject("Inner");
  auto* outerPooled = outer->AddComponent<PooledObject>();
  auto* innerPooled = inner->AddComponent<PooledObject>();
  AddProbe(outer, "outer");
  AddProbe(Resources::TemplateStore().CreateGameObject("OuterChild", outer->transform()), "outerChild");
  AddProbe(inner, "inner");

  // Warm both pools with one free copy each, then take the outer one: its first listener
  // takes an inner copy in the middle of the outer reset.
  for (PooledObject* t : {outerPooled, innerPooled})
    PoolsManager::ReleaseObject(
        PoolsManager::InstantiateTemplate(t, nullptr, Vector3(0, 0, 0), Quaternion(0, 0, 0, 0), true)
            ->gameObject());
  PooledObject* copy =
      PoolsManager::InstantiateTemplate(outerPooled, nullptr, Vector3(0, 0, 0), Quaternion(0, 0, 0, 0), true);
  ASSERT_NE(copy, nullptr);
  copy->GetComponent<NestingProbe>()->take = innerPooled;
  journal.clear();
  PoolsManager::ReleaseObject(copy->gameObject());
  PoolsManager::InstantiateTemplate(outerPooled, nullptr, Vector3(0, 0, 0), Quaternion(0, 0, 0, 0), true);
  // The child is already switched off when the release is announced: only the root hears it.
  EXPECT_EQ(journal, (std::vector<std::string>{"outer.OnRelease", "outer.OnReset", "inner.OnReset",
                                               "outerChild.OnReset"}));

  Resources::TemplateStore().DestroyImmediate(outer);
  Resources::TemplateStore().DestroyImmediate(inner);
}

}  // namespace
