/*
 * Presses a UI button and checks that the link for the running platform is opened and that a name
 * is then reported. The fixture replaces the application's URL handler with one that writes to a
 * journal, and the component's click event writes to the same journal, so one vector comparison
 * proves both what happened and in which order. Platform and handler outlive a single test, so
 * SetUp keeps the old ones and TearDown puts them back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/Archive.h"
#include "engine/platform/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "shell/StoreLinkButton.h"

using Engine::RuntimePlatform;

namespace {

// The link button on "Holder" listens to a button on its child "RateButton", the way a
// designer may wire it; everything opened and raised goes to one journal.
class StoreLinkButtonTest : public ::testing::Test {
protected:
  void SetUp() override {
    Engine::Time::Reset();
    previousPlatform = Engine::Application::platform();
    // SetUrlHandler hands back the handler it replaces. The new one captures this, so TearDown
    // must take it out before the fixture is destroyed.
    previousHandler = Engine::Application::SetUrlHandler(
        [this](const std::string& url) { journal.push_back("open " + url); });
    holder = scene.CreateGameObject("Holder");
    auto* buttonObject = scene.CreateGameObject("RateButton", holder->transform());
    button = buttonObject->AddComponent<Engine::UI::Button>();
    // Fields are set before creation, as a scene load does.
    holder->SetActive(false);
    link = holder->AddComponent<StoreLinkButton>();
    link->androidLink = "market://details?id=com.kesto.vermelo";
    link->iosLink = "itms-apps://itunes.apple.com/app/id1";
    link->winLink = "https://vermelo.example/";
    link->button = button;
    link->onClickLink.AddListener([this](const std::string& name) { journal.push_back("clicked " + name); });
    holder->SetActive(true);
  }
  void TearDown() override {
    Engine::Application::SetPlatform(previousPlatform);
    Engine::Application::SetUrlHandler(previousHandler);
  }

  Engine::Scene scene;
  Engine::GameObject* holder = nullptr;
  Engine::UI::Button* button = nullptr;
  StoreLinkButton* link = nullptr;
  std::vector<std::string> journal;
  RuntimePlatform previousPlatform{};
  Engine::Application::UrlHandler previousHandler;
};

using Journal = std::vector<std::string>;

TEST_F(StoreLinkButtonTest, ClickOpensThePlatformsLinkThenReportsTheButton) {
  struct Case {
    RuntimePlatform platform;
    std::string url;
  };
  // Android and iPhone have a link each, while the three desktop platforms share winLink.
  for (const Case& c : {Case{RuntimePlatform::Android, "market://details?id=com.kesto.vermelo"},
                        Case{RuntimePlatform::IPhonePlayer, "itms-apps://itunes.apple.com/app/id1"},
                        Case{RuntimePlatform::LinuxPlayer, "https://vermelo.example/"},
                        Case{RuntimePlatform::WindowsPlayer, "https://vermelo.example/"},
                        Case{RuntimePlatform::OSXPlayer, "https://vermelo.example/"}}) {
    SCOPED_TRACE(Engine::Application::PlatformName(c.platform));
    // The journal grows across cases; without the clear, the second case would compare four
    // entries with two.
    journal.clear();
    Engine::Application::SetPlatform(c.platform);
    button->Press();
    EXPECT_EQ(journal, (Journal{"open " + c.url, "clicked RateButton"}));
  }
}

TEST_F(StoreLinkButtonTest, NothingHappensWhenTheButtonIsNotClickableOrTheLinkIsGone) {
  button->interactable = false;
  button->Press();
  EXPECT_TRUE(journal.empty());

  button->interactable = true;
  Engine::Destroy(link);
  // A frame passes after Destroy, so the press meets a link that is gone while its button, on the
  // child object, lives on.
  scene.Frame(0.02f);
  button->Press();
  EXPECT_TRUE(journal.empty());
}

TEST_F(StoreLinkButtonTest, WithoutAButtonTheLinkStillOpensFromSceneEvents) {
  Engine::Application::SetPlatform(RuntimePlatform::LinuxPlayer);
  auto* other = scene.CreateGameObject("Other");
  other->SetActive(false);
  auto* bare = other->AddComponent<StoreLinkButton>();
  bare->winLink = "https://vermelo.example/more";
  bare->onClickLink.AddListener([this](const std::string& name) { journal.push_back("clicked " + name); });
  other->SetActive(true);

  Engine::Event<> fromScene;
  // The target method is given as text, so renaming OpenLink would break calls wired this way.
  fromScene.persistentCalls.push_back({Engine::Ref<Engine::Object>(bare), "OpenLink", ""});
  fromScene.Invoke();
  // With no button set, the reported name is that of the component's own object.
  EXPECT_EQ(journal, (Journal{"open https://vermelo.example/more", "clicked Other"}));
}

// What a template copy does: every designer field survives, the button reference included.
TEST_F(StoreLinkButtonTest, DesignerFieldsRoundTrip) {
  Engine::Json data = Engine::Json::object();
  // The flag chooses the direction: false writes the fields into data, true reads them back.
  // Fields serves both.
  Engine::Archive writer(data, false, nullptr);
  link->Fields(writer);

  auto* copyObject = scene.CreateGameObject("Copy");
  copyObject->SetActive(false);
  auto* copy = copyObject->AddComponent<StoreLinkButton>();
  Engine::Archive reader(data, true, nullptr);
  copy->Fields(reader);
  EXPECT_EQ(copy->androidLink, link->androidLink);
  EXPECT_EQ(copy->iosLink, link->iosLink);
  EXPECT_EQ(copy->winLink, link->winLink);
  // Compared by address: the copy refers to the same button, not to a duplicate of it.
  EXPECT_EQ(copy->button.get(), button);
}

}  // namespace
