// Makes a level of any glTF 2.0 model and adds it to a content folder's catalogue.
//
//   vermelo-import MODEL.gltf|MODEL.glb --assets-dir DIR [--name NAME] [--group GROUP]
//
// DIR is made as a copy of the bundled content when it does not exist. A file that cannot be
// made into a level gives one line naming it and the reason, exit status 1, and DIR as it was.
#include <cstdio>
#include <string>

#include "engine/base/Log.h"
#include "shell/ModelImport.h"

namespace {
int Usage() {
  std::fprintf(stderr, "usage: vermelo-import MODEL.gltf|MODEL.glb --assets-dir DIR [--name NAME] [--group GROUP]\n");
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  ModelImport::ImportOptions options;
  options.bundledDir = VERMELO_ASSETS_DIR;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    if (a == "--assets-dir") {
      if (!value(options.assetsDir)) return Usage();
    } else if (a == "--name") {
      if (!value(options.name)) return Usage();
    } else if (a == "--group") {
      if (!value(options.group)) return Usage();
    } else if (a == "--help" || a == "-h") {
      Usage();
      return 0;
    } else if (!a.empty() && a[0] != '-' && options.model.empty()) {
      options.model = a;
    } else {
      return Usage();
    }
  }
  if (options.model.empty() || options.assetsDir.empty()) return Usage();
  // A failure is one line; the engine's notes on drawing the picture are not for this tool.
  Engine::Log::SetSink([](const Engine::LogEntry& e) {
    if (e.level != Engine::LogLevel::Info) Engine::Log::WriteToStderr(e);
  });
  ModelImport::ImportReport report;
  std::string error;
  if (!ModelImport::Import(options, report, error)) {
    std::fprintf(stderr, "vermelo-import: %s: %s\n", options.model.c_str(), error.c_str());
    return 1;
  }
  const ModelImport::Level& level = report.level;
  std::printf("%s: level %s in %s%s, %zu parts, %zu colour groups, %zu vertices painted (%zu in the file)%s\n",
              options.model.c_str(), report.levelId.c_str(), report.group.c_str(), report.newGroup ? " (new group)" : "",
              level.targets.size(), level.groups.size(), level.vertices, level.sourceVertices,
              report.newFolder ? ", new content folder" : "");
  for (const auto& t : level.targets)
    std::printf("  %-16s %6zu vertices  from %s\n", t.name.c_str(), t.mesh->vertices.size(), t.material.c_str());
  return 0;
}
