#pragma once
// The analytics service's client: progression, design and resource events. Every event is
// appended as one JSON line {"time", "kind", "fields"} to analytics/events.jsonl in the data
// directory. With an endpoint set, events are also sent in batches over HTTP from a worker
// thread (or the platform's transport), so sending never holds up a frame; a batch that fails
// waits for the next try.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Engine {

enum class ProgressionStatus : int32_t { Start = 1, Complete = 2, Fail = 3 };
enum class ResourceFlow : int32_t { Source = 1, Sink = 2 };

struct AnalyticsSettings {
  std::string endpoint;        // http(s) address receiving batches; empty sends nothing
  double sendInterval = 20.0;  // seconds between sends
  size_t maxBatch = 100;       // events per request
  size_t maxKept = 5000;       // unsent events kept while the endpoint fails; the oldest go first
};

// How a platform that cannot give the sender a thread of its own (a browser page) sends: `post`
// starts one request and calls `done` on the main thread when it ended, `after` calls `run` on
// the main thread some seconds later. Batches, their size, the kept limit and the retry of a
// failed batch are the worker's.
struct AnalyticsTransport {
  using Done = std::function<void(bool ok, const std::string& error)>;
  using Post = std::function<void(const std::string& url, const std::string& body, long timeoutSeconds, Done done)>;
  Post post;
  std::function<void(double seconds, std::function<void()> run)> after;
};

class AnalyticsClient {
public:
  // Takes effect at the next Initialize; an empty transport is the worker thread with libcurl.
  static void UseTransport(AnalyticsTransport transport);
  // Takes effect at the next Initialize.
  static void Configure(const AnalyticsSettings& settings);
  static void Initialize();
  static bool IsInitialized();
  // The build every batch reports.
  static void ConfigureBuild(const std::string& build);
  static const std::string& Build();

  static void AddProgressionEvent(ProgressionStatus status, const std::string& progression01,
                                  const std::string& progression02 = {});
  static void AddDesignEvent(const std::string& eventId, std::optional<double> value = std::nullopt);
  static void AddResourceEvent(ResourceFlow flow, const std::string& currency, double amount,
                               const std::string& itemType, const std::string& itemId);

  // Events waiting to be sent (0 without an endpoint).
  static size_t UnsentCount();
  // Sends what waits now and waits for the answer (exit, tests). False when it failed; with a
  // transport, which cannot wait, it starts the next send and is false while events wait.
  static bool Flush();
  // Stops the sender and forgets the settings; Initialize starts again.
  static void Shutdown();

  static std::string EventsPath();
  static const char* StatusName(ProgressionStatus status);
  static const char* FlowName(ResourceFlow flow);
};

}  // namespace Engine
