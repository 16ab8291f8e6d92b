#pragma once
// Plays every level in the AR view (the game binary's --ar): switches AR on as each level
// starts and, when asked, writes the last picture of the level before it ends, the model on
// the floor, as a screenshot.
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

class ARDirector;

class ARAutoStart : public Engine::Component {
public:
  Engine::Ref<ARDirector> director;  // the scene's director when empty
  std::string levelEndScreenshot;    // PNG path; empty for none

  bool ScreenshotWritten() const { return screenshotWritten; }

protected:
  void Start() override;

private:
  bool screenshotWritten = false;
};
