#pragma once
// The AR controls of the in-game screen: the on/off switch, the help button and its popup,
// and the hint that no floor has been found yet. The switch follows a stop from any source,
// and a start from elsewhere too (the debug panel, --ar), so it never shows off while AR runs.
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/ui/Toggle.h"
#include "ui/UIMenu.h"

class AppController;
class ARDirector;

class UIArLayer : public Engine::Component {
public:
  // Designer references.
  Engine::Ref<Engine::GameObject> arNotFound;
  Engine::Ref<Engine::GameObject> arHelpButton;
  Engine::Ref<UIMenu> arHelpPopup;
  Engine::Ref<Engine::UI::Toggle> arToggle;

  // Set by Setup.
  Engine::Ref<AppController> appController;

  void Fields(Engine::Archive& ar) override;

  void Setup(AppController* app);
  void ToggleAr(bool on);
  void ArHelp();

protected:
  void Update() override;
  void OnDestroy() override;

private:
  ARDirector* Director() const;
  void ListenToDirector();
  void OnArStop();
  void OnArStart();
  void FollowSession();

  Engine::Ref<ARDirector> listenedDirector;
};
