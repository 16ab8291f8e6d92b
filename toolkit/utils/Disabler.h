#pragma once
// Switches its own object off on request, for animation events and buttons in scene data.
#include "engine/scene/Component.h"

namespace Kesto::Toolkit {

class Disabler : public Engine::Component {
public:
  void Disable();
};

}  // namespace Kesto::Toolkit
