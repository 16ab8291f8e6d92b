#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "RunGame.h"
#include "engine/assets/Resources.h"
#include "engine/render/Png.h"
#include "core/Level.h"
#include "engine/scene/GameObject.h"

namespace {


// The model's unpainted look is grey; paint is coloured.
bool Saturated(Engine::Color32 c) {
  int hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
  return hi - lo > 40;
}

// The shipped game rendered headless: the first level's stage colour around the model, and the
// parts the autoplay painted in their groups' colours.
TEST(Screenshot, ShowsTheBackdropAndThePaintedModel) {
  auto dir = std::filesystem::temp_directory_path() / ("vermelo-shot-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string shot = (dir / "shot.png").string();
  // Out of frames before the level ends (exit 1), the painting is still on screen: ten
  // seconds in, the walls are done and the roof is under way.
  EXPECT_EQ(RunGame("--headless --autoplay 1 --frames 600 --seed 2 --screenshot " + shot + " --data-dir " +
                (dir / "data").string()),
            1);
  Engine::Image image;
  std::string error;
  ASSERT_TRUE(Engine::Png::Load(shot, image, error)) << error;
  EXPECT_EQ(image.width, 720);
  EXPECT_EQ(image.height, 1280);
  auto at = [&](int x, int y) { return image.pixels[size_t(y) * size_t(image.width) + size_t(x)]; };
  Engine::GameObject* first = Engine::Resources::LoadTemplate("House");
  ASSERT_TRUE(first && first->GetComponent<Level>());
  Engine::Color32 stage = first->GetComponent<Level>()->backgroundColor.ToColor32();
  stage.a = 255;
  // Rows count from the bottom, where the turning strip lies over the backdrop.
  EXPECT_EQ(at(5, 640), stage);
  EXPECT_EQ(at(714, 1274), stage);
  EXPECT_NE(at(5, 5), stage) << "the turning strip shows";
  int painted = 0, model = 0;
  for (size_t i = size_t(image.width) * 200; i < image.pixels.size(); ++i) {  // above the strip
    const Engine::Color32 c = image.pixels[i];
    const bool onStage = std::abs(c.r - stage.r) + std::abs(c.g - stage.g) + std::abs(c.b - stage.b) < 12;
    if (onStage) continue;
    ++model;
    if (Saturated(c)) ++painted;
  }
  EXPECT_GT(model, 20000);     // the model fills a good part of the middle
  EXPECT_GT(painted, 5000);    // a good part of it carries paint
  std::filesystem::remove_all(dir);
}

}  // namespace
