#pragma once
// The currency named in currency events.
#include <cstdint>

enum class ResourceCurrencyType : int32_t { Gems = 0 };
