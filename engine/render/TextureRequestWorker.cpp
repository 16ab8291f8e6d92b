// Desktop: the file is read and decoded on a worker thread, so a large picture never holds a frame.
#include "engine/render/TextureRequest.h"
#include "engine/render/TextureRequestWork.h"

namespace Engine {

void TextureRequest::Start(const std::string& path) {
  // The worker holds its own share of `work`, which outlives the request if need be.
  std::shared_ptr<Work> shared = work;
  worker = std::thread([shared, path] {
    Load(path, *shared);
    shared->finished.store(true, std::memory_order_release);
  });
}

bool TextureRequest::WorkDone() {
  if (!work->finished.load(std::memory_order_acquire)) return false;
  if (worker.joinable()) worker.join();
  return true;
}

TextureRequest::~TextureRequest() {
  if (worker.joinable()) worker.join();
}

}  // namespace Engine
