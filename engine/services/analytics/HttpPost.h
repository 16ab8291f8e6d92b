#pragma once
// A blocking HTTP POST of a JSON body through libcurl, loaded when first needed so the build
// never depends on it. Meant for worker threads: it can take as long as its time-out.
#include <string>

namespace Engine {

class HttpPost {
public:
  static bool Available();
  // True for a 2xx answer; otherwise `error` says what went wrong.
  static bool PostJson(const std::string& url, const std::string& body, long timeoutSeconds,
                       std::string* error = nullptr);
};

}  // namespace Engine
