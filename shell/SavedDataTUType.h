#pragma once
// The game's inventory key. The gem balance lives under SavedDataTUType::CURRENCY.
#include <functional>
#include <string>

#include "shell/SavedDataTUCategory.h"
#include "toolkit/inventory/TUTypeStrId.h"

class SavedDataTUType : public Kesto::Toolkit::Inventory::TUTypeStrId<SavedDataTUCategory> {
public:
  SavedDataTUType() = default;
  SavedDataTUType(SavedDataTUCategory category, std::string id)
      : TUTypeStrId(category, std::move(id)) {}

  // (CURRENCY, ""): the key of the gem balance.
  static const SavedDataTUType CURRENCY;
};

inline const SavedDataTUType SavedDataTUType::CURRENCY{SavedDataTUCategory::CURRENCY, ""};

template <>
struct std::hash<SavedDataTUType> : std::hash<Kesto::Toolkit::Inventory::TUTypeStrId<SavedDataTUCategory>> {};
