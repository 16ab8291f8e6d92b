#include "engine/render/TextureRequest.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/render/Texture2D.h"
#include "engine/render/TextureRequestWork.h"

namespace Engine {

namespace {
constexpr const char* kFileScheme = "file://";
}  // namespace

void TextureRequest::Load(const std::string& path, Work& work) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Only regular files: a pipe or device could block the worker for ever.
  const fs::file_status status = fs::status(path, ec);
  if (ec || !fs::is_regular_file(status)) {
    work.result = Result::ConnectionError;
    work.error = "Cannot open file " + path;
    return;
  }
  const auto size = fs::file_size(path, ec);
  // The size is checked before reading so that an oversized file is never pulled into memory. A
  // failed query sets `ec`, which is tested first and picks the message.
  if (ec || size > uintmax_t(MaxFileBytes)) {
    work.result = Result::ConnectionError;
    work.error = ec ? "Cannot read file " + path : "File too large: " + path;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that could not be opened has its fail bit set without the end-of-file bit, and is
  // caught here.
  if (!in.good() && !in.eof()) {
    work.result = Result::ConnectionError;
    work.error = "Cannot read file " + path;
    return;
  }
  std::string why;
  if (!Png::Decode(bytes, work.image, why)) {
    work.result = Result::DataProcessingError;
    work.error = "Cannot decode the image " + path + ": " + why;
    return;
  }
  work.result = Result::Success;
}

TextureRequest::TextureRequest(std::string url) : address(std::move(url)), work(std::make_shared<Work>()) {}

std::shared_ptr<TextureRequest> TextureRequest::GetTexture(const std::string& url) {
  std::shared_ptr<TextureRequest> request(new TextureRequest(url));
  if (url.rfind(kFileScheme, 0) != 0 || url.size() == std::char_traits<char>::length(kFileScheme)) {
    request->work->result = Result::ProtocolError;
    request->work->error = "Unsupported address " + url;
    // No worker is started here, so the flag is set by hand; otherwise isDone would wait for ever.
    request->work->finished = true;
    return request;
  }
  request->Start(url.substr(std::char_traits<char>::length(kFileScheme)));
  return request;
}

bool TextureRequest::isDone() {
  if (outcome != Result::InProgress) return true;
  if (!WorkDone()) return false;
  outcome = work->result;
  reason = work->error;
  if (outcome == Result::Success) {
    downloaded = std::make_shared<Texture2D>(work->image.width, work->image.height);
    downloaded->name = address;
    downloaded->SetPixels32(work->image.pixels);
    downloaded->Apply();
  }
  // The texture has its own copy by now, so the decoded pixels are released early.
  work->image = Image();
  return true;
}

}  // namespace Engine
