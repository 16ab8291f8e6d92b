#pragma once
// One language's texts: a designer-edited record holding key -> text.
#include <string>

#include "engine/assets/Archive.h"
#include "engine/assets/Asset.h"
#include "toolkit/data/SerializableDictionary.h"
#include "toolkit/localization/SystemLanguage.h"

namespace Kesto::Toolkit::Localization {

class LocaleDef : public Engine::Asset {
public:
  // The key table, stored as the dictionary's two parallel lists.
  class KeysDic : public SerializableDictionary<std::string, std::string> {
  public:
    // The engine's record reader only knows types with Fields(); this adapts the
    // dictionary's own before-write / after-read hooks to it, writing the same two lists.
    void Fields(Engine::Archive& ar);
  };

  // Zero is the host's default for a new record.
  SystemLanguage language = SystemLanguage::Afrikaans;
  std::string languageCode;
  KeysDic keys;

  void Fields(Engine::Archive& ar) override {
    ar("language", language);
    ar("languageCode", languageCode);
    ar("keys", keys);
  }

  // Designer aid: shows this locale through the manager, if there is one.
  void Test();
};

}  // namespace Kesto::Toolkit::Localization
