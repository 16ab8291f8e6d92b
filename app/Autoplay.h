#pragma once
// `--autoplay N`: plays N levels of the catalogue headless through the pointer path, one
// progress line per level.
#include <cstdint>

namespace Engine {
class Scene;
}

// Returns the process exit code: 0 when every level was finished, 1 otherwise. `seed`, when
// given, seeds the auto player's aim.
int RunAutoplay(Engine::Scene& scene, int levels, int64_t frameLimit, const uint64_t* seed = nullptr);
