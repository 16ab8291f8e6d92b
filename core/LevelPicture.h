#pragma once
// A level as the player leaves it, drawn into a picture: every target filled with its colour on
// a transparent background, framed so the model fills the square, lit like the game scene.
// The gallery's thumbnails are made with it (the thumbnails tool and the model importer).
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/render/Png.h"

namespace LevelPicture {

// Renders the level template `levelId` at `size` pixels square; `thumbnail` is set to the
// template's thumbnail name. Needs a graphics context (GraphicsContext::Ensure).
bool Render(const std::string& levelId, int size, Engine::Image& out, std::string& thumbnail, std::string& error);

// Pixels of a render `factor` times larger averaged down, colour weighted by coverage.
Engine::Image Downsample(const std::vector<Engine::Color32>& src, int srcSide, int factor);

}  // namespace LevelPicture
