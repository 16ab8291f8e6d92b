#pragma once
// Shows the level's snapshot and shares it framed: the snapshot between a background and a
// foreground picture, written as one PNG and handed to the platform's share sheet.
#include <memory>
#include <string>

#include "engine/render/Texture2D.h"
#include "engine/services/share/ShareSheet.h"
#include "toolkit/ui/TextWrapper.h"
#include "engine/ui/RawImage.h"
#include "ui/UIMenu.h"

class Level;

class UIShare : public UIMenu {
public:
  // Designer data. The frames are bundled pictures by name and must have the snapshot's size;
  // they are read on the first share.
  Engine::Ref<Engine::UI::RawImage> image;
  std::shared_ptr<Engine::Texture2D> shareImageBg;
  std::shared_ptr<Engine::Texture2D> shareImageFg;
  std::string shareUrl;  // kept for the scene, not used
  // Where the player reads how the share went (optional).
  Engine::Ref<TextWrapper> resultText;

  // Run time.
  Engine::Ref<Level> level;

  void Fields(Engine::Archive& ar) override;

  using UIMenu::Show;
  void Show(Level* levelToShare);
  // Bound to the share button. False (logged) when nothing was shared. The desktop opener
  // answers later: the result line follows when it does.
  bool Share();
  // The share under way, until its answer is shown.
  std::shared_ptr<Engine::ShareSheet::Request> pendingShare;

protected:
  void Update() override;

private:
  void ShowResult(const Engine::ShareSheet::Request& request);
  // The localized line `key` on the result label, if the screen has one.
  void Say(const std::string& key);
  // The frames by name until the first share reads them: two full-size pictures decoded at
  // start-up were half of the game's cold start.
  std::string shareImageBgName, shareImageFgName;
};
