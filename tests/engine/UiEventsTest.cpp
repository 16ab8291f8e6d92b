/*
 * Drives the UI with injected pointer, wheel and key input and checks how the controls respond:
 * hit order, blocking, clicks, scrolling, toggles and text entry. A test injects an input, calls
 * `Step` to run one scene frame of 0.02 seconds, and then reads the state, since the controls
 * react during the frame. `Drag` and `Tap` wrap that sequence for whole gestures. Pointer
 * positions are screen pixels, which match canvas pixels as long as the canvas scale is 1.
 */
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputBlockerMarker.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "tests/engine/UiSceneFixture.h"

using namespace Engine;
using namespace Engine::UI;

namespace {

// Empty because the type alone is the mark: blocking is recognised through the base class.
struct TestBlocker : InputBlockerMarker {};

class UiEventsTest : public UiScene {
protected:
  // An image covering (x, y, w, h) in canvas pixels, under `parent` (the canvas by default).
  Image* Box(const std::string& name, Rect r, Transform* parent = nullptr) {
    // The qualified call is needed: this method hides the base one, and a plain `Box` would call
    // itself. The added image is what rays can hit.
    return UiScene::Box(name, r, parent)->AddComponent<Image>();
  }
  // Names in the order the raycast returns them, frontmost first.
  std::vector<std::string> HitNames(Vector2 p) {
    std::vector<std::string> names;
    for (auto& hit : EventSystem::RaycastAll(p)) names.push_back(hit.gameObject->name);
    return names;
  }
  void Step() { scene.Frame(0.02f); }
  // Press at `from`, move in `steps` frames to `to`, release there.
  void Drag(Vector2 from, Vector2 to, int steps) {
    // The press, each move and the release get a frame of their own. Two steps from (120, 120) to
    // (500, 500) move to (310, 310) and then to the end. With 0 steps the loop is skipped, so
    // nothing is divided by zero.
    Input::InjectPointerDown(from);
    Step();
    for (int i = 1; i <= steps; ++i) {
      Input::InjectPointerMove(from + (to - from) * (float(i) / float(steps)));
      Step();
    }
    Input::InjectPointerUp(to);
    Step();
  }
  // A press and a release at the same point in two frames, with no move between them.
  void Tap(Vector2 p) { Drag(p, p, 0); }
};

TEST_F(UiEventsTest, RaycastOrdersByCanvasThenHierarchyAndHonoursGroups) {
  auto* a = Box("A", {0, 0, 200, 200});
  Box("AChild", {50, 50, 50, 50}, a->transform());
  auto* b = Box("B", {100, 100, 200, 200});
  auto* overlay = CreateUIObject("Overlay")->AddComponent<Canvas>();
  overlay->sortingOrder = 5;
  Box("Top", {0, 0, 400, 400}, overlay->transform());
  auto* under = CreateUIObject("Under")->AddComponent<Canvas>();
  under->sortingOrder = -1;
  Box("Bottom", {0, 0, 400, 400}, under->transform());

  using V = std::vector<std::string>;
  // Higher `sortingOrder` comes first. Inside one canvas the later sibling B precedes A. AChild
  // covers 50 to 100 and so misses this point.
  EXPECT_EQ(HitNames({120, 120}), (V{"Top", "B", "A", "Bottom"}));
  // A child lies in front of its parent; B starts at 100 and is not reached.
  EXPECT_EQ(HitNames({60, 60}), (V{"Top", "AChild", "A", "Bottom"}));
  EXPECT_EQ(HitNames({500, 500}), V{});

  // Switching off the canvas component is enough to drop Top, whose own image stays enabled.
  overlay->SetEnabled(false);
  b->raycastTarget = false;
  EXPECT_EQ(HitNames({120, 120}), (V{"A", "Bottom"}));
  b->raycastTarget = true;
  // A group that lets rays through takes its whole branch out; one that is merely
  // non-interactable still catches them.
  auto* group = a->gameObject()->AddComponent<CanvasGroup>();
  group->interactable = false;
  EXPECT_EQ(HitNames({60, 60}), (V{"AChild", "A", "Bottom"}));
  group->blocksRaycasts = false;
  EXPECT_EQ(HitNames({60, 60}), (V{"Bottom"}));
  a->gameObject()->SetActive(false);
  EXPECT_EQ(HitNames({120, 120}), (V{"B", "Bottom"}));

  // Rays come in screen pixels; a scaled canvas maps them onto its own pixels.
  canvas->scaleFactor = 2;
  // (500, 500) divided by 2 is (250, 250), inside B, which ends at 300. Bottom is on another
  // canvas with its own scale and ends at 400, so it is missed.
  EXPECT_EQ(HitNames({500, 500}), (V{"B"}));
}

TEST_F(UiEventsTest, InputIsBlockedOverButtonsAndMarkedElements) {
  auto* button = Box("Button", {0, 0, 200, 100});
  button->gameObject()->AddComponent<Button>();
  Box("Label", {10, 10, 100, 50}, button->transform());  // a label on top of the button
  Box("Backdrop", {300, 0, 200, 100});
  Box("Blocker", {600, 0, 100, 100})->gameObject()->AddComponent<TestBlocker>();

  EXPECT_TRUE(EventSystem::IsPointerOverBlocker({20, 20})) << "the label's button still counts";
  // Inside the button but outside its label, so the button's own image is hit.
  EXPECT_TRUE(EventSystem::IsPointerOverBlocker({150, 80}));
  EXPECT_TRUE(EventSystem::IsPointerOverBlocker({650, 50}));
  EXPECT_FALSE(EventSystem::IsPointerOverBlocker({350, 50})) << "a plain image does not block";
  EXPECT_FALSE(EventSystem::IsPointerOverBlocker({350, 500}));
  // With rays let through, the button is no longer hit at all and so cannot block.
  button->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false;
  EXPECT_FALSE(EventSystem::IsPointerOverBlocker({150, 80}));

  // Every other kind of control takes its touches too, through the pictures inside it.
  auto* toggle = Box("Toggle", {0, 300, 100, 100});
  toggle->gameObject()->AddComponent<Toggle>();
  Box("Check", {10, 10, 40, 40}, toggle->transform());
  Box("Field", {200, 300, 100, 100})->gameObject()->AddComponent<InputField>();
  Box("List", {400, 300, 100, 100})->gameObject()->AddComponent<ScrollRect>();
  EXPECT_TRUE(EventSystem::IsPointerOverBlocker({80, 380})) << "toggle";
  EXPECT_TRUE(EventSystem::IsPointerOverBlocker({20, 320})) << "the check mark inside the toggle";
  EXPECT_TRUE(EventSystem::IsPointerOverBlocker({250, 350})) << "input field";
  EXPECT_TRUE(EventSystem::IsPointerOverBlocker({450, 350})) << "scroll view";
  toggle->gameObject()->GetComponent<Toggle>()->SetEnabled(false);
  // The toggle's image is still there to be hit; the enabled control is what blocks, not the
  // picture.
  EXPECT_FALSE(EventSystem::IsPointerOverBlocker({80, 380})) << "a switched-off component takes nothing";
}

TEST_F(UiEventsTest, PointerClicksReachTheButtonUnderIt) {
  auto* image = Box("Button", {100, 100, 200, 100});
  auto* button = image->gameObject()->AddComponent<Button>();
  // The button shows its state by tinting this graphic, which is how the checks below see pressed
  // and disabled.
  button->targetGraphic = image;
  Box("Label", {10, 10, 50, 20}, image->transform());
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });

  Input::InjectPointerDown({120, 120});  // on the label: the event climbs to the button
  Step();
  EXPECT_TRUE(button->isPressed());
  EXPECT_EQ(image->tint, button->pressedColor);
  EXPECT_EQ(clicks, 0) << "a click needs the release";
  // A few pixels away from the press but still on the button, which is enough for a click.
  Input::InjectPointerUp({130, 125});
  Step();
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(button->isPressed());
  EXPECT_EQ(image->tint, Color::White());

  Drag({120, 120}, {500, 500}, 2);  // released away from the button
  EXPECT_EQ(clicks, 1);
  Tap({500, 500});
  EXPECT_EQ(clicks, 1);

  // The group sits on the canvas, so it reaches the button from an ancestor.
  auto* group = canvas->gameObject()->AddComponent<CanvasGroup>();
  group->interactable = false;
  Tap({120, 120});
  EXPECT_EQ(clicks, 1) << "a non-interactable group switches the button off";
  // The tint follows in the frames that `Tap` runs, so it can be read right after it.
  EXPECT_EQ(image->tint, button->disabledColor);
  group->interactable = true;
  Tap({120, 120});
  EXPECT_EQ(clicks, 2);
}

TEST_F(UiEventsTest, DraggingScrollsTheContentAndGlidesOnWithInertia) {
  // A 200x200 viewport over a 200x600 column whose top starts at the viewport's top.
  auto* view = Box("View", {100, 100, 200, 200});
  auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
  auto* contentImage = Box("Content", {0, 0, 200, 600}, view->transform());
  auto* content = contentImage->rectTransform();
  // Anchors and pivot pin the content's top left corner to the viewport's, so `anchoredPosition.y`
  // is the distance scrolled: 0 at the top and 600 - 200 = 400 at the bottom end.
  content->anchorMin = content->anchorMax = {0, 1};
  content->pivot = {0, 1};
  content->anchoredPosition = {0, 0};
  scroll->content = content;
  scroll->horizontal = false;
  scroll->movementType = ScrollRect::MovementType::Clamped;
  auto* item = Box("Item", {0, 500, 200, 50}, content);
  auto* itemButton = item->gameObject()->AddComponent<Button>();
  int clicks = 0;
  itemButton->onClick.AddListener([&] { ++clicks; });
  std::vector<Vector2> changes;
  scroll->onValueChanged.AddListener([&](Vector2 v) { changes.push_back(v); });
  // The normalised position runs the other way, 1 at the top and 0 at the bottom, as 1 - y / 400.
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);

  // Dragging up by 100 pixels, starting on a button inside the content, moves the content up
  // and takes the click away from the button.
  Input::InjectPointerDown({150, 120});
  Step();
  for (int i = 1; i <= 5; ++i) {
    // Five moves of 20 up and 30 sideways end at (300, 220). The sideways part must have no
    // effect.
    Input::InjectPointerMove({150 + 30.0f * float(i), 120 + 20.0f * float(i)});
    Step();
  }
  EXPECT_TRUE(scroll->isDragging());
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 100);
  EXPECT_FLOAT_EQ(content->anchoredPosition.x, 0) << "horizontal scrolling is off";
  // 1 - 100 / 400.
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0.75f);
  EXPECT_FALSE(changes.empty());
  EXPECT_GT(scroll->velocity.y, 0);
  Input::InjectPointerUp({300, 220});
  Step();
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(scroll->isDragging());

  // Released while moving: it goes on, slows down and stops at the clamped end.
  float released = content->anchoredPosition.y;
  Step();
  EXPECT_GT(content->anchoredPosition.y, released);
  // 400 frames are 8 seconds, time for the glide to die out completely. Where it stops depends on
  // the speed at release, so only the limit is checked below.
  for (int i = 0; i < 400; ++i) Step();
  EXPECT_FLOAT_EQ(scroll->velocity.y, 0);
  EXPECT_LE(content->anchoredPosition.y, 400.0f + 1e-3f);
  EXPECT_GE(scroll->verticalNormalizedPosition(), -1e-4f);

  // Dragged far past the bottom end, clamped content stops at it.
  Drag({150, 120}, {150, 1200}, 10);
  for (int i = 0; i < 50; ++i) Step();
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 400);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-5f);

  scroll->SetNormalizedPosition({0, 0.5f});
  // Half of the 400 range.
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 200);

  // Elastic content follows past the end with resistance and springs back.
  scroll->movementType = ScrollRect::MovementType::Elastic;
  scroll->SetNormalizedPosition({0, 1});
  Input::InjectPointerDown({150, 200});
  Step();
  Input::InjectPointerMove({150, 100});
  Step();
  float pulled = content->anchoredPosition.y;
  // Past the top the position turns negative. Without resistance a pull of 100 pixels would give
  // exactly -100.
  EXPECT_LT(pulled, 0);
  EXPECT_GT(pulled, -100) << "resistance past the edge";
  Input::InjectPointerUp({150, 100});
  Step();
  for (int i = 0; i < 100; ++i) Step();
  // The spring has 2 seconds to bring the content back; the tolerance allows for a small
  // remainder.
  EXPECT_NEAR(content->anchoredPosition.y, 0, 0.5f);
}

TEST_F(UiEventsTest, TheWheelScrollsTheViewUnderThePointer) {
  // A 200x200 viewport over a 200x600 column, 50 units a notch.
  auto* view = Box("View", {100, 100, 200, 200});
  auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
  auto* content = Box("Content", {0, 0, 200, 600}, view->transform())->rectTransform();
  content->anchorMin = content->anchorMax = content->pivot = {0, 1};
  content->anchoredPosition = {0, 0};
  scroll->content = content;
  scroll->horizontal = false;
  scroll->movementType = ScrollRect::MovementType::Clamped;
  // With 50 units a notch the wheel steps below should lead to 50, then 50 + 150 = 200, then 200 -
  // 100 = 100.
  scroll->scrollSensitivity = 50;
  Box("Beside", {400, 100, 100, 100});
  auto wheel = [&](Vector2 at, float notches) {
    Input::InjectPointerMove(at);  // the mouse hovers there, no button held
    Input::InjectScroll({0, notches});
    // Three seconds of frames let the glide from the notches settle, so that each check starts
    // from a resting list and the distances add up.
    for (int i = 0; i < 150; ++i) Step();
  };

  wheel({150, 150}, -1);  // towards the player: further down the list
  EXPECT_NEAR(content->anchoredPosition.y, 50, 2);
  wheel({150, 150}, -3);
  EXPECT_NEAR(content->anchoredPosition.y, 200, 4);
  wheel({150, 150}, 2);
  EXPECT_NEAR(content->anchoredPosition.y, 100, 4);
  // The view ends at x = 300, so this point lies on Beside.
  wheel({450, 150}, -2);  // over another element: the list stays
  EXPECT_NEAR(content->anchoredPosition.y, 100, 4);
  // 40 notches ask for 2000 units while only about 300 are left.
  wheel({150, 150}, -40);  // far past the end: it stops there
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 400);
  EXPECT_FLOAT_EQ(scroll->velocity.y, 0);

  // Without inertia a notch is a jump, still kept inside.
  scroll->inertia = false;
  Input::InjectPointerMove({150, 150});
  Input::InjectScroll({0, 1});
  Step();
  // 400 - 50, reached in a single frame.
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 350);
  Input::InjectScroll({0, 20});
  Step();
  // 20 notches would move it back by 1000, so it stops at the top.
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 0);
}

TEST_F(UiEventsTest, TogglesFlipOnClickAndStayExclusiveInAGroup) {
  auto* groupObject = CreateUIObject("Group", canvas->transform());
  auto* group = groupObject->AddComponent<ToggleGroup>();
  auto* check = Box("Check", {0, 0, 10, 10});
  Toggle* a = Box("A", {0, 0, 100, 100})->gameObject()->AddComponent<Toggle>();
  Toggle* b = Box("B", {200, 0, 100, 100})->gameObject()->AddComponent<Toggle>();
  a->graphic = check;
  std::vector<std::string> log;
  a->onValueChanged.AddListener([&](bool on) { log.push_back(std::string("a") + (on ? "1" : "0")); });
  b->onValueChanged.AddListener([&](bool on) { log.push_back(std::string("b") + (on ? "1" : "0")); });

  // A new toggle is on, so the first tap switches it off and logs "a0".
  Tap({50, 50});
  EXPECT_FALSE(a->isOn());
  EXPECT_EQ(check->tint.a, 0) << "the check mark hides while off";
  Tap({50, 50});
  EXPECT_TRUE(a->isOn());
  EXPECT_EQ(check->tint.a, 1);

  // Leaves only `a` on before both join the group. The silent setter calls no listener, so the log
  // gets no entry for `b`.
  b->SetIsOnWithoutNotify(false);
  a->SetGroup(group);
  b->SetGroup(group);
  // Switching `b` on makes the group switch `a` off, and `a` reports first: "a0" comes before "b1"
  // in the log.
  Tap({250, 50});
  EXPECT_TRUE(b->isOn());
  EXPECT_FALSE(a->isOn());
  // The group refuses to end up with none on, so this tap changes nothing and logs nothing.
  Tap({250, 50});
  EXPECT_TRUE(b->isOn()) << "the one that is on stays on";
  group->allowSwitchOff = true;
  Tap({250, 50});
  EXPECT_FALSE(b->isOn());
  EXPECT_EQ(log, (std::vector<std::string>{"a0", "a1", "a0", "b1", "b0"}));
}

TEST_F(UiEventsTest, InputFieldTakesKeysAfterAClickAndEndsTheEdit) {
  auto* box = Box("Field", {0, 0, 300, 50});
  auto* field = box->gameObject()->AddComponent<InputField>();
  auto* label = box->gameObject()->AddComponent<Text>();
  auto* placeholder = Box("Placeholder", {0, 0, 300, 50}, box->transform());
  // It covers the whole field, so as a ray target it would be hit in front of the field's own
  // image.
  placeholder->raycastTarget = false;
  field->textComponent = label;
  field->placeholder = placeholder;
  // The loop below presses four keys, so the last one, B, must be dropped without a change event.
  field->characterLimit = 3;
  std::vector<std::string> changes, ends;
  field->onValueChanged.AddListener([&](std::string t) { changes.push_back(t); });
  field->onEndEdit.AddListener([&](std::string t) { ends.push_back(t); });

  Input::InjectKeyDown(KeyCode::A);
  Step();
  EXPECT_TRUE(changes.empty()) << "keys go nowhere before the field is focused";
  // Lets go of A so that pressing it in the loop is a new press.
  Input::InjectKeyUp(KeyCode::A);
  Tap({10, 10});
  EXPECT_TRUE(field->isFocused());
  for (KeyCode k : {KeyCode::A, KeyCode::Alpha7, KeyCode::Space, KeyCode::B}) {
    Input::InjectKeyDown(k);
    Step();
    Input::InjectKeyUp(k);
  }
  // No shift is held, so A gives a small letter. The space counts towards the limit of 3.
  EXPECT_EQ(field->text, "a7 ");
  EXPECT_EQ(label->text, "a7 ");
  EXPECT_FALSE(placeholder->enabled());
  // Removing the trailing space is a change as well and adds the last "a7" to `changes`.
  Input::InjectKeyDown(KeyCode::Backspace);
  Step();
  Input::InjectKeyUp(KeyCode::Backspace);
  // Return ends the edit: focus is lost and `onEndEdit` gets the final text once.
  Input::InjectKeyDown(KeyCode::Return);
  Step();
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(changes, (std::vector<std::string>{"a", "a7", "a7 ", "a7"}));
  EXPECT_EQ(ends, std::vector<std::string>{"a7"});

  Tap({10, 10});
  Tap({500, 500});  // a press elsewhere ends the edit too
  EXPECT_FALSE(field->isFocused());
  // One entry for each edit: the one ended by Return is not reported again.
  EXPECT_EQ(ends.size(), 2u);
}

}  // namespace
