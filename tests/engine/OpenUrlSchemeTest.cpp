// Links come from scenes and records: only web pages and store addresses may leave the game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/Application.h"

using namespace Engine;

TEST(OpenUrlScheme, OnlyWebPagesAndStoreAddressesAreOpened) {
  struct Case {
    const char* url;
    bool opened;
  };
  // A permitted scheme is not enough: the https address with a control character in it is refused
  // as well.
  const Case cases[] = {
      {"https://play.google.com/store/apps/details?id=com.kesto.vermelo", true},
      {"http://example.com", true},
      {"market://details?id=com.kesto.vermelo", true},
      {"itms-apps://itunes.apple.com/app/id123", true},
      {"mailto:someone@example.com", false},  // starts a program with data of our choosing
      {"javascript:alert(1)", false},
      {"intent://scan/#Intent;scheme=zxing;end", false},
      {"file:///etc/passwd", false},
      {"sms:+33100000000", false},
      {"/usr/bin/xterm", false},
      {"https://example.com/\x01", false},
      {"", false},
  };
  std::vector<std::string> opened;
  // The handler stands in for the platform's opener, so the test sees what would be opened without
  // starting a browser.
  auto previous = Application::SetUrlHandler([&](const std::string& u) { opened.push_back(u); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    LogCapture log;
    opened.clear();
    EXPECT_EQ(Application::OpenURL(c.url), c.opened);
    EXPECT_EQ(opened.size(), c.opened ? 1u : 0u);
    // Checked both ways: a refused link must leave a warning, and an opened one must not.
    EXPECT_EQ(log.Contains("Refusing to open the link", LogLevel::Warning), !c.opened);
  }
  // The handler outlives this test and captures the local vector by reference, so it must not stay
  // installed.
  Application::SetUrlHandler(previous);
}
