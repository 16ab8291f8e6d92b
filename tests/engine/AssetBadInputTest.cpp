// Designer files that are wrong in the ways designers get them wrong: a damaged snapshot picture
// is refused with one line naming its file, and nothing of it is kept. (Broken level templates
// are the game's records: their cases are in tests/shell/LevelTemplateBadInputTest.cpp.)
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/base/Log.h"
#include "engine/render/Png.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureRequest.h"
#include "engine/scene/Scene.h"
#include "tests/ScratchDir.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

class AssetBadInputTest : public ScratchOverlayTest {
protected:
  AssetBadInputTest() : ScratchOverlayTest("badassets", {"templates"}) {}
};

}  // namespace

TEST_F(AssetBadInputTest, ADamagedSnapshotIsRefusedNamingTheFileAndTheTextureKeepsItsPixels) {
  Image picture;
  picture.width = picture.height = 16;
  for (int i = 0; i < 256; ++i) picture.pixels.emplace_back(uint8_t(i), uint8_t(255 - i), uint8_t(i * 7), 255);
  const std::vector<uint8_t> good = Png::Encode(picture);
  ASSERT_FALSE(good.empty());
  struct Case {
    const char* name;
    size_t keep;  // bytes of the good file that were written before the cut
  };
  const Case cases[] = {{"empty.png", 0}, {"signature.png", 8}, {"header.png", 33}, {"half.png", good.size() / 2},
                        {"three-quarters.png", good.size() * 3 / 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write(c.name, std::string(good.begin(), good.begin() + long(c.keep)));
    Texture2D kept(2, 2);
    kept.SetPixel(1, 1, Color(1, 0, 0, 1));
    LogCapture cap;
    EXPECT_FALSE(kept.LoadImage(std::vector<uint8_t>(good.begin(), good.begin() + long(c.keep)), path));
    EXPECT_TRUE(cap.Contains("Cannot read PNG image '" + path + "': ", LogLevel::Error));
    EXPECT_EQ(kept.width(), 2);
    EXPECT_EQ(kept.GetPixel32(1, 1), Color32(255, 0, 0, 255));

    // The gallery's asynchronous load reports it as a data error, never as a picture.
    auto request = TextureRequest::GetTexture("file://" + path);
    while (!request->isDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(request->result(), TextureRequest::Result::DataProcessingError);
    EXPECT_NE(request->error().find(path), std::string::npos) << request->error();
    EXPECT_TRUE(fs::exists(path)) << "the player's file is left where it was";
  }
}
