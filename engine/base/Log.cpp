/*
 * Builds an entry from a level, a message and an optional object's name, and hands it to one
 * process-wide sink, or to stderr when that sink is empty. Info, Warning and Error go through
 * Write. LogCapture swaps in a sink that fills its own list and puts the old one back when
 * destroyed, so nested captures must end in the reverse order they began.
 */
#include "engine/base/Log.h"

#include <cstdio>

#include "engine/scene/Object.h"

namespace Engine {

namespace {
Log::Sink& CurrentSink() {
  static Log::Sink sink;
  return sink;
}
}  // namespace

const char* Log::LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

void Log::WriteToStderr(const LogEntry& entry) {
  if (entry.context.empty())
    std::fprintf(stderr, "[%s] %s\n", LevelName(entry.level), entry.message.c_str());
  else
    std::fprintf(stderr, "[%s] %s (%s)\n", LevelName(entry.level), entry.message.c_str(),
                 entry.context.c_str());
}

void Log::Write(LogLevel level, const std::string& message, const Object* context) {
  // The name goes into the entry's own string, so a kept entry does not depend on the object
  // living on.
  LogEntry entry{level, message, context ? context->name : std::string()};
  auto& sink = CurrentSink();
  if (sink)
    sink(entry);
  else
    WriteToStderr(entry);
}

void Log::Info(const std::string& m, const Object* c) { Write(LogLevel::Info, m, c); }
void Log::Warning(const std::string& m, const Object* c) { Write(LogLevel::Warning, m, c); }
void Log::Error(const std::string& m, const Object* c) { Write(LogLevel::Error, m, c); }

Log::Sink Log::SetSink(Sink sink) {
  // The move leaves the stored sink unspecified, so the assignment below must follow even when the
  // new sink is empty.
  auto previous = std::move(CurrentSink());
  CurrentSink() = std::move(sink);
  return previous;
}

LogCapture::LogCapture() {
  previous = Log::SetSink([this](const LogEntry& e) { entries.push_back(e); });
}

LogCapture::~LogCapture() { Log::SetSink(std::move(previous)); }

bool LogCapture::Contains(const std::string& text, LogLevel level) const {
  for (auto& e : entries)
    if (e.level == level && e.message.find(text) != std::string::npos) return true;
  return false;
}

bool LogCapture::Contains(const std::string& text) const { return Count(text) > 0; }

int LogCapture::Count(const std::string& text) const {
  int n = 0;
  for (auto& e : entries)
    if (e.message.find(text) != std::string::npos) ++n;
  return n;
}

}  // namespace Engine
