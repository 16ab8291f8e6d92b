#pragma once
// What opens a level or a group. Stored in catalogue files as the integer value.
#include <cstdint>

enum class UnlockConditionType : int32_t {
  UNLOCKED = 0,
  LEVEL_COUNT = 1,  // enough completed levels
  RV = 2,           // open; starts like any other open level
  CURRENCY = 200,   // bought with gems
};
