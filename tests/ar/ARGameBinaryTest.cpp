// The game binary with --ar: the first level is played in the AR view, and the screenshot
// shows the model over the emulated room instead of the game's own backdrop.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "../app/RunGame.h"
#include "engine/render/Png.h"

namespace fs = std::filesystem;

TEST(ARGameBinary, ArFlagShowsTheLevelOverTheCameraPicture) {
  const fs::path dir = fs::temp_directory_path() / ("vermelo-ar-bin-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path shot = dir / "shot.png";
  std::string out;
  ASSERT_EQ(RunGame("--headless --ar --frames 90 --data-dir " + (dir / "data").string() + " --screenshot " +
                        shot.string(),
                    &out, true),
            0)
      << out;
  EXPECT_NE(out.find("Init AR"), std::string::npos) << out;
  Engine::Image img;
  std::string error;
  ASSERT_TRUE(Engine::Png::Load(shot.string(), img, error)) << error;
  // The game clears to white; in AR the wall and the floor of the room are seen around the
  // model instead.
  auto at = [&](float fx, float fy) {
    return img.pixels[size_t(int(fy * float(img.height - 1))) * size_t(img.width) + size_t(fx * float(img.width - 1))];
  };
  auto white = [](Engine::Color32 p) { return p.r > 245 && p.g > 245 && p.b > 245; };
  const Engine::Color32 wall = at(0.1f, 0.8f), floor = at(0.1f, 0.05f), floorRight = at(0.9f, 0.05f);
  EXPECT_FALSE(white(wall));
  EXPECT_FALSE(white(floor));
  EXPECT_FALSE(white(floorRight));
  EXPECT_GT(std::abs(wall.r - floor.r) + std::abs(wall.g - floor.g) + std::abs(wall.b - floor.b), 40);
  fs::remove_all(dir);
}
