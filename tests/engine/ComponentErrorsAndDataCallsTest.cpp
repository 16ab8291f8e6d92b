#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/base/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Event.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"

// A failing component must not stop the others; data-wired calls receive the raised value.

namespace {

class ThrowsOnFocus : public Engine::Component {
protected:
  void OnApplicationFocus(bool) override { throw std::runtime_error("java.lang.NoSuchMethodError: x"); }
};

class CountsFocus : public Engine::Component {
public:
  int focus = 0;

protected:
  void OnApplicationFocus(bool) override { ++focus; }
};

// An error thrown by one component's notification (an Android bridge call) should be logged by
// the host and the other components still notified; today it leaves SendApplicationFocus (and
// AppLoop::Run, which does not catch either), so the rest are skipped and the game stops.
TEST(ComponentErrorsAndDataCalls, ComponentErrorInNotificationIsLoggedAndOthersStillRun) {
  Engine::Time::Reset();
  Engine::Scene scene;
  scene.CreateGameObject("A")->AddComponent<ThrowsOnFocus>();
  auto* counter = scene.CreateGameObject("B")->AddComponent<CountsFocus>();
  Engine::LogCapture cap;
  EXPECT_NO_THROW(scene.SendApplicationFocus(true));
  EXPECT_EQ(counter->focus, 1);
  EXPECT_TRUE(cap.Contains("NoSuchMethodError", Engine::LogLevel::Error));
}

class Sink : public Engine::Component {
public:
  std::string received = "<not called>";
};

// A call attached in scene data to an event with an argument never gets the raised value, so a
// data-wired listener of an event like a link button's click (which carries the button's name)
// cannot see it. A call with no fixed argument should receive the event's argument.
TEST(ComponentErrorsAndDataCalls, DataWiredCallReceivesTheEventsArgument) {
  Engine::ComponentRegistry::Register("EngineBugsSink", typeid(Sink), [] { return std::make_shared<Sink>(); });
  Engine::ComponentRegistry::RegisterMethod("EngineBugsSink", "Take", [](Engine::Object* o, const auto& arg) {
    static_cast<Sink*>(o)->received = arg.is_string() ? arg.template get<std::string>() : arg.dump();
  });
  Engine::Scene scene;
  auto* sink = static_cast<Sink*>(scene.CreateGameObject("S")->AddComponent("EngineBugsSink"));
  Engine::Event<std::string> clicked;
  clicked.persistentCalls.push_back({Engine::Ref<Engine::Object>(sink), "Take", ""});
  clicked.Invoke("RateButton");
  EXPECT_EQ(sink->received, "RateButton");
}

}  // namespace
