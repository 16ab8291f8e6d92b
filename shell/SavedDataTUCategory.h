#pragma once
// Categories of the game's inventory keys; stored in the record as their integer value.
#include <cstdint>

enum class SavedDataTUCategory : int32_t { CURRENCY = 0 };
