/*
 * Shows a level's snapshot and builds the shared picture from it: background, snapshot and
 * foreground are blended in that order, written to a temporary PNG and passed to the share sheet.
 * Show and Share both pick the level through SharedLevel, so the preview and the shared file
 * follow the same rule. A request that finishes at once is reported inside Share; otherwise
 * pendingShare keeps it and Update polls it each frame until it is done.
 */
#include "ui/UIShare.h"

#include "core/CoreController.h"
#include "core/Level.h"
#include "engine/assets/Archive.h"
#include "engine/base/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/services/share/ShareSheet.h"
#include "shell/AppController.h"
#include "toolkit/localization/LocalizationManager.h"
#include "ui/UIUtils.h"

VERMELO_COMPONENT(UIShare, "UIShare");

using Engine::Texture2D;

namespace {
// A frame is a bundled picture, named in the scene as the interface's images are, and read when
// first needed.
void TextureField(Engine::Archive& ar, const char* key, std::shared_ptr<Texture2D>& texture, std::string& name) {
  // A loaded texture's name wins over the stored one. When none was loaded the stored name is
  // written, so saving before the first share keeps the reference. After reading, the old texture
  // is dropped so that Need loads the new name.
  if (texture) name = texture->name;
  ar(key, name);
  if (ar.IsReading()) texture = nullptr;
}
void Need(std::shared_ptr<Texture2D>& texture, const std::string& name) {
  if (!texture && !name.empty()) texture = Texture2D::LoadResource(name);
}
}  // namespace

void UIShare::Fields(Engine::Archive& ar) {
  UIMenu::Fields(ar);
  ar("image", image);
  TextureField(ar, "shareImageBg", shareImageBg, shareImageBgName);
  TextureField(ar, "shareImageFg", shareImageFg, shareImageFgName);
  ar("shareUrl", shareUrl);
  ar("resultText", resultText);
}

namespace {
// The template of the level in play takes precedence over the level given to Show: if A was passed
// while B is current, B's snapshot is used. The fallback serves when there is no controller, no
// core or no current template.
Level* SharedLevel(AppController* app, Level* fallback) {
  CoreController* core = app ? app->coreGame.get() : nullptr;
  Level* current = core ? core->CurrentLevelTemplate.get() : nullptr;
  return current ? current : fallback;
}
}  // namespace

void UIShare::Show(Level* levelToShare) {
  level = levelToShare;
  // Read fresh: the snapshot may have just been taken. The old texture goes with the new one.
  if (Engine::UI::RawImage* raw = image.get())
    raw->texture = UIUtils::GetLevelSnapShotTexture(SharedLevel(appController.get(), level.get()));
  // Letting go of an earlier request keeps its late answer from appearing on the newly opened
  // screen.
  pendingShare.reset();
  if (auto* label = resultText.get()) label->SetText("");
  UIMenu::Show();
}

bool UIShare::Share() {
  // A line left from an earlier share must not stand for this one.
  if (auto* label = resultText.get()) label->SetText("");
  std::shared_ptr<Texture2D> top = UIUtils::GetLevelSnapShotTexture(SharedLevel(appController.get(), level.get()));
  if (!top) {
    Engine::Log::Warning("There is no snapshot to share", this);
    return false;
  }
  Need(shareImageBg, shareImageBgName);
  Need(shareImageFg, shareImageFgName);
  if (!shareImageBg || !shareImageFg) {
    Engine::Log::Error("The share screen has no background or foreground picture", this);
    return false;
  }
  // AlphaBlend takes the lower picture first. It returns null when the sizes differ, so both
  // frames must match the snapshot exactly.
  std::shared_ptr<Texture2D> under = UIUtils::AlphaBlend(*shareImageBg, *top);
  if (!under) return false;
  std::shared_ptr<Texture2D> composed = UIUtils::AlphaBlend(*under, *shareImageFg);
  if (!composed) return false;
  const std::string path = UIUtils::GetTempSharePath();
  if (!UIUtils::WritePng(*composed, path)) {
    // The player pressed Share: saying nothing would look like it went.
    Say("share_failed");
    return false;
  }
  pendingShare = Engine::ShareSheet::Share(path);
  // Copied before the request may be released below, since the return value still needs it.
  const auto result = pendingShare->result();
  if (pendingShare->done()) {
    ShowResult(*pendingShare);
    pendingShare.reset();
  }
  return result != Engine::ShareSheet::Result::NothingToShare && result != Engine::ShareSheet::Result::NoApplication;
}

void UIShare::Update() {
  if (pendingShare && pendingShare->done()) {
    ShowResult(*pendingShare);
    pendingShare.reset();
  }
}

// The player sees how it went; with nothing to share with, where the picture is.
void UIShare::ShowResult(const Engine::ShareSheet::Request& request) {
  using namespace Kesto::Toolkit::Localization;
  using Result = Engine::ShareSheet::Result;
  if (request.result() == Result::NoApplication)
    Engine::Log::Warning("No application to share " + request.path(), this);
  switch (request.result()) {
    case Result::Opened:
      Say("share_opened");
      break;
    case Result::NoApplication:
      if (auto* label = resultText.get()) {
        auto* manager = LocalizationManager::Instance();
        label->SetText(manager ? manager->LocalizeFormat("share_no_app", {FormatArg(request.path())})
                               : request.path());
      }
      break;
    case Result::Downloaded:
      Say("share_downloaded");
      break;
    // Other results, NothingToShare among them, put no text on the label.
    default:
      break;
  }
}

void UIShare::Say(const std::string& key) {
  auto* label = resultText.get();
  if (!label) return;
  auto* manager = Kesto::Toolkit::Localization::LocalizationManager::Instance();
  // Without a localization manager the raw key is shown, so the player still gets some answer.
  label->SetText(manager ? manager->Localize(key) : key);
}

namespace {
struct UIShareMethods {
  UIShareMethods() {
    UIShare::RegisterDataMethods("UIShare");
    Engine::ComponentRegistry::RegisterMethod("UIShare", "Share", [](Engine::Object* o, const auto&) {
      if (auto* share = dynamic_cast<UIShare*>(o)) share->Share();
    });
  }
} uiShareMethods;
}  // namespace
