#pragma once
// A bench tool for the AR scene: starts the tracking kit and loads a given AR scene on top of
// the running one at once, without the director or the permission. The game never calls it.
#include <string>

#include "engine/scene/Component.h"

class ARTEster : public Engine::Component {
public:
  std::string scene;

  void Fields(Engine::Archive& ar) override;

  void Test();
};
