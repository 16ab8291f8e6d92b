/*
 * Loads the version record by its resource name; saving is refused, as SaveVersionData only logs
 * an error and ignores its argument.
 */
#include "toolkit/version/VersionUtils.h"

#include "engine/assets/Resources.h"
#include "engine/base/Log.h"

namespace Kesto::Toolkit {

std::shared_ptr<VersionData> VersionUtils::GetVersionData() {
  return Engine::Resources::TryLoad<VersionData>(VersionDataPath);
}

void VersionUtils::SaveVersionData(const std::shared_ptr<VersionData>& /*version*/) {
  Engine::Log::Error("SaveVersionData should be called only in editor (nothing done outside editor)");
}

}  // namespace Kesto::Toolkit
