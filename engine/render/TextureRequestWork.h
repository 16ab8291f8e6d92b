#pragma once
// What a texture request's loading fills in, shared by the request and whoever runs the load.
#include <atomic>
#include <string>

#include "engine/render/Png.h"
#include "engine/render/TextureRequest.h"

namespace Engine {

struct TextureRequest::Work {
  std::atomic<bool> finished{false};
  Result result = Result::InProgress;
  std::string error;
  Image image;
};

}  // namespace Engine
