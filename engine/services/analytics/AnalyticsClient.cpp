#include "engine/services/analytics/AnalyticsClient.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

#include "engine/assets/Archive.h"
#include "engine/base/DateTime.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/services/analytics/HttpPost.h"

namespace Engine {

namespace {

constexpr long kTimeoutSeconds = 10;

struct State {
  std::mutex m;  // guards everything below but `sending`
  std::condition_variable wake;
  AnalyticsSettings settings;
  AnalyticsSettings active;  // the settings Initialize took
  bool initialized = false;
  bool stop = false;
  std::string build;
  std::deque<Json> unsent;
  std::string workerWarning;  // the log is the main thread's: the worker leaves it here
  std::thread worker;
  std::mutex sending;  // one request at a time, from the worker or Flush
  AnalyticsTransport transport;  // the one UseTransport set
  AnalyticsTransport activeTransport;  // the one Initialize took; its post set: no worker
  uint64_t generation = 0;  // bumped by Shutdown: the transport's late calls find it changed
  bool posting = false;  // a transport request is out
  bool tickAfterPost = false;  // and when it ends the next tick is scheduled

  ~State() { StopWorker(); }
  void StopWorker() {
    {
      std::lock_guard lock(m);
      stop = true;
    }
    wake.notify_all();
    if (worker.joinable()) worker.join();
    stop = false;
  }
};

State& S() {
  static State s;
  return s;
}

// The batch at the front of the queue, under s.m; false when nothing waits to be sent.
bool TakeBatch(State& s, std::string& url, std::string& body, size_t& count) {
  if (s.unsent.empty() || s.active.endpoint.empty()) return false;
  url = s.active.endpoint;
  Json b = Json::object();
  b["build"] = s.build;
  Json events = Json::array();
  count = std::min(s.unsent.size(), std::max<size_t>(1, s.active.maxBatch));
  for (size_t i = 0; i < count; ++i) events.push_back(s.unsent[i]);
  b["events"] = std::move(events);
  body = b.dump();
  return true;
}

std::string NotSent(size_t count, const std::string& error) {
  return "Analytics batch of " + std::to_string(count) + " events not sent (" + error + "); kept for the next try";
}

// The batch arrived, under s.m: it leaves the queue. Events dropped for room while it was sent
// were the oldest: only what is still there goes.
void Sent(State& s, size_t count) {
  count = std::min(count, s.unsent.size());
  s.unsent.erase(s.unsent.begin(), s.unsent.begin() + long(count));
}

// Sends one batch from the front of the queue; it leaves the queue only once it arrived.
bool SendBatch(State& s, bool fromWorker) {
  std::lock_guard sendLock(s.sending);
  std::string url, body;
  size_t count = 0;
  {
    std::lock_guard lock(s.m);
    if (!TakeBatch(s, url, body, count)) return true;
  }
  std::string error;
  if (!HttpPost::PostJson(url, body, kTimeoutSeconds, &error)) {
    if (fromWorker) {
      std::lock_guard lock(s.m);
      s.workerWarning = NotSent(count, error);
    } else {
      Log::Warning(NotSent(count, error));
    }
    return false;
  }
  std::lock_guard lock(s.m);
  Sent(s, count);
  return true;
}

// With a transport everything runs on the main thread: one request out at a time, the next
// one an interval after the last ended (or after a quiet interval).
void ScheduleTick(State& s);

void PostNext(State& s, bool thenTick) {
  std::string url, body;
  size_t count = 0;
  AnalyticsTransport::Post post;
  uint64_t generation = 0;
  {
    std::lock_guard lock(s.m);
    if (s.posting) {
      s.tickAfterPost |= thenTick;  // the request out schedules the next tick when it ends
      return;
    }
    if (TakeBatch(s, url, body, count)) {
      s.posting = true;
      s.tickAfterPost = thenTick;
      post = s.activeTransport.post;
      generation = s.generation;
    }
  }
  if (!post) {
    if (thenTick) ScheduleTick(s);
    return;
  }
  // Outside the lock: a transport may answer at once.
  post(url, body, kTimeoutSeconds, [generation, count](bool ok, const std::string& error) {
    State& st = S();
    bool tick;
    {
      std::lock_guard lock(st.m);
      if (st.generation != generation) return;  // shut down since: the queue is gone
      st.posting = false;
      tick = st.tickAfterPost;
      if (ok) Sent(st, count);
    }
    if (!ok) Log::Warning(NotSent(count, error));
    if (tick) ScheduleTick(st);
  });
}

void ScheduleTick(State& s) {
  double interval;
  uint64_t generation;
  {
    std::lock_guard lock(s.m);
    if (!s.initialized || !s.activeTransport.after) return;
    interval = std::max(0.05, s.active.sendInterval);
    generation = s.generation;
  }
  s.activeTransport.after(interval, [generation] {
    State& st = S();
    {
      std::lock_guard lock(st.m);
      if (st.generation != generation || !st.initialized) return;
    }
    PostNext(st, true);
  });
}

void WorkerLoop(State* s) {
  std::unique_lock lock(s->m);
  while (!s->stop) {
    const auto interval = std::chrono::duration<double>(std::max(0.05, s->active.sendInterval));
    s->wake.wait_for(lock, interval, [&] { return s->stop; });
    if (s->stop) break;
    if (s->unsent.empty()) continue;
    lock.unlock();
    SendBatch(*s, true);
    lock.lock();
  }
}

void Append(const std::string& line) {
  namespace fs = std::filesystem;
  const std::string& dataDir = Application::persistentDataPath();
  if (dataDir.empty()) return;
  std::error_code ec;
  fs::create_directories(fs::path(dataDir) / "analytics", ec);
  const std::string path = AnalyticsClient::EventsPath();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    Log::Error("Cannot open " + path + ": " + std::strerror(errno));
    return;
  }
  // One write per line: a line is never split by another writer.
  const char* p = line.data();
  size_t left = line.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      Log::Error("Cannot append to " + path + ": " + std::strerror(errno));
      break;
    }
    p += n;
    left -= size_t(n);
  }
  ::close(fd);
}

void Record(const char* kind, Json fields) {
  State& s = S();
  Json event = Json::object();
  event["time"] = DateTime::ToString(DateTime::Now());
  event["kind"] = kind;
  event["fields"] = std::move(fields);
  std::string workerWarning;
  {
    std::lock_guard lock(s.m);
    workerWarning.swap(s.workerWarning);
    if (!s.initialized) {
      Log::Warning(std::string("Analytics ") + kind + " event before the client was initialised; dropped");
      return;
    }
    if (!s.active.endpoint.empty()) {
      s.unsent.push_back(event);
      while (s.unsent.size() > std::max<size_t>(1, s.active.maxKept)) s.unsent.pop_front();
    }
  }
  if (!workerWarning.empty()) Log::Warning(workerWarning);
  Append(event.dump() + "\n");
}

}  // namespace

const char* AnalyticsClient::StatusName(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Start: return "Start";
    case ProgressionStatus::Complete: return "Complete";
    case ProgressionStatus::Fail: return "Fail";
  }
  return "Undefined";
}

const char* AnalyticsClient::FlowName(ResourceFlow flow) {
  switch (flow) {
    case ResourceFlow::Source: return "Source";
    case ResourceFlow::Sink: return "Sink";
  }
  return "Undefined";
}

std::string AnalyticsClient::EventsPath() {
  return (std::filesystem::path(Application::persistentDataPath()) / "analytics" / "events.jsonl").string();
}

void AnalyticsClient::Configure(const AnalyticsSettings& settings) {
  std::lock_guard lock(S().m);
  S().settings = settings;
}

void AnalyticsClient::UseTransport(AnalyticsTransport transport) {
  std::lock_guard lock(S().m);
  S().transport = std::move(transport);
}

void AnalyticsClient::Initialize() {
  State& s = S();
  std::unique_lock lock(s.m);
  if (s.initialized) return;
  s.active = s.settings;
  s.initialized = true;
  if (s.active.endpoint.empty()) return;
  if (s.transport.post && s.transport.after) {
    s.activeTransport = s.transport;
    lock.unlock();
    ScheduleTick(s);
    return;
  }
  if (!HttpPost::Available()) {
    Log::Warning("Analytics endpoint set but libcurl is not available; events are only written to the file");
    s.active.endpoint.clear();
    return;
  }
  s.worker = std::thread(WorkerLoop, &s);
}

bool AnalyticsClient::IsInitialized() {
  std::lock_guard lock(S().m);
  return S().initialized;
}

void AnalyticsClient::ConfigureBuild(const std::string& build) {
  std::lock_guard lock(S().m);
  S().build = build;
}

const std::string& AnalyticsClient::Build() { return S().build; }

void AnalyticsClient::AddProgressionEvent(ProgressionStatus status, const std::string& progression01,
                                          const std::string& progression02) {
  Json f = Json::object();
  f["status"] = StatusName(status);
  f["progression01"] = progression01;
  if (!progression02.empty()) f["progression02"] = progression02;
  Record("progression", std::move(f));
}

void AnalyticsClient::AddDesignEvent(const std::string& eventId, std::optional<double> value) {
  Json f = Json::object();
  f["eventId"] = eventId;
  if (value) f["value"] = *value;
  Record("design", std::move(f));
}

void AnalyticsClient::AddResourceEvent(ResourceFlow flow, const std::string& currency, double amount,
                                       const std::string& itemType, const std::string& itemId) {
  Json f = Json::object();
  f["flow"] = FlowName(flow);
  f["currency"] = currency;
  f["amount"] = amount;
  f["itemType"] = itemType;
  f["itemId"] = itemId;
  Record("resource", std::move(f));
}

size_t AnalyticsClient::UnsentCount() {
  std::lock_guard lock(S().m);
  return S().unsent.size();
}

bool AnalyticsClient::Flush() {
  State& s = S();
  bool transport;
  {
    std::lock_guard lock(s.m);
    transport = bool(s.activeTransport.post);
  }
  if (transport) {
    // A page cannot wait for the answer: the next batch goes now, the rest with the ticks.
    PostNext(s, false);
    std::lock_guard lock(s.m);
    return s.unsent.empty();
  }
  while (true) {
    {
      std::lock_guard lock(s.m);
      if (s.unsent.empty() || s.active.endpoint.empty()) return true;
    }
    if (!SendBatch(s, false)) return false;
  }
}

void AnalyticsClient::Shutdown() {
  State& s = S();
  s.StopWorker();
  std::lock_guard lock(s.m);
  ++s.generation;
  s.posting = s.tickAfterPost = false;
  s.activeTransport = AnalyticsTransport{};
  s.transport = AnalyticsTransport{};
  s.initialized = false;
  s.unsent.clear();
  s.settings = AnalyticsSettings{};
  s.active = AnalyticsSettings{};
  s.build.clear();
  s.workerWarning.clear();
}

}  // namespace Engine
