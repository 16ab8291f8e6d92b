/*
 * Checks the analytics client from the call that adds an event to the line in its file and the
 * batch that reaches a server. A small HTTP server on the loopback plays the endpoint, and its
 * scripted statuses make a batch fail when a test wants it to. Sending is tried three ways: by
 * Flush, by the client's own worker, and through a transport whose timers and answers the test
 * releases by hand. The client, the clock and the data path are static, so the fixture sets the
 * path and clock before a test initialises the client and shuts the client down afterwards. Tests
 * that send are skipped where libcurl is not available.
 */
#include "engine/services/analytics/AnalyticsClient.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/assets/Archive.h"
#include "engine/base/DateTime.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/services/analytics/HttpPost.h"

namespace fs = std::filesystem;
using Engine::AnalyticsClient;
using Engine::Json;

namespace {

std::vector<Json> ReadLines(const std::string& path) {
  std::vector<Json> out;
  std::ifstream in(path);
  // The file holds one JSON document per line, so a line that is not complete JSON makes the parse
  // throw and the test fail.
  for (std::string line; std::getline(in, line);) out.push_back(Json::parse(line));
  return out;
}

// A one-thread HTTP server on the loopback that answers each request with the next status
// of its script (200 once the script is used up) and keeps the bodies it was sent.
class BatchServer {
public:
  explicit BatchServer(std::deque<int> script) : statuses(std::move(script)) {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address leaves the port at 0, so the system picks a free one; getsockname reads
    // it back below for Url.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    ::listen(fd, 4);
    // Started last, when the socket listens and the port is known, so the thread finds the server
    // ready.
    worker = std::thread([this] { Serve(); });
  }
  ~BatchServer() {
    // The order matters: stop is set first, then the shutdown wakes a thread blocked in accept,
    // whose error ends Serve, and the join waits for that. Without the join, destroying a running
    // std::thread would end the process.
    stop = true;
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
    worker.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/batch"; }
  std::vector<Json> Bodies() {
    // Returns a copy made under the lock, because the server thread may add a body while the test
    // reads.
    std::lock_guard lock(m);
    return bodies;
  }

private:
  void Serve() {
    while (!stop) {
      int c = ::accept(fd, nullptr, nullptr);
      if (c < 0) return;
      std::string req;
      char buf[4096];
      // Stays at npos until the end of the headers has been seen, then holds the full length of
      // the request. One recv may bring a part of the headers or headers and body together.
      size_t need = std::string::npos;
      while (need == std::string::npos || req.size() < need) {
        ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        req.append(buf, size_t(n));
        auto end = req.find("\r\n\r\n");
        if (need == std::string::npos && end != std::string::npos) {
          // The name, colon and space are 16 characters, so the number starts at cl + 16. Headers
          // ending at 120 with a Content-Length of 50 give 120 + 4 + 50 = 174 bytes. Without the
          // header the body counts as empty.
          auto cl = req.find("Content-Length: ");
          need = end + 4 + (cl == std::string::npos ? 0 : std::stoul(req.substr(cl + 16)));
        }
      }
      int status = 200;
      {
        std::lock_guard lock(m);
        if (!statuses.empty()) {
          status = statuses.front();
          statuses.pop_front();
        }
        // The body is stored before the reply goes out, so a client that has its answer can rely
        // on Bodies holding the request. Parsing without exceptions matters on this thread, where
        // an uncaught one would end the process.
        if (need != std::string::npos) bodies.push_back(Json::parse(req.substr(req.find("\r\n\r\n") + 4), nullptr, false));
      }
      // An empty body and a closed connection give one request per connection. MSG_NOSIGNAL keeps
      // a client that has already hung up from killing the test with SIGPIPE.
      std::string reply = "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
      ::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
      ::close(c);
    }
  }

  int fd = -1;
  int port = 0;
  std::atomic<bool> stop{false};
  // Guards statuses and bodies, which the server thread changes while a test may be asking for the
  // bodies.
  std::mutex m;
  std::deque<int> statuses;
  std::vector<Json> bodies;
  std::thread worker;
};

class AnalyticsClientTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("vermelo-analytics-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    Engine::Application::SetPersistentDataPath(dir.string());
    // A fixed clock lets the tests compare whole event lines, time included.
    Engine::DateTime::SetClock([] { return Engine::DateTime::FromCivil(2026, 2, 3, 4, 5, 6); });
  }
  void TearDown() override {
    // The client is shut down while its folder still exists. A test's own BatchServer is a local
    // and is already gone by now.
    AnalyticsClient::Shutdown();
    Engine::DateTime::SetClock({});
    fs::remove_all(dir);
  }
  fs::path dir;
};

TEST_F(AnalyticsClientTest, EachEventIsOneLineWithItsTimeKindAndFields) {
  Engine::LogCapture cap;
  AnalyticsClient::AddDesignEvent("too_early");
  EXPECT_TRUE(cap.Contains("before the client was initialised", Engine::LogLevel::Warning));
  AnalyticsClient::Initialize();
  AnalyticsClient::AddProgressionEvent(Engine::ProgressionStatus::Start, "game", "Duck");
  AnalyticsClient::AddDesignEvent("CompletedLevelCount", 4.0);
  AnalyticsClient::AddDesignEvent("plain");
  AnalyticsClient::AddResourceEvent(Engine::ResourceFlow::Sink, "Gems", 300, "LevelGroup", "Outdoors");
  // Read while the client is still running, so an event must be in the file by the time the call
  // that adds it returns.
  std::vector<Json> lines = ReadLines((dir / "analytics" / "events.jsonl").string());
  // Four lines for five calls: the event added before Initialize is dropped with a warning. An
  // event without a value has no value key.
  std::vector<Json> expected = {
      Json::parse(R"({"time":"2026-02-03 04:05:06","kind":"progression","fields":)"
                  R"({"status":"Start","progression01":"game","progression02":"Duck"}})"),
      Json::parse(R"({"time":"2026-02-03 04:05:06","kind":"design","fields":{"eventId":"CompletedLevelCount","value":4.0}})"),
      Json::parse(R"({"time":"2026-02-03 04:05:06","kind":"design","fields":{"eventId":"plain"}})"),
      Json::parse(R"({"time":"2026-02-03 04:05:06","kind":"resource","fields":)"
                  R"({"flow":"Sink","currency":"Gems","amount":300.0,"itemType":"LevelGroup","itemId":"Outdoors"}})")};
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(AnalyticsClient::UnsentCount(), 0u);  // no endpoint: nothing waits to be sent
}

TEST_F(AnalyticsClientTest, AFailedBatchIsKeptAndSentWithTheNextOne) {
  if (!Engine::HttpPost::Available()) GTEST_SKIP() << "libcurl.so.4 is not installed";
  // The first request is answered with 500 and later ones with 200.
  BatchServer server({500});
  Engine::AnalyticsSettings settings;
  settings.endpoint = server.Url();
  settings.sendInterval = 3600;  // only Flush sends here
  AnalyticsClient::Configure(settings);
  AnalyticsClient::Initialize();
  AnalyticsClient::ConfigureBuild("0.1");
  AnalyticsClient::AddDesignEvent("a");
  AnalyticsClient::AddDesignEvent("b");
  Engine::LogCapture cap;
  EXPECT_FALSE(AnalyticsClient::Flush());
  EXPECT_TRUE(cap.Contains("kept for the next try", Engine::LogLevel::Warning));
  EXPECT_EQ(AnalyticsClient::UnsentCount(), 2u);
  AnalyticsClient::AddDesignEvent("c");
  EXPECT_TRUE(AnalyticsClient::Flush());
  EXPECT_EQ(AnalyticsClient::UnsentCount(), 0u);
  std::vector<Json> bodies = server.Bodies();
  // The refused request held a and b. The second holds a, b and c, so the kept events go ahead of
  // the new one in their old order.
  ASSERT_EQ(bodies.size(), 2u);
  const Json& sent = bodies[1];
  EXPECT_EQ(sent["build"], "0.1");
  ASSERT_EQ(sent["events"].size(), 3u);
  EXPECT_EQ(sent["events"][0]["fields"]["eventId"], "a");
  EXPECT_EQ(sent["events"][2]["fields"]["eventId"], "c");
}

TEST_F(AnalyticsClientTest, TheWorkerSendsWithoutBeingAsked) {
  if (!Engine::HttpPost::Available()) GTEST_SKIP() << "libcurl.so.4 is not installed";
  BatchServer server({});
  Engine::AnalyticsSettings settings;
  settings.endpoint = server.Url();
  settings.sendInterval = 0.05;
  AnalyticsClient::Configure(settings);
  AnalyticsClient::Initialize();
  AnalyticsClient::AddProgressionEvent(Engine::ProgressionStatus::Complete, "level", "Duck");
  // Polls for up to 200 * 25 ms = 5 s and stops at the first body, so a slow machine gets time and
  // a fast one does not wait.
  for (int i = 0; i < 200 && server.Bodies().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  ASSERT_EQ(server.Bodies().size(), 1u);
  EXPECT_EQ(server.Bodies()[0]["events"][0]["fields"]["progression02"], "Duck");
}

// A platform transport (a browser page's fetch and timers) keeps the worker's batching and
// retries: here its requests go through libcurl to the loopback server, and its timers run
// when the test says, so every step is seen.
TEST_F(AnalyticsClientTest, ATransportSendsBatchesOnItsTicksAndRetriesAFailedOne) {
  if (!Engine::HttpPost::Available()) GTEST_SKIP() << "libcurl.so.4 is not installed";
  BatchServer server({500});
  // Delays and callbacks the client asked for. Nothing runs them until tick does.
  std::vector<std::pair<double, std::function<void()>>> timers;
  std::vector<Engine::AnalyticsTransport::Done> answers;  // requests still out
  Engine::AnalyticsTransport transport;
  transport.post = [&](const std::string& url, const std::string& body, long timeout,
                       Engine::AnalyticsTransport::Done done) {
    std::string error;
    // The request is made at once, inside post, but its result is held in answers. To the client
    // it is still out until the test calls answer.
    const bool ok = Engine::HttpPost::PostJson(url, body, timeout, &error);
    // The stored call ignores its arguments and passes on the real result, so the true given by
    // answer does not turn a 500 into a success.
    answers.push_back([ok, error, done = std::move(done)](bool, const std::string&) { done(ok, error); });
  };
  transport.after = [&](double seconds, std::function<void()> run) { timers.emplace_back(seconds, std::move(run)); };
  auto tick = [&] {
    ASSERT_EQ(timers.size(), 1u) << "one timer at a time";
    // The callback is moved out and the list cleared before it runs, because it may add the next
    // timer to the same list. answer does the same with requests.
    auto run = std::move(timers.front().second);
    timers.clear();
    run();
  };
  auto answer = [&] {
    ASSERT_EQ(answers.size(), 1u) << "one request out at a time";
    auto done = std::move(answers.front());
    answers.clear();
    done(true, "");
  };
  AnalyticsClient::UseTransport(transport);
  Engine::AnalyticsSettings settings;
  settings.endpoint = server.Url();
  settings.sendInterval = 20;
  // With two events to a batch, a, b and c need two requests: a with b, then c.
  settings.maxBatch = 2;
  AnalyticsClient::Configure(settings);
  AnalyticsClient::Initialize();
  ASSERT_EQ(timers.size(), 1u);
  EXPECT_EQ(timers.front().first, 20);
  tick();  // nothing waits: only the next timer
  EXPECT_TRUE(server.Bodies().empty());
  for (const char* id : {"a", "b", "c"}) AnalyticsClient::AddDesignEvent(id);

  Engine::LogCapture cap;
  tick();  // a and b, refused by the server
  EXPECT_TRUE(timers.empty()) << "the next tick waits for the answer";
  answer();
  EXPECT_TRUE(cap.Contains("kept for the next try", Engine::LogLevel::Warning));
  // The two refused events and c, which has not been sent yet.
  EXPECT_EQ(AnalyticsClient::UnsentCount(), 3u);
  tick();  // a and b again
  answer();
  tick();  // c
  answer();
  EXPECT_EQ(AnalyticsClient::UnsentCount(), 0u);
  std::vector<Json> bodies = server.Bodies();
  // The refused batch, the same batch again, then c. The retry keeps the events and their order.
  ASSERT_EQ(bodies.size(), 3u);
  EXPECT_EQ(bodies[0]["events"], bodies[1]["events"]);
  ASSERT_EQ(bodies[1]["events"].size(), 2u);
  EXPECT_EQ(bodies[2]["events"][0]["fields"]["eventId"], "c");

  // Flush cannot wait in a page: it sends now and says whether anything still waits.
  AnalyticsClient::AddDesignEvent("d");
  // d is posted at once, but its answer is still out, so Flush says false. Once answered, a second
  // Flush has nothing to wait for and says true.
  EXPECT_FALSE(AnalyticsClient::Flush());
  answer();
  EXPECT_EQ(AnalyticsClient::UnsentCount(), 0u);
  EXPECT_TRUE(AnalyticsClient::Flush());
  // The timer was already pending when Flush sent, and the answer to that request must not add a
  // second beside it.
  ASSERT_EQ(timers.size(), 1u) << "the ticks go on";

  // After a shutdown a late timer does nothing.
  auto late = std::move(timers.front().second);
  AnalyticsClient::Shutdown();
  late();
  EXPECT_TRUE(answers.empty());
}

}  // namespace
