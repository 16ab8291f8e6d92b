#pragma once
// What gems were spent on, as labelled in currency events.
#include <cstdint>

enum class ResourceItemType : int32_t { Level = 0, LevelGroup = 1 };
