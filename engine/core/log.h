// The engine log: plain text lines at debug, information, warning or error level, sent to every
// sink.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace curbside {

enum class LogLevel { debug, info, warning, error };

std::string_view toString(LogLevel level);
// "debug", "info", "warning" or "error"; nothing for any other text.
std::optional<LogLevel> logLevelNamed(std::string_view name);

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  using Sink = std::function<void(const LogLine&)>;

  static void debug(std::string_view text) { write(LogLevel::debug, text); }
  static void info(std::string_view text) { write(LogLevel::info, text); }
  static void warning(std::string_view text) { write(LogLevel::warning, text); }
  static void error(std::string_view text) { write(LogLevel::error, text); }
  static void write(LogLevel level, std::string_view text);

  // Sinks are process-wide; the console sink is on until a program turns it off.
  static int addSink(Sink sink);
  static void removeSink(int id);
  static void setConsoleEnabled(bool enabled);
  // The console shows lines at this level and above (default: info); other sinks get every line.
  static void setConsoleLevel(LogLevel lowest);
};

// Collects every line written while it lives; tests use it to assert on exact log text.
class LogCapture {
 public:
  explicit LogCapture(bool silenceConsole = true);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& lines() const { return lines_; }
  bool contains(std::string_view text) const;
  int count(LogLevel level) const;
  int countContaining(std::string_view text) const;
  void clear() { lines_.clear(); }

 private:
  std::vector<LogLine> lines_;
  int sinkId_;
  bool restoreConsole_;
};

}  // namespace curbside
