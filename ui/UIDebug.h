#pragma once
// The testers' panel, behind the password-locked debug switch: a status line (version, AR
// state) and buttons that force paint and background colours, recolour the level, complete
// every level, change the gem total, move the daily art's install date and hide the interface.
// Every button calls an operation that lives elsewhere; the panel keeps no game state.
#include <cstdint>
#include <functional>

#include "engine/base/Color.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "toolkit/ui/TextWrapper.h"

class AppController;
class ARDirector;
class Background;

class UIDebug : public Engine::Component {
public:
  // Designer data.
  Engine::Ref<AppController> app;
  Engine::Ref<TextWrapper> infos;  // optional status text
  Engine::Ref<Engine::UI::Button> colorButton;  // template of one swatch
  Engine::Ref<Engine::Transform> colorsCont;    // paint swatches
  int32_t colorCount = 0;                       // hues per palette
  Engine::Ref<Engine::Transform> bgColorsCont;  // background swatches
  Engine::Ref<Engine::UI::CanvasGroup> mainCanvasGroup;
  Engine::Ref<Background> bg;

  void Fields(Engine::Archive& ar) override;

  void UpdateInfo();
  // A copy of the swatch template under `parent`, tinted `color`, calling `action` on click.
  void AddColor(const Engine::Color& color, std::function<void()> action, Engine::Transform* parent);

  void AddInstallDays(int32_t days);
  void NewDailyInMinutes(int32_t minutes);
  void ToggleCanvas();
  void ToggleBg();
  void CompleteAll();
  void ChangeColors();
  void Rich();
  void Poor();

protected:
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDestroy() override;

private:
  void BuildPalettes();
  void LayoutSwatches(Engine::Transform* parent);
  // The AR director may plug itself into the shell after this panel was created.
  void ListenToDirector();
  ARDirector* Director() const;

  Engine::Ref<ARDirector> listenedDirector;
  Engine::Ref<AppController> listenedApp;
};
