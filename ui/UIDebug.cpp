/*
 * A debug panel that builds two grids of colour swatches, shows the version and AR state, and
 * forwards button actions to the application and game core. Awake subscribes and builds the grids.
 * The text is a snapshot, rebuilt by UpdateInfo when the panel is enabled or started, when the
 * daily schedule changes and when AR starts or stops. A static object at the end registers the
 * actions by name, so buttons can be bound to them in data.
 */
#include "ui/UIDebug.h"

#include <string>
#include <utility>
#include <vector>

#include "ar/ARDirector.h"
#include "core/Background.h"
#include "core/CoreController.h"
#include "core/PaintController.h"
#include "engine/assets/Archive.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/services/ar/ARRuntime.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "shell/AppController.h"
#include "toolkit/version/VersionUtils.h"

VERMELO_COMPONENT(UIDebug, "UIDebug");

namespace {
// The provider arrives as a plain integer; a value outside the enum leaves the switch and reads as
// "UNKNOWN".
const char* ProviderName(int32_t provider) {
  using P = Engine::ARRuntime::FusionProvider;
  switch (P(provider)) {
    case P::UNKNOWN: return "UNKNOWN";
    case P::EMULATOR: return "EMULATOR";
    case P::PLATFORM_SENSOR_FUSION: return "PLATFORM_SENSOR_FUSION";
    case P::VISUAL_INERTIAL: return "VISUAL_INERTIAL";
  }
  return "UNKNOWN";
}

// Works like ProviderName, with "NO_POSE" for values outside the enum.
const char* TrackingStatusName(int32_t status) {
  using S = Engine::TrackingStatus;
  switch (S(status)) {
    case S::NO_POSE: return "NO_POSE";
    case S::LIMITED: return "LIMITED";
    case S::DETECTED: return "DETECTED";
    case S::TRACKED: return "TRACKED";
    case S::EXTENDED_TRACKED: return "EXTENDED_TRACKED";
  }
  return "NO_POSE";
}

// White, black, then four shades of each of `n` hues; hue 1 at the end is red again.
std::vector<Engine::Color> Palette(int32_t n) {
  // The result holds 2 + 4n colours, so 6 hues give 26; with n at zero or below the loop is
  // skipped and only white and black remain.
  std::vector<Engine::Color> colors = {Engine::Color::White(), Engine::Color(0, 0, 0, 1)};
  for (int32_t i = 1; i <= n; ++i) {
    const float h = float(i) / float(n);
    // Four shades per hue, matching the four columns of LayoutSwatches; changing one without the
    // other would spread a hue over two rows.
    for (auto [s, v] : {std::pair{0.5f, 0.5f}, std::pair{1.0f, 0.5f}, std::pair{0.5f, 1.0f}, std::pair{1.0f, 1.0f}})
      colors.push_back(Engine::Color::HSVToRGB(h, s, v));
  }
  return colors;
}
}  // namespace

void UIDebug::Fields(Engine::Archive& ar) {
  ar("app", app);
  ar("infos", infos);
  ar("colorButton", colorButton);
  ar("colorsCont", colorsCont);
  ar("colorCount", colorCount);
  ar("bgColorsCont", bgColorsCont);
  ar("mainCanvasGroup", mainCanvasGroup);
  ar("bg", bg);
}

void UIDebug::Awake() {
  if (AppController* controller = app.get()) {
    controller->onDailyScheduleChanged.AddListener(this, &UIDebug::UpdateInfo);
    // Kept apart from `app` so that OnDestroy unsubscribes from the controller that was really
    // subscribed to, even if `app` has changed since.
    listenedApp = controller;
  }
  ListenToDirector();
  BuildPalettes();
}

void UIDebug::OnEnable() { UpdateInfo(); }

void UIDebug::Start() {
  // A second try, for a director that could not be found yet in Awake; if it was, this call
  // changes nothing.
  ListenToDirector();
  UpdateInfo();
}

void UIDebug::OnDestroy() {
  if (AppController* controller = listenedApp.get())
    controller->onDailyScheduleChanged.RemoveListener(this, &UIDebug::UpdateInfo);
  if (ARDirector* director = listenedDirector.get()) {
    director->onStart.RemoveListener(this, &UIDebug::UpdateInfo);
    director->onStop.RemoveListener(this, &UIDebug::UpdateInfo);
  }
}

ARDirector* UIDebug::Director() const { return ARDirector::Of(app.get()); }

void UIDebug::ListenToDirector() {
  ARDirector* director = Director();
  // Returning for a director already listened to prevents a second subscription, which would run
  // UpdateInfo twice per event.
  if (!director || director == listenedDirector.get()) return;
  director->onStart.AddListener(this, &UIDebug::UpdateInfo);
  director->onStop.AddListener(this, &UIDebug::UpdateInfo);
  listenedDirector = director;
}

// White and black on the first row, then one row of four shades per hue: the palette reads
// as a grid however large the panel is. Each swatch keeps the template's size delta as its gap.
void UIDebug::LayoutSwatches(Engine::Transform* parent) {
  if (!parent) return;
  std::vector<Engine::UI::RectTransform*> swatches;
  for (Engine::Transform* child : parent->Children())
    if (auto* rect = dynamic_cast<Engine::UI::RectTransform*>(child)) swatches.push_back(rect);
  if (swatches.empty()) return;
  constexpr int columns = 4;
  // Rounds up, so a partly filled last row still gets its own height. With 26 swatches this is 1 +
  // (24 + 3) / 4 = 7 rows.
  const int rows = swatches.size() <= 2 ? 1 : 1 + int(swatches.size() - 2 + columns - 1) / columns;
  for (size_t k = 0; k < swatches.size(); ++k) {
    // The first two swatches are taken out before dividing. Swatch 7 gives 5 / 4 = 1 and 5 % 4 =
    // 1, so it lands in row 2, column 1.
    const int row = k < 2 ? 0 : 1 + int(k - 2) / columns;
    const int column = k < 2 ? int(k) : int(k - 2) % columns;
    // Subtracting from 1 puts row 0 at the top: of 7 rows it spans 6/7 to 1, and the last spans 0
    // to 1/7.
    swatches[k]->anchorMin = {float(column) / columns, 1.0f - float(row + 1) / float(rows)};
    swatches[k]->anchorMax = {float(column + 1) / columns, 1.0f - float(row) / float(rows)};
    swatches[k]->anchoredPosition = {0, 0};
  }
}

void UIDebug::BuildPalettes() {
  const std::vector<Engine::Color> colors = Palette(colorCount);
  // The colour is captured by value, since `colors` is gone by the time a swatch is clicked.
  for (const Engine::Color& color : colors)
    AddColor(color, [color] {
      if (PaintController* paint = PaintController::Instance()) paint->ForceColor(color);
    }, colorsCont.get());
  for (const Engine::Color& color : colors)
    AddColor(color, [this, color] {
      // Looked up at click time, because the game core may not exist yet when the palettes are
      // built.
      AppController* controller = app.get();
      if (CoreController* core = controller ? controller->coreGame.get() : nullptr) core->SetBGColor(color);
    }, bgColorsCont.get());
  // Comes after both loops, as the row count depends on how many swatches the parent holds.
  LayoutSwatches(colorsCont.get());
  LayoutSwatches(bgColorsCont.get());
}

void UIDebug::AddColor(const Engine::Color& color, std::function<void()> action, Engine::Transform* parent) {
  Engine::UI::Button* swatchTemplate = colorButton.get();
  if (!swatchTemplate || !parent) return;
  Engine::GameObject* copy = Engine::Instantiate(swatchTemplate->gameObject(), parent);
  if (!copy) return;
  if (auto* button = copy->GetComponent<Engine::UI::Button>()) button->onClick.AddListener(this, std::move(action));
  if (auto* image = copy->GetComponentInChildren<Engine::UI::Image>()) {
    image->color = color;
    // Drops the template's picture so that the swatch shows the plain colour.
    image->sprite.clear();
  }
}

void UIDebug::UpdateInfo() {
  TextWrapper* label = infos.get();
  if (!label) return;
  auto version = Kesto::Toolkit::VersionUtils::GetVersionData();
  std::string text = "Version : " + (version ? version->GetFullDebugVersion() : std::string()) + "\n AR : ";
  ARDirector* director = Director();
  // Stays null unless AR is on, so the provider and tracking status are queried only from a
  // running session.
  ARController* session = director && director->IsArOn() ? director->controller.get() : nullptr;
  if (session)
    text += std::string("on - Provider : ") + ProviderName(session->GetProvider()) + " Tracking status " +
            TrackingStatusName(session->GetPlaneTrackingStatus());
  else
    text += "off";
  label->SetText(text);
}

void UIDebug::AddInstallDays(int32_t days) {
  if (AppController* controller = app.get()) controller->AddInstallDays(days);
}

void UIDebug::NewDailyInMinutes(int32_t minutes) {
  if (AppController* controller = app.get()) controller->NewDailyInMinutes(minutes);
}

void UIDebug::ToggleCanvas() {
  // Any alpha other than exactly 1 goes to 1, so a half-faded canvas becomes fully visible first.
  // Only the alpha changes; the object stays active.
  if (Engine::UI::CanvasGroup* group = mainCanvasGroup.get()) group->alpha = group->alpha == 1 ? 0 : 1;
}

void UIDebug::ToggleBg() {
  if (Background* background = bg.get()) background->Toggle();
}

void UIDebug::CompleteAll() {
  if (AppController* controller = app.get()) controller->CompleteAllLevels();
}

void UIDebug::ChangeColors() {
  AppController* controller = app.get();
  // The core is reached through the application on each call, so the button does nothing while no
  // core is there.
  if (CoreController* core = controller ? controller->coreGame.get() : nullptr) core->ChangeColors();
}

void UIDebug::Rich() {
  if (AppController* controller = app.get()) controller->Rich();
}

void UIDebug::Poor() {
  if (AppController* controller = app.get()) controller->Poor();
}

namespace {
struct UIDebugMethods {
  UIDebugMethods() {
    using Engine::ComponentRegistry;
    // Wraps a member function without parameters. The method pointer is captured by value because
    // the registered lambda outlives this constructor, and the cast skips objects that are not a
    // UIDebug.
    auto reg = [](const char* name, void (UIDebug::*m)()) {
      ComponentRegistry::RegisterMethod("UIDebug", name, [m](Engine::Object* o, const auto&) {
        if (auto* panel = dynamic_cast<UIDebug*>(o)) (panel->*m)();
      });
    };
    reg("UpdateInfo", &UIDebug::UpdateInfo);
    reg("ToggleCanvas", &UIDebug::ToggleCanvas);
    reg("ToggleBg", &UIDebug::ToggleBg);
    reg("CompleteAll", &UIDebug::CompleteAll);
    reg("ChangeColors", &UIDebug::ChangeColors);
    reg("Rich", &UIDebug::Rich);
    reg("Poor", &UIDebug::Poor);
    // The number comes from the button's configuration; a button without one does nothing.
    auto regInt = [](const char* name, void (UIDebug::*m)(int32_t)) {
      ComponentRegistry::RegisterMethod("UIDebug", name, [m](Engine::Object* o, const auto& arg) {
        auto* panel = dynamic_cast<UIDebug*>(o);
        // The type is tested before the value is read, so a text or a fraction such as 2.5 is
        // ignored rather than converted.
        if (panel && arg.is_number_integer()) (panel->*m)(arg.template get<int32_t>());
      });
    };
    regInt("AddInstallDays", &UIDebug::AddInstallDays);
    regInt("NewDailyInMinutes", &UIDebug::NewDailyInMinutes);
  }
} uiDebugMethods;
}  // namespace
