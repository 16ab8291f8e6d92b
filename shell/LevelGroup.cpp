/*
 * Declares LevelGroup as an asset type under its data name.
 */
#include "shell/LevelGroup.h"

VERMELO_ASSET(LevelGroup, "LevelGroup");
