#pragma once
// Opens the game's rating page in the store of the platform the game runs on. When to ask is
// the shell's business; this only knows the addresses (RatingConf).
#include <memory>

#include "engine/scene/UniqueInstance.h"
#include "toolkit/rating/RatingConf.h"

namespace Kesto::Toolkit {

class RatingManager : public Engine::UniqueInstance<RatingManager> {
public:
  std::shared_ptr<RatingConf> conf;

  void Fields(Engine::Archive& ar) override;

  // Whether the platform took the address; false (and an error) without one for this platform.
  bool OpenRating();
  // OpenRating on the scene's instance, if there is one.
  static void TryOpenRating();
};

}  // namespace Kesto::Toolkit
