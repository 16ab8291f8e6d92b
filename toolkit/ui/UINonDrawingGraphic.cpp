/*
 * Registers the invisible hit area as a component that scenes can use.
 */
#include "toolkit/ui/UINonDrawingGraphic.h"

#include "engine/scene/ComponentRegistry.h"

VERMELO_COMPONENT(UINonDrawingGraphic, "UINonDrawingGraphic");
