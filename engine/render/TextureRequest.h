#pragma once
// The host's texture download. This platform serves "file://" addresses only: the file is read
// and decoded on a worker thread so a large picture never holds a frame, and the texture is
// made on the thread that polls (the main thread) once that work is done. A missing,
// unreadable or damaged file ends the request with an error, never with an empty texture.
//
// The rest of the address after "file://" is the path as it is, with no %-decoding: the game
// builds these addresses from its own paths.
#include <memory>
#include <string>
#include <thread>

namespace Engine {

class Texture2D;

class TextureRequest {
public:
  enum class Result { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };

  // Starts the download at once.
  static std::shared_ptr<TextureRequest> GetTexture(const std::string& url);

  // Waits for the worker when it is still reading; the result is dropped.
  ~TextureRequest();
  TextureRequest(const TextureRequest&) = delete;
  TextureRequest& operator=(const TextureRequest&) = delete;

  const std::string& url() const { return address; }
  // Polled on the main thread; the first call that finds the work done makes the texture.
  bool isDone();
  // InProgress until isDone() has returned true.
  Result result() const { return outcome; }
  bool failed() const { return outcome != Result::InProgress && outcome != Result::Success; }
  // Why it failed; empty otherwise.
  const std::string& error() const { return reason; }
  // The downloaded texture (its size is the image's), or null unless the result is Success.
  // The caller that takes it owns it.
  std::shared_ptr<Texture2D> texture() const { return downloaded; }

  // Largest file read; a snapshot is far below it.
  static constexpr long long MaxFileBytes = 256ll << 20;

private:
  struct Work;
  explicit TextureRequest(std::string url);
  // Reads and decodes the file into `work`; touches nothing else, so it may run on a worker.
  static void Load(const std::string& path, Work& work);
  // How the platform runs Load: desktop on a worker thread, the browser when first polled.
  void Start(const std::string& path);
  bool WorkDone();

  std::string address;
  std::shared_ptr<Work> work;
  std::thread worker;
  Result outcome = Result::InProgress;
  std::string reason;
  std::shared_ptr<Texture2D> downloaded;
};

}  // namespace Engine
