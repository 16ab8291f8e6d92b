#pragma once
// How different two colours look to a person: CIEDE2000 over CIELAB (D65), the measure colour
// scientists use for "tell apart at a glance" (about 20 and up) versus "barely" (about 2).
#include "engine/base/Color.h"

namespace Engine {

struct Lab {
  float L = 0, a = 0, b = 0;
};

// An sRGB colour (channels 0..1, alpha ignored) in CIELAB under D65.
Lab SrgbToLab(const Color& c);
float DeltaE2000(const Lab& x, const Lab& y);
float DeltaE2000(const Color& x, const Color& y);

}  // namespace Engine
