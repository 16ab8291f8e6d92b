#include "shell/StoreLinkButton.h"

#include "engine/assets/Archive.h"
#include "engine/platform/Application.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"

void StoreLinkButton::Awake() {
  // A button left unset in the scene makes a link that only scene events can open.
  if (button) button->onClick.AddListener(this, &StoreLinkButton::OpenLink);
}

void StoreLinkButton::OpenLink() {
  using Engine::RuntimePlatform;
  const std::string* link = &winLink;
  switch (Engine::Application::platform()) {
    case RuntimePlatform::Android: link = &androidLink; break;
    case RuntimePlatform::IPhonePlayer: link = &iosLink; break;
    default: break;
  }
  Engine::Application::OpenURL(*link);
  // The button normally sits on this same object; without one, this object names the click.
  onClickLink.Invoke(button ? button->gameObject()->name : gameObject()->name);
}

void StoreLinkButton::Fields(Engine::Archive& ar) {
  ar("androidLink", androidLink);
  ar("iosLink", iosLink);
  ar("winLink", winLink);
  ar("button", button);
  ar("onClickLink", onClickLink);
}

VERMELO_COMPONENT(StoreLinkButton, "StoreLinkButton");

namespace {
struct StoreLinkButtonMethods {
  StoreLinkButtonMethods() {
    Engine::ComponentRegistry::RegisterMethod("StoreLinkButton", "OpenLink", [](Engine::Object* o, const auto&) {
      static_cast<StoreLinkButton*>(o)->OpenLink();
    });
  }
} storeLinkButtonMethods;
}  // namespace
