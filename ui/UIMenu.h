#pragma once
// A game screen: a menu that knows the application controller and wires its own events in
// OnSetup, which the root controller calls once at creation.
#include "engine/scene/Object.h"
#include "toolkit/ui/UIMenuBase.h"

class AppController;

class UIMenu : public Kesto::Toolkit::UI::UIMenuBase {
public:
  Engine::Ref<AppController> appController;

  void Fields(Engine::Archive& ar) override;

  void Setup(AppController* controller);
  virtual void OnSetup() {}
};
