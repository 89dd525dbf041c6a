// The level table: what a course file holds, its defaults, and the errors that name the place.
#include "game/gameplay/level_table.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/gameplay/level_timer.h"

namespace curbside {
namespace {

// The smallest course these tests treat as valid. Overrides replace whole top-level values and do
// not merge into them: a new goal must give its own "kind" and "at", and it loses the heading of
// 90 unless it repeats it.
nlohmann::json course(nlohmann::json overrides = nlohmann::json::object()) {
  nlohmann::json c = {{"timeLimit", 60},
                      {"objective", "Park"},
                      {"start", {{"at", {0, 0}}}},
                      {"goal", {{"kind", "park"}, {"at", {0, 40}}, {"heading", 90}}}};
  c.update(overrides);
  return c;
}

TEST(LevelTable, ReadsCoursesWithPieceDefaultsAndBothRouteForms) {
  // In these braces a list becomes an object when each element is a pair starting with a string,
  // and an array otherwise. So {0, 10} is a plain route point, while the entry with "at" and
  // "reverse" is the object form.
  nlohmann::json doc = {
      {"levels",
       {course({{"pieces",
                 {{{"kind", "cone"}, {"at", {1, 2}}},
                  {{"kind", "wall"}, {"at", {3, 4}}, {"heading", 45}, {"size", {1, 2, 3}}}}},
                {"route", {{0, 10}, {{"at", {5, 20}}, {"reverse", true}}}}}),
        course({{"goal", {{"kind", "spot"}, {"at", {-3, 7}}}}})}}};
  std::string error;
  auto table = LevelTable::fromJson(doc, "courses.json", error);
  ASSERT_TRUE(table) << error;
  ASSERT_EQ(table->size(), 2u);
  ASSERT_TRUE(table->course(0) && table->course(1));
  const LevelCourse& first = *table->course(0);
  EXPECT_EQ(first.goal, GoalKind::park);
  EXPECT_FLOAT_EQ(first.goalPose.heading, 90);
  ASSERT_EQ(first.pieces.size(), 2u);
  EXPECT_EQ(first.pieces[0].kind, PieceKind::cone);
  EXPECT_FLOAT_EQ(first.pieces[0].size.y, 0.7f);  // a cone's own size when none is given
  EXPECT_FLOAT_EQ(first.pieces[1].size.z, 3);
  ASSERT_EQ(first.route.size(), 2u);
  EXPECT_FALSE(first.route[0].reverse);
  EXPECT_TRUE(first.route[1].reverse);
  // The file's second number is z on the ground, but it is stored in the y of a two-part vector:
  // [5, 20] gives at.y 20.
  EXPECT_FLOAT_EQ(first.route[1].at.y, 20);
  EXPECT_EQ(table->course(1)->goal, GoalKind::spot);
  // Indexes past either end give null and not a failure, so callers can pass a level number
  // without checking the range first.
  EXPECT_EQ(table->course(2), nullptr);
  EXPECT_EQ(table->course(-1), nullptr);
}

TEST(LevelTable, ErrorsNameTheFileAndTheFieldPath) {
  // Each case puts a single fault into an otherwise valid course, so no other error can be
  // reported first. Where the index matters, a good entry precedes the bad one: the cone at
  // pieces[0] shows that the error names pieces[1]. Among the geometry cases, a wall centred on x
  // 499 and 4 wide reaches 501, so its extent counts and not just its centre.
  struct Case {
    nlohmann::json level;
    std::string error;
  } cases[] = {
      {course({{"timeLimit", 0}}), "courses.json: levels[0].timeLimit: expected a whole number"},
      {course({{"colour", 1}}), "levels[0].colour: unknown field"},
      {course({{"goal", {{"kind", "garage"}, {"at", {0, 0}}}}}),
       "levels[0].goal.kind: expected one of park, spot, found \"garage\""},
      {course({{"start", {{"at", {0, 9000}}}}}), "levels[0].start.at: expected [x, y]"},
      {course(
           {{"pieces", {{{"kind", "cone"}, {"at", {0, 0}}}, {{"kind", "wal"}, {"at", {0, 0}}}}}}),
       "levels[0].pieces[1].kind: expected one of wall,"},
      {course({{"pieces", {{{"kind", "wall"}, {"at", {0, 0}}, {"size", {1, 0, 1}}}}}}),
       "levels[0].pieces[0].size: every side must be above 0"},
      {course({{"route", {{0, 1}, {0, "x"}}}}), "levels[0].route[1]: expected [x, z]"},
      {course({{"objective", ""}}), "levels[0].objective: expected a non-empty string"},
      {course({{"archetypes", {"slalom", "wheelie"}}}),
       "levels[0].archetypes[1]: expected one of forward_bay,"},
      {course({{"difficulty", {{"spareWidth", 1}}}}), "levels[0].difficulty.narrowest: missing"},
      // The geometry, with the level named as players count them.
      {course({{"pieces", {{{"kind", "wall"}, {"at", {499, 0}}, {"size", {4, 1, 1}}}}}}),
       "levels[0].pieces[0]: off the ground: its wall reaches"},
      {course({{"pieces",
                {{{"kind", "cone"}, {"at", {0, 0}}}, {{"kind", "parked"}, {"at", {1.5, 40}}}}}}),
       "levels[0].goal: overlaps pieces[1] (parked) (level 1)"},
      {course({{"pieces", {{{"kind", "kerb"}, {"at", {0.5, 2}}}}}}),
       "levels[0].start: the largest vehicle standing there is inside pieces[0] (kerb)"},
  };
  for (const Case& c : cases) {
    // The faulty course is the only one, so its path starts with levels[0] while the players'
    // number is 1. Both must appear in the same message.
    const nlohmann::json doc = {{"levels", {c.level}}};
    std::string error;
    EXPECT_FALSE(LevelTable::fromJson(doc, "courses.json", error));
    EXPECT_NE(error.find(c.error), std::string::npos) << "got: " << error;
    EXPECT_NE(error.find("(level 1)"), std::string::npos) << error;
    // Read from its text, the same fault shows when the table loads or when the course is read.
    std::string lazyError;
    // A fault in the summary fields can refuse the table here, whereas one in the pieces or route
    // may wait until the course is read. checkAll() reads the courses at once, so in both cases
    // lazyError ends up filled.
    auto lazy = LevelTable::fromText(doc.dump(), "courses.json", lazyError);
    if (lazy) EXPECT_FALSE(lazy->checkAll(lazyError)) << c.error;
    // The full messages are compared, so the two ways of reading must agree on path, wording and
    // level number.
    EXPECT_EQ(lazyError, error);
  }
}

TEST(LevelTable, ReadsArchetypesDifficultyGoalSizesAndMovingPieces) {
  nlohmann::json doc = {
      {"levels",
       {course({{"goal", {{"kind", "park"}, {"at", {0, 40}}, {"size", {2.5, 5}}}},
                {"archetypes", {"slalom", "garage"}},
                {"difficulty",
                 {{"spareWidth", 0.35},
                  {"narrowest", 5},
                  {"directionChanges", 2},
                  {"movingObstacles", 1},
                  {"movingSpeed", 1.5},
                  {"trafficDensity", 6}}},
                {"pieces",
                 {{{"kind", "gate_slide"}, {"at", {0, 20}}, {"speed", 2}, {"travel", 3}},
                  // A cone on the bay and a kerb along it are no obstacles.
                  {{"kind", "cone"}, {"at", {0, 40}}},
                  {{"kind", "kerb"}, {"at", {1.4f, 40}}}}}})}}};
  std::string error;
  auto table = LevelTable::fromJson(doc, "courses.json", error);
  // Loading is itself a check here: the cone in the middle of the bay and the kerb beside it must
  // not be taken as overlapping the goal, unlike the parked vehicle in the error cases.
  ASSERT_TRUE(table) << error;
  ASSERT_TRUE(table->course(0));
  const LevelCourse& c = *table->course(0);
  EXPECT_FLOAT_EQ(c.goalSize.x, 2.5f);
  // The order of the file is kept. "garage" is accepted as an archetype although it is refused as
  // a goal kind, so the two lists of names must stay separate.
  EXPECT_EQ(c.archetypes, (std::vector<Archetype>{Archetype::slalom, Archetype::garage}));
  EXPECT_FLOAT_EQ(c.difficulty.spareWidth, 0.35f);
  EXPECT_EQ(c.difficulty.directionChanges, 2);
  EXPECT_EQ(c.pieces[0].kind, PieceKind::gate_slide);
  EXPECT_FLOAT_EQ(c.pieces[0].travel, 3);
}

TEST(LevelTable, TheTimerTakesItsLimitsFromTheSameFile) {
  nlohmann::json doc = {{"levels", {course({{"timeLimit", 45}}), course({{"timeLimit", 90}})}}};
  std::string error;
  auto times = solaris::fromJson(doc, "courses.json", error);
  ASSERT_TRUE(times) << error;
  // Entry i is the limit of level i, in file order, which is why a broken course must not simply
  // be skipped: later limits would move to the wrong level.
  EXPECT_EQ(times->levelTimes, (std::vector<std::int32_t>{45, 90}));
  // A broken course is an error for the timer too, not a table with a hole in it.
  doc["levels"][1]["goal"]["kind"] = "garage";
  // The limit of 90 in this level is still fine. The goal's kind alone makes the whole result
  // null.
  EXPECT_FALSE(solaris::fromJson(doc, "courses.json", error));
  EXPECT_NE(error.find("levels[1].goal.kind"), std::string::npos) << error;
}

// ---- read from the file's text: summaries now, each course on first use ----

nlohmann::json threeLevels() {
  // The second objective holds quotes, a line break, commas, brackets and braces. Code that splits
  // the text into courses must ignore these inside a string, or it would end the course too early.
  return {
      {"levels",
       {course({{"timeLimit", 45},
                {"start", {{"at", {1.5, -2}}, {"heading", 30}}},
                {"pieces", {{{"kind", "cone"}, {"at", {1, 2}}}}},
                {"route", {{0, 10}, {{"at", {5, 20}}, {"reverse", true}}}}}),
        course({{"timeLimit", 50}, {"objective", "Mind the \"gap\",\n then park [here] {now}"}}),
        course({{"timeLimit", 55},
                {"archetypes", {"slalom"}},
                {"goal", {{"kind", "spot"}, {"at", {-3, 7}}, {"size", {2.5, 5}}}}})}}};
}

TEST(LevelTableText, SummariesAndCoursesEqualTheWholeRead) {
  const nlohmann::json doc = threeLevels();
  std::string error;
  auto whole = LevelTable::fromJson(doc, "courses.json", error);
  ASSERT_TRUE(whole) << error;
  std::string keyEscaped = doc.dump();
  keyEscaped.replace(keyEscaped.find("timeLimit"), 9, "time\\u004cimit");
  // Compact, indented, after a byte order mark, and with a key that has to be decoded.
  for (const std::string& text :
       {doc.dump(), doc.dump(2), "\xEF\xBB\xBF" + doc.dump(1), keyEscaped}) {
    auto table = LevelTable::fromText(text, "courses.json", error);
    ASSERT_TRUE(table) << error;
    ASSERT_EQ(table->size(), 3u);
    for (std::int32_t i = 0; i < 3; ++i) {
      const LevelCourse* course = table->course(i);
      ASSERT_TRUE(course) << table->courseError(i);
      EXPECT_EQ(*course, *whole->course(i)) << "level " << i + 1 << " of " << text;
      // The cast compares just the summary part of the course, which must match what was collected
      // before the course was read.
      EXPECT_EQ(table->summaries()[i], static_cast<const LevelSummary&>(*course));
      EXPECT_EQ(table->summaries()[i], whole->summaries()[i]);
    }
    EXPECT_TRUE(table->checkAll(error)) << error;
  }
}

TEST(LevelTableText, ABrokenCourseIsFoundWhenFirstAskedForWithItsPathAndLevel) {
  nlohmann::json doc = threeLevels();
  // The bad kind is nested in the pieces, outside the summary, so the table still loads and the
  // fault waits for course(1).
  doc["levels"][1]["pieces"] = {{{"kind", "wal"}, {"at", {0, 0}}}};
  std::string error;
  auto table = LevelTable::fromText(doc.dump(2), "courses.json", error);
  ASSERT_TRUE(table) << error;  // the limits, tips and start poses of every level are there
  EXPECT_EQ(table->summaries()[1].timeLimit, 50);
  LogCapture log;
  EXPECT_TRUE(table->course(0));
  // The first request finds the fault and logs it. The second must return null again from the
  // remembered result, without another log line, and the neighbours on both sides stay readable.
  EXPECT_EQ(table->course(1), nullptr);
  EXPECT_EQ(table->course(1), nullptr);
  EXPECT_TRUE(table->course(2));
  const std::string why = table->courseError(1);
  // rfind with position 0 matches only at the start of the string, so this checks a prefix.
  EXPECT_EQ(why.rfind("courses.json: levels[1].pieces[0].kind: expected one of wall, ", 0), 0u)
      << why;
  EXPECT_TRUE(why.ends_with(", found \"wal\" (level 2)")) << why;
  // Told once, however often the course is asked for.
  EXPECT_EQ(log.count(LogLevel::error), 1);
  EXPECT_EQ(log.countContaining(why), 1);
  EXPECT_EQ(table->courseError(0), "");
  EXPECT_FALSE(table->checkAll(error));
  // checkAll() passes on the message that was already stored for the course, so the text does not
  // depend on which call met the fault first.
  EXPECT_EQ(error, why);
}

TEST(LevelTableText, AFaultInsideACourseIsFoundInThatCourse) {
  nlohmann::json doc = threeLevels();
  std::string text = doc.dump(2);
  // With an indent of 2 the courses stand four spaces in, so this pattern matches the end of the
  // first course and the start of the second, not deeper objects. The outer find then gives the
  // byte of the second opening brace.
  const std::size_t second = text.find("{", text.find("},\n    {") + 1);
  // Replacing zero characters inserts the text. It lands after the second course's opening brace,
  // so the offset taken above remains correct.
  text.replace(text.find("\"objective\": \"Mind"), 0,
               "\"pieces\": [{\"kind\": \"cone\", \"at\": [1, 2x]}], ");
  std::string error;
  auto table = LevelTable::fromText(text, "courses.json", error);
  // The bad number 2x does not stop the table from loading because it is inside the pieces, which
  // are not parsed yet. The same kind of fault in timeLimit is refused at once in the next test,
  // since the summary needs that value.
  ASSERT_TRUE(table) << error;
  EXPECT_TRUE(table->course(0));
  LogCapture log;
  EXPECT_EQ(table->course(1), nullptr);
  const std::string why = table->courseError(1);
  EXPECT_EQ(why.rfind("courses.json: levels[1] (from byte " + std::to_string(second) +
                          "): not valid JSON: JSON does not parse at byte ",
                      0),
            0u)
      << why;
  EXPECT_TRUE(why.ends_with(" (level 2)")) << why;
  EXPECT_TRUE(log.contains(why));
}

TEST(LevelTableText, TextThatDoesNotSplitIsRefusedSayingWhere) {
  // A valid course that is used twice below: once as extra text after the finished document, and
  // once to put two courses side by side without a comma.
  const std::string good = course().dump();
  // Byte positions count from 0. In the case with two commas the digits 60 take bytes 26 and 27
  // and the first comma 28, so the second comma is reported at 29. In the case with 6x, the x is
  // at 27. Forty nested brackets exceed the limit of 32 even though they are balanced.
  struct Case {
    std::string text, error;
  } cases[] = {
      {R"({"levels": [{"timeLimit": 60, "objective": "Park)",
       "courses.json: not valid JSON: JSON does not parse at byte "},
      {R"({"levels": [{"timeLimit": 60,, "objective": "x"}]})",
       "courses.json: not valid JSON: JSON does not parse at byte 29"},
      {R"({"levels": [{"timeLimit": 6x}]})", "courses.json: not valid JSON: JSON does not parse at byte 27"},
      {R"({"levels": [{"pieces": [}]})", "courses.json: not valid JSON: JSON does not parse"},
      {"{\"levels\": [" + good + "]} " + good, "courses.json: not valid JSON"},
      {"{\"levels\": [" + good + " " + good + "]}", "courses.json: not valid JSON"},
      {R"([])", "courses.json: expected an object with \"levels\", found"},
      {R"({"levels": {}})", "courses.json: levels: expected an array, found"},
      {R"({"levels": [], "more": 1})", "courses.json: more: unknown field"},
      {R"({"level": []})", "courses.json: level: unknown field"},
      {R"({"levels": [7]})", "courses.json: levels[0]: expected an object, found number 7 (level 1)"},
      {"{\"levels\": [" + std::string(40, '[') + std::string(40, ']') + "]}",
       "courses.json: nested deeper than 32 levels: JSON nests deeper than 32 at byte"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(LevelTable::fromText(c.text, "courses.json", error)) << c.text;
    // The message has to begin with the expected text, so the file name and path come first, while
    // the ending may vary.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << "\ngot: " << error;
  }
}

}  // namespace
}  // namespace curbside
