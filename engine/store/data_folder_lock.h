// The data folder held by one running game, so a second one started on it stops instead of
// writing the same files.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace curbside {

// An exclusive lock (flock) on a file in the folder, held while this lives and let go by the
// system when the process ends in any way, so a crash never leaves the folder locked. The file
// holds the holder's process id for the message a second game shows.
class DataFolderLock {
 public:
  static constexpr std::string_view kFileName = "instance.lock";

  enum class State { held, inUse, failed };

  static DataFolderLock acquire(const std::filesystem::path& folder);

  DataFolderLock(DataFolderLock&& other) noexcept;
  DataFolderLock& operator=(DataFolderLock&& other) noexcept;
  ~DataFolderLock();

  State state() const { return state_; }
  // Why the lock is not held: "the data folder \"…\" is in use by another game (process N)" or
  // what kept the lock file from being made.
  const std::string& error() const { return error_; }

 private:
  DataFolderLock() = default;

  int fd_ = -1;
  State state_ = State::failed;
  std::string error_;
};

}  // namespace curbside
