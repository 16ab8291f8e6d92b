// The shipped rate popup reads as one block: its question sits under the title and above the
// buttons, in every bundled locale, without a blank stretch where nothing is drawn.
#include "GameSceneFixture.h"
#include "engine/ui/Text.h"
#include "toolkit/localization/LocalizationManager.h"
#include "ui/UIRate.h"

namespace {

using namespace game_scene;
using namespace Kesto::Toolkit::Localization;

UI::RectTransform* Child(GameObject* root, const std::string& path) {
  Transform* t = root->transform()->Find(path);
  return t ? dynamic_cast<UI::RectTransform*>(t) : nullptr;
}

TEST_F(GameSceneTest, TheRatePopupsQuestionSitsBetweenTitleAndButtonsWithoutABlankStretch) {
  auto* rate = Find<UIRate>(*scene);
  auto* manager = Find<LocalizationManager>(*scene);
  ASSERT_TRUE(rate && manager && manager->localesList);
  rate->Show();
  Frames(30);
  UI::RectTransform* title = Child(rate->gameObject(), "Panel/Title");
  UI::RectTransform* body = Child(rate->gameObject(), "Panel/Body");
  UI::RectTransform* button = Child(rate->gameObject(), "Panel/RateButton");
  ASSERT_TRUE(title && body && button);
  auto* text = body->gameObject()->GetComponent<UI::Text>();
  ASSERT_TRUE(text);
  for (const auto& locale : manager->localesList->locales) {
    manager->SetLanguage(locale->language);
    Frames(1);
    SCOPED_TRACE(locale->languageCode + ": " + text->text);
    const float scale = body->CanvasScale().y;
    const float line = text->fontSize * text->lineSpacing * 1.3f * scale;
    const float height = text->preferredHeight() * scale;
    const UI::Rect box = body->CanvasRect();
    ASSERT_LE(height, box.height) << "the question does not fit its box";
    // Centred in its box: the text's edges, in canvas pixels (y grows upwards).
    const float top = box.center().y + height / 2, bottom = box.center().y - height / 2;
    const float titleBottom = title->CanvasRect().min().y, buttonTop = button->CanvasRect().max().y;
    EXPECT_LE(titleBottom - top, 1.5f * line) << "blank under the title";
    EXPECT_LE(bottom - buttonTop, 1.5f * line) << "blank above the button";
    EXPECT_GE(titleBottom - top, 0.0f);
    EXPECT_GE(bottom - buttonTop, 0.0f);
  }
}

}  // namespace
