/*
 * Builds a gallery that tests can drive, and puts the engine back when the world goes. The calls
 * go in one order: fill meta with groups, then BuildShell, which hands meta to the controller,
 * then BuildGallery, which gives that controller to the menu, and last menu->Show. The clock reads
 * the field now through a callback, so a test moves time by writing to it. Templates made here sit
 * in the engine's template store and not in the scene, so the destructor has to take them out.
 */
#pragma once
// The real core and shell on a fresh data directory, a catalogue made in code and the gallery
// screen wired under a canvas as the game scene wires it. Start-up is left out (the
// application controller stays disabled, so it neither starts a first level nor shows the
// gallery by itself): each test decides what the player has done and when the gallery shows.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../core/CoreGameFixture.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Resources.h"
#include "engine/base/DateTime.h"
#include "engine/platform/Application.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "shell/AppController.h"
#include "toolkit/localization/LocalizationManager.h"
#include "toolkit/ui/TextWrapper.h"
#include "toolkit/ui/UIIncrementableCounter.h"
#include "toolkit/ui/UIMoveToTarget.h"
#include "ui/UIIntParamPopup.h"
#include "ui/UIMainMenu.h"
#include "ui/UIShowable.h"

// Must stay where it was built: the clock callback holds its address, and a copy or a move would
// leave the clock reading the old object. The pointers from app to cont are not owned; the scene
// inside world keeps what they point at, and they are null until BuildShell or BuildGallery sets
// them.
struct GalleryWorld {
  static constexpr float kFrame = CoreGameWorld::kFrame;

  // Declared first, so it is destroyed last, after the destructor's body, which still runs a frame
  // of its scene.
  CoreGameWorld world;
  std::filesystem::path dir;
  int64_t now = Engine::DateTime::FromCivil(2026, 3, 2, 10, 0, 0);
  std::shared_ptr<MetaDef> meta = std::make_shared<MetaDef>();
  AppController* app = nullptr;
  Engine::UI::Canvas* canvas = nullptr;
  UIMainMenu* menu = nullptr;
  Engine::UI::RectTransform* cont = nullptr;
  std::vector<Engine::GameObject*> templates;  // made here, removed from the store at the end

  GalleryWorld() {
    using namespace Kesto::Toolkit::Localization;
    // The process id keeps test processes running side by side apart. A directory left by an
    // earlier process with the same id is removed first, so no saved progress leaks in.
    dir = std::filesystem::temp_directory_path() / ("vermelo-gallery-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Engine::Application::SetPersistentDataPath(dir.string());
    Engine::PlayerPrefs::Reload();
    Engine::DateTime::SetClock([this] { return now; });

    auto locale = std::make_shared<LocaleDef>();
    locale->language = SystemLanguage::English;
    for (auto [key, text] : {std::pair{"gems_count", "{0} gems"}, {"levels_to_unlock", "Complete {0} more levels"},
                             {"levels_to_unlock_one", "Complete {0} more level"}, {"gems_to_unlock", "{0} more gems"},
                             {"gems_to_unlock_one", "{0} more gem"},
                             {"daily_art_available", "New art!"}, {"daily_art_next_unlock_timer", "{0}:{1}:{2}"},
                             {"group_daily_title", "Daily Art"}})
      locale->keys.Add(key, text);
    auto list = std::make_shared<LocalesList>();
    list->locales = {locale};
    Engine::GameObject* locGo = world.scene->CreateGameObject("Loc");
    // Held inactive until localesList is set, so the manager does not wake without its list.
    locGo->SetActive(false);
    auto* manager = locGo->AddComponent<LocalizationManager>();
    manager->localesList = list;
    locGo->SetActive(true);
    manager->SetLanguage(SystemLanguage::English);
  }

  ~GalleryWorld() {
    // The callback reads now from this object, so it goes before the object does.
    Engine::DateTime::SetClock({});
    world.scene->Frame(0);  // a last frame takes the destroyed elements away before the store goes
    for (auto* t : templates) Engine::Resources::TemplateStore().DestroyImmediate(t);
    std::filesystem::remove_all(dir);
  }

  // A level template with nothing to paint: the catalogue and the tiles need only its name.
  LevelDef Level(const std::string& name, UnlockConditionType type = UnlockConditionType::UNLOCKED,
                 const std::string& value = "") {
    // The object's name becomes the level's id: Level("D0") has the id GalleryD0, which the tests
    // use to tell daily tiles apart.
    Engine::GameObject* go = Engine::Resources::TemplateStore().CreateGameObject("Gallery" + name);
    // The leading :: names the component class, which this method's own name hides.
    go->AddComponent<::Level>()->thumbnail = "thumbnails/" + name;
    templates.push_back(go);
    return LevelDef(LevelTemplateRef(go), UnlockCondition(type, value));
  }
  // The playable test level of the core fixture.
  LevelDef Playable() const { return LevelDef(LevelTemplateRef(world.levelTemplate->gameObject()), {}); }

  static std::shared_ptr<LevelGroup> Group(const std::string& name, std::vector<LevelDef> levels,
                                           UnlockConditionType type = UnlockConditionType::UNLOCKED,
                                           const std::string& value = "") {
    auto g = std::make_shared<LevelGroup>();
    g->name = name;
    g->condition = UnlockCondition(type, value);
    g->titleLocKey = "title_" + name;
    g->levels = std::move(levels);
    return g;
  }

  void BuildShell() {
    Engine::GameObject* shell = world.scene->CreateGameObject("Shell");
    shell->SetActive(false);
    auto* saved = shell->AddComponent<SavedDataController>();
    saved->dataPath = "player.json";
    app = shell->AddComponent<AppController>();
    app->coreGame = world.core;
    app->savedDataController = saved;
    app->metaDef = meta;
    // Disabled before the object is activated; the other way round the activation would already
    // run the controller's start-up.
    app->SetEnabled(false);
    shell->SetActive(true);
  }

  // Hands in a RectTransform in place of the plain transform, which is what makes the static_cast
  // here and in BuildGallery valid.
  Engine::GameObject* UI(const std::string& name, Engine::Transform* parent, Engine::Vector2 size = {100, 100}) {
    Engine::GameObject* go = world.scene->CreateGameObject(name, parent, std::make_shared<Engine::UI::RectTransform>());
    static_cast<Engine::UI::RectTransform*>(go->transform())->sizeDelta = size;
    return go;
  }
  // Gives null when the component's transform is not a RectTransform.
  static Engine::UI::RectTransform* Rect(const Engine::Component* c) {
    return dynamic_cast<Engine::UI::RectTransform*>(c->transform());
  }
  template <class T>
  T* Labelled(Engine::GameObject* go) {
    go->AddComponent<Engine::UI::Text>();
    return go->AddComponent<T>();
  }

  // The gallery with the bundled element templates, or with plain ones of the given sizes
  // (a tile, a separator, a title) where the layout is what is looked at.
  void BuildGallery(bool bundledTemplates, Engine::Vector2 slotSize = {460, 460}, float separatorHeight = 60,
                    float titleHeight = 140) {
    using namespace Engine;
    using Engine::UI::RectTransform;
    GameObject* canvasGo = world.scene->CreateGameObject("Canvas", nullptr, std::make_shared<RectTransform>());
    canvas = canvasGo->AddComponent<Engine::UI::Canvas>();
    canvas->referenceResolution = {1080, 1920};
    canvas->matchWidthOrHeight = 0.5f;

    GameObject* menuGo = UI("MainMenu", canvasGo->transform());
    // Off until Setup has run, so the menu does not wake with half its fields unset.
    menuGo->SetActive(false);
    menu = menuGo->AddComponent<UIMainMenu>();
    GameObject* view = UI("View", menuGo->transform(), {1080, 1700});
    GameObject* contGo = UI("Content", view->transform(), {0, 0});
    cont = static_cast<RectTransform*>(contGo->transform());
    // Pinned to the view's top edge and as wide as the view, with the pivot at the top:
    // sizeDelta.y is then the list's height, and raising anchoredPosition.y scrolls down by that
    // much.
    cont->anchorMin = {0, 1};
    cont->anchorMax = {1, 1};
    cont->pivot = {0.5f, 1};
    static_cast<RectTransform*>(view->transform())->pivot = {0.5f, 1};
    menu->levelsCont = cont;
    menu->scrollCont = cont;
    menu->scrollRect = view->AddComponent<Engine::UI::ScrollRect>();
    menu->scrollRect->content = cont;
    menu->scrollRect->horizontal = false;
    menu->spacing = 40;
    // The same as the View's height above. The furthest scroll is the list's height less this, so
    // the two change together.
    menu->contentHeight = 1700;
    menu->autoScrollDuration = 0.5f;
    // The daily shortcut stops 100 units short of dailyArtPosY, which keeps the lower part of the
    // title in view.
    menu->scrollToDelta = -100;

    menu->currencyCounter = Labelled<Kesto::Toolkit::UI::UIIncrementableCounter>(UI("Gems", menuGo->transform()));
    menu->currencyCounter->text = menu->currencyCounter->gameObject()->AddComponent<TextWrapper>();
    menu->currencyCounter->delay = 0;
    menu->currencyCounter->incDuration = 0.5f;
    menu->levelCount = Labelled<TextWrapper>(UI("Count", menuGo->transform()));
    menu->movingCurrencyTarget = static_cast<RectTransform*>(UI("GemTarget", menuGo->transform())->transform());
    menu->backToTopButton = UI("BackToTop", menuGo->transform())->AddComponent<UIShowable>();
    menu->miniDailyArtButton = UI("MiniDaily", menuGo->transform())->AddComponent<UIShowable>();
    GameObject* popupGo = UI("Popup", menuGo->transform());
    popupGo->SetActive(false);
    auto* popup = popupGo->AddComponent<UIIntParamPopup>();
    popup->text = Labelled<TextWrapper>(UI("Message", popupGo->transform()));
    popup->locKey = "levels_to_unlock";
    menu->lockedLevelPopup = popup;

    // The flying gem: slow enough to stay on screen while a test counts the copies.
    GameObject* gem = Resources::TemplateStore().CreateGameObject("TestGem", nullptr, std::make_shared<RectTransform>());
    auto* mover = gem->AddComponent<Kesto::Toolkit::UI::UIMoveToTarget>();
    mover->animDuration = 30;
    mover->autoStart = false;
    templates.push_back(gem);
    menu->movingCurrencyTemplate = mover;

    if (bundledTemplates) {
      menu->levelSlotTemplate = Resources::LoadTemplate("ui/LevelSlot")->GetComponent<UILevelSlot>();
      menu->lockedLevelGroupTemplate = Resources::LoadTemplate("ui/LockedLevelGroup")->GetComponent<UILockedLevelGroup>();
      menu->dailyArtButtonTemplate = Resources::LoadTemplate("ui/DailyArtButton")->GetComponent<UIDailyArtButton>();
      menu->dailyArtTitleTemplate = Rect(Resources::LoadTemplate("ui/DailyArtTitle")->transform());
      menu->separatorTemplate = Rect(Resources::LoadTemplate("ui/Separator")->transform());
    } else {
      auto element = [&](const std::string& name, Vector2 size) {
        GameObject* go = Resources::TemplateStore().CreateGameObject(name, nullptr, std::make_shared<RectTransform>());
        auto* rt = static_cast<RectTransform*>(go->transform());
        // Anchored to the top centre: x is then measured from the middle of the list and y down
        // from its top as a negative number, the coordinates the layout test checks.
        rt->anchorMin = rt->anchorMax = {0.5f, 1};
        rt->sizeDelta = size;
        templates.push_back(go);
        return go;
      };
      menu->levelSlotTemplate = element("TestSlot", slotSize)->AddComponent<UILevelSlot>();
      menu->lockedLevelGroupTemplate = element("TestLocked", {960, 500})->AddComponent<UILockedLevelGroup>();
      // The height 360 is repeated in the scroll test, which works out from it when the daily
      // button has left the view.
      menu->dailyArtButtonTemplate = element("TestDaily", {960, 360})->AddComponent<UIDailyArtButton>();
      menu->dailyArtTitleTemplate = Rect(element("TestTitle", {960, titleHeight})->transform());
      menu->separatorTemplate = Rect(element("TestSeparator", {960, separatorHeight})->transform());
    }
    // As the root controller does: set up once, then off until shown.
    menu->Setup(app);
    menuGo->SetActive(true);
    menuGo->SetActive(false);
  }

  // Plays the fixture's level to its end through the real core, leaving its reward pending.
  bool WinPlayableLevel() {
    // Starts the level directly and not through a tile, so it works for a level whose group is
    // locked as well. The result is false when the core has not reached the level's end within 5
    // seconds.
    app->Go(world.levelTemplate->gameObject());
    app->CompleteLevel();
    return world.RunUntil([&] { return world.core->CurrentState() == world.core->GS_LEVEL_ENDED.get(); }, 5);
  }

  // Bare pointers in list order. A rebuild of the list replaces the tiles, so fetch them again
  // after one.
  std::vector<UILevelSlot*> Slots() const {
    std::vector<UILevelSlot*> out;
    for (auto& s : menu->levelSlots) out.push_back(s.get());
    return out;
  }
  // Looks at the object's own flag and not at its parents, so an element counts as shown even
  // under a hidden menu.
  static bool Shown(const Engine::Component* c) { return c && c->gameObject()->activeSelf(); }
  static bool Shown(const Engine::GameObject* go) { return go && go->activeSelf(); }
  void Frames(int n) { world.Frames(n); }
};
