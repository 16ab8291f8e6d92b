#pragma once
// The game's rating page in each store, by platform.
#include <vector>

#include "engine/assets/Archive.h"
#include "engine/assets/Asset.h"
#include "toolkit/rating/RatingPlatformConf.h"

namespace Kesto::Toolkit {

class RatingConf : public Engine::Asset {
public:
  std::vector<RatingPlatformConf> platformsConf;

  void Fields(Engine::Archive& ar) override { ar("platformsConf", platformsConf); }

  // The first entry for `platform`, or null.
  const RatingPlatformConf* Find(Engine::RuntimePlatform platform) const;
};

}  // namespace Kesto::Toolkit
