#pragma once
// Where snapshots live on disk, reading one back, and the picture operations sharing needs.
// Not the toolkit's Kesto::Toolkit::UI::UIUtils: this one is the game's own file layout.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Engine {
class Texture2D;
}
class Level;

class UIUtils {
public:
  // "<persistent data>/snapshots".
  static std::string GetLevelSnapShotDirectory();
  // "<snapshot directory>/<level template name>.png".
  static std::string GetLevelSnapShotPath(const Level* level);
  static std::string GetLevelSnapShotPath(const std::string& levelName);
  // "<snapshot directory>/ShareTmp.png".
  static std::string GetTempSharePath();
  static constexpr std::string_view TempShareName = "ShareTmp";

  // The file name (without ".png") a level's snapshot goes under. A level name is designer
  // text: one that could leave the directory or that the file system would refuse (slashes,
  // control characters, only dots, empty, too long) is made safe, with a hash of the whole
  // name so two such names do not share a file; so is a name that would be the share
  // picture's. Plain names stay as they are.
  static std::string SnapshotFileName(const std::string& levelName);
  static constexpr size_t MaxFileNameBytes = 200;

  // The level's snapshot read fresh from its file, sized as the image; null when there is no
  // file or it cannot be read. The caller owns it.
  static std::shared_ptr<Engine::Texture2D> GetLevelSnapShotTexture(const Level* level);

  // `top` over `bottom` (source-over on straight alpha) as a new RGBA texture with mipmaps;
  // null, with an error logged, when the sizes differ. Neither input is changed.
  static std::shared_ptr<Engine::Texture2D> AlphaBlend(const Engine::Texture2D& bottom, const Engine::Texture2D& top);

  // The zone (x0, y0, zw, zh) of `source`, in normalised coordinates from the bottom-left,
  // resampled bilinearly to targetWidth x targetHeight, in the source's pixel format, with
  // mipmaps.
  static std::shared_ptr<Engine::Texture2D> GetTextureZone(const Engine::Texture2D& source, float x0, float y0,
                                                           float zw, float zh, int targetWidth, int targetHeight);

  // Creates the snapshot directory when missing and writes `texture` as a PNG to `path`,
  // replacing any earlier file whole. False with the reason logged.
  static bool WritePng(const Engine::Texture2D& texture, const std::string& path);
};
