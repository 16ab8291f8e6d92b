#pragma once
// The game's version, as the build stamps it into the "Version" record.
#include <cstdint>
#include <string>

#include "engine/assets/Archive.h"
#include "engine/assets/Asset.h"

namespace Kesto::Toolkit {

class VersionData : public Engine::Asset {
public:
  int32_t VersionMajor = 0;
  int32_t VersionMinor = 1;
  int32_t VersionBuild = 1;
  int32_t CloudBuildNumber = 0;
  std::string Branch = "local";
  std::string CommitId = "unknown";

  void Fields(Engine::Archive& ar) override {
    ar("VersionMajor", VersionMajor);
    ar("VersionMinor", VersionMinor);
    ar("VersionBuild", VersionBuild);
    ar("CloudBuildNumber", CloudBuildNumber);
    ar("Branch", Branch);
    ar("CommitId", CommitId);
  }

  // major * 1000000 + minor * 1000 + build, e.g. 2003014 for 2.3.14.
  int32_t GetVersionCode() const;
  std::string GetVersionName() const;       // "2.3"
  std::string GetVersionLongName() const;   // "2.3.14"
  std::string GetSourceVersion() const;     // "main-ab12"
  std::string GetFullDebugVersion() const;  // "2.3.14-57-main-ab12"
};

}  // namespace Kesto::Toolkit
