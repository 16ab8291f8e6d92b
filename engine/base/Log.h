#pragma once
// The host's log: three levels, fixed sentences, stderr by default. Tests swap the sink to
// read what was logged.
#include <functional>
#include <string>
#include <vector>

namespace Engine {

class Object;

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
  LogLevel level;
  std::string message;
  std::string context;  // name of the object the message is about, or empty
};

class Log {
public:
  using Sink = std::function<void(const LogEntry&)>;

  static void Info(const std::string& message, const Object* context = nullptr);
  static void Warning(const std::string& message, const Object* context = nullptr);
  static void Error(const std::string& message, const Object* context = nullptr);
  static void Write(LogLevel level, const std::string& message, const Object* context = nullptr);

  // Replaces the sink; returns the previous one. An empty sink restores stderr.
  static Sink SetSink(Sink sink);
  static void WriteToStderr(const LogEntry& entry);
  static const char* LevelName(LogLevel level);
};

// Collects every log entry while alive (and still forwards nothing to stderr).
class LogCapture {
public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogEntry>& Entries() const { return entries; }
  bool Contains(const std::string& text, LogLevel level) const;
  bool Contains(const std::string& text) const;
  int Count(const std::string& text) const;
  void Clear() { entries.clear(); }

private:
  std::vector<LogEntry> entries;
  Log::Sink previous;
};

}  // namespace Engine
