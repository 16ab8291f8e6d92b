/*
 * Sends one JSON body over HTTP and waits for the answer, calling libcurl through function
 * pointers found at run time. The first call to either public method loads the library and fills
 * one shared table, which later calls only read. Each post makes, sets up, runs and frees its own
 * easy handle, so posts on different threads share no request state.
 */
#include "engine/services/analytics/HttpPost.h"

#include <dlfcn.h>

#include <cstddef>
#include <mutex>

namespace Engine {

namespace {

// libcurl's stable ABI: option numbers are the type base plus the option's index.
constexpr int kOptUrl = 10002;
constexpr int kOptPostFields = 10015;
constexpr int kOptHttpHeader = 10023;
constexpr int kOptWriteFunction = 20011;
constexpr int kOptTimeout = 13;
constexpr int kOptConnectTimeout = 78;
constexpr int kOptNoSignal = 99;
constexpr int kOptPostFieldSize = 60;
constexpr int kInfoResponseCode = 0x200002;
constexpr long kGlobalDefault = 3;

struct Slist;
using GlobalInit = int (*)(long);
using EasyInit = void* (*)();
using EasySetopt = int (*)(void*, int, ...);
using EasyPerform = int (*)(void*);
using EasyGetinfo = int (*)(void*, int, ...);
using EasyCleanup = void (*)(void*);
using EasyStrerror = const char* (*)(int);
using SlistAppend = Slist* (*)(Slist*, const char*);
using SlistFreeAll = void (*)(Slist*);

// Test `ok` before using a pointer: it turns true only when every function was found and the
// global set-up returned 0, so a partly filled table still counts as unavailable.
struct Curl {
  bool ok = false;
  EasyInit init = nullptr;
  EasySetopt setopt = nullptr;
  EasyPerform perform = nullptr;
  EasyGetinfo getinfo = nullptr;
  EasyCleanup cleanup = nullptr;
  EasyStrerror strerror = nullptr;
  SlistAppend append = nullptr;
  SlistFreeAll freeAll = nullptr;
};

const Curl& Library() {
  static Curl curl;
  static std::once_flag once;
  std::call_once(once, [] {
    // A failed load is final for the process, since call_once does not run this again. The handle
    // stays open because the pointers below lead into the library.
    void* h = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!h) return;
    auto globalInit = reinterpret_cast<GlobalInit>(dlsym(h, "curl_global_init"));
    curl.init = reinterpret_cast<EasyInit>(dlsym(h, "curl_easy_init"));
    curl.setopt = reinterpret_cast<EasySetopt>(dlsym(h, "curl_easy_setopt"));
    curl.perform = reinterpret_cast<EasyPerform>(dlsym(h, "curl_easy_perform"));
    curl.getinfo = reinterpret_cast<EasyGetinfo>(dlsym(h, "curl_easy_getinfo"));
    curl.cleanup = reinterpret_cast<EasyCleanup>(dlsym(h, "curl_easy_cleanup"));
    curl.strerror = reinterpret_cast<EasyStrerror>(dlsym(h, "curl_easy_strerror"));
    curl.append = reinterpret_cast<SlistAppend>(dlsym(h, "curl_slist_append"));
    curl.freeAll = reinterpret_cast<SlistFreeAll>(dlsym(h, "curl_slist_free_all"));
    if (!globalInit || !curl.init || !curl.setopt || !curl.perform || !curl.getinfo || !curl.cleanup ||
        !curl.strerror || !curl.append || !curl.freeAll)
      return;
    // Once, before any thread uses it: libcurl's global set-up is not thread-safe.
    curl.ok = globalInit(kGlobalDefault) == 0;
  });
  return curl;
}

// Without a write callback libcurl prints the answer to stdout; returning less than size * count
// would abort the transfer.
size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

}  // namespace

bool HttpPost::Available() { return Library().ok; }

bool HttpPost::PostJson(const std::string& url, const std::string& body, long timeoutSeconds, std::string* error) {
  const Curl& c = Library();
  if (!c.ok) {
    if (error) *error = "libcurl is not available";
    return false;
  }
  void* easy = c.init();
  if (!easy) {
    if (error) *error = "libcurl could not start a request";
    return false;
  }
  Slist* headers = c.append(nullptr, "Content-Type: application/json");
  c.setopt(easy, kOptUrl, url.c_str());
  c.setopt(easy, kOptHttpHeader, headers);
  c.setopt(easy, kOptPostFieldSize, long(body.size()));
  // libcurl keeps this pointer without copying the text, so `body` must stay unchanged until
  // perform returns.
  c.setopt(easy, kOptPostFields, body.c_str());
  c.setopt(easy, kOptWriteFunction, &Discard);
  c.setopt(easy, kOptTimeout, timeoutSeconds);
  c.setopt(easy, kOptConnectTimeout, timeoutSeconds);
  c.setopt(easy, kOptNoSignal, 1L);  // no SIGALRM for time-outs in a threaded program
  const int rc = c.perform(easy);
  long status = 0;
  if (rc == 0) c.getinfo(easy, kInfoResponseCode, &status);
  c.cleanup(easy);
  // The request refers to this list, so it is freed only after the handle is gone.
  c.freeAll(headers);
  if (rc != 0) {
    if (error) *error = c.strerror(rc);
    return false;
  }
  // Redirects are not followed by default, so 204 succeeds while 302 fails.
  if (status < 200 || status >= 300) {
    if (error) *error = "the server answered " + std::to_string(status);
    return false;
  }
  return true;
}

}  // namespace Engine
