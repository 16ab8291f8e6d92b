// Texture downloads from files: decoded off the main thread, finished by polling on it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/render/Png.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureRequest.h"

namespace fs = std::filesystem;
using Engine::TextureRequest;

namespace {

// Gives each test an empty folder. The process id in the name keeps test processes that run at the
// same time out of each other's files.
class TextureRequestTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("vermelo-texreq-" + std::to_string(::getpid()));
    // An earlier process with the same id may have left files behind, and a stale "missing.png"
    // would spoil the error cases.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Polls as a frame loop would; the worker has no deadline to meet.
  static void Finish(TextureRequest& r) {
    while (!r.isDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  fs::path dir;
};

TEST_F(TextureRequestTest, FileIsDecodedIntoATextureOfTheImageSize) {
  Engine::Image img{3, 2, {}};
  // Red climbs 0, 40, ... 200 and alpha falls 255 to 250, so all six pixels differ and a swapped
  // row or lost alpha would show in the comparison.
  for (int i = 0; i < 6; ++i) img.pixels.push_back(Engine::Color32(uint8_t(i * 40), 10, 200, uint8_t(255 - i)));
  std::string error;
  ASSERT_TRUE(Engine::Png::Save((dir / "pic with space.png").string(), img, error)) << error;

  auto r = TextureRequest::GetTexture("file://" + (dir / "pic with space.png").string());
  Finish(*r);
  ASSERT_EQ(r->result(), TextureRequest::Result::Success) << r->error();
  EXPECT_FALSE(r->failed());
  ASSERT_NE(r->texture(), nullptr);
  EXPECT_EQ(r->texture()->width(), 3);
  EXPECT_EQ(r->texture()->height(), 2);
  EXPECT_EQ(r->texture()->GetPixels32(), img.pixels);
  EXPECT_TRUE(r->isDone());  // stays done; the texture is not made twice
}

TEST_F(TextureRequestTest, MissingBadOrForeignAddressesEndInAnErrorWithoutTexture) {
  std::ofstream(dir / "junk.png") << "this is not a picture";
  // Both streams are temporaries, closed at the end of their statement, so the files are complete
  // before a request opens them.
  std::ofstream(dir / "empty.png");
  fs::create_directories(dir / "folder.png");
  struct Case {
    std::string url;
    TextureRequest::Result result;
  };
  const Case cases[] = {
      {"file://" + (dir / "missing.png").string(), TextureRequest::Result::ConnectionError},
      {"file://" + (dir / "folder.png").string(), TextureRequest::Result::ConnectionError},
      {"file://" + (dir / "junk.png").string(), TextureRequest::Result::DataProcessingError},
      {"file://" + (dir / "empty.png").string(), TextureRequest::Result::DataProcessingError},
      {"file://", TextureRequest::Result::ProtocolError},
      {"https://example.com/pic.png", TextureRequest::Result::ProtocolError},
      {(dir / "junk.png").string(), TextureRequest::Result::ProtocolError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    auto r = TextureRequest::GetTexture(c.url);
    Finish(*r);
    EXPECT_EQ(r->result(), c.result);
    EXPECT_TRUE(r->failed());
    EXPECT_FALSE(r->error().empty());
    EXPECT_EQ(r->texture(), nullptr);
  }
}

TEST_F(TextureRequestTest, ARequestDroppedBeforeItIsDoneLeavesNothingRunning) {
  Engine::Image img{64, 64, std::vector<Engine::Color32>(64 * 64, Engine::Color32(1, 2, 3, 4))};
  std::string error;
  ASSERT_TRUE(Engine::Png::Save((dir / "a.png").string(), img, error)) << error;
  // Dropped at once, without `Finish`, so the drop can land while a worker is still busy; twenty
  // rounds vary the timing.
  for (int i = 0; i < 20; ++i) TextureRequest::GetTexture("file://" + (dir / "a.png").string()).reset();
  fs::remove_all(dir);  // the workers are gone: nothing reads the folder any more
  EXPECT_FALSE(fs::exists(dir));
}

}  // namespace
