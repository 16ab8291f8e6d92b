#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "RunGame.h"
#include "engine/render/Png.h"

namespace {


// The model's unpainted look is grey; paint is coloured.
bool Saturated(Engine::Color32 c) {
  int hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
  return hi - lo > 40;
}

// The shipped game rendered headless: the white backdrop around the model, and the roof the
// autoplay painted in the first group's colour.
TEST(Screenshot, ShowsTheBackdropAndThePaintedModel) {
  auto dir = std::filesystem::temp_directory_path() / ("vermelo-shot-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string shot = (dir / "shot.png").string();
  // Out of frames before the level ends (exit 1), the painting is still on screen.
  EXPECT_EQ(RunGame("--headless --autoplay 1 --frames 900 --seed 2 --screenshot " + shot + " --data-dir " +
                (dir / "data").string()),
            1);
  Engine::Image image;
  std::string error;
  ASSERT_TRUE(Engine::Png::Load(shot, image, error)) << error;
  EXPECT_EQ(image.width, 720);
  EXPECT_EQ(image.height, 1280);
  auto at = [&](int x, int y) { return image.pixels[size_t(y) * size_t(image.width) + size_t(x)]; };
  // Rows count from the bottom, where the turning strip lies over the backdrop.
  EXPECT_EQ(at(5, 640), Engine::Color32(255, 255, 255, 255));
  EXPECT_EQ(at(714, 1274), Engine::Color32(255, 255, 255, 255));
  EXPECT_NE(at(5, 5), Engine::Color32(255, 255, 255, 255)) << "the turning strip shows";
  int painted = 0, nonWhite = 0;
  for (auto& c : image.pixels) {
    if (Saturated(c)) ++painted;
    if (c.r < 250 || c.g < 250 || c.b < 250) ++nonWhite;
  }
  EXPECT_GT(nonWhite, 20000);  // the model fills a good part of the middle
  EXPECT_GT(painted, 5000);    // a good part of it carries paint
  std::filesystem::remove_all(dir);
}

}  // namespace
