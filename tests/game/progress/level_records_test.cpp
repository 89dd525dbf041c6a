// How each level went, and the level being played: what is kept, and bad stored values.
#include "game/progress/level_records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "engine/core/log.h"
#include "engine/scene/engine.h"
#include "engine/store/pref_store.h"
#include "game/progress/level_in_play.h"

namespace curbside {
namespace {

// Levels are indexed from 0 in code and numbered from 1 in the keys, so index 199 gives 200.
// Records already stored are found only under these exact texts.
TEST(LevelRecords, KeysNameTheLevelAsThePlayerNumbersIt) {
  EXPECT_EQ(LevelRecords::starsKey(0), "curbside.stars.1");
  EXPECT_EQ(LevelRecords::bestTimeKey(199), "curbside.best_time.200");
}

TEST(LevelRecords, ACompletionKeepsTheMostStarsAndTheLeastTime) {
  struct Completion {
    int stars;
    float seconds;
  };
  struct Case {
    std::vector<Completion> completions;
    int stars;
    float best;
  };
  // Stars and time are kept apart: 3 stars in 50 s, then 1 star in 30 s, leave 3 stars and 30 s.
  // Stars are held to 1..3, so 7 counts as 3 and 0 as 1.
  for (const Case& c :
       {Case{{{2, 40.5f}}, 2, 40.5f}, Case{{{2, 40}, {3, 50}}, 3, 40},
        Case{{{3, 50}, {1, 30}}, 3, 30}, Case{{{7, 20}}, 3, 20}, Case{{{0, 20}}, 1, 20}}) {
    // The last case expects 1 star right after a case that stored 3, so each new Engine has to
    // begin without a record for level 4.
    Engine engine;
    for (Completion done : c.completions)
      LevelRecords::recordCompletion(4, done.stars, done.seconds);
    const LevelRecord record = LevelRecords::read(4);
    EXPECT_EQ(record.stars, c.stars);
    ASSERT_TRUE(record.bestSeconds);
    EXPECT_FLOAT_EQ(*record.bestSeconds, c.best);
    EXPECT_FALSE(LevelRecords::read(5).completed()) << "other levels keep no record";
  }
}

TEST(LevelRecords, ATimeThatIsNoTimeIsNotKept) {
  Engine engine;
  LevelRecords::recordCompletion(0, 2, -1);
  // Comparisons with NAN are false, so a check for negative times alone would not catch it. The
  // completion itself still counts.
  LevelRecords::recordCompletion(0, 2, NAN);
  EXPECT_TRUE(LevelRecords::read(0).completed());
  EXPECT_FALSE(LevelRecords::read(0).bestSeconds);
}

TEST(LevelRecords, StoredValuesOutOfRangeAreReportedAndShowNoRecord) {
  struct Case {
    int stars;
    std::optional<float> seconds;
    int warnings;
  };
  for (Case c : {Case{4, std::nullopt, 1}, Case{-1, 12.0f, 1}, Case{2, -3.0f, 1},
                 Case{2, INFINITY, 1}, Case{3, 12.0f, 0}}) {
    Engine engine;
    PrefStore::setInt(LevelRecords::starsKey(9), c.stars);
    if (c.seconds) PrefStore::setFloat(LevelRecords::bestTimeKey(9), *c.seconds);
    // Capturing starts after the values are stored, so the count covers only what reading them
    // logs.
    LogCapture log;
    const LevelRecord record = LevelRecords::read(9);
    EXPECT_EQ(log.count(LogLevel::warning), c.warnings) << c.stars;
    EXPECT_EQ(record.stars, c.stars >= 1 && c.stars <= 3 ? c.stars : 0);
    // Time and stars are judged separately: -1 stars with 12 s reads as 0 stars, yet the 12 s
    // still shows.
    const bool timeShown = c.seconds && std::isfinite(*c.seconds) && *c.seconds >= 0;
    EXPECT_EQ(record.bestSeconds.has_value(), timeShown);
    if (c.warnings) EXPECT_EQ(log.countContaining("\"curbside."), 1) << "the warning names the key";
  }
}

TEST(LevelInPlay, ChoosingALevelStoresItForTheRewardCards) {
  Engine engine;
  LevelInPlay::choose(12);
  EXPECT_EQ(LevelInPlay::index, 12);
  EXPECT_EQ(PrefStore::getInt("CurrentSelectedLevel"), 12);
  // Choosing 0 after 12 shows that index 0 is really written, since a skipped write would leave 12
  // in the store.
  LevelInPlay::choose(0);
  EXPECT_EQ(PrefStore::getInt("CurrentSelectedLevel"), 0);
}

}  // namespace
}  // namespace curbside
