#pragma once
// The home screen: every level of the catalogue in two columns, grouped as the catalogue
// groups them, with the daily-art section at the bottom, the gem counter, the settings drawer
// and floating buttons that scroll the list. The list is laid out here by hand (no layout
// widget) and rebuilt only when the catalogue's shape changes; the tiles keep themselves
// current in between. Coming back from a won level it plays the reward: the tile's completion
// animation and gem icons flying to the counter.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/base/Math.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Routine.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Toggle.h"
#include "shell/LevelGroup.h"
#include "toolkit/ui/TextWrapper.h"
#include "toolkit/ui/UIIncrementableCounter.h"
#include "toolkit/ui/UIMoveToTarget.h"
#include "ui/UIDailyArtButton.h"
#include "ui/UIIntParamPopup.h"
#include "ui/UILevelSlot.h"
#include "ui/UILockedLevelGroup.h"
#include "ui/UIMenu.h"
#include "ui/UIShowable.h"

class UIMainMenu : public UIMenu {
public:
  // Designer data.
  Engine::Ref<TextWrapper> version;
  Engine::Ref<Engine::UI::Toggle> vibrationToggle;
  Engine::Ref<Engine::UI::Toggle> soundsToggle;
  Engine::Ref<Kesto::Toolkit::UI::UIIncrementableCounter> currencyCounter;
  Engine::Ref<Kesto::Toolkit::UI::UIMoveToTarget> movingCurrencyTemplate;
  Engine::Ref<Engine::UI::RectTransform> movingCurrencyTarget;
  Engine::Ref<Engine::Animator> settingsMenuAnim;
  // A click catcher over the list, under the drawer, shown while the drawer is open: a tap
  // outside the drawer closes it instead of reaching the tile behind.
  Engine::Ref<Engine::GameObject> settingsCloseArea;
  // A line in the settings drawer shown where the platform may clear the progress on its own;
  // the drawer grows by its height while it shows.
  Engine::Ref<Engine::GameObject> storageNote;
  Engine::Ref<UILevelSlot> levelSlotTemplate;
  // Optional: the daily levels' tile. With it, daily tiles count their own days (1, 2, ...)
  // instead of going on with the group levels' numbers.
  Engine::Ref<UILevelSlot> dailyLevelSlotTemplate;
  Engine::Ref<UILockedLevelGroup> lockedLevelGroupTemplate;
  Engine::Ref<Engine::UI::RectTransform> levelsCont;
  Engine::Ref<TextWrapper> levelCount;
  Engine::Ref<UIIntParamPopup> lockedLevelPopup;
  // What the same popup says when a level or group sold for gems is tapped without enough of
  // them: a format with the number of gems still missing.
  std::string moreGemsLocKey = "gems_to_unlock";
  std::string moreGemsLocKeyOne = "gems_to_unlock_one";
  Engine::Ref<UIDailyArtButton> dailyArtButtonTemplate;
  Engine::Ref<UIShowable> backToTopButton;
  Engine::Ref<UIShowable> miniDailyArtButton;
  Engine::Ref<Engine::UI::RectTransform> dailyArtTitleTemplate;
  Engine::Ref<Engine::UI::RectTransform> separatorTemplate;
  Engine::Ref<Engine::Transform> scrollCont;
  float autoScrollDuration = 0;
  float spacing = 0;
  float contentHeight = 0;
  float scrollToDelta = 0;
  Engine::Ref<Engine::UI::ScrollRect> scrollRect;
  // Room left under the last element, so the floating buttons never hide the end of the list.
  float bottomMargin = 0;

  std::vector<Engine::Ref<Engine::GameObject>> slots;
  std::vector<Engine::Ref<UILevelSlot>> levelSlots;
  bool settingsMenuOn = false;
  float dailyArtPosY = 0;
  float maxSlotY = 0;
  Engine::Ref<UIDailyArtButton> dailyArtButton;
  bool isScrolling = false;

  void Fields(Engine::Archive& ar) override;

  void OnSetup() override;
  void Show() override;
  void Hide() override;
  bool OnBack() override;

  void OnDailyScheduleChanged();
  bool ShouldRecreateLevelsList();
  bool ShouldShowDailyArtButton();
  void InitLevels();
  void UpdateCompleteCount();
  // Tells the player how many more gems `price` takes (a purchase that failed).
  void ShowMoreGemsNeeded(int64_t price);
  void UpdateCurrencies();
  int ApplyPendingRewards();
  void OnClickLevel(UILevelSlot* levelSlot);
  void OnClickBackToTopButton();
  void OnClickDailyArtButton();
  void ScrollToDailyArt();
  void ToggleMenu(bool on);
  void UpdateStorageNote();
  void ToggleMenu();
  void ToggleVibrate(bool on);
  void ToggleAudio(bool on);
  void OpenUrl(const std::string& url);

  Engine::Routine ScrollToRoutine(float target);
  Engine::Routine PopTemplates(Kesto::Toolkit::UI::UIMoveToTarget* templ, Engine::Vector3 initialPosition,
                               Engine::UI::RectTransform* targetTransform, int64_t number, float duration,
                               Engine::Vector2 randomMaxOffset, float delay, Engine::Transform* parent);

  // The scroll offset: the local y of the scrolled content.
  float ScrollOffset() const;

protected:
  void Start() override;
  void Update() override;
  void OnDisable() override;

private:
  void PlaceSlotOnMenu(Engine::UI::RectTransform* rect, float& y);
  // Lays out the group's levels, or only those whose index `shown` accepts.
  using LevelFilter = std::function<bool(size_t index)>;
  void CreateGroup(const std::shared_ptr<LevelGroup>& group, const LevelFilter& shown, int& num, float& y);
  void CreateGroupLevels(const LevelGroup& group, const LevelFilter& shown, int& num, float& y,
                         UILevelSlot* templ);
  // A copy of the template under the list, active and counted among its elements.
  template <class T>
  T* CreateElement(T* templ);
  Engine::Routine RetryClickRoutine(Engine::Ref<UILevelSlot> slot);
  // Gem icons on their way to the counter: a gallery that hides settles them (see OnDisable).
  std::vector<Engine::Ref<Engine::GameObject>> flyingCurrencies;
  // Starts a routine only while the screen is up: a hidden gallery has nothing to animate.
  void StartIfShown(Engine::Routine routine);
};
