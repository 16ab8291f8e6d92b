#pragma once
// The finished picture inside a completed level tile: the level's own thumbnail, loaded when
// the tile is on screen so a long gallery does not read every picture up front.
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RawImage.h"

class UILevelSnapshot : public Engine::Component {
public:
  Engine::Ref<Engine::UI::RawImage> image;
  Engine::Ref<Engine::GameObject> level;  // the level's template root

  void Fields(Engine::Archive& ar) override;

  void SetLevel(Engine::GameObject* levelTemplate);
  void LoadSnap();

protected:
  void OnEnable() override;
};
