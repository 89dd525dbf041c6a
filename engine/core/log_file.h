// LogFile: every log line of a run written to a file of bounded size, with the file of the run
// before kept beside it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace curbside {

class LogFile {
 public:
  static constexpr std::uintmax_t kDefaultMaxBytes = 4 * 1024 * 1024;

  // Moves a file already at `path` to `path` + ".1" (replacing the one there) and writes every
  // line from now on to a fresh `path`, until `maxBytes` are written. ok() is false when the
  // file cannot be opened; the game runs on without it.
  explicit LogFile(const std::filesystem::path& path, std::uintmax_t maxBytes = kDefaultMaxBytes);
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  bool ok() const { return sinkId_ != 0; }

 private:
  std::mutex mutex_;  // lines may come from worker threads
  std::ofstream out_;
  std::uintmax_t written_ = 0;
  std::uintmax_t maxBytes_;
  bool full_ = false;
  int sinkId_ = 0;
};

}  // namespace curbside
