#pragma once
// What the game asks of the platform: where data lives, which platform this is, frame rate,
// opening links. Set up once by the app (or a test) before the game runs.
#include <cstdint>
#include <functional>
#include <string>

namespace Engine {

enum class RuntimePlatform { LinuxPlayer, WindowsPlayer, OSXPlayer, Android, IPhonePlayer };

class Application {
public:
  static const std::string& persistentDataPath();
  // Creates the directory if needed. Throws std::runtime_error when it cannot be created.
  static void SetPersistentDataPath(const std::string& path);
  // $XDG_DATA_HOME/vermelo, else ~/.local/share/vermelo.
  static std::string DefaultPersistentDataPath();

  static RuntimePlatform platform();
  static void SetPlatform(RuntimePlatform p);  // tests and platform-specific paths
  static const char* PlatformName(RuntimePlatform p);

  static bool isEditor() { return false; }
  static bool isPlaying() { return playing(); }
  static void SetPlaying(bool p) { playing() = p; }

  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);

  static bool headless();
  static void SetHeadless(bool h);

  // Whether the platform may clear the saved data on its own (a browser that refused the page
  // persistent storage), so the settings can say so. Never on the desktop.
  static bool storageMayBeCleared();
  static void SetStorageMayBeCleared(bool mayBe);

  // Opens a link in the system's handler (xdg-open, no shell involved). Headless, or when a
  // handler is installed with SetUrlHandler, the link goes there instead. Returns false when
  // the link was refused (not http/https or a store address: market, itms, itms-apps) or
  // nothing could open it.
  static bool OpenURL(const std::string& url);
  using UrlHandler = std::function<void(const std::string&)>;
  static UrlHandler SetUrlHandler(UrlHandler handler);
  static bool IsSafeUrl(const std::string& url);

  static void Quit() { quitRequested() = true; }
  static bool& quitRequested() {
    static bool q = false;
    return q;
  }

private:
  static bool& playing() {
    static bool p = true;
    return p;
  }
};

}  // namespace Engine
