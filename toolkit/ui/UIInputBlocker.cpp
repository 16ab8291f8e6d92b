/*
 * Registers the blocker as a component; its behaviour comes entirely from InputBlockerMarker.
 */
#include "toolkit/ui/UIInputBlocker.h"

#include "engine/scene/ComponentRegistry.h"

VERMELO_COMPONENT(Kesto::Toolkit::UIInputBlocker, "UIInputBlocker");
