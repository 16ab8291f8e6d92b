/*
 * Feeds pointer, key and SDL events to the input system and checks what each following frame
 * reports. Events wait in a queue until the attached scene runs a frame, so every test queues
 * first, calls Frame and only then reads the state. Opposite events of one finger or key that
 * arrive together are spread over successive frames. The input state and the clock are static,
 * which is why the fixture resets them around each test.
 */
#include <gtest/gtest.h>
#include <SDL2/SDL.h>

#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"

using namespace Engine;

namespace {

struct InputFixture : ::testing::Test {
  InputFixture() {
    Time::Reset();
    Input::Reset();
    Input::Attach(scene);
  }
  // Runs before the scene member is destroyed, so Input is reset while the scene it was attached
  // to still exists.
  ~InputFixture() override { Input::Reset(); }
  // Pointer down / held / up as seen in the frame just run.
  std::string Frame() {
    // The flags are read after the frame, which is when queued events are taken in. A press reads
    // "DH-", since down and held are both set in its first frame, and a release reads "--U", no
    // longer held.
    scene.Frame(0.02f);
    return std::string(Input::GetPointerDown() ? "D" : "-") + (Input::GetPointer() ? "H" : "-") +
           (Input::GetPointerUp() ? "U" : "-");
  }
  Scene scene;
};

TEST_F(InputFixture, PointerDownHeldAndUpAcrossFrames) {
  EXPECT_EQ(Frame(), "---");
  Input::InjectPointerDown({100, 50});
  EXPECT_EQ(Input::PendingEventCount(), 1u) << "nothing changes before the next frame";
  EXPECT_EQ(Frame(), "DH-");
  EXPECT_EQ(Input::pointerPosition(), Vector2(100, 50));
  Input::InjectPointerMove({120, 60});
  EXPECT_EQ(Frame(), "-H-");
  EXPECT_EQ(Input::pointerPosition(), Vector2(120, 60));
  EXPECT_EQ(Frame(), "-H-");
  Input::InjectPointerUp({130, 70});
  EXPECT_EQ(Frame(), "--U");
  EXPECT_EQ(Input::pointerPosition(), Vector2(130, 70));
  EXPECT_EQ(Frame(), "---");
  EXPECT_EQ(Input::mousePosition(), Vector3(130, 70, 0)) << "the position stays where it lifted";
}

TEST_F(InputFixture, AttachingAgainStillSamplesOncePerFrame) {
  // Sampling twice in a frame would use up the press on the first pass and leave "-H-" to be seen
  // after the second.
  Input::Attach(scene);
  Input::InjectPointerDown({1, 1});
  EXPECT_EQ(Frame(), "DH-");
}

TEST_F(InputFixture, ATapWithinOneFrameIsSpreadOverTwo) {
  // Four events of one finger need four frames. Taken together, the releases would cancel the
  // presses and both taps would be lost.
  Input::InjectPointerDown({10, 10});
  Input::InjectPointerUp({10, 10});
  Input::InjectPointerDown({20, 20});
  Input::InjectPointerUp({20, 20});
  EXPECT_EQ(Frame(), "DH-");
  EXPECT_EQ(Frame(), "--U");
  EXPECT_EQ(Frame(), "DH-");
  EXPECT_EQ(Input::pointerPosition(), Vector2(20, 20));
  EXPECT_EQ(Frame(), "--U");
  EXPECT_EQ(Frame(), "---");
}

TEST_F(InputFixture, TouchesCarryTheirPhases) {
  Input::InjectPointerDown({10, 10}, 1);
  scene.Frame(0.02f);
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  Input::InjectPointerDown({50, 50}, 2);
  scene.Frame(0.02f);
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
  EXPECT_EQ(Input::GetTouch(1).fingerId, 2);
  Input::InjectPointerMove({15, 12}, 1);
  // The two fingers' events do not wait for each other: both show in the next frame. An ended
  // touch stays listed for that frame and is gone in the one after.
  Input::InjectPointerUp({50, 50}, 2);
  scene.Frame(0.02f);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  // From (10, 10) to (15, 12).
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(5, 2));
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Ended);
  scene.Frame(0.02f);
  EXPECT_EQ(Input::touchCount(), 1);
  EXPECT_TRUE(Input::GetPointer()) << "finger 1 leads the gesture";
  Input::InjectPointerUp({15, 12}, 1);
  scene.Frame(0.02f);
  EXPECT_TRUE(Input::GetPointerUp());
  scene.Frame(0.02f);
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_EQ(Input::GetTouch(3).fingerId, 0) << "an index out of range gives an empty touch";
}

TEST_F(InputFixture, MouseCountsAsATouchUnlessSwitchedOff) {
  Input::InjectPointerDown({5, 5});
  scene.Frame(0.02f);
  EXPECT_EQ(Input::touchCount(), 1);
  // Switched while the button is still down: the touch disappears at the next frame, but the
  // button goes on reading as held.
  Input::SetMouseAsTouch(false);
  scene.Frame(0.02f);
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_FALSE(Input::GetMouseButton(1));
  // The setting is static too, so it is put back for the tests that follow.
  Input::SetMouseAsTouch(true);
}

TEST_F(InputFixture, EscapeIsTheBackKey) {
  Input::InjectKeyDown(KeyCode::Escape);
  scene.Frame(0.02f);
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
  EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
  scene.Frame(0.02f);
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
  EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
  // Release and press arrive together: the first frame shows the release, and the press is held
  // over to the next.
  Input::InjectKeyUp(KeyCode::Escape);
  Input::InjectKeyDown(KeyCode::Escape);
  scene.Frame(0.02f);
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
  scene.Frame(0.02f);
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape)) << "a quick second press is not lost";
}

TEST_F(InputFixture, SdlEventsArriveFlippedToBottomLeft) {
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 30;
  e.button.y = 0;  // top row
  Input::FeedSdlEvent(e, 540, 960);
  e.button.which = SDL_TOUCH_MOUSEID;  // the touch screen's copy of a finger: ignored
  Input::FeedSdlEvent(e, 540, 960);
  scene.Frame(0.02f);
  EXPECT_TRUE(Input::GetPointerDown());
  // SDL counts rows from the top, so row 0 of 960 becomes 960 - 1 - 0 = 959.
  EXPECT_EQ(Input::pointerPosition(), Vector2(30, 959));

  SDL_Event f{};
  f.type = SDL_FINGERDOWN;
  f.tfinger.fingerId = 77;
  f.tfinger.x = 0.5f;
  f.tfinger.y = 0.75f;
  Input::FeedSdlEvent(f, 540, 960);
  scene.Frame(0.02f);
  // The mouse button was never released, so it is still touch 0 and the finger comes second.
  ASSERT_EQ(Input::touchCount(), 2);
  // SDL gives fingers as fractions of the window: 0.5 * 540 = 270, and (1 - 0.75) * 960 = 240 from
  // the bottom.
  EXPECT_EQ(Input::GetTouch(1).position, Vector2(270, 240));

  SDL_Event k{};
  k.type = SDL_KEYDOWN;
  k.key.keysym.sym = SDLK_AC_BACK;
  Input::FeedSdlEvent(k, 540, 960);
  scene.Frame(0.02f);
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
}

TEST_F(InputFixture, WheelNotchesAddUpWithinAFrameAndLastOneFrame) {
  SDL_Event w{};
  w.type = SDL_MOUSEWHEEL;
  w.wheel.y = -1;  // towards the player
  Input::FeedSdlEvent(w, 540, 960);
  Input::FeedSdlEvent(w, 540, 960);
  w.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;  // "natural" scrolling reports the other sign
  w.wheel.y = 1;
  Input::FeedSdlEvent(w, 540, 960);
  w.wheel.which = SDL_TOUCH_MOUSEID;
  Input::FeedSdlEvent(w, 540, 960);
  scene.Frame(0.02f);
  // Two notches of -1 and a flipped +1 that counts as -1; the touch screen's copy adds nothing.
  EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, -3));
  scene.Frame(0.02f);
  EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, 0));
}

}  // namespace
