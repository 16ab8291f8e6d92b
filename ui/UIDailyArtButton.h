#pragma once
// The daily-art entry at the top of the gallery: counts down to the next daily level and,
// once one waits to be played, shows its badge and tells the gallery to rebuild its list.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "toolkit/ui/TextWrapper.h"

class AppController;

class UIDailyArtButton : public Engine::Component {
public:
  Engine::Event<> timerDidFinish;
  // Designer data.
  Engine::Ref<Engine::UI::Button> button;
  Engine::Ref<TextWrapper> dailyArtTimerText;
  Engine::Ref<Engine::UI::Image> badgeIcon;
  Engine::Ref<Engine::UI::RectTransform> rectTranform;

  Engine::Ref<AppController> app;
  int64_t nextDailyArtDateTime = 0;  // ticks, local wall clock

  void Fields(Engine::Archive& ar) override;

  void Setup(AppController* controller, std::function<void()> clickAction);
  void UpdateNextDailyArtDateTime();
  // "hh", "mm", "ss" of the span (days dropped) in the localised timer format.
  static std::string GetTimeSpanString(int64_t timeSpanTicks);

protected:
  void Update() override;
  void OnDestroy() override;

private:
  void RemoveListeners();

  Engine::ListenerId clickListener = 0;
  bool finishRaised = false;  // for a button without a badge, which cannot remember it
};
