// The analytics service: the event log on disk, the collection switch, sessions, instance id,
// reset and the dependency check.
#include "game/services/analytics_service.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/scene/engine.h"

namespace curbside {
namespace {

namespace fs = std::filesystem;

// A folder of its own per test, removed after the engine (and its worker threads) are gone.
struct TempFolder {
  // The name of the running test is part of the path, so different tests never share a folder. The
  // path is set before the constructor body runs, which relies on it.
  fs::path path = fs::temp_directory_path() /
                  ("curbside-analytics-" +
                   std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  // Clears what an earlier run may have left behind if it ended before its destructor ran.
  TempFolder() { fs::remove_all(path); }
  ~TempFolder() { fs::remove_all(path); }
};

// Runs frames until an answer from a worker thread has arrived.
bool runUntilAnswered(Engine& engine, const std::function<bool()>& answered) {
  return engine.runUntil(
      [&] {
        // The answer is tested before sleeping, so one that is already there costs no wait. The 1
        // ms pause gives the worker thread real time; without it the frames could reach the limit
        // before the thread has finished.
        if (answered()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return false;
      },
      5000);
}

class AnalyticsLog : public ::testing::Test {
 protected:
  // A log that does not exist yields an empty list, which the tests expecting no events rely on. A
  // line that is not valid JSON makes parse throw and fails the test.
  std::vector<nlohmann::json> readLog() const {
    std::vector<nlohmann::json> lines;
    std::ifstream in(folder / AnalyticsService::kLogFileName);
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
  }
  // Runs frames until the check answers.
  DependencyStatus check(AnalyticsService& service) {
    std::optional<DependencyStatus> answer;
    service.checkAndFixDependencies([&](DependencyStatus s) { answer = s; });
    EXPECT_TRUE(runUntilAnswered(engine, [&] { return answer.has_value(); }));
    // If no answer came, the expectation above has already failed; the fallback only avoids
    // reading an empty optional.
    return answer.value_or(DependencyStatus::logNotWritable);
  }

  // Members are destroyed in reverse order, so the engine goes first and the folder last. folder
  // refers into temp and has to be declared after it.
  TempFolder temp;
  const fs::path& folder = temp.path;
  LogCapture log;
  Engine engine;
};

TEST_F(AnalyticsLog, EventsAreAppendedAsJsonLinesWithTypedParameters) {
  AnalyticsService& service = installAnalytics(engine, folder / AnalyticsService::kLogFileName);
  service.logEvent("level_start", {{"level", 3}, {"level_name", "Dock"}});
  // Widening 0.4f to double gives 0.4000000059604645, not 0.4. The exact comparison below thus
  // also checks that the log keeps every digit.
  service.logEvent("progress", "percent", static_cast<double>(0.4f));
  service.logEvent("login");
  // 0xC3 opens a two-byte UTF-8 sequence that 0xFF cannot complete. With its default settings
  // nlohmann::json throws when it dumps such text, so the service has to deal with these bytes
  // before or while writing.
  service.logEvent("bad text", "name", std::string("caf\xC3") + "\xFF");

  std::vector<nlohmann::json> lines = readLog();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0]["name"], "level_start");
  EXPECT_TRUE(lines[0]["params"]["level"].is_number_integer());
  EXPECT_EQ(lines[0]["params"]["level"], 3);
  EXPECT_EQ(lines[0]["params"]["level_name"], "Dock");
  EXPECT_TRUE(lines[1]["params"]["percent"].is_number_float());
  EXPECT_EQ(lines[1]["params"]["percent"].get<double>(), 0.4000000059604645);
  EXPECT_TRUE(lines[2]["params"].empty());
  EXPECT_TRUE(lines[3]["params"]["name"].is_string()) << "text that is not UTF-8 is still written";

  std::string id = lines[0]["instance_id"];
  EXPECT_EQ(id.size(), 32u);
  for (const auto& line : lines) {
    EXPECT_TRUE(DateTime::parse(line["time"].get<std::string>())) << line;
    EXPECT_EQ(line["session"], lines[0]["session"]);
    EXPECT_EQ(line["instance_id"], id);
  }

  // The id is stored on first use, so the next run carries the same one.
  Engine nextRun;
  // The second service shares only the folder with the first, so the matching id must have come
  // from disk.
  installAnalytics(nextRun, folder / AnalyticsService::kLogFileName).logEvent("login");
  EXPECT_EQ(readLog().back()["instance_id"], id);
}

TEST_F(AnalyticsLog, CollectionSwitchedOffWritesNothing) {
  AnalyticsService& service = installAnalytics(engine, folder / AnalyticsService::kLogFileName);
  service.setAnalyticsCollectionEnabled(false);
  service.logEvent("login");
  service.logEvent("level_up", "level", 2);
  EXPECT_TRUE(readLog().empty());
  // No id is created either: the id file appears only once something needs an id.
  EXPECT_FALSE(fs::exists(folder / AnalyticsService::kInstanceIdFileName));
  service.setAnalyticsCollectionEnabled(true);
  service.logEvent("login");
  // Events logged while collection was off are dropped rather than held back, so only the last
  // login is in the file.
  EXPECT_EQ(readLog().size(), 1u);
}

TEST_F(AnalyticsLog, DependencyCheckAnswersOnTheMainThreadAndNamesTheFailure) {
  fs::create_directories(folder);
  std::ofstream(folder / "a file") << "not a folder";
  fs::create_directories(folder / "a folder");
  struct Case {
    fs::path log;
    DependencyStatus expected;
  };
  // A missing folder and an empty path both count as available. A plain file where a folder is
  // needed and a folder where the log should be have statuses of their own.
  std::vector<Case> cases = {
      {folder / "new" / "analytics.jsonl", DependencyStatus::available},
      {"", DependencyStatus::available},
      {folder / "a file" / "analytics.jsonl", DependencyStatus::logFolderUnavailable},
      {folder / "a folder", DependencyStatus::logNotAFile}};
  if (geteuid() != 0) {  // permissions do not stop root
    fs::create_directories(folder / "read only");
    // Without write permission no log can be created inside. The folder stays empty, so the
    // clean-up can still remove it.
    fs::permissions(folder / "read only", fs::perms::owner_read | fs::perms::owner_exec);
    cases.push_back({folder / "read only" / "analytics.jsonl", DependencyStatus::logNotWritable});
  }
  for (const Case& c : cases) {
    Engine run;
    AnalyticsService& service = installAnalytics(run, c.log);
    std::optional<DependencyStatus> answer;
    service.checkAndFixDependencies([&](DependencyStatus s) { answer = s; });
    // Has to be an ASSERT, because the next line reads the optional.
    ASSERT_TRUE(runUntilAnswered(run, [&] { return answer.has_value(); })) << c.log;
    EXPECT_EQ(*answer, c.expected) << c.log << ": " << toString(*answer);
  }
}

TEST_F(AnalyticsLog, AnUnwritableLogIsReportedOnceAndTheGameGoesOn) {
  // Appending to a folder fails for root too, so this test needs no check of the user.
  fs::create_directories(folder / AnalyticsService::kLogFileName);  // a folder in its place
  AnalyticsService& service = installAnalytics(engine, folder / AnalyticsService::kLogFileName);
  EXPECT_EQ(check(service), DependencyStatus::logNotAFile);
  service.logEvent("login");
  service.logEvent("login");
  EXPECT_EQ(log.countContaining("cannot append to the event log"), 1);
}

TEST_F(AnalyticsLog, ASessionEndsAfterItsTimeoutWithoutEvents) {
  AnalyticsService& service = installAnalytics(engine);
  service.setSessionTimeoutDuration(TimeSpan::fromMinutes(30));
  DateTime start(2026, 3, 1, 12, 0, 0);
  auto sessionAt = [&](DateTime at) {
    // The override lasts until the lambda returns, so each login is stamped with its own time and
    // the device clock is back in between.
    DeviceClockOverride clock(at);
    service.logEvent("login");
    return service.recordedEvents().back().session;
  };
  std::int64_t first = sessionAt(start);
  EXPECT_EQ(sessionAt(start.addMinutes(29)), first);
  // Minute 58 is past the 30-minute timeout counted from the start, but only 29 minutes after the
  // previous event. Minute 89 is 31 minutes after the last one and opens a new session.
  EXPECT_EQ(sessionAt(start.addMinutes(58)), first) << "each event extends the session";
  std::int64_t second = sessionAt(start.addMinutes(89));
  EXPECT_GT(second, first);
}

TEST_F(AnalyticsLog, CollectedEventsReachTheTrace) {
  std::vector<nlohmann::json> traced;
  int sink = Trace::addSink([&](const std::string& kind, const nlohmann::json& fields) {
    if (kind == "analytics_event") traced.push_back(fields);
  });
  AnalyticsService& service = installAnalytics(engine);
  service.logEvent("level_up", {{"level", 2}, {"level_name", "Dock"}});
  service.setAnalyticsCollectionEnabled(false);
  service.logEvent("login");
  // The sink writes into a local vector by reference, so it must be removed before the test
  // returns.
  Trace::removeSink(sink);
  ASSERT_EQ(traced.size(), 1u);
  // The whole object is compared, so adding a time, session or id to the traced fields would fail
  // here.
  EXPECT_EQ(traced[0], (nlohmann::json{{"name", "level_up"},
                                       {"params", {{"level", 2}, {"level_name", "Dock"}}}}));
}

TEST_F(AnalyticsLog, ResetForgetsEventsIdAndCancelsPendingFetches) {
  AnalyticsService& service = installAnalytics(engine, folder / AnalyticsService::kLogFileName);
  service.logEvent("login");
  std::string oldId = readLog().front()["instance_id"];

  // This request is still open when the reset comes. It must end as cancelled, since completing it
  // would hand out an id that has just been discarded.
  auto fetched = service.getAnalyticsInstanceId();
  service.resetAnalyticsData();
  engine.frame(1.0 / 60);
  EXPECT_EQ(fetched->state, InstanceIdRequest::State::cancelled);
  EXPECT_TRUE(readLog().empty());

  auto again = service.getAnalyticsInstanceId();
  EXPECT_EQ(again->state, InstanceIdRequest::State::pending) << "answers arrive in a frame";
  engine.frame(1.0 / 60);
  ASSERT_EQ(again->state, InstanceIdRequest::State::completed);
  EXPECT_NE(again->id, oldId);
  service.logEvent("login");
  // The id given to the caller and the id written with events must be the same one after a reset.
  EXPECT_EQ(readLog().front()["instance_id"], again->id);
}

TEST_F(AnalyticsLog, AStoredIdThatIsNotAnIdIsReplaced) {
  fs::create_directories(folder);
  // The file holds text that is not an id. It must be replaced with a warning instead of being
  // copied into every event.
  std::ofstream(folder / AnalyticsService::kInstanceIdFileName) << "../../etc/passwd\n";
  AnalyticsService& service = installAnalytics(engine, folder / AnalyticsService::kLogFileName);
  service.logEvent("login");
  std::string id = readLog().front()["instance_id"];
  EXPECT_EQ(id.size(), 32u);
  EXPECT_EQ(log.countContaining("does not hold an instance id"), 1);
}

}  // namespace
}  // namespace curbside
