// Designer tool: checks the bundled level catalogue (duplicate levels, missing templates,
// thumbnails), prints the summary and exits 0 only when every level passed and every picture
// the levels and groups name can be shown.
//   vermelo-check-levels [--assets DIR] [RECORD]     RECORD defaults to MetaDef
#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"
#include "shell/MetaDef.h"

int main(int argc, char** argv) {
  std::string record = "MetaDef";
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--assets" && i + 1 < argc) {
      Engine::Resources::SetRoot(argv[++i]);
    } else if (arg == "--help" || arg == "-h") {
      std::puts("usage: vermelo-check-levels [--assets DIR] [RECORD]");
      return 0;
    } else if (!arg.empty() && arg[0] != '-') {
      record = arg;
    } else {
      std::fprintf(stderr, "vermelo-check-levels: unknown flag %s (see --help)\n", arg.c_str());
      return 2;
    }
  }

  std::shared_ptr<MetaDef> meta;
  try {
    meta = Engine::Resources::Load<MetaDef>(record);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vermelo-check-levels: cannot load the catalogue %s: %s\n", record.c_str(), e.what());
    return 1;
  }
  if (!meta) {
    std::fprintf(stderr, "vermelo-check-levels: no catalogue named %s\n", record.c_str());
    return 1;
  }
  std::string summary;
  bool ok = meta->CheckLevels(&summary);
  std::printf("%s\n", summary.c_str());

  // The commonest fault while content is being built: say at a glance which templates to make.
  std::vector<std::string> missing;
  auto groups = meta->levelsGroups;
  groups.push_back(meta->dailyLevelGroup);
  for (const auto& group : groups) {
    if (!group) continue;
    for (const LevelDef& level : group->levels)
      if (!level.LevelId().empty() && !Engine::Resources::Exists(level.LevelId()) &&
          std::find(missing.begin(), missing.end(), level.LevelId()) == missing.end())
        missing.push_back(level.LevelId());
  }
  if (!missing.empty()) {
    std::printf("Missing level templates (%zu):", missing.size());
    for (const auto& name : missing) std::printf(" %s", name.c_str());
    std::printf("\n");
  }

  // A name check passes on a picture that was never rendered; the gallery would show a hole.
  std::vector<std::string> pictures;
  auto needPicture = [&](const std::string& name) {
    if (!name.empty() && !Engine::Texture2D::LoadResource(name) &&
        std::find(pictures.begin(), pictures.end(), name) == pictures.end())
      pictures.push_back(name);
  };
  for (const auto& group : groups) {
    if (!group) continue;
    needPicture(group->thumb);
    for (const LevelDef& level : group->levels) {
      MetaDef::LevelThumbnail thumb = MetaDef::ReadThumbnailFromTemplate(level);
      if (thumb.hasThumbnail) needPicture(thumb.thumbnailName);
    }
  }
  if (!pictures.empty()) {
    std::printf("Missing or unreadable pictures (%zu):", pictures.size());
    for (const auto& name : pictures) std::printf(" %s", name.c_str());
    std::printf("\n(run vermelo-thumbnails to render them)\n");
    ok = false;
  }
  return ok ? 0 : 1;
}
