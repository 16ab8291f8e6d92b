/*
 * Moves one rating record through an archive, converting the platform by hand in each direction
 * while ratingUrl goes through one call shared by both.
 */
#include "toolkit/rating/RatingPlatformConf.h"

#include "engine/assets/Archive.h"

namespace Kesto::Toolkit {

void RatingPlatformConf::Fields(Engine::Archive& ar) {
  using Engine::Application;
  using Engine::RuntimePlatform;
  // Reading accepts just these values, whether given as name or number, so a platform missing here
  // can be set in code but fails when read back.
  static constexpr RuntimePlatform all[] = {RuntimePlatform::LinuxPlayer, RuntimePlatform::WindowsPlayer,
                                            RuntimePlatform::OSXPlayer, RuntimePlatform::Android,
                                            RuntimePlatform::IPhonePlayer};
  if (ar.IsReading()) {
    // Without the key, platform keeps the value it had, which is Android in a fresh record.
    auto it = ar.Node().find("platform");
    if (it != ar.Node().end()) {
      if (it->is_string()) {
        const std::string name = it->get<std::string>();
        bool known = false;
        for (RuntimePlatform p : all)
          if (name == Application::PlatformName(p)) {
            platform = p;
            known = true;
          }
        if (!known) ar.Fail(ar.MemberPath("platform"), "unknown platform \"" + name + "\"");
      } else {
        int raw = 0;
        ar("platform", raw);
        bool known = false;
        for (RuntimePlatform p : all) known = known || int(p) == raw;
        if (!known) ar.Fail(ar.MemberPath("platform"), "unknown platform number");
        platform = RuntimePlatform(raw);
      }
    }
  } else {
    ar.Node()["platform"] = Application::PlatformName(platform);
  }
  ar("ratingUrl", ratingUrl);
}

}  // namespace Kesto::Toolkit
