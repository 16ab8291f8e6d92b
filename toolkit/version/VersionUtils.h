#pragma once
// Where the game finds its version record.
#include <memory>
#include <string>

#include "toolkit/version/VersionData.h"

namespace Kesto::Toolkit {

class VersionUtils {
public:
  // Resource name of the version record.
  static inline std::string VersionDataPath = "Version";

  // The record named VersionDataPath, or null (the load error is logged).
  static std::shared_ptr<VersionData> GetVersionData();
  // Writing the record is the version tool's job, never the game's.
  static void SaveVersionData(const std::shared_ptr<VersionData>& version);
};

}  // namespace Kesto::Toolkit
