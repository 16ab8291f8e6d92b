#pragma once
// Every locale the game ships, in order; the first is the default.
#include <memory>
#include <vector>

#include "engine/assets/Archive.h"
#include "engine/assets/Asset.h"
#include "toolkit/localization/LocaleDef.h"

namespace Kesto::Toolkit::Localization {

class LocalesList : public Engine::Asset {
public:
  std::vector<std::shared_ptr<LocaleDef>> locales;

  void Fields(Engine::Archive& ar) override { ar("locales", locales); }
};

}  // namespace Kesto::Toolkit::Localization
