/*
 * Deactivates the whole game object, not just this component, when Start runs.
 */
#include "toolkit/utils/DisableOnStart.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"

namespace Kesto::Toolkit {

void DisableOnStart::Start() { gameObject()->SetActive(false); }

VERMELO_COMPONENT(Kesto::Toolkit::DisableOnStart, "DisableOnStart");

}  // namespace Kesto::Toolkit
