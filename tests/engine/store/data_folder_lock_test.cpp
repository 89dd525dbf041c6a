// The data folder's lock: one holder at a time, named to the second, let go when the holder ends.
#include "engine/store/data_folder_lock.h"

#include <gtest/gtest.h>

#include "tests/engine/store/store_test_support.h"

namespace curbside {
namespace {

// What a second process gets when it asks for the folder: its state, and its message in `error`.
DataFolderLock::State stateInAnotherProcess(const testing::TempDir& dir, std::string& error) {
  // The pipe carries the child's answer back, since nothing the child stores in its own memory
  // after the fork reaches the parent.
  int result[2];
  EXPECT_EQ(::pipe(result), 0);
  pid_t child = ::fork();
  if (child == 0) {
    DataFolderLock lock = DataFolderLock::acquire(dir.path());
    // The first character is the state as one digit and the rest is the message, so states must
    // stay below 10. The child leaves through _exit, which skips destructors and so never runs
    // those of objects copied from the parent, such as a held lock.
    std::string report = std::to_string(static_cast<int>(lock.state())) + lock.error();
    (void)::write(result[1], report.data(), report.size());
    ::_exit(0);
  }
  ::close(result[1]);
  std::string report;
  char buffer[512];
  // A message longer than the buffer arrives in pieces. The loop ends when the last write end
  // closes, which is why the parent closes its own copy first.
  for (ssize_t n; (n = ::read(result[0], buffer, sizeof buffer)) > 0;) report.append(buffer, n);
  ::close(result[0]);
  ::waitpid(child, nullptr, 0);
  EXPECT_FALSE(report.empty());
  error = report.substr(1);
  return static_cast<DataFolderLock::State>(report[0] - '0');
}

TEST(DataFolderLock, SecondProcessIsToldTheFolderIsInUseUntilTheHolderLetsGo) {
  testing::TempDir dir;
  std::string error;
  {
    DataFolderLock lock = DataFolderLock::acquire(dir.path());
    ASSERT_EQ(lock.state(), DataFolderLock::State::held) << lock.error();
    EXPECT_EQ(stateInAnotherProcess(dir, error), DataFolderLock::State::inUse);
    // The process id is that of this test process, the holder, not that of the child asking.
    EXPECT_NE(error.find("\"" + dir.path().string() + "\" is in use by another game (process " +
                         std::to_string(::getpid()) + ")"),
              std::string::npos)
        << error;
    // The hold must pass to the new object, and the emptied one must not count as letting go.
    DataFolderLock moved = std::move(lock);
    EXPECT_EQ(stateInAnotherProcess(dir, error), DataFolderLock::State::inUse);
  }
  // Both lock objects have gone out of scope here, so the folder can be taken again.
  EXPECT_EQ(stateInAnotherProcess(dir, error), DataFolderLock::State::held) << error;
}

TEST(DataFolderLock, HolderKilledLeavesTheFolderFree) {
  testing::TempDir dir;
  ASSERT_TRUE(testing::runThenKill([&] {
    DataFolderLock lock = DataFolderLock::acquire(dir.path());
    // Exiting with 3 instead of dying by the signal marks a failed acquire, so the test cannot
    // pass without a lock having been held.
    if (lock.state() != DataFolderLock::State::held) ::_exit(3);
    ::kill(::getpid(), SIGKILL);
  }));
  DataFolderLock lock = DataFolderLock::acquire(dir.path());
  EXPECT_EQ(lock.state(), DataFolderLock::State::held) << lock.error();
}

TEST(DataFolderLock, FolderThatCannotHoldTheFileFailsWithTheReason) {
  testing::TempDir dir;
  // With a regular file in the folder's place, opening anything beneath it fails with the system's
  // "Not a directory", and that reason must reach the caller.
  testing::writeBytes(dir / "data", "a file where the folder should be");
  DataFolderLock lock = DataFolderLock::acquire(dir / "data");
  EXPECT_EQ(lock.state(), DataFolderLock::State::failed);
  EXPECT_NE(lock.error().find("could not be opened (Not a directory)"), std::string::npos)
      << lock.error();
}

}  // namespace
}  // namespace curbside
