// The browser build has no worker threads: the file (in the page's memory file system, so
// reading it never waits on a disk) is read and decoded when the request is first polled,
// never inside GetTexture, so callers see the same asynchronous shape as on desktop.
#include "engine/render/TextureRequest.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/render/Png.h"
#include "engine/render/Texture2D.h"

namespace Engine {

struct TextureRequest::Work {
  std::atomic<bool> finished{false};
  Result result = Result::InProgress;
  std::string error;
  Image image;
};

namespace {
constexpr const char* kFileScheme = "file://";

void Load(const std::string& path, TextureRequest::Result& result, std::string& error, Image& image) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Only regular files: a pipe or device could block the worker for ever.
  const fs::file_status status = fs::status(path, ec);
  if (ec || !fs::is_regular_file(status)) {
    result = TextureRequest::Result::ConnectionError;
    error = "Cannot open file " + path;
    return;
  }
  const auto size = fs::file_size(path, ec);
  if (ec || size > uintmax_t(TextureRequest::MaxFileBytes)) {
    result = TextureRequest::Result::ConnectionError;
    error = ec ? "Cannot read file " + path : "File too large: " + path;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) {
    result = TextureRequest::Result::ConnectionError;
    error = "Cannot read file " + path;
    return;
  }
  std::string why;
  if (!Png::Decode(bytes, image, why)) {
    result = TextureRequest::Result::DataProcessingError;
    error = "Cannot decode the image " + path + ": " + why;
    return;
  }
  result = TextureRequest::Result::Success;
}
}  // namespace

TextureRequest::TextureRequest(std::string url) : address(std::move(url)), work(std::make_shared<Work>()) {}

std::shared_ptr<TextureRequest> TextureRequest::GetTexture(const std::string& url) {
  std::shared_ptr<TextureRequest> request(new TextureRequest(url));
  if (url.rfind(kFileScheme, 0) != 0 || url.size() == std::char_traits<char>::length(kFileScheme)) {
    request->work->result = Result::ProtocolError;
    request->work->error = "Unsupported address " + url;
    request->work->finished = true;
    return request;
  }
  return request;
}

TextureRequest::~TextureRequest() = default;

bool TextureRequest::isDone() {
  if (outcome != Result::InProgress) return true;
  if (!work->finished.load(std::memory_order_acquire)) {
    Load(address.substr(std::char_traits<char>::length(kFileScheme)), work->result, work->error, work->image);
    work->finished = true;
  }
  outcome = work->result;
  reason = work->error;
  if (outcome == Result::Success) {
    downloaded = std::make_shared<Texture2D>(work->image.width, work->image.height);
    downloaded->name = address;
    downloaded->SetPixels32(work->image.pixels);
    downloaded->Apply();
  }
  work->image = Image();
  return true;
}

}  // namespace Engine
