// The browser build has no worker threads: the file (in the page's memory file system, so
// reading it never waits on a disk) is read and decoded when the request is first polled,
// never inside GetTexture, so callers see the same asynchronous shape as on desktop.
#include "engine/render/TextureRequest.h"
#include "engine/render/TextureRequestWork.h"

namespace Engine {

void TextureRequest::Start(const std::string&) {}

bool TextureRequest::WorkDone() {
  if (!work->finished.load(std::memory_order_acquire)) {
    Load(address.substr(std::char_traits<char>::length("file://")), *work);
    work->finished = true;
  }
  return true;
}

TextureRequest::~TextureRequest() = default;

}  // namespace Engine
