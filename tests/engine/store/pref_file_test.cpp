// The file behind the store: crashes around a save, unreadable files set aside, unreadable values.
#include "engine/store/pref_file.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <functional>
#include <thread>

#include "engine/core/log.h"
#include "engine/store/pref_database.h"
#include "tests/engine/store/store_test_support.h"

namespace curbside {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

const std::string kAsidePrefix = std::string(PrefDatabase::kFileName) + ".unreadable-";

std::string quoted(const fs::path& path) {
  return "\"" + path.string() + "\"";
}

// A store big enough to span several pages, so truncating or damaging it hits real data.
void writeRealStore(const fs::path& path) {
  PrefDatabase db = PrefDatabase::open(path);
  for (int i = 0; i < 300; ++i) db.setString("key" + std::to_string(i), std::string(60, 'v'));
  ASSERT_TRUE(db.save());
}

// Opens `path` expecting a clean open: no log line, nothing set aside.
PrefDatabase openCleanly(const fs::path& path) {
  LogCapture log;
  PrefDatabase db = PrefDatabase::open(path);
  EXPECT_TRUE(log.lines().empty()) << log.lines()[0].text;
  EXPECT_TRUE(testing::filesStartingWith(path.parent_path(), kAsidePrefix).empty());
  return db;
}

TEST(PrefFileCrash, KilledProcessKeepsExactlyWhatItSaved) {
  for (bool savedBeforeKill : {true, false}) {
    TempDir dir;
    const fs::path path = dir / PrefDatabase::kFileName;
    {
      PrefDatabase db = PrefDatabase::open(path);
      db.setInt("coins", 1);
      db.setString("name", "before");
      ASSERT_TRUE(db.save());
    }
    ASSERT_TRUE(testing::runThenKill([&] {
      PrefDatabase db = PrefDatabase::open(path);
      db.setInt("coins", 2);
      db.setString("name", "after");
      if (savedBeforeKill && !db.save()) ::_exit(3);
    }));
    PrefDatabase db = openCleanly(path);
    EXPECT_EQ(db.getInt("coins"), savedBeforeKill ? 2 : 1);
    EXPECT_EQ(db.getString("name"), savedBeforeKill ? "after" : "before");
  }
}

// A child saves rounds of 50 equal values as fast as it can and reports each finished save; it is
// killed at assorted moments, mid-transaction as often as not. What comes back must be one whole
// round, no older than the last one reported.
TEST(PrefFileCrash, KillDuringSaveLeavesTheLastOrNextWholeSave) {
  TempDir dir;
  const fs::path path = dir / PrefDatabase::kFileName;
  for (int delayMicroseconds : {0, 150, 400, 900, 2000, 4500}) {
    int reports[2];
    ASSERT_EQ(::pipe(reports), 0);
    pid_t child = ::fork();
    if (child == 0) {
      ::close(reports[0]);
      PrefDatabase db = PrefDatabase::open(path);
      for (std::int32_t round = 1;; ++round) {
        for (int slot = 0; slot < 50; ++slot) db.setInt("slot" + std::to_string(slot), round);
        if (!db.save()) ::_exit(3);
        if (::write(reports[1], &round, sizeof round) != sizeof round) ::_exit(4);
      }
    }
    ::close(reports[1]);
    std::int32_t lastReported = 0;
    for (int i = 0; i < 3; ++i) ASSERT_EQ(::read(reports[0], &lastReported, 4), 4);
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child failed to save, status " << status;
    for (std::int32_t round; ::read(reports[0], &round, 4) == 4;) lastReported = round;
    ::close(reports[0]);

    PrefDatabase db = openCleanly(path);
    const std::int32_t found = db.getInt("slot0");
    EXPECT_TRUE(found == lastReported || found == lastReported + 1)
        << "found round " << found << ", last reported " << lastReported;
    for (int slot = 1; slot < 50; ++slot) {
      ASSERT_EQ(db.getInt("slot" + std::to_string(slot)), found) << "slot " << slot;
    }
  }
}

// Two games started at once on an empty folder: each one's saved value must be in the file.
// Saves that grow the log past its limit fold it into the file as they go: the log stays bounded,
// and a process killed right after its last save keeps every one of them.
TEST(PrefFileCrash, LogFoldedPastItsLimitKeepsEverySave) {
  TempDir dir;
  const fs::path path = dir / PrefDatabase::kFileName;
  constexpr int kSaves = 40;  // about 100 pages each: several folds
  std::uintmax_t largestLog = 0;
  ASSERT_TRUE(testing::runThenKill([&] {
    PrefDatabase db = PrefDatabase::open(path);
    for (int round = 1; round <= kSaves; ++round) {
      for (int slot = 0; slot < 50; ++slot)
        db.setString("slot" + std::to_string(slot),
                     std::string(4000, static_cast<char>('a' + round % 26)));
      db.setInt("round", round);
      if (!db.save()) ::_exit(3);
      std::error_code ec;
      const std::uintmax_t size = fs::file_size(path.string() + "-wal", ec);
      if (size > 6u << 20) ::_exit(4);  // the limit is about 4 MiB, plus the save that passes it
      largestLog = std::max(largestLog, size);
    }
    if (largestLog < 3u << 20) ::_exit(5);  // the limit was never reached: nothing was folded
    ::kill(::getpid(), SIGKILL);
  }));
  PrefDatabase db = openCleanly(path);
  EXPECT_EQ(db.getInt("round"), kSaves);
  EXPECT_EQ(db.getString("slot49"), std::string(4000, static_cast<char>('a' + kSaves % 26)));
}

TEST(PrefFileOpen, TwoProcessesRacingOnAnEmptyFolderBothSave) {
  for (int trial = 0; trial < 20; ++trial) {
    TempDir dir;
    const fs::path path = dir / PrefDatabase::kFileName;
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    pid_t children[2];
    for (int n = 0; n < 2; ++n) {
      children[n] = ::fork();
      if (children[n] == 0) {
        ::close(start[1]);
        char ignored;
        (void)::read(start[0], &ignored, 1);  // both go when the parent closes the pipe
        bool saved = false;
        {
          PrefDatabase db = PrefDatabase::open(path);
          db.setInt("player" + std::to_string(n), n + 1);
          saved = db.save();
        }
        ::_exit(saved ? 0 : 3);
      }
    }
    ::close(start[0]);
    ::close(start[1]);
    for (pid_t child : children) {
      int status = 0;
      ::waitpid(child, &status, 0);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
          << "trial " << trial << ": a process could not save, status " << status;
    }
    PrefDatabase db = openCleanly(path);
    EXPECT_EQ(db.getInt("player0"), 1) << "trial " << trial;
    EXPECT_EQ(db.getInt("player1"), 2) << "trial " << trial;
  }
}

TEST(PrefFileOpen, UnreadableFileIsSetAsideWithItsBytesAndDefaultsReturn) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
  };
  const Case cases[] = {
      {"garbage bytes",
       [](const fs::path& p) {
         std::string text;
         for (int i = 0; i < 300; ++i) text += "this is not a preference file\n";
         testing::writeBytes(p, text);
       }},
      {"truncated database",
       [](const fs::path& p) {
         writeRealStore(p);
         std::string bytes = testing::readBytes(p);
         testing::writeBytes(p, bytes.substr(0, bytes.size() / 2));
       }},
      {"damaged page",
       [](const fs::path& p) {
         writeRealStore(p);
         std::string bytes = testing::readBytes(p);
         bytes.replace(2 * 4096, 4096, std::string(4096, 'Z'));
         testing::writeBytes(p, bytes);
       }},
      {"another program's tables",
       [](const fs::path& p) {
         ASSERT_TRUE(testing::execSql(p,
                                      "CREATE TABLE scores (player TEXT, points INT);"
                                      "INSERT INTO scores VALUES ('ana', 10)"));
       }},
      {"prefs table of another shape",
       [](const fs::path& p) {
         ASSERT_TRUE(testing::execSql(p,
                                      "CREATE TABLE prefs (name TEXT, amount INT);"
                                      "INSERT INTO prefs VALUES ('coins', 10)"));
       }},
      {"unknown value type",
       [](const fs::path& p) {
         writeRealStore(p);
         ASSERT_TRUE(testing::execSql(p, "INSERT INTO prefs VALUES ('coins', 'int64', 10)"));
       }},
      {"another program's id",
       [](const fs::path& p) {
         writeRealStore(p);
         ASSERT_TRUE(testing::execSql(p, "PRAGMA application_id = 7"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path path = dir / PrefDatabase::kFileName;
    c.make(path);
    const std::string original = testing::readBytes(path);

    LogCapture log;
    PrefDatabase db = PrefDatabase::open(path);
    EXPECT_FALSE(db.hasKey("key0"));
    EXPECT_EQ(db.getInt("coins", -1), -1);

    const auto aside = testing::filesStartingWith(dir.path(), kAsidePrefix);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(testing::readBytes(aside[0]), original);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::error);
    EXPECT_EQ(log.countContaining(quoted(path)), 1) << log.lines()[0].text;
    EXPECT_EQ(log.countContaining(quoted(aside[0])), 1) << log.lines()[0].text;

    db.setInt("coins", 3);
    ASSERT_TRUE(db.save());
    log.clear();
    EXPECT_EQ(PrefDatabase::open(path).getInt("coins"), 3);
    EXPECT_TRUE(log.lines().empty());
  }
}

// A file a killed run left with its log beside it, then damaged where the log does not cover it:
// the log goes aside with the file and none of it comes back into the fresh store.
TEST(PrefFileOpen, UnreadableFileGoesAsideWithItsLog) {
  TempDir dir;
  const fs::path path = dir / PrefDatabase::kFileName;
  writeRealStore(path);
  ASSERT_TRUE(testing::runThenKill([&] {
    PrefDatabase db = PrefDatabase::open(path);
    db.setString("key0", "changed");
    if (!db.save()) ::_exit(3);
    ::kill(::getpid(), SIGKILL);  // before the close folds the log away
  }));
  ASSERT_GT(fs::file_size(path.string() + "-wal"), 0u);
  std::string bytes = testing::readBytes(path);
  bytes.replace(bytes.size() - 4096, 4096, std::string(4096, 'Z'));
  testing::writeBytes(path, bytes);

  LogCapture log;
  PrefDatabase db = PrefDatabase::open(path);
  EXPECT_FALSE(db.hasKey("key0"));
  const auto aside = testing::filesStartingWith(dir.path(), kAsidePrefix);
  ASSERT_EQ(aside.size(), 2u);  // the file and its log
  EXPECT_EQ(testing::readBytes(aside[0]), bytes);
  EXPECT_EQ(aside[1].string(), aside[0].string() + "-wal");
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.countContaining(quoted(aside[0])), 1) << log.lines()[0].text;

  db.setInt("coins", 3);
  ASSERT_TRUE(db.save());
  log.clear();
  PrefDatabase reopened = PrefDatabase::open(path);
  EXPECT_EQ(reopened.getInt("coins"), 3);
  EXPECT_FALSE(reopened.hasKey("key0"));
  EXPECT_TRUE(log.lines().empty());
}

// Files the store wrote before it kept a write-ahead log, on a rollback journal: a whole one, and
// one whose save was killed halfway, its journal hot and half its pages already changed.
TEST(PrefFileOpen, RollbackJournalFilesOpenWithEveryValue) {
  for (bool killedMidSave : {false, true}) {
    SCOPED_TRACE(killedMidSave ? "killed mid-save" : "whole");
    TempDir dir;
    const fs::path path = dir / PrefDatabase::kFileName;
    std::string rows;
    for (int i = 0; i < 300; ++i) {
      rows += "INSERT INTO prefs VALUES ('key" + std::to_string(i) + "', 'int', " +
              std::to_string(i * 7) + ");";
    }
    ASSERT_TRUE(testing::execSql(
        path,
        "PRAGMA journal_mode = DELETE; PRAGMA application_id = 1131770466;"
        "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) "
        "WITHOUT ROWID; BEGIN;" +
            rows + "COMMIT;"));
    if (killedMidSave) {
      ASSERT_TRUE(testing::runThenKill([&] {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        // A cache of two pages spills the changed pages into the file before the commit.
        sqlite3_exec(db, "PRAGMA cache_size = 2; BEGIN; UPDATE prefs SET value = -1;", nullptr,
                     nullptr, nullptr);
      }));
      ASSERT_TRUE(fs::exists(path.string() + "-journal"));
    }
    {
      PrefDatabase db = openCleanly(path);
      ASSERT_EQ(db.values().size(), 300u);
      for (int i = 0; i < 300; ++i) ASSERT_EQ(db.getInt("key" + std::to_string(i)), i * 7) << i;
      db.setInt("key0", 5);
      ASSERT_TRUE(db.save());
    }
    PrefDatabase db = openCleanly(path);
    EXPECT_EQ(db.getInt("key0"), 5);
    EXPECT_EQ(db.getInt("key299"), 299 * 7);
  }
}

TEST(PrefFileOpen, SecondUnreadableFileDoesNotReplaceTheFirst) {
  TempDir dir;
  const fs::path path = dir / PrefDatabase::kFileName;
  LogCapture log;
  for (const char* garbage : {"first garbage", "second garbage"}) {
    testing::writeBytes(path, std::string(2000, garbage[0]) + garbage);
    PrefDatabase::open(path);
  }
  const auto aside = testing::filesStartingWith(dir.path(), kAsidePrefix);
  ASSERT_EQ(aside.size(), 2u);
  std::set<std::string> contents = {testing::readBytes(aside[0]), testing::readBytes(aside[1])};
  EXPECT_EQ(contents, (std::set<std::string>{std::string(2000, 'f') + "first garbage",
                                             std::string(2000, 's') + "second garbage"}));
  EXPECT_EQ(log.countContaining(quoted(aside[0])), 1);
  EXPECT_EQ(log.countContaining(quoted(aside[1])), 1);
}

TEST(PrefFileOpen, UnreadableValueLosesOnlyItsOwnKey) {
  TempDir dir;
  const fs::path path = dir / PrefDatabase::kFileName;
  {
    PrefDatabase db = PrefDatabase::open(path);
    db.setInt("coins", 5);
    db.setString("name", "Ana");
    ASSERT_TRUE(db.save());
  }
  ASSERT_TRUE(testing::execSql(path,
                               "INSERT INTO prefs VALUES ('text int', 'int', 'abc');"
                               "INSERT INTO prefs VALUES ('huge int', 'int', 1099511627776);"
                               "INSERT INTO prefs VALUES ('huge float', 'float', 1e300);"
                               "INSERT INTO prefs VALUES ('blob string', 'string', x'00ff');"));
  {
    LogCapture log;
    PrefDatabase db = PrefDatabase::open(path);
    EXPECT_EQ(db.getInt("coins"), 5);
    EXPECT_EQ(db.getString("name"), "Ana");
    EXPECT_EQ(log.count(LogLevel::warning), 4);
    for (const char* key : {"text int", "huge int", "huge float", "blob string"}) {
      EXPECT_FALSE(db.hasKey(key));
      EXPECT_EQ(log.countContaining("key \"" + std::string(key) + "\" holds an unreadable"), 1);
    }
    EXPECT_EQ(log.countContaining(quoted(path)), 4);
    EXPECT_TRUE(testing::filesStartingWith(dir.path(), kAsidePrefix).empty());
    db.setInt("huge int", 3);
    ASSERT_TRUE(db.save());
  }
  LogCapture log;
  EXPECT_EQ(PrefDatabase::open(path).getInt("huge int"), 3);
  EXPECT_EQ(log.count(LogLevel::warning), 3);
}

}  // namespace
}  // namespace curbside
