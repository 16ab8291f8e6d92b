// What the player sees of a snapshot and a share on the shipped finish and share screens: a flash
// that fades and a short "Saved" note; the share's outcome, and where the picture is when
// nothing on the machine can share it.
#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "GameSceneFixture.h"
#include "engine/render/GraphicsContext.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "toolkit/ui/TextWrapper.h"
#include "ui/UIFinish.h"
#include "ui/UIShare.h"
#include "ui/UIUtils.h"

namespace {

using namespace game_scene;

class SnapshotFeedback : public GameSceneTest {
protected:
  UIFinish* Finished() {
    Frames(2);
    EnsurePlaying();
    app->CompleteLevel();
    UIFinish* finish = nullptr;
    for (GameObject* root : scene->RootObjects())
      if ((finish = root->GetComponentInChildren<UIFinish>(true))) break;
    for (int i = 0; i < 600 && !(finish && finish->gameObject()->activeInHierarchy()); ++i) Frames(1);
    return finish;
  }
  // The share screen of a finished level, opened by Snap & share; none when the scene lacks it.
  UIFinish* Sharing() {
    UIFinish* finish = Finished();
    if (!(finish && finish->uiShare && finish->uiShare->resultText)) return nullptr;
    finish->SnapAndShare();
    return finish;
  }
};

TEST_F(SnapshotFeedback, ASnapshotFlashesAndSaysSaved) {
  ASSERT_TRUE(GraphicsContext::Ensure()) << GraphicsContext::Description();
  UIFinish* finish = Finished();
  ASSERT_TRUE(finish && finish->flash && finish->savedNote);
  EXPECT_FALSE(finish->flash->gameObject()->activeSelf());
  EXPECT_FALSE(finish->savedNote->activeSelf());
  finish->SnapShot();
  ASSERT_TRUE(fs::exists(UIUtils::GetLevelSnapShotPath(core->CurrentLevelTemplate.get())));
  EXPECT_TRUE(finish->flash->gameObject()->activeInHierarchy()) << "the frame after the shot is not the same";
  EXPECT_GT(finish->flash->color.a, 0.9f);
  EXPECT_TRUE(finish->savedNote->activeInHierarchy());
  Frames(12);  // 0.2 s: fading
  EXPECT_LT(finish->flash->color.a, 0.7f);
  Frames(60);  // 1.2 s: the flash is over, the note still up
  EXPECT_FALSE(finish->flash->gameObject()->activeSelf());
  EXPECT_TRUE(finish->savedNote->activeSelf());
  Frames(40);
  EXPECT_FALSE(finish->savedNote->activeSelf());
}

TEST_F(SnapshotFeedback, TheShareScreenSaysHowTheShareWent) {
  ASSERT_TRUE(GraphicsContext::Ensure()) << GraphicsContext::Description();
  UIFinish* finish = Sharing();
  ASSERT_TRUE(finish);
  UIShare* share = finish->uiShare.get();
  Frames(2);
  EXPECT_EQ(share->resultText->text(), "");
  ASSERT_TRUE(share->Share());  // the fixture's handler takes it
  Frames(2);
  EXPECT_EQ(share->resultText->text(), "Opened in your picture viewer");

  // A browser says whether the picture went to its share sheet or to the downloads.
  const struct {
    ShareSheet::Result handed;
    const char* shown;
    bool shared;
  } answers[] = {
      {ShareSheet::Result::Downloaded, "Saved to your downloads", true},
      {ShareSheet::Result::Handed, "", true},
      {ShareSheet::Result::NothingToShare, "", false},
  };
  for (const auto& a : answers) {
    ShareSheet::SetHandler([&](const std::string&) { return a.handed; });
    share->resultText->SetText("");
    EXPECT_EQ(share->Share(), a.shared) << int(a.handed);
    Frames(2);
    EXPECT_EQ(share->resultText->text(), a.shown) << int(a.handed);
  }

  // A desktop with nothing to share with: the player is told where the picture is.
  ShareSheet::SetHandler({});
  const fs::path bin = dir / "emptybin";
  fs::create_directories(bin);
  const char* oldPath = std::getenv("PATH");
  const std::string saved = oldPath ? oldPath : "";
  ::setenv("PATH", bin.string().c_str(), 1);
  const bool wasHeadless = Application::headless();
  Application::SetHeadless(false);
  share->Share();
  ::setenv("PATH", saved.c_str(), 1);
  Application::SetHeadless(wasHeadless);
  Frames(2);
  const std::string text = share->resultText->text();
  EXPECT_NE(text.find("Nothing here can share pictures"), std::string::npos) << text;
  EXPECT_NE(text.find(UIUtils::GetTempSharePath()), std::string::npos) << text;

  // That message, the longest, stands on the screen clear of the Close button above it.
  Frames(1);
  auto* label = share->resultText->GetComponent<UI::Text>();
  auto* labelRect = dynamic_cast<UI::RectTransform*>(share->resultText->transform());
  Transform* closeT = share->transform()->Find("CloseButton");
  auto* close = closeT ? dynamic_cast<UI::RectTransform*>(closeT) : nullptr;
  auto* screen = dynamic_cast<UI::RectTransform*>(share->transform());
  ASSERT_TRUE(label && labelRect && close && screen);
  const float middle = labelRect->CanvasRect().center().y, half = label->preferredHeight() / 2;
  EXPECT_LE(middle + half, close->CanvasRect().min().y) << "the message runs into the Close button";
  EXPECT_GE(middle - half, screen->CanvasRect().min().y) << "the message runs off the screen";

  // The share screen's backdrop hides the finish screen under it: its dark title, the darkest
  // thing there, would stand less than three steps of 255 from white through it (its
  // "Well done!" read under "Share your picture", its buttons' labels under the message).
  Transform* dimT = share->transform()->Find("Dim");
  auto* dim = dimT ? dimT->gameObject()->GetComponent<UI::Image>() : nullptr;
  Transform* titleT = finish->transform()->Find("Title");
  auto* title = titleT ? titleT->gameObject()->GetComponentInChildren<UI::Text>() : nullptr;
  ASSERT_TRUE(dim && title);
  const Color c = title->color;
  const float darkest = std::max({1 - c.r, 1 - c.g, 1 - c.b});
  EXPECT_LT((1 - dim->color.a) * darkest * 255, 3) << "the finish screen shows through the share screen";
}

// A share whose picture cannot be written says so, and does not leave the last share's line up
// as if this one had gone too.
TEST_F(SnapshotFeedback, AShareWhosePictureCannotBeWrittenSaysSo) {
  ASSERT_TRUE(GraphicsContext::Ensure()) << GraphicsContext::Description();
  UIFinish* finish = Sharing();
  ASSERT_TRUE(finish);
  UIShare* share = finish->uiShare.get();
  ASSERT_TRUE(share->Share());
  Frames(2);
  ASSERT_EQ(share->resultText->text(), "Opened in your picture viewer");

  const fs::path target = UIUtils::GetTempSharePath();
  fs::remove(target);
  fs::create_directories(target / "in-the-way");  // the picture's place is taken
  EXPECT_FALSE(share->Share());
  Frames(2);
  EXPECT_EQ(share->resultText->text(), "The picture could not be saved to share");
  fs::remove_all(target);
}

}  // namespace
