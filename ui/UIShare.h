#pragma once
// Shows the level's snapshot and shares it framed: the snapshot between a background and a
// foreground picture, written as one PNG and handed to the platform's share sheet.
#include <memory>
#include <string>

#include "engine/render/Texture2D.h"
#include "engine/ui/RawImage.h"
#include "ui/UIMenu.h"

class Level;

class UIShare : public UIMenu {
public:
  // Designer data. The frames are bundled pictures by name and must have the snapshot's size.
  Engine::Ref<Engine::UI::RawImage> image;
  std::shared_ptr<Engine::Texture2D> shareImageBg;
  std::shared_ptr<Engine::Texture2D> shareImageFg;
  std::string shareUrl;  // kept for the scene, not used

  // Run time.
  Engine::Ref<Level> level;

  void Fields(Engine::Archive& ar) override;

  using UIMenu::Show;
  void Show(Level* levelToShare);
  // Bound to the share button. False (logged) when nothing was shared.
  bool Share();
};
