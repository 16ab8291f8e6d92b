/*
 * Finds the address configured for the running platform and passes it to the system. TryOpenRating
 * reaches OpenRating through the scene's instance, and a by-name registration made during static
 * initialisation gives the component registry a second way in.
 */
#include "toolkit/rating/RatingManager.h"

#include "engine/assets/Archive.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/scene/ComponentRegistry.h"

VERMELO_COMPONENT(Kesto::Toolkit::RatingManager, "RatingManager");

namespace Kesto::Toolkit {

void RatingManager::Fields(Engine::Archive& ar) { ar("conf", conf); }

bool RatingManager::OpenRating() {
  // A missing conf and a conf without this platform both end as null, so one check covers them.
  const RatingPlatformConf* entry = conf ? conf->Find(Engine::Application::platform()) : nullptr;
  if (!entry) {
    Engine::Log::Error("OpenRating called but no conf defined for current platform.", this);
    return false;
  }
  // The platform refuses addresses it will not open (and says so); that is no success.
  return Engine::Application::OpenURL(entry->ratingUrl);
}

void RatingManager::TryOpenRating() {
  RatingManager* instance = Instance();
  if (!instance) {
    Engine::Log::Error("TryOpenRating but there is not RatingManager instance in the scene.");
    return;
  }
  instance->OpenRating();
}

namespace {
struct RatingManagerMethods {
  RatingManagerMethods() {
    // The cast is unchecked, so o must be a RatingManager; the bool result is dropped.
    Engine::ComponentRegistry::RegisterMethod("RatingManager", "OpenRating", [](Engine::Object* o, const auto&) {
      static_cast<RatingManager*>(o)->OpenRating();
    });
  }
} ratingManagerMethods;
}  // namespace

}  // namespace Kesto::Toolkit
