#pragma once
// Switches its own object off at its first frame: objects that must run their creation calls
// once (registrations, caches) but start hidden.
#include "engine/scene/Component.h"

namespace Kesto::Toolkit {

class DisableOnStart : public Engine::Component {
protected:
  void Start() override;
};

}  // namespace Kesto::Toolkit
