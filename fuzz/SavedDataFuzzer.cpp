// The saved player record read from arbitrary bytes, exactly as the game reads its file.
// Whatever the bytes, loading either yields a record that writes back and reads again to the
// very same text, or fails with one error line naming the file, and never crashes.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "shell/SavedData.h"
#include "toolkit/data/PersitantDataUtils.h"

using Kesto::Toolkit::Json;
using Kesto::Toolkit::PersitantDataUtils;

namespace {
std::string dataDir;
const char* kFile = "player.json";
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  dataDir = Fuzz::PrivateDataDirectory("vermelo-fuzz-save");
  Fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = dataDir + "/" + kFile;
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  Fuzz::Logged().clear();
  std::shared_ptr<SavedData> record;
  const bool loaded = PersitantDataUtils::LoadData(kFile, record);
  if (!loaded) {
    FUZZ_CHECK(record == nullptr, "a failed load hands out no record");
    int errors = 0;
    for (const auto& e : Fuzz::Logged()) {
      if (e.level != Engine::LogLevel::Error) continue;
      ++errors;
      FUZZ_CHECK(e.message.find('\n') == std::string::npos, e.message);
      FUZZ_CHECK(e.message.find(path) != std::string::npos, e.message);
      FUZZ_CHECK(e.message.size() < 2000, e.message.substr(0, 200));
    }
    FUZZ_CHECK(errors == 1, std::to_string(errors) + " error lines");
    return 0;
  }
  FUZZ_CHECK(record != nullptr, "a successful load hands out the record");

  // Every stored level is found by its id, and the record writes back stably.
  for (const auto& level : record->levels) {
    FUZZ_CHECK(level != nullptr, "no null level records");
    FUZZ_CHECK(record->GetSavedLevelData(level->levelId) != nullptr, level->levelId);
  }
  (void)record->inventory.GetCount(SavedDataTUType::CURRENCY);
  const std::string once = Kesto::Toolkit::WriteValue(*record).dump();
  SavedData again;
  try {
    Kesto::Toolkit::ReadValue(Json::parse(once), again);
  } catch (const std::exception& e) {
    Fuzz::Broken("a written record does not read back", e.what());
  }
  const std::string twice = Kesto::Toolkit::WriteValue(again).dump();
  FUZZ_CHECK(once == twice, once.substr(0, 300) + " vs " + twice.substr(0, 300));
  return 0;
}
