// Taking and letting go of the data folder's lock file.
#include "engine/store/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace curbside {

// Claims a data folder by taking a non-blocking exclusive flock on a file inside it, and reports
// the outcome as a state plus an error text instead of throwing on a refused lock. The open
// descriptor is the lock: acquire stores it in the returned object, moves hand it over, and
// closing it gives the lock up. The state starts as failed, so the early returns need to set it
// just for a folder in use. The lock file itself is left in place.
DataFolderLock DataFolderLock::acquire(const std::filesystem::path& folder) {
  DataFolderLock lock;
  const std::filesystem::path file = folder / kFileName;
  const std::string where = "\"" + folder.string() + "\"";
  // The file is opened without truncating, since it may hold another process's id. O_CLOEXEC keeps
  // programs started through exec from inheriting the descriptor and holding the lock on.
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    lock.error_ = "the lock file \"" + file.string() + "\" could not be opened (" +
                  std::strerror(errno) + ")";
    return lock;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved at once, because the calls below may overwrite errno.
    const int reason = errno;
    if (reason == EWOULDBLOCK) {
      char text[32] = {};
      // Reads at most 31 bytes. If the holder has not written its id yet or the read fails, the
      // message leaves the process out.
      const ssize_t length = ::pread(fd, text, sizeof text - 1, 0);
      const std::string holder = length > 0 ? std::string(text, static_cast<size_t>(length)) : "";
      lock.state_ = State::inUse;
      lock.error_ = "the data folder " + where + " is in use by another game" +
                    (holder.empty() ? std::string() : " (process " + holder + ")") +
                    "; close it first or pick another folder with --data-dir";
    } else {
      lock.error_ =
          "the data folder " + where + " could not be locked (" + std::strerror(reason) + ")";
    }
    ::close(fd);
    return lock;
  }
  const std::string pid = std::to_string(::getpid());
  // Emptied first because a shorter id would leave old digits behind: 678 written over 12345 would
  // read 67845.
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
    // The lock holds all the same; only the message a second game shows loses the process id.
  }
  lock.fd_ = fd;
  lock.state_ = State::held;
  return lock;
}

DataFolderLock::DataFolderLock(DataFolderLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      state_(std::exchange(other.state_, State::failed)),
      error_(std::move(other.error_)) {}

DataFolderLock& DataFolderLock::operator=(DataFolderLock&& other) noexcept {
  if (this != &other) {
    // A lock already held here is released before the new one is taken over; the self check keeps
    // an object from closing its own descriptor.
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    state_ = std::exchange(other.state_, State::failed);
    error_ = std::move(other.error_);
  }
  return *this;
}

DataFolderLock::~DataFolderLock() {
  if (fd_ >= 0) ::close(fd_);  // closing lets go of the lock
}

}  // namespace curbside
