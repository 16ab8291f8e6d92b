#pragma once
// Shows a second graphic while the toggle on the same object is off (the toggle's own graphic
// shows the on state).
#include "engine/scene/Component.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Toggle.h"

namespace Kesto::Toolkit {

class UIToggleOffGraphic : public Engine::Component {
public:
  Engine::Ref<Engine::UI::Graphic> offGraphic;
  Engine::Ref<Engine::UI::Toggle> toggle;  // the one on this object, taken at creation

  void Fields(Engine::Archive& ar) override;

protected:
  void Awake() override;

private:
  void Refresh(bool isOn);
};

}  // namespace Kesto::Toolkit
