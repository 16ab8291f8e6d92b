/*
 * Registers the component under its name; new records are left untouched.
 */
#include "shell/SavedDataController.h"

#include "engine/scene/ComponentRegistry.h"

VERMELO_COMPONENT(SavedDataController, "SavedDataController");

void SavedDataController::FillInitialData(::SavedData& /*initialData*/) {}
