#pragma once
// Where one platform's store keeps the game's rating page.
#include <string>

#include "engine/platform/Application.h"

namespace Engine {
class Archive;
}

namespace Kesto::Toolkit {

class RatingPlatformConf {
public:
  Engine::RuntimePlatform platform = Engine::RuntimePlatform::Android;
  std::string ratingUrl;

  // The platform is written by name ("Android", "IPhonePlayer", "LinuxPlayer"...) so designers
  // can read the record; its number is accepted too.
  void Fields(Engine::Archive& ar);
};

}  // namespace Kesto::Toolkit
