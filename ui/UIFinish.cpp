/*
 * Runs the screen shown over a finished level: it frames the model with the game camera, takes and
 * shares snapshots, and leads the player out. Show resets the per-showing state, marks the screen
 * beneath as covered and starts the camera glide; Update then moves the camera and times the
 * snapshot feedback until Hide or OnDisable puts the camera back where it was. Leaving is a chain
 * of callbacks: the rating popup, then the notification question unless the player rated, then
 * Quit and Hide. These steps may finish in later frames, so they hold a reference to the screen
 * and look it up again.
 */
#include "ui/UIFinish.h"

#include <algorithm>
#include <cmath>

#include "engine/time/Time.h"

#include "core/CoreController.h"
#include "core/Level.h"
#include "engine/assets/Archive.h"
#include "ar/ARDirector.h"
#include "engine/base/Log.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "shell/AppController.h"
#include "ui/UIRate.h"
#include "ui/UIShare.h"
#include "ui/UISnapshotsManager.h"

VERMELO_COMPONENT(UIFinish, "UIFinish");

namespace {
// Null when the shell, its game controller or the current level is absent, so callers need a
// single check.
Level* CurrentLevelTemplate(AppController* app) {
  CoreController* core = app ? app->coreGame.get() : nullptr;
  return core ? core->CurrentLevelTemplate.get() : nullptr;
}
}  // namespace

void UIFinish::Fields(Engine::Archive& ar) {
  UIMenu::Fields(ar);
  ar("uiShare", uiShare);
  ar("uiRate", uiRate);
  ar("showTime", showTime);
  ar("screenShotCam", screenShotCam);
  ar("resWidth", resWidth);
  ar("resHeight", resHeight);
  ar("flash", flash);
  ar("savedNote", savedNote);
  ar("flashDuration", flashDuration);
  ar("savedNoteDuration", savedNoteDuration);
  ar("coveredScreen", coveredScreen);
  ar("modelTop", modelTop);
  ar("modelBottom", modelBottom);
  ar("modelMargin", modelMargin);
  ar("modelFrameDuration", modelFrameDuration);
}

void UIFinish::Show() {
  continued = false;
  // A negative time stands for no snapshot; Update turns it into a huge elapsed time, which keeps
  // both the flash and the note off.
  shotAt = -1;
  if (Engine::UI::Image* f = flash.get()) f->gameObject()->SetActive(false);
  if (Engine::GameObject* note = savedNote.get()) note->SetActive(false);
  UIMenu::Show();
  SetCovered(true);
  StartFraming();
}

void UIFinish::Hide() {
  UIMenu::Hide();
  SetCovered(false);
  StopFraming();
}

// The screen can be disabled without Hide, and the camera must go back then too. After a Hide this
// second call finds framedCam empty and does nothing.
void UIFinish::OnDisable() { StopFraming(); }

namespace {

// The element's rectangle in screen pixels as laid out, without its own animated scale (the
// title pops, the panel grows): the frame must not follow them.
bool LayoutRect(const Engine::UI::RectTransform* rt, float& bottom, float& top) {
  Engine::UI::Canvas* canvas = rt ? rt->canvas() : nullptr;
  if (!canvas) return false;
  const float factor = canvas->EffectiveScaleFactor();
  const float scale = rt->CanvasScale().y, own = rt->localScale.y;
  // Dividing by the element's own scale leaves its parents' scales in. With a canvas scale of 0.5
  // and an own scale of 0.5, unscaled is 1; an origin at 800, a rect from -50 to 50 and a factor
  // of 2 then give 1500 to 1700 pixels. An own scale of 0 cannot be divided out, so the canvas
  // scale is used as it is.
  const float unscaled = own != 0 ? scale / own : scale;
  const Engine::UI::Rect r = rt->rect();
  const float y = rt->CanvasOrigin().y;
  bottom = (y + unscaled * r.y) * factor;
  top = (y + unscaled * (r.y + r.height)) * factor;
  if (bottom > top) std::swap(bottom, top);
  return true;
}

// How far a span [a, b] moves to lie within [lo, hi]; one too long for it is centred.
float ShiftInto(float a, float b, float lo, float hi) {
  // The sign is that of the camera's move, which shifts the picture the other way. For [0.05,
  // 0.35] in [0.2, 0.9] the result is -0.15: the camera goes left and the span ends at [0.2, 0.5].
  // The 0.999 makes a span that just fits count as filling the range, so rounding cannot make it
  // hop between the two edges.
  if (b - a >= (hi - lo) * 0.999f) return (a + b - lo - hi) * 0.5f;
  if (a < lo) return a - lo;
  if (b > hi) return b - hi;
  return 0;
}

}  // namespace

// Works by trial: the camera itself is moved to each candidate position, because the projection is
// asked of the camera, and its real position is restored before returning. An exit added inside
// the loop must keep that restore.
Engine::Vector3 UIFinish::FramedPosition(Engine::Camera& cam, Engine::Vector3 home,
                                         const std::vector<Engine::Vector3>& points, float x0, float x1, float y0,
                                         float y1) {
  // Written as negated comparisons so that a NaN bound is refused along with an empty box. An
  // orthographic camera is left alone because stepping back does not change the size of what it
  // shows.
  if (points.empty() || !(x1 > x0) || !(y1 > y0) || cam.orthographic) return home;
  Engine::Transform* t = cam.transform();
  const Engine::Vector3 before = t->position();
  t->SetPosition(home);
  Engine::Vector3 centre(0);
  for (const Engine::Vector3& p : points) centre += p;
  centre /= float(points.size());
  const Engine::Vector3 right = t->right(), up = t->up(), forward = t->forward();
  const float tanHalf = std::tan(glm::radians(cam.fieldOfView * 0.5f));
  // A few corrections from where the vertices land: the perspective makes one step inexact.
  for (int pass = 0; pass < 8; ++pass) {
    // The box starts inside out, so the first point sets all four edges.
    float bx0 = INFINITY, bx1 = -INFINITY, by0 = INFINITY, by1 = -INFINITY;
    bool behind = false;
    for (const Engine::Vector3& p : points) {
      const Engine::Vector3 v = cam.WorldToViewportPoint(p);
      // A point at or behind the near plane has no usable place in the picture, so the box cannot
      // be trusted in this pass.
      behind = behind || v.z <= cam.nearClipPlane;
      bx0 = std::min(bx0, v.x), bx1 = std::max(bx1, v.x), by0 = std::min(by0, v.y), by1 = std::max(by1, v.y);
    }
    const float distance = glm::dot(centre - t->position(), forward);
    if (behind || !(distance > 0)) {
      // Backs off by the distance to the centre, at least one unit, and measures again: a camera 3
      // units away goes to 6. This uses up one of the eight passes.
      t->SetPosition(t->position() - forward * std::max(1.0f, std::abs(distance)));
      continue;
    }
    // Never below 1, so this step does not bring the camera closer. A box 0.9 wide with 0.6
    // allowed gives 1.5, and a camera 10 units from the centre steps back 5.
    const float scale = std::max({1.0f, (bx1 - bx0) / (x1 - x0), (by1 - by0) / (y1 - y0)});
    // Where the box lands once the camera has stepped back (about the middle of the view).
    auto scaled = [scale](float v) { return 0.5f + (v - 0.5f) / scale; };
    const float dx = ShiftInto(scaled(bx0), scaled(bx1), x0, x1);
    const float dy = ShiftInto(scaled(by0), scaled(by1), y0, y1);
    // Stops once the correction left is under about a twentieth of a percent of the view.
    if (scale <= 1.0005f && std::abs(dx) < 5e-4f && std::abs(dy) < 5e-4f) break;
    // The size of the view in world units at the centre's depth after the step back, which turns
    // viewport shifts into camera moves. At distance 10, scale 1.5 and a 60 degree field of view
    // it is 2 * 15 * 0.577, about 17.3 high, so a dy of 0.1 moves the camera about 1.73 units up.
    const float spanY = 2 * distance * scale * tanHalf, spanX = spanY * cam.aspect();
    t->SetPosition(t->position() - forward * (distance * (scale - 1)) + right * (dx * spanX) + up * (dy * spanY));
  }
  const Engine::Vector3 framed = t->position();
  t->SetPosition(before);
  return framed;
}

void UIFinish::StartFraming() {
  if (framedCam) return;  // shown again while framed: the glide goes on
  AppController* app = appController.get();
  CoreController* core = app ? app->coreGame.get() : nullptr;
  Engine::Camera* cam = core ? core->cam.get() : nullptr;
  // Framing needs a camera, a live level and both layout elements; without them framedCam stays
  // empty and Update leaves the camera alone.
  if (!cam || !core->CurrentLevelInstance || !modelTop || !modelBottom) return;
  // In AR the camera follows the device.
  if (auto* ar = dynamic_cast<ARDirector*>(app->arDirector); ar && (ar->IsArOn() || ar->IsStarting())) return;
  // From here the glide is on. framedFrom is the position StopFraming restores, so it is recorded
  // once, before the camera moves. framedTo starts equal to it, so if AimFraming fails the glide
  // goes nowhere.
  framedCam = cam;
  framedFrom = cam->transform()->position();
  framedTo = framedFrom;
  framedAt = Engine::Time::unscaledTime();
  AimFraming();
}

bool UIFinish::AimFraming() {
  Engine::Camera* cam = framedCam.get();
  AppController* app = appController.get();
  CoreController* core = app ? app->coreGame.get() : nullptr;
  Level* live = core ? core->CurrentLevelInstance.get() : nullptr;
  // Recorded before the early returns: Update compares against these, so a failed attempt is
  // repeated when the screen size changes and not on each frame.
  framedWidth = Engine::Screen::width();
  framedHeight = Engine::Screen::height();
  float titleBottom = 0, titleTop = 0, panelBottom = 0, panelTop = 0;
  if (!cam || !live || framedWidth <= 0 || framedHeight <= 0 || !LayoutRect(modelTop.get(), titleBottom, titleTop) ||
      !LayoutRect(modelBottom.get(), panelBottom, panelTop))
    return false;
  const float factor = modelTop->canvas()->EffectiveScaleFactor();
  // Canvas units become screen pixels, then fractions of the screen. A margin of 24 at factor 2 is
  // 48 pixels; on a 1920 pixel high screen a panel top at 480 gives y0 = 528 / 1920 = 0.275, and a
  // title bottom at 1560 gives y1 = 1512 / 1920 = 0.7875.
  const float margin = modelMargin * factor;
  const float w = float(framedWidth), h = float(framedHeight);
  const float y0 = (panelTop + margin) / h, y1 = (titleBottom - margin) / h;
  const float x0 = margin / w, x1 = 1 - margin / w;
  // A band too thin to show a model in (a window squashed flat) leaves the view alone.
  if (y1 - y0 < 0.1f) {
    framedTo = framedFrom;
    return false;
  }
  // Aimed from the original position and not from where the camera is now, so repeated resizes do
  // not add up. framedAt is left as it was: a resize after the glide has ended takes effect at
  // once.
  framedTo = FramedPosition(*cam, framedFrom, UISnapshotsManager::ModelPoints(*live, *cam), x0, x1, y0, y1);
  return true;
}

void UIFinish::StopFraming() {
  if (Engine::Camera* cam = framedCam.get()) cam->transform()->SetPosition(framedFrom);
  // The empty reference marks framing as over: later calls do nothing, and the next Show records a
  // new starting position.
  framedCam = {};
}

void UIFinish::SetCovered(bool covered) {
  Kesto::Toolkit::UI::UIMenuBase* under = coveredScreen.get();
  // A screen set as its own covered screen would otherwise step aside for itself.
  if (!under || under == this) return;
  if (auto id = under->GetAnimParameter("Covered")) under->animator->SetBool(*id, covered);
}

void UIFinish::ShowAnimationEnd() {
  AppController* app = appController.get();
  CoreController* core = app ? app->coreGame.get() : nullptr;
  // The photo hint is for a level whose colours were changed; in other states the buttons get no
  // trigger.
  if (!core || core->colorGroupState != CoreController::ColorGroupState::MODIFIED) return;
  if (auto id = GetAnimParameter("IsPromotingPhoto")) animator->SetTrigger(*id);
}

void UIFinish::SnapShot() {
  AppController* app = appController.get();
  Level* level = CurrentLevelTemplate(app);
  if (UISnapshotsManager* snapshots = UISnapshotsManager::Instance()) {
    // The shot is taken before the flash shows: the flash is not in the picture.
    if (snapshots->TakeSnapShot(level)) {
      shotAt = Engine::Time::unscaledTime();
      // Run at once so the flash and the note come up in this frame, the flash at full strength
      // since no time has passed.
      Update();
    }
  } else
    Engine::Log::Error("There is no snapshot manager", this);
  // Sent whether or not a picture was taken. The object is the level's template, which gallery
  // tiles compare by name; null makes each listening tile refresh.
  if (app) app->onLevelUpdated.Invoke(level ? level->gameObject() : nullptr);
}

void UIFinish::SnapAndShare() {
  SnapShot();
  // The share screen opens even when the snapshot failed, and may be given a null level.
  if (UIShare* share = uiShare.get()) share->Show(CurrentLevelTemplate(appController.get()));
}

// The flash fades out over flashDuration; the note stays savedNoteDuration. The camera glides
// to frame the model, and frames it again when the window changes shape.
void UIFinish::Update() {
  if (Engine::Camera* cam = framedCam.get()) {
    if (Engine::Screen::width() != framedWidth || Engine::Screen::height() != framedHeight) AimFraming();
    // The lower bound on the duration avoids dividing by zero: a duration of 0 ends the glide
    // almost at once.
    const float k = std::clamp((Engine::Time::unscaledTime() - framedAt) / std::max(modelFrameDuration, 1e-3f), 0.0f, 1.0f);
    // Eases in and out: a quarter of the way through the time, the camera has covered 0.0625 *
    // 2.5, about 16% of the path. The position is still written on each Update after the glide
    // ends, until StopFraming.
    cam->transform()->SetPosition(glm::mix(framedFrom, framedTo, k * k * (3 - 2 * k)));
  }
  const float t = shotAt < 0 ? 1e9f : Engine::Time::unscaledTime() - shotAt;
  if (Engine::UI::Image* f = flash.get()) {
    const bool on = t < flashDuration;
    if (f->gameObject()->activeSelf() != on) f->gameObject()->SetActive(on);
    // With a duration of 0.35 the alpha is 0.8 after 0.07 seconds and nears 0 just before the
    // image is switched off.
    if (on) f->color.a = 1 - t / std::max(flashDuration, 1e-3f);
  }
  if (Engine::GameObject* note = savedNote.get()) {
    const bool on = t < savedNoteDuration;
    if (note->activeSelf() != on) note->SetActive(on);
  }
}

// Once per showing: a second back key while the rating or notification question is up must
// not start the flow again.
bool UIFinish::OnBack() {
  if (!continued) Continue();
  // The key is reported as handled even when the flow is already running.
  return true;
}

void UIFinish::Continue() {
  // Set before any popup opens, so a back key pressed during the questions is swallowed by OnBack;
  // Show clears it.
  continued = true;
  // The answers may come after this frame: the screen is looked up again when they do.
  Engine::Ref<UIFinish> self(this);
  // Captured by value in the callbacks below, since they can outlive this call.
  auto leave = [self] {
    UIFinish* finish = self.get();
    if (!finish) return;
    if (AppController* app = finish->appController.get()) app->Quit();
    finish->Hide();
  };
  auto afterRating = [self, leave](bool rated) {
    UIFinish* finish = self.get();
    if (!finish) return;
    // A player who has just rated is not asked about notifications as well. Without a shell there
    // is nobody to ask, and leaving comes down to Hide.
    AppController* app = finish->appController.get();
    if (rated || !app)
      leave();
    else
      app->AskPermissionForNotificationIfNeeded(leave);
  };
  // With no rating popup set, the flow goes on as if the player had not rated.
  if (UIRate* rate = uiRate.get())
    rate->ShowIfNeeded(afterRating);
  else
    afterRating(false);
}

namespace {
struct UIFinishMethods {
  // Runs during static initialization, through the object declared below, and makes the screen's
  // methods callable by name. The strings are what bindings refer to, so renaming a method must
  // not change them.
  UIFinishMethods() {
    UIFinish::RegisterDataMethods("UIFinish");
    auto reg = [](const char* name, void (UIFinish::*m)()) {
      Engine::ComponentRegistry::RegisterMethod("UIFinish", name, [m](Engine::Object* o, const auto&) {
        // An object of another type is ignored.
        if (auto* finish = dynamic_cast<UIFinish*>(o)) (finish->*m)();
      });
    };
    reg("ShowAnimationEnd", &UIFinish::ShowAnimationEnd);
    reg("SnapShot", &UIFinish::SnapShot);
    reg("SnapAndShare", &UIFinish::SnapAndShare);
    reg("Continue", &UIFinish::Continue);
  }
} uiFinishMethods;
}  // namespace
