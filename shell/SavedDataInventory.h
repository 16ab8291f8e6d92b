#pragma once
// The player's inventory inside the saved record (the gem balance, for now).
#include "shell/SavedDataTUType.h"
#include "toolkit/inventory/Inventory.h"

class SavedDataInventory : public Kesto::Toolkit::Inventory::Inventory<SavedDataTUType> {};
