#pragma once
// Owner of one saved record: loads it on first use (or creates it when the file is missing or
// unreadable), saves it whole on request and resets it. DataType needs a parameterless
// constructor and ToJson/FromJson (see JsonValue.h).
#include <exception>
#include <memory>
#include <string>

#include "engine/assets/Archive.h"
#include "engine/base/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "toolkit/data/PersitantDataUtils.h"

namespace Kesto::Toolkit {

template <class DataType>
class SavedDataController : public Engine::Component {
public:
  // Raised at the start of every save.
  Engine::Event<> onStoredPlayerDataUpdated;
  // File name of the record, relative to the persistent data directory.
  std::string dataPath;

  void Fields(Engine::Archive& ar) override {
    ar("dataPath", dataPath);
    ar("onStoredPlayerDataUpdated", onStoredPlayerDataUpdated);
  }

  // The record in memory, loaded (or created) on the first read.
  DataType& SavedData() {
    if (!savedData) savedData = LoadData();
    return *savedData;
  }
  // Replaces the record in memory without saving.
  void SetSavedData(std::shared_ptr<DataType> data) { savedData = std::move(data); }
  bool IsLoaded() const { return savedData != nullptr; }

  // The stored record; when there is none or it cannot be read, a fresh one that becomes the
  // record in memory and is written at once. An unreadable file is kept aside first, so the
  // fresh record never silently overwrites the player's progress.
  // A record read in part (a member that could not be read keeps its default) is kept: the
  // file as it was goes aside too, and the repaired record is written at once, so the file
  // and the record agree and the damage is reported once.
  std::shared_ptr<DataType> LoadData() {
    std::shared_ptr<DataType> loaded;
    bool partly = false;
    if (PersitantDataUtils::LoadData(dataPath, loaded, &partly)) {
      if (partly) {
        PersitantDataUtils::CopyAside(dataPath);
        savedData = loaded;
        SaveData();
      }
      return loaded;
    }
    PersitantDataUtils::MoveAside(dataPath);
    savedData = GetInitialData();
    SaveData();
    return savedData;
  }

  std::shared_ptr<DataType> GetInitialData() {
    auto data = std::make_shared<DataType>();
    FillInitialData(*data);
    return data;
  }

  // Writes the whole record. A failed write is logged and the record in memory stays as it
  // is, so the next save simply tries again.
  void SaveData() {
    try {
      onStoredPlayerDataUpdated.Invoke();
    } catch (const std::exception& e) {
      Engine::Log::Error(std::string("A listener of onStoredPlayerDataUpdated failed: ") + e.what(), this);
    } catch (...) {
      Engine::Log::Error("A listener of onStoredPlayerDataUpdated failed", this);
    }
    PersitantDataUtils::SaveData(dataPath, SavedData());
  }

  void ResetData() {
    savedData = GetInitialData();
    SaveData();
  }

protected:
  // Fills a freshly constructed record before its first save.
  virtual void FillInitialData(DataType& initialData) = 0;

  std::shared_ptr<DataType> savedData;
};

}  // namespace Kesto::Toolkit
