/*
 * Scans the entries in order; the returned pointer aims into platformsConf, so changing that
 * vector can invalidate it.
 */
#include "toolkit/rating/RatingConf.h"

VERMELO_ASSET(Kesto::Toolkit::RatingConf, "RatingConf");

namespace Kesto::Toolkit {

const RatingPlatformConf* RatingConf::Find(Engine::RuntimePlatform platform) const {
  for (const RatingPlatformConf& entry : platformsConf)
    if (entry.platform == platform) return &entry;
  return nullptr;
}

}  // namespace Kesto::Toolkit
