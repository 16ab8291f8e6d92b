/*
 * Callers first choose a level with Warmup, begin play with Go, then pass touches through
 * InputDown, InputMove, InputUp and Rotate. What these do depends on the handlers of the current
 * state object. Results come back through the events, and a listener reads CurrentColor and
 * CurrentLevelInstance for the details, either of which may be null.
 */
#pragma once
// Runs the level being played: builds it from its template, steps the game state machine at
// the physics rate, turns touches into throws and turns, and reports through events.
#include <functional>
#include <memory>

#include "core/CoreDef.h"
#include "core/Level.h"
#include "engine/base/Color.h"
#include "engine/base/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "toolkit/fsm/FiniteStateMachine.h"
#include "toolkit/fsm/StateBase.h"

class Background;
class PaintBall;
class SavedLevelData;
class VermeloAudioManager;

class CoreController : public Engine::Component {
public:
  // A state that also carries input handlers. They may be empty, and calling an empty
  // std::function throws, so test a handler before the call.
  class GameStateType : public Kesto::Toolkit::FSM::StateBase<GameStateType> {
  public:
    std::function<void(Engine::Vector3)> inputDownAction;
    std::function<void(Engine::Vector3)> inputMoveAction;
    std::function<void()> inputUpAction;
    std::function<void(Engine::Vector3, bool)> inputRotateAction;
  };
  enum class ColorGroupState : int32_t { LOCKED = 0, UNMODIFIED = 1, MODIFIED = 2 };

  // Designer references.
  std::shared_ptr<CoreDef> coreDef;
  Engine::Ref<Engine::Transform> instanceCont;
  Engine::Ref<Engine::Transform> throwOrigin;
  Engine::Ref<Engine::Camera> cam;
  Engine::Ref<Engine::Camera> bgCam;
  Engine::Ref<Background> bg;
  Engine::Ref<Engine::Light> dirLight;
  Engine::Ref<VermeloAudioManager> audioManager;

  Engine::Event<> onLevelStarted, onGameStarted, onGameContinued, onGameEnded, onThrowBall,
      onCompletionUpdated, onColorChanged, onColorGroupModified;

  // Set while the level is built and reset by Cleanup, so it is null after Quit.
  Engine::Ref<Level> CurrentLevelInstance;
  Engine::Ref<Level> CurrentLevelTemplate;
  // LOCKED until the first Warmup, which sets UNMODIFIED. ChangeColorGroup sets MODIFIED;
  // ChangeColors leaves it as it is.
  ColorGroupState colorGroupState = ColorGroupState::LOCKED;
  Engine::Color bgColor = Engine::Color::White();
  Engine::Color defaultDirLightColor = Engine::Color::White();
  Engine::Quaternion defaultDirLightDir = Engine::IdentityRotation();
  Kesto::Toolkit::FSM::FiniteStateMachine<GameStateType> GameStateMachine;
  // Created in Awake and owned here. The machine is given raw pointers to them, so they must not
  // be replaced while it is in one.
  std::unique_ptr<GameStateType> GS_WARMUP, GS_STARTED, GS_COLOR_CHANGE, GS_LEVEL_ENDING,
      GS_LEVEL_ENDED, GS_OFF;
  bool isthrowing = false;
  // Game time at which the held stream's next ball is due; it counts only while isthrowing is set.
  float nextThrowTime = 0;
  Engine::Vector3 lastThrowDir{0, 0, 0};
  Engine::Ref<PaintBall> prevBall;

  GameStateType* CurrentState() const { return GameStateMachine.CurrentState(); }
  ColorGroup* CurrentColor() const { return _currentColor; }

  void Fields(Engine::Archive& ar) override;

  void Warmup(Level* level, const SavedLevelData* savedLevelData);
  void Go();
  void Restart(const SavedLevelData* savedLevelData);
  void Quit();
  void Cleanup();
  void TestLevel(Level* level);
  void ChangeColorGroup(ColorGroup* colorGroup);
  void ChangeColors();
  void SetBGColor(const Engine::Color& color);
  void CompleteLevel();
  void InputDown(const Engine::Vector3& dir);
  void InputMove(const Engine::Vector3& dir);
  void InputUp();
  void Rotate(const Engine::Vector3& normPos, bool start);

protected:
  void Awake() override;
  void FixedUpdate() override;

private:
  void SetCurrentColor(ColorGroup* group);
  void EnterWarmup();
  void CreateCurrentLevel();
  void GameStarted();
  void GameUpdate();
  void Throw(const Engine::Vector3& dir);
  void MoveThrowing(const Engine::Vector3& dir);
  void UpAction();
  void RotateAction(const Engine::Vector3& screenPos, bool start);
  // Both report whether a ball actually left.
  bool FireBall(const Engine::Vector3& dir);
  PaintBall* ThrowBall(const Engine::Vector3& dir);
  // Ends the held stream of balls and its looping sound.
  void StopStream();
  void OnBallExploded();
  void ColorChangeUpdate();
  void OnLevelEnding();
  void OnLevelEnded();
  void SetBackgroundVisible(bool visible);

  // Not owned: it points to a group of the current level and is compared by address to notice a
  // colour change. Null means there is nothing to paint.
  ColorGroup* _currentColor = nullptr;
};
