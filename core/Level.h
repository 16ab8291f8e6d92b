#pragma once
// A level: the model whose paint targets are gathered into colour groups, one per distinct
// target colour in order of first appearance, played one group at a time.
#include <functional>
#include <memory>
#include <vector>

#include "core/LevelLook.h"
#include "core/PaintColorDef.h"
#include "engine/base/Color.h"
#include "engine/base/Math.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"

class CoreDef;
class LevelRotator;
class Paintable;
namespace Kesto::Toolkit {
class FX;
}

// Cycles a colour group through the palette: entries from a random start, then the group's own
// colour, then the palette again from its first entry.
class ColorDefProvider {
public:
  ColorDefProvider(std::shared_ptr<CoreDef> coreDef, const Engine::Color& normalColor);
  PaintColorDef getNextColorDef();

  std::shared_ptr<CoreDef> coreDef;
  int32_t currentIndex = 0;
  PaintColorDef normalColorDef;
};

class LevelPaintTarget : public Engine::Component {
public:
  // The layer of every built surface: the default one, which the balls hit (they sit on a layer
  // of their own) and the game and snapshot cameras draw.
  static constexpr int paintableLayer = 0;

  Engine::Color targetColor = Engine::Color::White();
  std::shared_ptr<Engine::Mesh> mesh;
  Engine::Ref<Paintable> paintable;
  float CompletionRatio = 0;
  Engine::Ref<Engine::GameObject> instance;

  bool Completed() const { return CompletionRatio >= 1; }

  void Fields(Engine::Archive& ar) override;
  void Spawn();
  void Clean();
  void UpdateCompletion(const CoreDef& coreDef);
  void PlayTargetCompleteFx(const CoreDef& coreDef);
  void PlayLevelCompletionFX(const CoreDef& coreDef);
  void PlayMeshFx(Kesto::Toolkit::FX* fxTemplate);

protected:
  void Awake() override;
  void Start() override;
};

class Level : public Engine::Component {
public:
  struct ColorGroup {
    Engine::Color color;
    std::vector<LevelPaintTarget*> targets;
    float globalCompletionRatio = 0;
    Engine::Event<> onCompletionUpdated;
    Engine::Event<> onColorGroupModified;
    std::unique_ptr<ColorDefProvider> colorDefProvider;

    bool Finished() const { return globalCompletionRatio >= 1; }
    void SetColor(const Engine::Color& newColor);
  };

  bool overrideLightColor = false;
  Engine::Color lightColor = Engine::Color::White();
  bool overrideLightRotation = false;
  Engine::Vector3 lightRotation{0, 0, 0};
  Engine::Vector3 endRotation{0, 180, 0};
  // Resource name of the gallery picture (drawn by the interface layer).
  std::string thumbnail;
  // What unpainted surfaces show and the stage behind the model; alpha 0 keeps the game's own.
  Engine::Color unpaintedColor{0, 0, 0, 0};
  Engine::Color backgroundColor{0, 0, 0, 0};

  LevelRotator* rotator = nullptr;
  bool Ended = false;
  std::vector<LevelPaintTarget*> Targets;
  // Groups are held by pointer: screens keep references to them while the list grows.
  std::vector<std::unique_ptr<ColorGroup>> colorGroups;
  std::shared_ptr<CoreDef> coreDef;

  void Fields(Engine::Archive& ar) override;

  void Setup(std::shared_ptr<CoreDef> core);
  bool UpdateCompletionRatio();
  ColorGroup* GetNextColor();
  void CompleteNow();
  void OnCompleted(std::function<void()> rotationDone);
  void SetFreePainting();
  // Whether switching the level on would gather at least one paint target.
  bool HasPaintTarget() const;
  // The unpainted look and background: from the data, or for a level without them the pair
  // ChooseLevelLook would give it (what an importer should write into its data).
  LevelLook Look() const;

protected:
  void Awake() override;
};

using ColorGroup = Level::ColorGroup;
