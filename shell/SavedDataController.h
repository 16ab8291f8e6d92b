#pragma once
// The scene's owner of the player's saved record. A fresh record is exactly the defaults.
#include "shell/SavedData.h"
#include "toolkit/data/SavedDataController.h"

class SavedDataController : public Kesto::Toolkit::SavedDataController<::SavedData> {
protected:
  void FillInitialData(::SavedData& initialData) override;
};
