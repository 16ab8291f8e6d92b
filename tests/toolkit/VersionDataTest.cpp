/*
 * Pins the texts and the numeric code that VersionData derives from its fields, the values a fresh
 * record starts with, and how VersionUtils loads the bundled record and reacts to a missing one.
 * The first two tests use records built in memory. The last one reads the assets directory and
 * changes a static path for a moment.
 */
#include "toolkit/version/VersionData.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/assets/Resources.h"
#include "engine/base/Log.h"
#include "toolkit/version/VersionUtils.h"

using Kesto::Toolkit::VersionData;
using Kesto::Toolkit::VersionUtils;

namespace {

TEST(VersionDataTest, VersionTexts) {
  struct Case {
    int32_t major, minor, build, cloud;
    std::string branch, commit;
    int32_t code;
    std::string name, longName, source, full;
  };
  // The code is major * 1000000 + minor * 1000 + build, so 2, 3, 14 give 2003014. The cloud build
  // number appears only in the full debug text.
  const Case cases[] = {
      {2, 3, 14, 57, "main", "ab12", 2003014, "2.3", "2.3.14", "main-ab12", "2.3.14-57-main-ab12"},
      {1, 2, 3, 0, "local", "unknown", 1002003, "1.2", "1.2.3", "local-unknown", "1.2.3-0-local-unknown"},
      // A code past 32 bits wraps rather than overflowing.
      {3000, 0, 0, 0, "b", "c", -1294967296, "3000.0", "3000.0.0", "b-c", "3000.0.0-0-b-c"},
  };
  for (const Case& c : cases) {
    VersionData v;
    v.VersionMajor = c.major;
    v.VersionMinor = c.minor;
    v.VersionBuild = c.build;
    v.CloudBuildNumber = c.cloud;
    v.Branch = c.branch;
    v.CommitId = c.commit;
    EXPECT_EQ(v.GetVersionCode(), c.code);
    EXPECT_EQ(v.GetVersionName(), c.name);
    EXPECT_EQ(v.GetVersionLongName(), c.longName);
    EXPECT_EQ(v.GetSourceVersion(), c.source);
    EXPECT_EQ(v.GetFullDebugVersion(), c.full);
  }
}

TEST(VersionDataTest, RecordWithoutDesignerValues) {
  VersionData v;
  EXPECT_EQ(v.GetVersionLongName(), "0.1.1");
  EXPECT_EQ(v.GetSourceVersion(), "local-unknown");
}

TEST(VersionDataTest, LoadsTheBundledRecordByName) {
  Engine::Resources::SetRoot(VERMELO_ASSETS_DIR);
  auto version = VersionUtils::GetVersionData();
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version->GetFullDebugVersion(), "0.1.1-0-main-dev");

  Engine::LogCapture cap;
  // The path is static and shared by the whole process, so it is saved here and put back below.
  // The checks in between are EXPECTs, which do not return early and skip the restore.
  std::string saved = VersionUtils::VersionDataPath;
  VersionUtils::VersionDataPath = "NoSuchVersion";
  EXPECT_EQ(VersionUtils::GetVersionData(), nullptr);
  EXPECT_EQ(cap.Count("NoSuchVersion"), 1);
  VersionUtils::VersionDataPath = saved;

  VersionUtils::SaveVersionData(version);
  EXPECT_TRUE(cap.Contains("SaveVersionData should be called only in editor (nothing done outside editor)",
                           Engine::LogLevel::Error));
}

}  // namespace
