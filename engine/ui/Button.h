#pragma once
// A clickable widget. For now only the click itself lives here: Press() is what a pointer
// release over the button will call once the UI input and drawing land (they come with the
// rest of the UI layer).
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"

namespace Engine {
class Archive;
}

namespace Engine::UI {

class Button : public Component {
public:
  bool interactable = true;
  Event<> onClick;

  // Raises onClick when the button is interactable, enabled and on an active object.
  void Press();

  void Fields(Archive& ar) override;
};

}  // namespace Engine::UI
