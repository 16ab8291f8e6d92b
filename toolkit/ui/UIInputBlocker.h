#pragma once
// Marks an interface element as taking touches away from the game (UIUtils.IsInputBlocked).
#include "engine/ui/InputBlockerMarker.h"

namespace Kesto::Toolkit {

class UIInputBlocker : public Engine::UI::InputBlockerMarker {};

}  // namespace Kesto::Toolkit
