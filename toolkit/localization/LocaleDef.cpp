#include "toolkit/localization/LocaleDef.h"

#include <exception>

#include "toolkit/localization/LocalizationManager.h"

namespace Kesto::Toolkit::Localization {

VERMELO_ASSET(LocaleDef, "LocaleDef");

void LocaleDef::KeysDic::Fields(Engine::Archive& ar) {
  if (ar.IsWriting()) {
    OnBeforeSerialize();
    ar("keys", keys);
    ar("values", values);
    return;
  }
  keys.clear();
  values.clear();
  ar("keys", keys);
  ar("values", values);
  try {
    OnAfterDeserialize();
  } catch (const std::exception& e) {
    // Mismatched lists or a repeated key: the record is unreadable, named by file and member.
    ar.Fail(ar.Path(), e.what());
  }
}

void LocaleDef::Test() {
  auto self = std::dynamic_pointer_cast<LocaleDef>(weak_from_this().lock());
  if (auto* manager = LocalizationManager::Instance(); manager && self) manager->TestLocale(self);
}

}  // namespace Kesto::Toolkit::Localization
