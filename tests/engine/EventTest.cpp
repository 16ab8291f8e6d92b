/*
 * Tests how an event treats its listeners: calling order, removal, owners that are destroyed, and
 * changes made while it is being raised. Listeners append numbers to a shared vector, which shows
 * both who ran and in what order.
 */
#include <gtest/gtest.h>

#include "engine/scene/Event.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"

using namespace Engine;

namespace {

class Listener : public Component {
public:
  std::vector<int>* out = nullptr;
  int id = 0;
  // The id goes in the hundreds, so 205 reads as listener 2 receiving 5.
  void OnValue(int v) { out->push_back(id * 100 + v); }
};

TEST(Event, ListenersRunInOrderAndMayBeRemovedByCodeOrByName) {
  Scene scene;
  std::vector<int> out;
  auto* a = scene.CreateGameObject("A")->AddComponent<Listener>();
  auto* b = scene.CreateGameObject("B")->AddComponent<Listener>();
  a->out = b->out = &out;
  a->id = 1;
  b->id = 2;
  Event<int> e;
  e.AddListener(b, &Listener::OnValue);
  auto plain = e.AddListener([&](int v) { out.push_back(v); });
  e.AddListener(a, &Listener::OnValue);
  e.Invoke(5);
  // Order follows registration, not the creation of the objects: b, the lambda, then a.
  EXPECT_EQ(out, (std::vector<int>{205, 5, 105}));
  out.clear();
  e.RemoveListener(b, &Listener::OnValue);
  e.RemoveListener(plain);
  e.Invoke(7);
  EXPECT_EQ(out, (std::vector<int>{107}));
  EXPECT_EQ(e.GetListenerCount(), 1u);
}

TEST(Event, ListenersOfDestroyedComponentsAreNeverCalled) {
  Time::Reset();
  Scene scene;
  std::vector<int> out;
  auto* go = scene.CreateGameObject("A");
  auto* l = go->AddComponent<Listener>();
  l->out = &out;
  Event<int> e;
  e.AddListener(l, &Listener::OnValue);
  // The lambda is tied to its owner as well, so it must fall silent together with the method
  // listener.
  e.AddListener(l, [&](int) { out.push_back(-1); });
  Destroy(go);
  e.Invoke(1);  // asked to go, not gone yet: already silent
  scene.Frame(0.02f);
  e.Invoke(2);
  EXPECT_TRUE(out.empty());
}

TEST(Event, ChangesDuringARaiseApplyToTheNextOne) {
  Event<> e;
  std::vector<int> out;
  ListenerId second = 0;
  e.AddListener([&] {
    out.push_back(1);
    // Removal counts at once, so the second listener is skipped in this very raise, while the one
    // added next waits for the following raise.
    e.RemoveListener(second);
    e.AddListener([&] { out.push_back(3); });
  });
  second = e.AddListener([&] { out.push_back(2); });
  e.Invoke();
  EXPECT_EQ(out, (std::vector<int>{1}));
  out.clear();
  e.Invoke();
  EXPECT_EQ(out, (std::vector<int>{1, 3}));
}

}  // namespace
