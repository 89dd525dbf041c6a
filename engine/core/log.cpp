// Log sinks: the console (stderr) and whatever tests or the trace writer add.
#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace curbside {
namespace {

// Sends each log line to stderr and to a list of registered callbacks. One process-wide LogState,
// built on the first call to state(), holds the sinks, the next id and the console settings, and
// its fields are read and written under its mutex. LogCapture is a client of the same state: it
// registers a sink that stores lines and puts the console switch back when it ends.
struct LogState {
  std::mutex mutex;
  std::vector<std::pair<int, Log::Sink>> sinks;
  int nextId = 1;
  bool console = true;
  LogLevel consoleLevel = LogLevel::info;
};

LogState& state() {
  static LogState s;
  return s;
}

}  // namespace

std::string_view toString(LogLevel level) {
  switch (level) {
    case LogLevel::debug:
      return "debug";
    case LogLevel::info:
      return "info";
    case LogLevel::warning:
      return "warning";
    case LogLevel::error:
      return "error";
  }
  return "info";
}

std::optional<LogLevel> logLevelNamed(std::string_view name) {
  for (LogLevel level : {LogLevel::debug, LogLevel::info, LogLevel::warning, LogLevel::error})
    if (toString(level) == name) return level;
  return std::nullopt;
}

void Log::write(LogLevel level, std::string_view text) {
  LogState& s = state();
  LogLine line{level, std::string(text)};
  std::vector<Sink> sinks;
  bool console;
  {
    std::lock_guard lock(s.mutex);
    console = s.console && level >= s.consoleLevel;
    // Copying the sinks lets them run after the lock is released, so a sink may itself log or add
    // and remove sinks without deadlocking on this non-recursive mutex.
    for (auto& [id, sink] : s.sinks) sinks.push_back(sink);
  }
  if (console) {
    if (level == LogLevel::info || level == LogLevel::debug) {
      std::fprintf(stderr, "%s\n", line.text.c_str());
    } else {
      // The copy into a string supplies the terminating null that %s needs and a string_view does
      // not promise.
      std::fprintf(stderr, "%s: %s\n", std::string(toString(level)).c_str(), line.text.c_str());
    }
  }
  for (auto& sink : sinks) sink(line);
}

int Log::addSink(Sink sink) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  s.sinks.emplace_back(s.nextId, std::move(sink));
  // Ids start at 1, which leaves 0 free to mean "no sink", as LogFile uses it.
  return s.nextId++;
}

void Log::removeSink(int id) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  std::erase_if(s.sinks, [id](const auto& entry) { return entry.first == id; });
}

void Log::setConsoleEnabled(bool enabled) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  s.console = enabled;
}

void Log::setConsoleLevel(LogLevel lowest) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  s.consoleLevel = lowest;
}

LogCapture::LogCapture(bool silenceConsole) {
  LogState& s = state();
  {
    // The lock must end before addSink, which takes the same mutex.
    std::lock_guard lock(s.mutex);
    restoreConsole_ = s.console;
    if (silenceConsole) s.console = false;
  }
  sinkId_ = Log::addSink([this](const LogLine& line) { lines_.push_back(line); });
}

LogCapture::~LogCapture() {
  Log::removeSink(sinkId_);
  // This restores the value seen at construction, so nested captures must end in reverse order.
  Log::setConsoleEnabled(restoreConsole_);
}

bool LogCapture::contains(std::string_view text) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const LogLine& l) { return l.text == text; });
}

int LogCapture::count(LogLevel level) const {
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
                                        [&](const LogLine& l) { return l.level == level; }));
}

int LogCapture::countContaining(std::string_view text) const {
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) {
    // A line counts once however often the text occurs in it, and an empty text matches every
    // line.
    return l.text.find(text) != std::string::npos;
  }));
}

}  // namespace curbside
