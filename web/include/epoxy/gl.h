// In the browser the renderer talks to WebGL 2, which is OpenGL ES 3.0: no loader is needed.
#pragma once
#include <GLES3/gl3.h>

inline bool epoxy_is_desktop_gl() { return false; }
