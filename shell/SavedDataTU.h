/*
 * Binds the toolkit's counted-unit templates to this game's inventory key, so a unit can be made
 * from a category and id or from a ready key.
 */
#pragma once
// A count of one inventory key, and a list of them.
#include <cstdint>
#include <string>

#include "shell/SavedDataTUType.h"
#include "toolkit/inventory/TransactionUnit.h"
#include "toolkit/inventory/TransactionUnitList.h"

class SavedDataTU : public Kesto::Toolkit::Inventory::TransactionUnit<SavedDataTUType> {
public:
  SavedDataTU() = default;
  // The key takes over the id's text by move.
  SavedDataTU(SavedDataTUCategory cat, std::string id, int32_t count)
      : TransactionUnit(SavedDataTUType(cat, std::move(id)), count) {}
  SavedDataTU(SavedDataTUType type, int32_t count) : TransactionUnit(std::move(type), count) {}
};

class SavedDataTUList : public Kesto::Toolkit::Inventory::TransactionUnitList<SavedDataTU> {};
