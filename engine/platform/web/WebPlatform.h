#pragma once
// What the browser gives the game beyond the app loop: the page's query string as flags, the
// data directory kept in IndexedDB, links in a new tab, sharing through the Web Share API (or a
// download), vibration. Only the browser build has these.
#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

class WebPlatform {
public:
  // Where the page mounted the IndexedDB-backed directory before the game started.
  static constexpr const char* DataDirectory = "/data";

  // Routes open-URL and share to the page. Called once at start.
  static void Install();

  // The page address's query as command-line arguments: "?autoplay=1&seed=3&ar=1" gives
  // {"--autoplay", "1", "--seed", "3", "--ar"}; a flag without a value, or with "1" for a flag
  // that takes none, stands alone. Percent-escapes and '+' are decoded. Names that are not the
  // game's flags are left out (logged), so a link with a site's tracking tag still starts.
  static std::vector<std::string> QueryArguments(const std::string& query);
  static std::string PageQuery();

  static void Vibrate(int64_t milliseconds);

  // Once a frame, before the scene: hands the game what the page answered since the last
  // frame (the notification permission the player chose, the browser's storage decision).
  static void Poll();
  // How long the game waits for the player to answer the browser's notification prompt, which
  // a player may leave open: then it goes on as not granted (a later yes still takes effect).
  // Frames count too: the autoplay's fixed-length frames never give the page a turn to answer.
  static constexpr double PermissionWaitMilliseconds = 15000;
  static constexpr int PermissionWaitFrames = 480;

  // Main-thread time of the game's frames (the scene's work, not the browser's compositing):
  // the app loop records each one; the page's report reads the last and the running mean.
  static void RecordFrame(double milliseconds);
  static double LastFrameMilliseconds();
  static double MeanFrameMilliseconds();
  static int64_t FramesRecorded();
};

}  // namespace Engine
