// The store under a few hundred kills at random moments: every save reported finished is there,
// whole, and the file opens cleanly after each kill.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "engine/core/log.h"
#include "engine/store/pref_database.h"
#include "tests/engine/store/store_test_support.h"

namespace curbside {
namespace {

namespace fs = std::filesystem;

constexpr int kKills = 300;
constexpr int kSlots = 40;

// One round: every slot holds the round in all three types, so a half-applied save shows.
void writeRound(PrefDatabase& db, std::int32_t round) {
  for (int slot = 0; slot < kSlots; ++slot) {
    const std::string key = "slot" + std::to_string(slot);
    if (slot % 3 == 0) db.setInt(key, round);
    if (slot % 3 == 1) db.setFloat(key, static_cast<float>(round));
    if (slot % 3 == 2) db.setString(key, "round " + std::to_string(round));
  }
}

// The round every slot holds (0 before the first save), or -1 (with a failure) when they
// disagree.
std::int32_t roundIn(const PrefDatabase& db) {
  if (db.values().empty()) return 0;
  const std::int32_t round = db.getInt("slot0", 0);
  for (int slot = 1; slot < kSlots; ++slot) {
    const std::string key = "slot" + std::to_string(slot);
    const bool same = slot % 3 == 0   ? db.getInt(key) == round
                      : slot % 3 == 1 ? db.getFloat(key) == static_cast<float>(round)
                                      : db.getString(key) == "round " + std::to_string(round);
    if (!same) {
      ADD_FAILURE() << key << " is not at round " << round;
      return -1;
    }
  }
  return round;
}

// A child opens the store and saves round after round, reporting each save once it returns; it
// is killed at a random moment, from before its first open to deep into its saves.
TEST(PrefStoreSoak, KillsAtRandomMomentsNeverLoseAReportedSave) {
  testing::TempDir dir;
  const fs::path path = dir / PrefDatabase::kFileName;
  std::mt19937 random(20240601);
  std::uniform_int_distribution<int> delay(0, 4000);
  std::int32_t known = 0;  // the round the file held after the last kill
  for (int kill = 0; kill < kKills; ++kill) {
    int reports[2];
    ASSERT_EQ(::pipe(reports), 0);
    pid_t child = ::fork();
    if (child == 0) {
      ::close(reports[0]);
      PrefDatabase db = PrefDatabase::open(path);
      for (std::int32_t round = known + 1;; ++round) {
        writeRound(db, round);
        if (!db.save()) ::_exit(3);
        if (::write(reports[1], &round, sizeof round) != sizeof round) ::_exit(4);
      }
    }
    ::close(reports[1]);
    std::int32_t reported = known;
    // Every other kill waits for one to three saves first, so later rounds are killed too however
    // slow the disk is; the rest may come as early as the open.
    for (int wanted = kill % 2 ? 1 + kill / 2 % 3 : 0; wanted > 0; --wanted) {
      ASSERT_EQ(::read(reports[0], &reported, sizeof reported), sizeof reported)
          << "kill " << kill << ": the child stopped saving";
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "kill " << kill << ": the child failed, status " << status;
    for (std::int32_t round; ::read(reports[0], &round, sizeof round) == sizeof round;)
      reported = round;
    ::close(reports[0]);

    LogCapture log;
    PrefDatabase db = PrefDatabase::open(path);
    ASSERT_TRUE(log.lines().empty()) << "kill " << kill << ": " << log.lines()[0].text;
    const std::int32_t found = roundIn(db);
    // The save under way when the kill came may or may not have made it; nothing older may come
    // back than the last one reported.
    ASSERT_TRUE(found == reported || found == reported + 1)
        << "kill " << kill << ": found round " << found << ", last reported " << reported;
    known = found;
  }
  EXPECT_GE(known, kKills / 2) << "every other child saves before its kill";
  EXPECT_TRUE(testing::filesStartingWith(dir.path(), "prefs.db.unreadable").empty());
}

}  // namespace
}  // namespace curbside
