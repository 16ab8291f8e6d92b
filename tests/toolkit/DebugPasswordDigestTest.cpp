// The debug switch's built-in password is checked by digest: it still opens the panel when no
// setting is given, a setting replaces it, and its text is nowhere in the build.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "toolkit/ui/DebugPasswordSetting.h"

using Kesto::Toolkit::UI::DebugPasswordSetting;

namespace {
// The default, spelled one letter up so that this test does not put it in the binary itself.
std::string BuiltInDefault() {
  std::string s = "lftup";
  for (char& c : s) --c;
  return s;
}
}  // namespace

TEST(DebugPasswordDigest, TheBuiltInDefaultOpensOnlyWhenNothingIsConfigured) {
  const std::string def = BuiltInDefault();
  EXPECT_TRUE(DebugPasswordSetting::Matches(def, DebugPasswordSetting::DefaultPassword));
  for (const std::string& wrong : {std::string(), def + " ", def.substr(1), std::string("K") + def.substr(1)})
    EXPECT_FALSE(DebugPasswordSetting::Matches(wrong, "")) << wrong;
  EXPECT_FALSE(DebugPasswordSetting::Matches(def, "another one")) << "a setting replaces the default";
  EXPECT_TRUE(DebugPasswordSetting::Matches("another one", "another one"));
}

TEST(DebugPasswordDigest, TheDefaultsTextIsNotInTheGameNorInTheseTests) {
  for (const std::string& path : {std::string(VERMELO_BINARY_DIR) + "/vermelo", std::string("/proc/self/exe")}) {
    SCOPED_TRACE(path);
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    ASSERT_TRUE(in);
    std::string binary(size_t(in.tellg()), '\0');
    in.seekg(0);
    in.read(binary.data(), std::streamsize(binary.size()));
    const std::string variable = DebugPasswordSetting::EnvironmentVariable;
    ASSERT_NE(memmem(binary.data(), binary.size(), variable.data(), variable.size()), nullptr) << "the setting is built in";
    const std::string def = BuiltInDefault();
    EXPECT_EQ(memmem(binary.data(), binary.size(), def.data(), def.size()), nullptr);
  }
}
