#include "toolkit/version/VersionData.h"

namespace Kesto::Toolkit {

VERMELO_ASSET(VersionData, "VersionData");

int32_t VersionData::GetVersionCode() const {
  // Worked out wide and wrapped to 32 bits like the stores' integer version codes, so a
  // far-fetched major number cannot overflow.
  int64_t code = int64_t(VersionMajor) * 1000000 + int64_t(VersionMinor) * 1000 + int64_t(VersionBuild);
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(code)));
}

std::string VersionData::GetVersionName() const {
  return std::to_string(VersionMajor) + "." + std::to_string(VersionMinor);
}

std::string VersionData::GetVersionLongName() const {
  return GetVersionName() + "." + std::to_string(VersionBuild);
}

std::string VersionData::GetSourceVersion() const { return Branch + "-" + CommitId; }

std::string VersionData::GetFullDebugVersion() const {
  return GetVersionLongName() + "-" + std::to_string(CloudBuildNumber) + "-" + GetSourceVersion();
}

}  // namespace Kesto::Toolkit
