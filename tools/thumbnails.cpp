// Renders the gallery pictures from the levels themselves, so they never drift from the models:
// each level of the catalogue in its finished colours on a transparent background, written
// where its template's `thumbnail` points (thumbnails/<Level>.png), and one picture per level
// group made of its first levels. The same rasteriser gives the same files byte for byte;
// the committed ones come from Mesa's llvmpipe, and another GL gives slightly other pixels.
//
//   vermelo-thumbnails [--assets DIR] [--out DIR] [--size N] [--level NAME]...
//     --out    folder for the pictures (default: <assets>/thumbnails)
//     --size   side of a level picture in pixels (default 256)
//     --level  only this level, and no group pictures (may be repeated)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/LevelPicture.h"
#include "engine/assets/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Png.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "shell/LevelGroup.h"
#include "shell/MetaDef.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// The last part of a resource name ("thumbnails/House" -> "House"); empty when it is not a
// plain file name, so data can never point the tool outside its folder.
std::string FileBase(const std::string& name) {
  std::string base = name.substr(name.find_last_of('/') + 1);
  if (base == "." || base == ".." || base.find('\\') != std::string::npos) return {};
  return base;
}

// A group's picture: its first four levels in a two by two grid, first at the top left.
Image ComposeGroup(const std::vector<const Image*>& levels, int size) {
  Image out;
  out.width = out.height = size;
  out.pixels.assign(size_t(size) * size_t(size), Color32());
  if (levels.size() == 1) {
    out.pixels = levels[0]->pixels;
    return out;
  }
  const int half = size / 2;
  for (size_t k = 0; k < levels.size() && k < 4; ++k) {
    const Image& src = *levels[k];
    Image small = LevelPicture::Downsample(src.pixels, src.width, src.width / half);
    const int ox = int(k % 2) * half, oy = (k < 2 ? 1 : 0) * half;  // rows are bottom first
    for (int y = 0; y < small.height && oy + y < size; ++y)
      for (int x = 0; x < small.width && ox + x < size; ++x)
        out.pixels[size_t(oy + y) * size_t(size) + size_t(ox + x)] = small.pixels[size_t(y) * size_t(small.width) + size_t(x)];
  }
  return out;
}

bool Save(const fs::path& path, const Image& image) {
  std::string error;
  if (!Png::Save(path.string(), image, error)) {
    std::fprintf(stderr, "vermelo-thumbnails: %s\n", error.c_str());
    return false;
  }
  std::printf("%s\n", path.string().c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string assets = VERMELO_ASSETS_DIR, out;
  int size = 256;
  std::vector<std::string> only;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--assets" && i + 1 < argc) {
      assets = argv[++i];
    } else if (a == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (a == "--size" && i + 1 < argc) {
      size = std::atoi(argv[++i]);
      if (size < 8 || size > 2048 || size % 2) {
        std::fprintf(stderr, "vermelo-thumbnails: --size takes an even number from 8 to 2048\n");
        return 2;
      }
    } else if (a == "--level" && i + 1 < argc) {
      only.push_back(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: vermelo-thumbnails [--assets DIR] [--out DIR] [--size N] [--level NAME]...\n");
      return a == "--help" || a == "-h" ? 0 : 2;
    }
  }
  Resources::SetRoot(assets);
  const fs::path folder = out.empty() ? fs::path(assets) / "thumbnails" : fs::path(out);

  std::shared_ptr<MetaDef> meta;
  try {
    meta = Resources::Load<MetaDef>("MetaDef");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vermelo-thumbnails: cannot load the catalogue: %s\n", e.what());
    return 1;
  }
  if (!meta) {
    std::fprintf(stderr, "vermelo-thumbnails: no catalogue in %s\n", assets.c_str());
    return 1;
  }
  if (!GraphicsContext::Ensure()) {
    std::fprintf(stderr, "vermelo-thumbnails: no OpenGL: %s\n", GraphicsContext::Description().c_str());
    return 1;
  }
  std::printf("Rendering with %s\n", GraphicsContext::Description().c_str());
  std::error_code ec;
  fs::create_directories(folder, ec);

  std::vector<std::shared_ptr<LevelGroup>> groups = meta->levelsGroups;
  groups.push_back(meta->dailyLevelGroup);
  std::map<std::string, Image> rendered;
  bool ok = true;
  for (const auto& group : groups) {
    if (!group) continue;
    for (const LevelDef& def : group->levels) {
      const std::string& id = def.LevelId();
      if (id.empty() || rendered.count(id)) continue;
      if (!only.empty() && std::find(only.begin(), only.end(), id) == only.end()) continue;
      Image image;
      std::string thumbnail, error;
      if (!LevelPicture::Render(id, size, image, thumbnail, error)) {
        std::fprintf(stderr, "vermelo-thumbnails: %s\n", error.c_str());
        ok = false;
        continue;
      }
      std::string base = FileBase(thumbnail);
      if (base.empty()) {
        std::fprintf(stderr, "vermelo-thumbnails: level %s names no usable thumbnail (\"%s\")\n", id.c_str(),
                     thumbnail.c_str());
        ok = false;
        continue;
      }
      ok = Save(folder / (base + ".png"), image) && ok;
      rendered.emplace(id, std::move(image));
    }
  }
  for (const std::string& id : only)
    if (!rendered.count(id)) {
      std::fprintf(stderr, "vermelo-thumbnails: %s is not a level of the catalogue\n", id.c_str());
      ok = false;
    }
  if (only.empty()) {
    for (const auto& group : groups) {
      if (!group) continue;
      std::vector<const Image*> firsts;
      for (const LevelDef& def : group->levels)
        if (auto it = rendered.find(def.LevelId()); it != rendered.end() && firsts.size() < 4) firsts.push_back(&it->second);
      const std::string base = FileBase(group->resourceName);
      if (firsts.empty() || base.empty()) continue;
      if (group->thumb != "thumbnails/" + base)
        std::printf("note: group %s shows \"%s\", not the picture made for it (thumbnails/%s)\n", base.c_str(),
                    group->thumb.c_str(), base.c_str());
      ok = Save(folder / (base + ".png"), ComposeGroup(firsts, size)) && ok;
    }
  }
  return ok ? 0 : 1;
}
