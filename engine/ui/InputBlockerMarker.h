#pragma once
// Base of components that mark an interface element as taking touches away from the game
// (the game's input blocker derives from it). It draws nothing and needs no fields.
#include "engine/scene/Component.h"

namespace Engine::UI {

class InputBlockerMarker : public Component {};

}  // namespace Engine::UI
