/*
 * Turns level names into snapshot paths, reads and writes those pictures, and does the pixel work
 * on them. Every snapshot path goes through SnapshotFileName, so a picture is written and found
 * again under the same name. The blending and cropping helpers leave their inputs untouched and
 * return new textures, which WritePng can then store.
 */
#include "ui/UIUtils.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "core/Level.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/AtomicFile.h"
#include "engine/render/Png.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/GameObject.h"
#include "shell/AppController.h"

using Engine::Color32;
using Engine::Texture2D;

std::string UIUtils::GetLevelSnapShotDirectory() {
  return Engine::Application::persistentDataPath() + "/" + AppController::SnapshotsDirectoryName;
}

// A null level counts as an empty name, which still gives a valid path ending in
// level-811c9dc5.png.
std::string UIUtils::GetLevelSnapShotPath(const Level* level) {
  const Engine::GameObject* go = level ? level->gameObject() : nullptr;
  return GetLevelSnapShotPath(go ? go->name : std::string());
}

std::string UIUtils::GetLevelSnapShotPath(const std::string& levelName) {
  return GetLevelSnapShotDirectory() + "/" + SnapshotFileName(levelName) + ".png";
}

std::string UIUtils::GetTempSharePath() { return GetLevelSnapShotDirectory() + "/" + std::string(TempShareName) + ".png"; }

// Makes a level name usable as a single file name. An acceptable name is returned as it is; an
// altered one gets a hash of the original, so that names which clean up alike stay apart. For
// example "a/b" and "a\b" both become "a_b", but with different suffixes, while a level really
// called "a_b" keeps its plain name.
std::string UIUtils::SnapshotFileName(const std::string& levelName) {
  std::string safe;
  bool changed = false;
  bool onlyDots = true;
  for (char ch : levelName) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) {
      safe += '_';
      changed = true;
    } else {
      safe += ch;
    }
    if (ch != '.') onlyDots = false;
  }
  if (onlyDots) changed = true;  // also the empty name
  // A level called like the share picture would have every share overwrite its snapshot
  // (in any letter case: some file systems fold it).
  if (levelName.size() == TempShareName.size() &&
      std::equal(levelName.begin(), levelName.end(), TempShareName.begin(),
                 [](char a, char b) { return std::tolower((unsigned char)a) == std::tolower((unsigned char)b); }))
    changed = true;
  // The limit covers the name before the suffix. The hash adds nine bytes and ".png" four more, so
  // MaxFileNameBytes must leave room for 13 within the file system's limit.
  if (safe.size() > MaxFileNameBytes) {
    size_t cut = MaxFileNameBytes;
    // Never split a UTF-8 sequence.
    while (cut > 0 && (static_cast<unsigned char>(safe[cut]) & 0xC0) == 0x80) --cut;
    safe.resize(cut);
    changed = true;
  }
  if (!changed) return safe;
  // FNV-1a of the original name: stable across runs, so the file is found again.
  uint32_t hash = 2166136261u;
  // Hashes levelName and not safe, because the replaced or cut characters are what tells two names
  // apart. The unsigned product wraps at 32 bits, as the hash requires.
  for (char ch : levelName) {
    hash ^= static_cast<unsigned char>(ch);
    hash *= 16777619u;
  }
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, "%08x", hash);
  return (onlyDots ? std::string("level") : safe) + "-" + suffix;
}

std::shared_ptr<Texture2D> UIUtils::GetLevelSnapShotTexture(const Level* level) {
  const std::string path = GetLevelSnapShotPath(level);
  std::error_code ec;
  // The error_code overload does not throw, so a level without a snapshot quietly gives null, as
  // do an unreadable file and one that fails to decode.
  if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
  std::string bytes;
  if (!Engine::ReadWholeFile(path, bytes)) return nullptr;
  auto texture = std::make_shared<Texture2D>(2, 2);
  if (!texture->LoadImage(std::vector<uint8_t>(bytes.begin(), bytes.end()), path)) return nullptr;
  return texture;
}

namespace {
uint8_t ToByte(double v) {
  // Written as a negated test so that NaN also ends up as 0. In between, values are rounded: 0.5
  // gives 127.5 and so 128.
  if (!(v > 0)) return 0;
  if (v >= 1) return 255;
  return uint8_t(std::lround(v * 255.0));
}
}  // namespace

std::shared_ptr<Texture2D> UIUtils::AlphaBlend(const Texture2D& bottom, const Texture2D& top) {
  if (bottom.width() != top.width() || bottom.height() != top.height()) {
    Engine::Log::Error("AlphaBlend only works with two equal sized images");
    return nullptr;
  }
  const std::vector<Color32>& b = bottom.GetPixels32();
  const std::vector<Color32>& t = top.GetPixels32();
  std::vector<Color32> out(b.size());
  for (size_t i = 0; i < out.size(); ++i) {
    const double ta = t[i].a / 255.0, ba = b[i].a / 255.0;
    // The "over" rule for colours not multiplied by alpha. With both alphas at 0.5, the result is
    // 0.5 + 0.5 * 0.5 = 0.75, and the weights below are 2/3 for the top and 1/3 for the bottom.
    // Dividing by the combined alpha makes them add up to 1; without it, see-through areas would
    // darken.
    const double a = ta + (1 - ta) * ba;
    if (a <= 0) {
      out[i] = Color32(0, 0, 0, 0);  // nothing on either side: any colour would do
      continue;
    }
    const double wt = ta / a, wb = ba * (1 - ta) / a;
    out[i] = Color32(ToByte((t[i].r * wt + b[i].r * wb) / 255.0), ToByte((t[i].g * wt + b[i].g * wb) / 255.0),
                     ToByte((t[i].b * wt + b[i].b * wb) / 255.0), ToByte(a));
  }
  auto result = std::make_shared<Texture2D>(bottom.width(), bottom.height(), Engine::TextureFormat::RGBA32, true);
  result->SetPixels32(out);
  result->Apply();
  return result;
}

// Resamples a zone given in normalised source coordinates to the target size. Steps start at the
// zone's near edge and stop one short of the far edge: with x0 0.25, zw 0.5 and a width of 4, the
// columns sample 0.25, 0.375, 0.5 and 0.625.
std::shared_ptr<Texture2D> UIUtils::GetTextureZone(const Texture2D& source, float x0, float y0, float zw, float zh,
                                                   int targetWidth, int targetHeight) {
  auto result = std::make_shared<Texture2D>(targetWidth, targetHeight, source.format(), true);
  const int w = result->width(), h = result->height();
  std::vector<Color32> out(size_t(w) * size_t(h));
  for (int py = 0; py < h; ++py)
    for (int px = 0; px < w; ++px)
      out[size_t(py) * size_t(w) + size_t(px)] =
          source.GetPixelBilinear(x0 + zw * float(px) / float(w), y0 + zh * float(py) / float(h)).ToColor32();
  result->SetPixels32(out);
  result->Apply();
  return result;
}

bool UIUtils::WritePng(const Texture2D& texture, const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path parent = fs::path(path).parent_path();
  if (!parent.empty()) fs::create_directories(parent, ec);
  // A directory that already exists is no error, and a bare file name skips the creation and
  // leaves ec clear.
  if (ec) {
    Engine::Log::Error("Cannot create the directory " + parent.string() + ": " + ec.message());
    return false;
  }
  const std::vector<uint8_t> png = texture.EncodeToPNG();
  if (png.empty()) {
    Engine::Log::Error("Cannot encode the picture for " + path);
    return false;
  }
  std::string error;
  // TakeSnapShot counts on a failed write leaving the earlier snapshot in place, so this must not
  // become a plain overwrite.
  if (!Engine::WriteFileAtomically(path, std::string(png.begin(), png.end()), &error)) {
    Engine::Log::Error("Cannot write " + path + ": " + error);
    return false;
  }
  return true;
}
