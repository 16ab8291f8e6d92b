#pragma once
// A button that opens the game's page in the store of the platform it runs on (or a web page
// elsewhere), and reports the click with the button's name for analytics wiring in the scene.
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/Object.h"
#include "engine/ui/Button.h"

using LinkEvent = Engine::Event<std::string>;

class StoreLinkButton : public Engine::Component {
public:
  std::string androidLink;
  std::string iosLink;
  std::string winLink;  // every platform but Android and iPhone
  Engine::Ref<Engine::UI::Button> button;
  LinkEvent onClickLink;

  void OpenLink();

  void Fields(Engine::Archive& ar) override;

protected:
  void Awake() override;
};
