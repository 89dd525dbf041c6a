// The log's console threshold and the run's log file.
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/log_file.h"

namespace curbside {
namespace {

// Checks which lines reach stderr at each console level and what a LogFile leaves on disk. Log is
// shared by the whole process, so lines sent through its static functions land in whichever
// LogFile is open. The tests close the file by ending its scope before they read it back.
std::string readAll(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Clears what an earlier run left, since an old log there would be taken for the previous run's
// file.
std::filesystem::path freshFolder(const std::string& name) {
  auto dir = std::filesystem::path(::testing::TempDir()) / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

TEST(Log, TheConsoleShowsOnlyLinesAtItsLevelAndAbove) {
  struct Case {
    LogLevel lowest;
    std::string shown;
  };
  for (const Case& c :
       {Case{LogLevel::debug, "d\ni\nwarning: w\nerror: e\n"},
        Case{LogLevel::warning, "warning: w\nerror: e\n"}, Case{LogLevel::error, "error: e\n"}}) {
    Log::setConsoleLevel(c.lowest);
    ::testing::internal::CaptureStderr();
    Log::debug("d");
    Log::info("i");
    Log::warning("w");
    Log::error("e");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.shown) << toString(c.lowest);
  }
  // The level outlives the test; without this line, later tests would stay at error, the last
  // case's level.
  Log::setConsoleLevel(LogLevel::info);
  EXPECT_EQ(logLevelNamed("warning"), LogLevel::warning);
  EXPECT_EQ(logLevelNamed("loud"), std::nullopt);
}

TEST(LogFile, KeepsEveryLineOfTheRunAndTheRunBefore) {
  auto dir = freshFolder("log_file_runs");
  LogCapture quiet;  // keeps the console out of the test output
  {
    LogFile first(dir / "curbside.log");
    ASSERT_TRUE(first.ok());
    Log::info("first run");
  }
  {
    // Opening the same path again moves the first run's file to curbside.log.1 and starts an empty
    // one.
    LogFile second(dir / "curbside.log");
    Log::debug("stay");
    Log::warning("second run");
  }
  // The file marks debug lines with a prefix that the console leaves out.
  EXPECT_EQ(readAll(dir / "curbside.log"), "debug: stay\nwarning: second run\n");
  EXPECT_EQ(readAll(dir / "curbside.log.1"), "first run\n");
  Log::info("after the file closed");
  EXPECT_EQ(readAll(dir / "curbside.log"), "debug: stay\nwarning: second run\n");
}

TEST(LogFile, StopsAtItsSizeWithOneLineThatSaysSo) {
  auto dir = freshFolder("log_file_full");
  LogCapture quiet;
  {
    // Fifty lines come to 390 bytes, well past the limit of 100. The closing notice is written on
    // top of the limit, hence the looser bound of 200 below.
    LogFile file(dir / "curbside.log", 100);
    for (int i = 0; i < 50; ++i) Log::info("line " + std::to_string(i));
  }
  std::string text = readAll(dir / "curbside.log");
  EXPECT_EQ(text.rfind("line 0\n", 0), 0u);
  EXPECT_NE(text.find("log: the file reached 100 bytes; later lines are not written\n"),
            std::string::npos);
  EXPECT_EQ(text.find("line 49"), std::string::npos);
  EXPECT_LT(text.size(), 200u);
}

TEST(LogFile, AFolderThatCannotHoldTheFileLeavesItOff) {
  auto dir = freshFolder("log_file_missing");
  LogFile file(dir / "no such folder" / "curbside.log");
  // The missing folder is not created, and the failure shows in ok() instead of an exception.
  EXPECT_FALSE(file.ok());
  EXPECT_NO_THROW(Log::info("nowhere to go"));
}

}  // namespace
}  // namespace curbside
