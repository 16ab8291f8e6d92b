/*
 * Runs menus and their controller in a live scene with injected key events, and records each show
 * and hide event in one log. On activation the controller collects the menus below it, shows the
 * default one and hides the rest, so menus are added before it is created. Show puts a menu on the
 * popup stack and Hide takes it off. A released back key hides the latest stacked menu that
 * accepts it. The animator tests check when hiding leaves a menu active instead of switching it
 * off at once.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "toolkit/ui/UIMenuBase.h"
#include "toolkit/ui/UIMenusController.h"

using namespace Engine;
using Kesto::Toolkit::UI::UIMenuBase;
using Kesto::Toolkit::UI::UIMenusController;

namespace {

// Hidden -> Shown on "Show", Shown -> Hiding on "Hide" (the clip would end the hide itself).
std::shared_ptr<AnimatorController> ShowHideController(bool withHide) {
  auto c = std::make_shared<AnimatorController>();
  auto param = [](const char* name) {
    AnimatorControllerParameter p;
    p.name = name;
    p.type = AnimatorControllerParameterType::Trigger;
    return p;
  };
  c->parameters.push_back(param("Show"));
  // Without the flag both the parameter and its transition are left out, so a menu can find out
  // that there is no hide animation to trigger.
  if (withHide) c->parameters.push_back(param("Hide"));
  for (const char* s : {"Hidden", "Shown", "Hiding"}) {
    AnimatorState state;
    state.name = s;
    c->states.push_back(state);
  }
  c->defaultState = "Hidden";
  auto transition = [](const char* from, const char* to, const char* trigger) {
    AnimatorStateTransition t;
    t.from = from;
    t.to = to;
    AnimatorCondition cond;
    cond.parameter = trigger;
    t.conditions.push_back(cond);
    return t;
  };
  c->transitions.push_back(transition("Hidden", "Shown", "Show"));
  if (withHide) c->transitions.push_back(transition("Shown", "Hiding", "Hide"));
  return c;
}

// A controller with menus below it, made inactive first so their fields are set before the
// creation step, as scene data does.
struct MenuFixture : ::testing::Test {
  MenuFixture() {
    Time::Reset();
    Input::Reset();
    Input::Attach(scene);
  }
  // The destructor body runs before the members are destroyed, so Input lets go of the scene while
  // it still exists.
  ~MenuFixture() override { Input::Reset(); }

  UIMenuBase* AddMenu(const std::string& name, bool hideOnBack = false) {
    GameObject* go = scene.CreateGameObject(name, root->transform());
    auto* menu = go->AddComponent<UIMenuBase>();
    menu->hideOnBack = hideOnBack;
    menu->onShow.AddListener([this](std::string n) { log.push_back("show " + n); });
    menu->onHide.AddListener([this](std::string n) { log.push_back("hide " + n); });
    return menu;
  }
  void Create() {
    controller = root->AddComponent<UIMenusController>();
    // Activation triggers the controller's creation step, and the menus must already be below the
    // root by then.
    root->SetActive(true);
  }
  void Back() {
    Input::InjectKeyDown(KeyCode::Escape);
    // Press and release need a frame each. The menus react in the second one, when the key is seen
    // to go up.
    scene.Frame(0.02f);
    Input::InjectKeyUp(KeyCode::Escape);
    scene.Frame(0.02f);
  }
  // Lists the stack from the earliest shown menu to the latest.
  std::vector<UIMenuBase*> Stack() const {
    std::vector<UIMenuBase*> out;
    for (auto& m : controller->popupStack) out.push_back(m.get());
    return out;
  }

  Scene scene;
  // This initializer uses the scene, so it must stay declared after it; members are initialized in
  // order of declaration.
  GameObject* root = [this] {
    GameObject* go = scene.CreateGameObject("Menus");
    go->SetActive(false);
    return go;
  }();
  UIMenusController* controller = nullptr;
  std::vector<std::string> log;
};

TEST_F(MenuFixture, CreationHidesEveryMenuButTheDefaultAndHidingAgainRaisesOnHideAgain) {
  UIMenuBase* a = AddMenu("A");
  UIMenuBase* b = AddMenu("B");
  b->gameObject()->SetActive(false);  // inactive menus are found too
  UIMenuBase* c = AddMenu("C");
  root->SetActive(false);
  controller = root->AddComponent<UIMenusController>();
  // Set between adding the component and activating the root, since the creation step decides
  // which menu to show.
  controller->defaultMenu = b;
  root->SetActive(true);

  ASSERT_EQ(controller->AllSubMenus().size(), 3u);
  EXPECT_EQ(a->menuController.get(), controller);
  // The default menu is shown first, and switched on although it was off. The others are then
  // hidden in the order they were added.
  EXPECT_EQ(log, (std::vector<std::string>{"show B", "hide A", "hide C"}));
  EXPECT_TRUE(b->gameObject()->activeSelf());
  EXPECT_FALSE(a->gameObject()->activeSelf());
  EXPECT_FALSE(c->gameObject()->activeSelf());
  EXPECT_EQ(Stack(), (std::vector<UIMenuBase*>{b}));

  log.clear();
  controller->HideAll();
  // A and C were already off, yet each raises its hide event again. Listeners must cope with a
  // hide that has no show before it.
  EXPECT_EQ(log, (std::vector<std::string>{"hide A", "hide B", "hide C"}));
  EXPECT_TRUE(Stack().empty());
  EXPECT_FALSE(b->gameObject()->activeSelf());
}

TEST_F(MenuFixture, ShowingTwiceStacksTwiceAndOneHideTakesBothOut) {
  UIMenuBase* a = AddMenu("A");
  UIMenuBase* b = AddMenu("B");
  Create();
  a->Show();
  b->Show();
  a->Show();
  EXPECT_EQ(Stack(), (std::vector<UIMenuBase*>{a, b, a}));
  // One Hide removes each entry of a, below and above b, so no stale entry remains for the back
  // key to find.
  a->Hide();
  EXPECT_EQ(Stack(), (std::vector<UIMenuBase*>{b}));
  // DisableNow switches off without an event and leaves the stack alone.
  log.clear();
  b->DisableNow();
  EXPECT_FALSE(b->gameObject()->activeSelf());
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(Stack(), (std::vector<UIMenuBase*>{b}));
}

TEST_F(MenuFixture, BackKeyGoesToTheLatestMenuThatTakesItOnePerRelease) {
  UIMenuBase* first = AddMenu("First", true);
  UIMenuBase* second = AddMenu("Second", true);
  UIMenuBase* sticky = AddMenu("Sticky", false);
  Create();
  first->Show();
  second->Show();
  sticky->Show();
  scene.Frame(0.02f);

  Back();  // Sticky keeps the key from no one: Second takes it
  EXPECT_TRUE(sticky->gameObject()->activeSelf());
  EXPECT_FALSE(second->gameObject()->activeSelf());
  EXPECT_TRUE(first->gameObject()->activeSelf());
  // Second was taken out of the middle, and the order of the others is kept.
  EXPECT_EQ(Stack(), (std::vector<UIMenuBase*>{first, sticky}));

  Back();
  EXPECT_FALSE(first->gameObject()->activeSelf());
  EXPECT_EQ(Stack(), (std::vector<UIMenuBase*>{sticky}));

  Back();  // nobody left who takes it
  EXPECT_TRUE(sticky->gameObject()->activeSelf());

  // Holding the key does nothing; only the release counts.
  second->Show();
  Input::InjectKeyDown(KeyCode::Escape);
  for (int i = 0; i < 5; ++i) scene.Frame(0.02f);
  EXPECT_TRUE(second->gameObject()->activeSelf());
  Input::InjectKeyUp(KeyCode::Escape);
  scene.Frame(0.02f);
  EXPECT_FALSE(second->gameObject()->activeSelf());
}

TEST_F(MenuFixture, BackKeySkipsAMenuDestroyedWhileStacked) {
  UIMenuBase* first = AddMenu("First", true);
  UIMenuBase* gone = AddMenu("Gone", true);
  Create();
  first->Show();
  gone->Show();
  Destroy(gone->gameObject());
  // Destroy takes effect during the frame, so the menu is gone before the key is pressed although
  // its entry was still stacked.
  scene.Frame(0.02f);
  Back();
  EXPECT_FALSE(first->gameObject()->activeSelf());
  // The back key cleared the dead entry as well as First.
  EXPECT_TRUE(Stack().empty());
}

TEST_F(MenuFixture, HideAnimationKeepsTheMenuOnOnlyWhenTheAnimatorCanPlayIt) {
  struct Case {
    const char* what;
    bool hasHide;
    bool animatorObjectOff;
    bool stillActiveAfterHide;
  };
  // Only the first case can play the animation. The second controller has no Hide parameter, and
  // in the third the animator's object is switched off, so both menus go inactive at once.
  const Case cases[] = {
      {"hide trigger", true, false, true},
      {"no hide parameter", false, false, false},
      {"animator object off", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene local;
    Input::Attach(local);
    GameObject* go = local.CreateGameObject("Menu");
    GameObject* animGo = local.CreateGameObject("Anim", go->transform());
    auto* anim = animGo->AddComponent<Animator>();
    anim->controller = ShowHideController(c.hasHide);
    auto* menu = go->AddComponent<UIMenuBase>();
    menu->animator = anim;
    menu->Show();
    // The frame lets the animator consume Show and reach Shown. Hide would have no effect from
    // Hidden, as the only Hide transition starts at Shown.
    local.Frame(0.02f);
    if (!c.animatorObjectOff) {
      EXPECT_EQ(anim->GetCurrentStateName(), "Shown");
    }
    if (c.animatorObjectOff) animGo->SetActive(false);
    menu->Hide();
    // Checked before the next frame, since the menu must be switched off within Hide itself unless
    // an animation takes over.
    EXPECT_EQ(go->activeSelf(), c.stillActiveAfterHide);
    local.Frame(0.02f);
    if (c.stillActiveAfterHide) {
      EXPECT_EQ(anim->GetCurrentStateName(), "Hiding");
    }
  }
  // Each pass attached Input to a scene that has since been destroyed, so the fixture's own scene
  // is put back.
  Input::Attach(scene);
}

TEST_F(MenuFixture, ShowSwitchesOnTheExtraObjectAndAMenuWithoutAnimatorWorks) {
  UIMenuBase* a = AddMenu("A");
  GameObject* extra = scene.CreateGameObject("Extra");
  extra->SetActive(false);
  a->toEnableOnShow = extra;
  std::vector<std::string> interactions;
  a->onInteraction.AddListener([&](std::string menu, std::string id) { interactions.push_back(menu + ":" + id); });
  Create();
  // Without an animator the lookup returns no value instead of failing, and Show and Hide fall
  // back to switching the object.
  EXPECT_FALSE(a->GetAnimParameter("Show").has_value());
  a->Show();
  EXPECT_TRUE(extra->activeSelf());
  EXPECT_TRUE(a->gameObject()->activeSelf());
  a->OnInteraction("play");
  EXPECT_EQ(interactions, (std::vector<std::string>{"A:play"}));
  a->Hide();
  EXPECT_FALSE(a->gameObject()->activeSelf());
  EXPECT_TRUE(extra->activeSelf());  // the extra object is only ever switched on
}

}  // namespace
