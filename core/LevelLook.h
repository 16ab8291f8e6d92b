#pragma once
// A level's look around its paint: the colour its unpainted surfaces show and the background
// behind the model. Both must stand apart from each other and from every colour group, or
// paint on a part cannot be seen (a white group on a white model on a white stage). Levels
// carry the pair in their data; a level without one gets it chosen here, the same way the
// level builder chose the bundled ones.
#include <string>
#include <vector>

#include "engine/base/Color.h"

struct LevelLook {
  Engine::Color unpainted;
  Engine::Color background;
  float minDeltaE = 0;  // the closest pair among unpainted, background and the group colours
};

// Any two of unpainted, background and a group colour differ at least this much (CIEDE2000).
constexpr float kLevelLookMinDeltaE = 20;

// The closest pair (CIEDE2000) among `unpainted`, `background` and `groups`.
float LevelLookMinDeltaE(const Engine::Color& unpainted, const Engine::Color& background,
                         const std::vector<Engine::Color>& groups);

// The first pair of the designer's palettes that keeps every pair apart by a margin over the
// minimum, the palettes tried from a place that depends on the level's name so that
// neighbouring levels differ; the best pair there is when none does.
LevelLook ChooseLevelLook(const std::string& levelName, const std::vector<Engine::Color>& groups);
