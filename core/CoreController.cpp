/*
 * Drives a level through a state machine. Warmup enters GS_WARMUP, which clears instanceCont and
 * builds the level there; Go enters GS_STARTED, where touches become balls. Each ball reports its
 * burst to OnBallExploded, which measures completion and either carries on, pauses in
 * GS_COLOR_CHANGE before the next colour, or starts GS_LEVEL_ENDING. The level's own completion
 * callback then leads to GS_LEVEL_ENDED. Touches go to the handlers of the current state, so the
 * state decides what a finger does.
 */
#include "core/CoreController.h"

#include "core/Background.h"
#include "core/LevelRotator.h"
#include "core/PaintBall.h"
#include "core/PaintController.h"
#include "core/Paintable.h"
#include "core/VermeloAudioManager.h"
#include "engine/assets/Archive.h"
#include "engine/base/Random.h"
#include "engine/render/Material.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "toolkit/pooling/PoolsManager.h"
#include "toolkit/vibration/VibrationManager.h"

using namespace Engine;
using Kesto::Toolkit::Pooling::PoolsManager;
using Kesto::Toolkit::Vibration::VibrationManager;

VERMELO_COMPONENT(CoreController, "CoreController");

namespace {
void RegisterMethods() {
  // What designers and the debug panel may call from scene data.
  auto reg = [](const char* name, void (CoreController::*m)()) {
    // The registry hands over a plain Object, so the wrapper casts it back to the class it was
    // registered under and drops the arguments: only methods without parameters fit here.
    ComponentRegistry::RegisterMethod("CoreController", name,
                                      [m](Object* o, const auto&) { (static_cast<CoreController*>(o)->*m)(); });
  };
  reg("Go", &CoreController::Go);
  reg("Quit", &CoreController::Quit);
  reg("CompleteLevel", &CoreController::CompleteLevel);
  reg("ChangeColors", &CoreController::ChangeColors);
}
// Its constructor does the registration during static initialisation, so nobody has to call it.
struct Registrar {
  Registrar() { RegisterMethods(); }
} registrar;
}  // namespace

void CoreController::Fields(Archive& ar) {
  ar("coreDef", coreDef);
  ar("instanceCont", instanceCont);
  ar("throwOrigin", throwOrigin);
  ar("cam", cam);
  ar("bgCam", bgCam);
  ar("bg", bg);
  ar("dirLight", dirLight);
  ar("audioManager", audioManager);
  ar("onLevelStarted", onLevelStarted);
  ar("onGameStarted", onGameStarted);
  ar("onGameContinued", onGameContinued);
  ar("onGameEnded", onGameEnded);
  ar("onThrowBall", onThrowBall);
  ar("onCompletionUpdated", onCompletionUpdated);
  ar("onColorChanged", onColorChanged);
  ar("onColorGroupModified", onColorGroupModified);
}

// Builds the states and wires their handlers. A handler left empty means the state ignores that
// input: GS_OFF and GS_WARMUP react to no touch at all.
void CoreController::Awake() {
  auto make = [] { return std::make_unique<GameStateType>(); };
  GS_OFF = make();
  GS_WARMUP = make();
  GS_WARMUP->startAction = [this] { EnterWarmup(); };
  GS_STARTED = make();
  // This runs again on the return from GS_COLOR_CHANGE, so the colour is fetched anew and
  // onColorChanged is raised a second time for the same change.
  GS_STARTED->startAction = [this] { GameStarted(); };
  GS_STARTED->updateAction = [this] { GameUpdate(); };
  GS_STARTED->inputDownAction = [this](Vector3 d) { Throw(d); };
  GS_STARTED->inputMoveAction = [this](Vector3 d) { MoveThrowing(d); };
  GS_STARTED->inputUpAction = [this] { UpAction(); };
  GS_STARTED->inputRotateAction = [this](Vector3 p, bool s) { RotateAction(p, s); };
  GS_COLOR_CHANGE = make();
  GS_COLOR_CHANGE->updateAction = [this] { ColorChangeUpdate(); };
  // No throwing or turning during the pause, but a finger lifted in it must still end its
  // touch: otherwise the stream and the shot sound would outlive the finger.
  GS_COLOR_CHANGE->inputUpAction = [this] { UpAction(); };
  GS_LEVEL_ENDING = make();
  GS_LEVEL_ENDING->startAction = [this] { OnLevelEnding(); };
  GS_LEVEL_ENDED = make();
  GS_LEVEL_ENDED->startAction = [this] { OnLevelEnded(); };
  for (GameStateType* s : {GS_LEVEL_ENDING.get(), GS_LEVEL_ENDED.get()}) {
    s->inputDownAction = nullptr;  // explicitly no throwing once the level is won
    s->inputUpAction = [this] { UpAction(); };
    s->inputRotateAction = [this](Vector3 p, bool st) { RotateAction(p, st); };
  }
  SetBackgroundVisible(true);
  // Levels may override the light, so the scene's own values are kept for later levels that do
  // not.
  if (dirLight) {
    defaultDirLightColor = dirLight->color;
    defaultDirLightDir = dirLight->transform()->rotation();
  }
}

void CoreController::FixedUpdate() { GameStateMachine.Update(); }

void CoreController::SetBackgroundVisible(bool visible) {
  if (bg) bg->SetVisible(visible);
}

// ---- operations ----

void CoreController::Warmup(Level* level, const SavedLevelData*) {
  // Must be set before the state changes, because entering GS_WARMUP builds the level from it.
  CurrentLevelTemplate = level;
  GameStateMachine.SetState(GS_WARMUP.get());
  colorGroupState = ColorGroupState::UNMODIFIED;
}

void CoreController::Go() {
  onGameStarted.Invoke();
  GameStateMachine.SetState(GS_STARTED.get());
}

void CoreController::Restart(const SavedLevelData* savedLevelData) {
  Warmup(CurrentLevelTemplate.get(), savedLevelData);
  Go();
}

// CurrentLevelTemplate stays set, so Restart can still rebuild the level afterwards.
void CoreController::Quit() {
  GameStateMachine.SetState(GS_OFF.get());
  StopStream();
  Cleanup();
  SetBackgroundVisible(true);
}

void CoreController::Cleanup() {
  if (!instanceCont) return;
  // Copied first, so that a release which detaches a child cannot disturb the walk over the
  // children. Thrown balls live under instanceCont too and go back along with the level.
  std::vector<GameObject*> children;
  for (Transform* c : instanceCont->Children()) children.push_back(c->gameObject());
  for (GameObject* c : children) PoolsManager::ReleaseObject(c);
  CurrentLevelInstance.Reset();
  // A raw pointer to a group of the level just released, so it must not outlive this call.
  _currentColor = nullptr;
}

void CoreController::TestLevel(Level* level) {
  Cleanup();
  Warmup(level, nullptr);
  Go();
}

void CoreController::InputDown(const Vector3& dir) {
  // No state or an empty handler drops the touch. During GS_COLOR_CHANGE, for example, a press
  // does nothing while a release still reaches UpAction.
  if (auto* s = CurrentState(); s && s->inputDownAction) s->inputDownAction(dir);
}
void CoreController::InputMove(const Vector3& dir) {
  if (auto* s = CurrentState(); s && s->inputMoveAction) s->inputMoveAction(dir);
}
void CoreController::InputUp() {
  if (auto* s = CurrentState(); s && s->inputUpAction) s->inputUpAction();
}
void CoreController::Rotate(const Vector3& normPos, bool start) {
  if (auto* s = CurrentState(); s && s->inputRotateAction) s->inputRotateAction({normPos.x, normPos.y, 0}, start);
}

// ---- warm-up and play ----

void CoreController::EnterWarmup() {
  // A touch held into a new level is not a throw of that level.
  StopStream();
  // Has to come before CreateCurrentLevel: it releases everything under instanceCont, which is
  // also where the new level goes.
  Cleanup();
  CreateCurrentLevel();
  onLevelStarted.Invoke();
}

void CoreController::CreateCurrentLevel() {
  if (!CurrentLevelTemplate) return;
  Level* level = PoolsManager::InstantiateTemplate(CurrentLevelTemplate.get(), instanceCont.get());
  if (!level) return;
  CurrentLevelInstance = level;
  // Activated before the colours are set below, since those loops skip paintables that are not
  // active.
  level->gameObject()->SetActive(true);
  level->Setup(coreDef);
  // A level may bring its stage and unpainted look (chosen so that every group's paint
  // shows); without them the remembered background stays.
  PaintController* pc = PaintController::Instance();
  if (pc && pc->paintMaterial && level->unpaintedColor.a > 0) pc->paintMaterial->SetColor(level->unpaintedColor);
  // An alpha of 0 marks a colour the level does not set. This call gives the stage colour to the
  // paintables as well, so it must precede the loop below, which replaces it with the unpainted
  // look.
  SetBGColor(level->backgroundColor.a > 0 ? level->backgroundColor : bgColor);
  // Stray paint fades back to the model's unpainted look, not to the stage around it: paint
  // heading for a stage colour the model does not have shows as a smear of it on the way out.
  if (level->backgroundColor.a > 0 && pc && pc->paintMaterial)
    for (Paintable* p : level->GetComponentsInChildren<Paintable>(false))
      if (p->gameObject()->activeInHierarchy()) p->SetBGColor(pc->paintMaterial->color());
  if (pc && !level->Targets.empty()) pc->ForceColor(level->Targets.front()->targetColor);
  if (dirLight) {
    dirLight->color = level->overrideLightColor ? level->lightColor : defaultDirLightColor;
    dirLight->transform()->SetRotation(level->overrideLightRotation ? EulerToQuaternion(level->lightRotation)
                                                                     : defaultDirLightDir);
  }
}

void CoreController::GameStarted() {
  SetBackgroundVisible(false);
  SetCurrentColor(CurrentLevelInstance ? CurrentLevelInstance->GetNextColor() : nullptr);
}

// Does not check whether the colour really changed. The group may be null, when no colour is left
// or no level exists, and the event is raised then too, so listeners must cope with an empty
// CurrentColor().
void CoreController::SetCurrentColor(ColorGroup* group) {
  _currentColor = group;
  if (PaintController* pc = PaintController::Instance()) {
    if (group)
      pc->ForceColor(group->color);
    else
      pc->ForceNoColor();
  }
  onColorChanged.Invoke();
}

void CoreController::Throw(const Vector3& dir) {
  lastThrowDir = dir;
  // The first ball of a touch has no predecessor; the later ones of the same stream are set up
  // with the ball before them.
  prevBall.Reset();
  // No ball, no stream: nothing would come of the held touch but the sound.
  if (!FireBall(dir)) return;
  isthrowing = true;
  nextThrowTime = Time::time() + (coreDef ? coreDef->autoThrowDelay : 0);
  if (audioManager) audioManager->PlayShoot();
}

void CoreController::MoveThrowing(const Vector3& dir) { lastThrowDir = dir; }

void CoreController::GameUpdate() {
  if (!coreDef || !coreDef->autoThrow || !isthrowing) return;
  if (Time::time() >= nextThrowTime) {
    FireBall(lastThrowDir);
    // Counted from the planned time, not from now, so late steps do not slow the stream. With a
    // delay of 0.1 and a throw at 2.00, a step at 2.11 fires the ball due at 2.10 and the next
    // stays due at 2.20. One step fires one ball at most.
    nextThrowTime += coreDef->autoThrowDelay;
  }
}

// Ends throwing and turning touches alike: the rotator is set free even if the finger only threw.
void CoreController::UpAction() {
  StopStream();
  if (CurrentLevelInstance && CurrentLevelInstance->rotator) CurrentLevelInstance->rotator->FreeRotation();
}

void CoreController::StopStream() {
  isthrowing = false;
  if (audioManager) audioManager->StopShoot();
}

void CoreController::RotateAction(const Vector3& screenPos, bool start) {
  // Only the horizontal position turns the model.
  if (CurrentLevelInstance && CurrentLevelInstance->rotator)
    CurrentLevelInstance->rotator->ManualRotate(screenPos.x, start);
}

bool CoreController::FireBall(const Vector3& dir) {
  // The turn is applied to a copy for each ball. lastThrowDir keeps the direction as it came in,
  // so the turn does not add up along a stream.
  Vector3 turned = coreDef ? EulerToQuaternion(coreDef->ballLaunchDeltaRot) * dir : dir;
  if (!ThrowBall(turned)) return false;
  onThrowBall.Invoke();
  return true;
}

PaintBall* CoreController::ThrowBall(const Vector3& dir) {
  if (!coreDef || !coreDef->ballTemplate) return nullptr;
  PaintBall* ball = PoolsManager::InstantiateTemplate(coreDef->ballTemplate.get(), instanceCont.get());
  if (!ball) return nullptr;
  if (throwOrigin) ball->transform()->SetPosition(throwOrigin->position());
  ball->Setup(coreDef, prevBall.get());
  ball->gameObject()->SetActive(true);
  // The callback receives the pointer passed here, so the cast back to CoreController holds.
  ball->SetThrower(this, [](Component* self) { static_cast<CoreController*>(self)->OnBallExploded(); });
  float len = glm::length(dir);
  // Scaled to throwSpeed whatever the length of dir: (0, 3, 4) has length 5 and at speed 20 gives
  // (0, 12, 16). A zero direction gives a zero force instead of a division by zero.
  Vector3 force = len > 0 ? dir / len * coreDef->throwSpeed : Vector3(0);
  ball->Throw(force);
  prevBall = ball;
  return ball;
}

void CoreController::OnBallExploded() {
  Level* level = CurrentLevelInstance.get();
  if (!level) return;
  // Raised before the colour moves on, so listeners still see the group just painted as the
  // current one.
  if (level->UpdateCompletionRatio()) onCompletionUpdated.Invoke();
  ColorGroup* next = level->GetNextColor();
  // Once the last colour is done both are null, so a ball bursting late stops here and does not
  // start the ending again.
  if (next == _currentColor) return;
  // The part just finished must not take the next colour from a finger still held on it:
  // the stream ends here and the next press throws the new colour.
  StopStream();
  SetCurrentColor(next);
  if (!next) {
    GameStateMachine.SetState(GS_LEVEL_ENDING.get());
    return;
  }
  GameStateMachine.SetState(GS_COLOR_CHANGE.get());
  if (audioManager) audioManager->PlayColorComplete();
}

void CoreController::ColorChangeUpdate() {
  // The pause lasts until the duration exceeds the delay; at exactly 0.5 of 0.5 seconds it still
  // holds.
  if (GameStateMachine.GetCurrentStateDuration() > (coreDef ? coreDef->colorChangeDelay : 0))
    GameStateMachine.SetState(GS_STARTED.get());
}

void CoreController::OnLevelEnding() {
  if (audioManager) audioManager->PlayVictory();
  SetBackgroundVisible(true);
  VibrationManager::Vibrate(VibrationManager::VibrationType::BIG);
  if (Level* level = CurrentLevelInstance.get()) {
    // Held as Refs and tested in the callback, because either object may be gone by the time it
    // runs. Without a level no callback is set, and the ending does not move on.
    Ref<CoreController> self(this);
    Ref<Level> playing(level);
    level->OnCompleted([self, playing] {
      // A level released meanwhile (Quit during the spin) ends nothing.
      if (self && playing && self->CurrentLevelInstance.get() == playing.get())
        self->GameStateMachine.SetState(self->GS_LEVEL_ENDED.get());
    });
  }
}

void CoreController::OnLevelEnded() { onGameEnded.Invoke(); }

// ---- colours ----

void CoreController::ChangeColorGroup(ColorGroup* colorGroup) {
  if (!colorGroup || !colorGroup->colorDefProvider) return;
  PaintColorDef def = colorGroup->colorDefProvider->getNextColorDef();
  colorGroup->SetColor(def.color);
  // The paint in use changes only if this group is the one being painted.
  if (colorGroup == _currentColor)
    if (PaintController* pc = PaintController::Instance()) pc->ForceColor(def.color);
  onColorGroupModified.Invoke();
  colorGroupState = ColorGroupState::MODIFIED;
}

void CoreController::ChangeColors() {
  if (!CurrentLevelInstance) return;
  auto& rng = Random::Shared();
  for (auto& g : CurrentLevelInstance->colorGroups) {
    // Each channel from 0 to 1, both ends included.
    auto channel = [&rng] { return float(rng.NextU64() >> 40) / float((1u << 24) - 1); };
    // The shift by 40 leaves 24 bits, which a float holds exactly: 0 gives 0, and 16777215 divided
    // by itself gives 1. Separate declarators fix the drawing order as red, green, blue; calls
    // placed directly as constructor arguments would have no fixed order.
    float r = channel(), gg = channel(), b = channel();
    Color c(r, gg, b, 1);
    g->SetColor(c);
    if (g.get() == _currentColor)
      if (PaintController* pc = PaintController::Instance()) pc->ForceColor(c);
  }
}

void CoreController::SetBGColor(const Color& color) {
  for (Paintable* p : GetComponentsInChildren<Paintable>(false))
    if (p->gameObject()->activeInHierarchy()) p->SetBGColor(color);
  if (cam) cam->backgroundColor = color;
  // With a backdrop camera the game camera draws over its picture: it carries the colour.
  if (bgCam) bgCam->backgroundColor = color;
  // Remembered for the next level that brings no background colour.
  bgColor = color;
}

void CoreController::CompleteLevel() {
  Level* level = CurrentLevelInstance.get();
  if (!level) return;
  level->CompleteNow();
  // Takes the same path as a burst, so the events, the colour and the ending follow as in play.
  OnBallExploded();
}
