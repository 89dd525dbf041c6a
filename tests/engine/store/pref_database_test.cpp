// Values, strict types, persistence and refused saves of the preference database.
#include "engine/store/pref_database.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <variant>

#include "engine/core/log.h"
#include "tests/engine/store/store_test_support.h"

namespace curbside {
namespace {

using testing::TempDir;

// Each call opens the store anew, so a test can hold one database and read through a second what
// has really reached the file.
PrefDatabase openIn(const TempDir& dir) {
  return PrefDatabase::open(dir / PrefDatabase::kFileName);
}

TEST(PrefDatabase, MissingKeysReadAsTheCallersDefault) {
  TempDir dir;
  LogCapture log;
  // The memory store and the file store go through the same checks, so the two cannot drift apart
  // in their defaults. A missing key is an ordinary case and logs nothing.
  std::vector<PrefDatabase> databases;
  databases.push_back(PrefDatabase::inMemory());
  databases.push_back(openIn(dir));
  for (const PrefDatabase& db : databases) {
    EXPECT_FALSE(db.hasKey("coins"));
    EXPECT_EQ(db.getInt("coins"), 0);
    EXPECT_EQ(db.getInt("coins", 7), 7);
    EXPECT_EQ(db.getFloat("volume"), 0.0f);
    EXPECT_EQ(db.getFloat("volume", 0.2f), 0.2f);
    EXPECT_EQ(db.getString("name"), "");
    EXPECT_EQ(db.getString("name", "driver"), "driver");
  }
  EXPECT_TRUE(log.lines().empty());
}

TEST(PrefDatabase, SetReplacesTheValueAndItsType) {
  PrefDatabase db = PrefDatabase::inMemory();
  db.setInt("level", 200);
  db.setInt("level", 5);
  EXPECT_EQ(db.getInt("level"), 5);
  db.setString("level", "five");
  EXPECT_EQ(db.getString("level"), "five");
  db.deleteKey("level");
  EXPECT_FALSE(db.hasKey("level"));
  // With no file behind it, a save has nothing to write and counts as a success; the empty path
  // tells such a store from one whose file failed to open.
  EXPECT_TRUE(db.save());
  EXPECT_TRUE(db.file().empty());
}

TEST(PrefDatabase, ChangeCountMovesOnEveryRealChangeOnly) {
  PrefDatabase db = PrefDatabase::inMemory();
  // Only whether the count differs from the last one seen is tested, never by how much. Setting
  // the float 10 over the int 10 is a change because the type differs; deleting a key already gone
  // is not.
  std::uint64_t seen = db.changeCount();
  // Each step, and whether it changes anything a reader could read.
  const std::vector<std::pair<std::function<void()>, bool>> steps = {
      {[&] { db.setInt("cash", 10); }, true},       {[&] { db.setInt("cash", 10); }, false},
      {[&] { db.setFloat("cash", 10); }, true},     {[&] { db.setString("name", "a"); }, true},
      {[&] { db.deleteKey("cash"); }, true},        {[&] { db.deleteKey("cash"); }, false},
      {[&] { (void)db.getString("name"); }, false}, {[&] { db.deleteAll(); }, true},
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    steps[i].first();
    EXPECT_EQ(db.changeCount() != seen, steps[i].second) << "step " << i;
    // Taken afresh after each step, so every step is judged on its own and not by earlier changes.
    seen = db.changeCount();
  }
  // A database made later does not start where this one stands.
  EXPECT_NE(PrefDatabase::inMemory().changeCount(), seen);
}

// Floats are compared by their bits because == would call NaN different from itself and -0 equal
// to +0. The index check comes first, so both sides hold the same type when the float is taken out
// of b.
bool sameBits(const PrefValue& a, const PrefValue& b) {
  if (a.index() != b.index()) return false;
  if (auto* f = std::get_if<float>(&a)) {
    return std::bit_cast<std::uint32_t>(*f) == std::bit_cast<std::uint32_t>(std::get<float>(b));
  }
  return a == b;
}

// The type number is the value's index in PrefValue: 0 for int, 1 for float, and anything else
// reads as a string.
PrefValue read(const PrefDatabase& db, const std::string& key, std::size_t type) {
  if (type == 0) return db.getInt(key);
  if (type == 1) return db.getFloat(key);
  return db.getString(key);
}

TEST(PrefDatabase, ValuesSurviveReopenExactly) {
  // The list holds values that a text form or a C string would spoil. The "with nul" string needs
  // its explicit length of 3 or it would end at the nul, and the unicode literal is split because
  // the hex escape would otherwise take in the following e.
  const std::vector<std::pair<std::string, PrefValue>> values = {
      {"min", std::numeric_limits<std::int32_t>::min()},
      {"max", std::numeric_limits<std::int32_t>::max()},
      {"tenth", 0.1f},
      {"negative zero", -0.0f},
      {"tiny", std::numeric_limits<float>::denorm_min()},
      {"largest", std::numeric_limits<float>::max()},
      {"infinite", -std::numeric_limits<float>::infinity()},
      {"not a number", std::numeric_limits<float>::quiet_NaN()},
      {"empty", std::string()},
      {"unicode", std::string("Stra\xc3\x9f"
                              "e \xe2\x9c\x93")},
      {"with nul", std::string("a\0b", 3)},
      {"long", std::string(100000, 'x')},
      {"", 1},
      {"key \"quoted\"\nover lines", 2},
  };
  TempDir dir;
  // Neither parent folder exists yet, so the save below succeeds only if the store makes them.
  const auto path = dir / "not yet made" / "curbside" / PrefDatabase::kFileName;
  {
    PrefDatabase db = PrefDatabase::open(path);
    for (const auto& entry : values) {
      const std::string& key = entry.first;
      const auto& value = entry.second;
      // Visiting picks the setter from the type each value holds. The constexpr conditions drop
      // the calls for the other types, which would convert the value or not compile.
      std::visit(
          [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::int32_t>) db.setInt(key, v);
            if constexpr (std::is_same_v<T, float>) db.setFloat(key, v);
            if constexpr (std::is_same_v<T, std::string>) db.setString(key, v);
          },
          value);
    }
    // The database closes at the end of this block, so the values checked afterwards come from the
    // file and not from memory.
    ASSERT_TRUE(db.save());
  }
  LogCapture log;
  PrefDatabase db = PrefDatabase::open(path);
  for (const auto& [key, value] : values) {
    EXPECT_TRUE(sameBits(read(db, key, value.index()), value)) << "key " << key;
  }
  EXPECT_TRUE(log.lines().empty());
}

TEST(PrefDatabase, DeletionsPersistAndUnsavedChangesDoNot) {
  TempDir dir;
  {
    PrefDatabase db = openIn(dir);
    db.setInt("a", 1);
    db.setInt("b", 2);
    db.setString("c", "three");
    ASSERT_TRUE(db.save());
    db.deleteKey("b");
    ASSERT_TRUE(db.save());
    // Neither this nor the next change may reach the file: closing a database does not save it.
    db.setInt("a", 10);  // never saved
    db.deleteKey("c");
  }
  {
    PrefDatabase db = openIn(dir);
    EXPECT_EQ(db.getInt("a"), 1);
    EXPECT_FALSE(db.hasKey("b"));
    EXPECT_EQ(db.getString("c"), "three");
    // The clear must wipe the older rows without taking the key set after it, so the order of the
    // two has to survive into the save.
    db.deleteAll();
    db.setInt("d", 4);  // set after the clear, saved with it
    ASSERT_TRUE(db.save());
  }
  PrefDatabase db = openIn(dir);
  EXPECT_FALSE(db.hasKey("a"));
  EXPECT_FALSE(db.hasKey("c"));
  EXPECT_EQ(db.getInt("d"), 4);
}

TEST(PrefDatabase, WrongTypeReadGivesDefaultAndWarnsOncePerKeyAndType) {
  struct Case {
    const char* key;
    std::size_t readAs;
    const char* warning;
  };
  const Case cases[] = {
      {"coins", 1, "Preference \"coins\" holds an int but was read as a float"},
      {"coins", 2, "Preference \"coins\" holds an int but was read as a string"},
      {"volume", 0, "Preference \"volume\" holds a float but was read as an int"},
      {"volume", 2, "Preference \"volume\" holds a float but was read as a string"},
      {"name", 0, "Preference \"name\" holds a string but was read as an int"},
      {"name", 1, "Preference \"name\" holds a string but was read as a float"},
  };
  // A fresh database for each case, because the warning is given once per key and type, and one
  // left over from another case would hide a missing or repeated line.
  for (const Case& c : cases) {
    PrefDatabase db = PrefDatabase::inMemory();
    db.setInt("coins", 5);
    db.setFloat("volume", 0.5f);
    db.setString("name", "Ana");
    LogCapture log;
    // The second read must still return the default but add no second line.
    for (int read = 0; read < 2; ++read) {
      if (c.readAs == 0) {
        EXPECT_EQ(db.getInt(c.key, 42), 42);
      } else if (c.readAs == 1) {
        EXPECT_EQ(db.getFloat(c.key, 4.2f), 4.2f);
      } else {
        EXPECT_EQ(db.getString(c.key, "def"), "def");
      }
    }
    ASSERT_EQ(log.lines().size(), 1u) << c.warning;
    EXPECT_EQ(log.lines()[0].level, LogLevel::warning);
    EXPECT_EQ(log.lines()[0].text, std::string(c.warning) + "; returning the default");
  }
}

TEST(PrefDatabase, SavingWithoutARealChangeLeavesTheFileUntouched) {
  TempDir dir;
  PrefDatabase db = openIn(dir);
  db.setInt("coins", 5);
  db.setFloat("volume", -0.0f);
  db.setString("name", "Ana");
  ASSERT_TRUE(db.save());
  const std::string before = testing::storeBytes(db.file());

  // Setting every key to the value it already holds, and deleting one that was never set, must
  // leave nothing to save.
  db.setInt("coins", 5);
  db.setFloat("volume", -0.0f);
  db.setString("name", "Ana");
  db.deleteKey("never set");
  EXPECT_FALSE(db.hasUnsavedChanges());
  ASSERT_TRUE(db.save());
  EXPECT_EQ(testing::storeBytes(db.file()), before);

  // The two zeros compare equal with ==, so the store can see this change only by telling their
  // bits apart.
  db.setFloat("volume", 0.0f);  // +0 is a different value from -0
  ASSERT_TRUE(db.save());
  EXPECT_NE(testing::storeBytes(db.file()), before);
}

// Makes the store's folder read-only, for root too.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const std::filesystem::path& dir) : dir_(dir) {
    // Taking away the owner's write permission stops new files from being made in the folder;
    // files already there can still be opened and written.
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    // Trying to create a database shows whether the restriction works in this environment. Tests
    // skip when it does not, since their refusals would never come.
    bites_ = !testing::execSql(dir_ / "probe.db", "CREATE TABLE t (x)");
  }
  // Write permission is given back so that later saves work and the temporary folder can be
  // emptied.
  ~ReadOnlyFolder() {
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
  }
  bool bites() const { return bites_; }

 private:
  std::filesystem::path dir_;
  // Members are built before the constructor's body runs, so this is already in force when the
  // probe is tried.
  testing::HonourPermissions honour_;
  bool bites_ = false;
};

// Stands in for a full disk: no file may grow past 1 KiB.
class FullDisk {
 public:
  // The path is unused; it is taken so that the shared test can build any obstacle the same way.
  // The limit covers the whole process, not one folder.
  explicit FullDisk(const std::filesystem::path&) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    // Going past the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write fails with an error the store can report.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    // Only the soft limit is lowered. The hard limit stays, so the destructor may raise the soft
    // one again without special rights.
    limit.rlim_cur = 1024;
    bites_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  // The limit is lifted before the handler returns, so no write can meet the limit with the
  // default handler in place.
  ~FullDisk() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  bool bites() const { return bites_; }

 private:
  rlimit saved_{};
  void (*previousHandler_)(int) = nullptr;
  bool bites_ = false;
};

// The obstacle is any type built from a folder path that has bites() and lifts itself when
// destroyed. The refused save must change neither the file nor the pending changes, and the same
// changes must go through once the obstacle is gone.
template <typename Obstacle>
void expectRefusedSaveKeepsChanges() {
  TempDir dir;
  {
    PrefDatabase db = openIn(dir);
    db.setInt("coins", 1);
    db.setInt("gone", 1);
    ASSERT_TRUE(db.save());
  }
  PrefDatabase db = openIn(dir);
  // One changed value, one new and one deleted, so each kind of pending change has to outlive the
  // refusal. The 8000 characters alone are far more than the 1024 bytes a limited disk lets a file
  // hold.
  db.setInt("coins", 2);
  db.setString("note", std::string(8000, 'n'));
  db.deleteKey("gone");
  const std::string before = testing::readBytes(db.file());
  {
    Obstacle obstacle(dir.path());
    if (!obstacle.bites()) GTEST_SKIP() << "this system lets the process write anyway";
    LogCapture log;
    EXPECT_FALSE(db.save());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::error);
    EXPECT_EQ(log.countContaining("\"" + db.file().string() + "\""), 1) << log.lines()[0].text;
  }
  // The log may keep the refused commit's pages past its end, where they are never read.
  EXPECT_EQ(testing::readBytes(db.file()), before);
  // A second database reads the old value from the file while the first still holds the new one in
  // memory.
  EXPECT_EQ(openIn(dir).getInt("coins"), 1);
  EXPECT_EQ(db.getInt("coins"), 2);
  EXPECT_TRUE(db.hasUnsavedChanges());

  // Nothing is set again here: this save must write exactly what the refused one could not.
  ASSERT_TRUE(db.save());
  PrefDatabase reopened = openIn(dir);
  EXPECT_EQ(reopened.getInt("coins"), 2);
  EXPECT_EQ(reopened.getString("note").size(), 8000u);
  EXPECT_FALSE(reopened.hasKey("gone"));
}

// The write-ahead log is open beside the file, so a folder made read-only while playing does not
// stop a save, and what was saved is there to read.
TEST(PrefDatabaseSave, FolderMadeReadOnlyWhilePlayingStillSavesIntoTheOpenLog) {
  TempDir dir;
  PrefDatabase db = openIn(dir);
  db.setInt("coins", 1);
  ASSERT_TRUE(db.save());
  {
    ReadOnlyFolder obstacle(dir.path());
    if (!obstacle.bites()) GTEST_SKIP() << "this system lets the process write anyway";
    LogCapture log;
    db.setInt("coins", 2);
    db.setString("note", std::string(8000, 'n'));
    EXPECT_TRUE(db.save());
    // Read through a second database while the folder is still read-only, which shows that the
    // value is visible to others and not just held in memory.
    EXPECT_EQ(openIn(dir).getInt("coins"), 2);
    EXPECT_TRUE(log.lines().empty());
  }
  PrefDatabase reopened = openIn(dir);
  EXPECT_EQ(reopened.getInt("coins"), 2);
  EXPECT_EQ(reopened.getString("note").size(), 8000u);
}

// A folder read-only from the start cannot take the log's files beside the store: what was saved
// is read all the same, and saves fail with an error line until the folder can be written.
TEST(PrefDatabaseOpen, ReadOnlyFolderAtStartStillReadsTheSavedValues) {
  TempDir dir;
  {
    // This database is closed before the folder becomes read-only, so the later open finds no log
    // held open for it.
    PrefDatabase db = openIn(dir);
    db.setInt("coins", 4);
    db.setString("name", "Ana");
    ASSERT_TRUE(db.save());
  }
  // Declared after the temporary folder and so destroyed before it, which gives write permission
  // back in time for the clean-up.
  ReadOnlyFolder obstacle(dir.path());
  if (!obstacle.bites()) GTEST_SKIP() << "this system lets the process write anyway";
  LogCapture log;
  PrefDatabase db = openIn(dir);
  EXPECT_EQ(db.getInt("coins"), 4);
  EXPECT_EQ(db.getString("name"), "Ana");
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, LogLevel::error);
  EXPECT_EQ(log.countContaining("\"" + db.file().string() + "\" can only be read"), 1)
      << log.lines()[0].text;
  db.setInt("coins", 5);
  EXPECT_FALSE(db.save());
  // One error line comes from the open and one from the refused save; the setInt between them adds
  // none.
  EXPECT_EQ(log.count(LogLevel::error), 2);
  EXPECT_TRUE(db.hasUnsavedChanges());
}

TEST(PrefDatabaseSave, FullDiskRefusesAndTheChangesWaitForTheNextSave) {
  expectRefusedSaveKeepsChanges<FullDisk>();
}

TEST(PrefDatabaseOpen, FileThatCannotBeOpenedLeavesAWorkingMemoryStore) {
  TempDir dir;
  // A regular file stands where a parent folder is needed, so neither the folders nor the store
  // can be made.
  testing::writeBytes(dir / "data", "a file where the folder should be");
  const auto path = dir / "data" / "curbside" / PrefDatabase::kFileName;
  LogCapture log;
  PrefDatabase db = PrefDatabase::open(path);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, LogLevel::error);
  EXPECT_EQ(log.countContaining(path.string()), 1);

  db.setInt("coins", 3);
  EXPECT_EQ(db.getInt("coins"), 3);
  // Unlike a store made in memory on purpose, this one has a file it should have written, so the
  // save reports failure, names the path again and keeps the change marked as unsaved.
  EXPECT_FALSE(db.save());
  EXPECT_EQ(log.count(LogLevel::error), 2);
  EXPECT_EQ(log.countContaining(path.string()), 2);
  EXPECT_TRUE(db.hasUnsavedChanges());
}

}  // namespace
}  // namespace curbside
