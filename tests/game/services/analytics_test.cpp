// The game's analytics components: start-up, the level events and their exact texts.
#include "game/services/analytics.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/core/log.h"
#include "engine/scene/engine.h"
#include "game/services/services_types.h"

namespace curbside {
namespace {

namespace fs = std::filesystem;
using A = AnalyticsService;
using Value = AnalyticsParameter::Value;

// Parameters are a list rather than a map because their order is compared too.
struct Expected {
  std::string name;
  std::vector<std::pair<std::string, Value>> parameters;
};

void expectEvent(const AnalyticsEvent& event, const Expected& expected) {
  EXPECT_EQ(event.name, expected.name);
  // Stops before the loop can index past the shorter list. An ASSERT in a helper leaves only the
  // helper, so the calling test carries on.
  ASSERT_EQ(event.parameters.size(), expected.parameters.size()) << event.name;
  for (std::size_t i = 0; i < expected.parameters.size(); ++i) {
    EXPECT_EQ(event.parameters[i].name, expected.parameters[i].first) << event.name;
    // The type counts as well as the number: an integer 0 and a floating-point 0 are different
    // values here, which is why the expectations spell out std::int64_t.
    EXPECT_EQ(event.parameters[i].value, expected.parameters[i].second)
        << event.name << "." << expected.parameters[i].first << " (value or type)";
  }
}

class Analytics : public ::testing::Test {
 protected:
  void SetUp() override { registerServicesTypes(); }
  const std::vector<AnalyticsEvent>& events() const { return service.recordedEvents(); }
  bool runUntilChecked(AnalyticsInit& init) {
    return engine.runUntil(
        [&] {
          // The status stays empty until the dependency check has answered, so its presence marks
          // the end of start-up.
          if (init.dependencyStatus) return true;
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          return false;
        },
        5000);
  }

  // log is declared before engine and so outlives it, which lets it capture lines from the
  // engine's shutdown. service needs the engine and comes last.
  LogCapture log;
  Engine engine;
  AnalyticsService& service = installAnalytics(engine);
};

TEST_F(Analytics, ALevelCompletedFromIndexZeroLogsLevelUpZeroAfterAStartOfOne) {
  // The start event takes the level's number and the level-up event its index, so finishing the
  // first level logs 1 and then 0. AnalyticsLevelUp adds three events, which makes four in all.
  AnalyticsInit::AnalyticsLevelStart("VelmoorLev_Start ", 0 + 1);
  AnalyticsInit::AnalyticsLevelUp("LevelNo", 0);
  ASSERT_EQ(events().size(), 4u);
  expectEvent(events()[0], {A::kEventLevelStart,
                            {{A::kParameterLevel, std::int64_t{1}},
                             {A::kParameterLevelName, std::string("VelmoorLev_Start ")}}});
  expectEvent(events()[1], {A::kEventLevelUp, {{A::kParameterLevel, std::int64_t{0}}}});
  expectEvent(events()[2],
              {"CustomeEvent_Name", {{"Parameter_Name", std::string("Parameter_Value")}}});
  // The text passed to AnalyticsLevelUp becomes the parameter name of this last event only; the
  // level-up event keeps its standard name.
  expectEvent(events()[3], {"my_CustomeEvent_NameYahoo", {{"LevelNo", std::int64_t{0}}}});
  EXPECT_EQ(log.countContaining("Logging a level up event."), 1);
}

TEST_F(Analytics, AFailedLevelUpEventStillLetsTheCustomEventsOut) {
  // The handler throws for the level-up event alone. That event is still among the three recorded
  // ones, so recording does not depend on the handler succeeding.
  service.onEvent = [](const AnalyticsEvent& e) {
    if (e.name == A::kEventLevelUp) throw std::runtime_error("upload queue full");
  };
  AnalyticsInit::AnalyticsLevelUp("LevelNo", 7);
  EXPECT_EQ(log.countContaining("Horrible things happened!"), 1);
  ASSERT_EQ(events().size(), 3u);
  EXPECT_EQ(events()[1].name, "CustomeEvent_Name");
  EXPECT_EQ(events()[2].name, "my_CustomeEvent_NameYahoo");
}

TEST(AnalyticsWithoutService, GuardedEventsLogOncePerFailureAndGoOn) {
  LogCapture log;
  Engine engine;
  AnalyticsInit::AnalyticsLevelStart("VelmoorLev_Start ", 1);
  EXPECT_EQ(log.countContaining("Horrible things happened!"), 1);
  AnalyticsInit::AnalyticsLevelUp("LevelNo", 0);
  // The count is cumulative: one failure from the level start, then one from each of the three
  // events in AnalyticsLevelUp, since each is guarded separately.
  EXPECT_EQ(log.countContaining("Horrible things happened!"), 4);
  EXPECT_THROW(AnalyticsInit::AnalyticsScore(), EngineError) << "unguarded calls report it";
}

TEST_F(Analytics, UnusedOperationsLogTheirLineAndEvent) {
  struct Case {
    // A plain function pointer takes the static operations directly. AnalyticsLogin needs an
    // object, so its case is a lambda without captures that creates one first.
    void (*call)();
    const char* line;
    Expected event;
  };
  // The percent expected here is 0.4f widened to double; the literal 0.4 would not compare equal.
  for (const Case& c :
       {Case{AnalyticsInit::AnalyticsProgress,
             "Logging a progress event.",
             {"progress", {{"percent", 0.4000000059604645}}}},
        Case{AnalyticsInit::AnalyticsScore,
             "Logging a post-score event.",
             {A::kEventPostScore, {{A::kParameterScore, std::int64_t{42}}}}},
        Case{AnalyticsInit::AnalyticsGroupJoin,
             "Logging a group join event.",
             {A::kEventJoinGroup, {{A::kParameterGroupId, std::string("spoon_welders")}}}},
        Case{[] { GameObject::create("Login").addComponent<AnalyticsInit>().AnalyticsLogin(); },
             "Logging a login event.",
             {A::kEventLogin, {}}}}) {
    // Events pile up over the cases, so each one is measured against the count just before its own
    // call.
    std::size_t before = events().size();
    c.call();
    EXPECT_TRUE(log.contains(c.line)) << c.line;
    ASSERT_EQ(events().size(), before + 1) << c.line;
    expectEvent(events().back(), c.event);
  }
  AnalyticsInit::DebugLog("plain words");
  EXPECT_TRUE(log.contains("plain words"));
}

TEST_F(Analytics, StartUpEnablesCollectionAndSurvivesSceneLoads) {
  // Both settings begin at values other than those start-up applies, so finding collection on and
  // 30 minutes afterwards proves that start-up changed them.
  service.setAnalyticsCollectionEnabled(false);
  service.setSessionTimeoutDuration(TimeSpan::fromMinutes(5));
  ASSERT_TRUE(engine.scenes().loadFromText(
      R"({"objects": [{"name": "Analytics", "components": [{"type": "AnalyticsInit"}]}]})",
      "startMenu", 2));
  auto* init = engine.world().findObjectOfType<AnalyticsInit>();
  ASSERT_NE(init, nullptr);
  ASSERT_TRUE(runUntilChecked(*init));
  EXPECT_EQ(*init->dependencyStatus, DependencyStatus::available);
  EXPECT_TRUE(service.analyticsCollectionEnabled());
  EXPECT_EQ(service.sessionTimeoutDuration(), TimeSpan::fromMinutes(30));
  EXPECT_TRUE(log.contains("Enabling data collection."));
  EXPECT_TRUE(log.contains("Set user properties."));

  ASSERT_TRUE(engine.scenes().loadFromText(R"({"objects": []})", "MainMenu", 3));
  // The second scene is empty, so the same pointer can only come back if the object is carried
  // across the load instead of being destroyed with its scene.
  EXPECT_EQ(engine.world().findObjectOfType<AnalyticsInit>(), init);
}

TEST(AnalyticsStartUp, AFailedCheckIsAnErrorNamingTheStatusAndLeavesCollectionAlone) {
  fs::path blocker = fs::temp_directory_path() / "curbside-analytics-blocker";
  // A plain file stands where the log's parent folder would have to be, so the folder cannot be
  // created and the check fails.
  std::ofstream(blocker) << "a file where the log folder should be";
  {
    // The inner block ends the engine before the blocking file is deleted, so nothing in it still
    // uses that path.
    LogCapture log;
    Engine engine;
    AnalyticsService& service = installAnalytics(engine, blocker / "analytics.jsonl");
    // Collection is off beforehand, so its being off at the end shows that a failed check does not
    // switch it on.
    service.setAnalyticsCollectionEnabled(false);
    auto& init = GameObject::create("Analytics").addComponent<AnalyticsInit>();
    ASSERT_TRUE(engine.runUntil(
        [&] {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          return init.dependencyStatus.has_value();
        },
        5000));
    EXPECT_EQ(*init.dependencyStatus, DependencyStatus::logFolderUnavailable);
    EXPECT_TRUE(log.contains(
        "Could not resolve all Curbside Analytics dependencies: logFolderUnavailable"));
    EXPECT_EQ(log.count(LogLevel::error), 1);
    EXPECT_FALSE(service.analyticsCollectionEnabled());
    EXPECT_FALSE(log.contains("Enabling data collection."));
  }
  fs::remove(blocker);
}

TEST_F(Analytics, InstanceIdIsShownOnTheMainThread) {
  auto& init = GameObject::create("Analytics").addComponent<AnalyticsInit>();
  // If the check answered later, it could switch collection back on after the test has turned it
  // off below, and the error case would then fail.
  ASSERT_TRUE(runUntilChecked(init)) << "start-up switches collection on when it answers";
  auto shown = init.DisplayAnalyticsInstanceId();
  EXPECT_EQ(shown->state, InstanceIdRequest::State::pending);
  engine.frame(1.0 / 60);
  ASSERT_EQ(shown->state, InstanceIdRequest::State::completed);
  EXPECT_TRUE(log.contains("App instance ID: " + shown->id));

  service.setAnalyticsCollectionEnabled(false);
  // The request is not refused on the spot: the error is logged with the next frame, just as an id
  // would be.
  init.DisplayAnalyticsInstanceId();
  engine.frame(1.0 / 60);
  EXPECT_TRUE(
      log.contains("Encounted an error fetching app instance ID analytics collection is disabled"));

  service.setAnalyticsCollectionEnabled(true);
  init.DisplayAnalyticsInstanceId();
  // The reset falls between the request and the frame that would answer it, so the caller is told
  // of a cancellation and gets no id.
  AnalyticsInit::ResetAnalyticsData();
  engine.frame(1.0 / 60);
  EXPECT_TRUE(log.contains("Reset analytics data."));
  EXPECT_TRUE(log.contains("App instance ID fetch was canceled."));
}

TEST_F(Analytics, ASceneLogsOneLevelStartAndOneMatchingLevelEnd) {
  ASSERT_TRUE(engine.scenes().loadFromText(
      R"({"objects": [{"name": "Logger", "components": [{"type": "LevelLoggingBehaviour"}]}]})",
      "shop 1", 4));
  // Several frames pass and there is still one event, so the start is logged once and not on every
  // frame.
  engine.runFrames(3);
  ASSERT_EQ(events().size(), 1u);
  Expected level = {
      A::kEventLevelStart,
      {{A::kParameterLevel, std::int64_t{4}}, {A::kParameterLevelName, std::string("shop 1")}}};
  expectEvent(events()[0], level);
  ASSERT_TRUE(engine.scenes().loadFromText(R"({"objects": []})", "LevelSelection", 5));
  engine.runFrames(2);
  ASSERT_EQ(events().size(), 2u);
  level.name = A::kEventLevelEnd;
  // The scene now loaded is LevelSelection with index 5, yet the end event must carry 4 and "shop
  // 1". The component has to report the level it started in, not the current one.
  expectEvent(events()[1], level);

  // One removed before its first frame never started a level, so it ends none.
  auto& early = GameObject::create("Early").addComponent<LevelLoggingBehaviour>();
  // Destroyed before any frame has run, so no start was logged. An end event here would have no
  // start to match, and the count must stay at 2.
  engine.world().destroy(early.gameObject());
  engine.runFrames(2);
  EXPECT_EQ(events().size(), 2u);
}

TEST_F(Analytics, LevelButtonsLogTheirFixedEvents) {
  auto& logger = GameObject::create("Logger").addComponent<LevelLoggingBehaviour>();
  logger.OnLevelFailButtonOnClick();
  logger.OnLevelCompleteButtonOnClick();
  logger.LevelCompleteFun(12);
  // No frame runs in this test, so the component logs no level start of its own. The five events
  // are one from each button and three from LevelCompleteFun.
  ASSERT_EQ(events().size(), 5u);
  expectEvent(events()[0],
              {A::kEventLevelEnd,
               {{A::kParameterLevel, std::int64_t{1}},
                {A::kParameterLevelName, std::string("GameOver You Are In Scene 2")}}});
  // Both the level and the text are fixed and do not depend on the scene that is loaded.
  expectEvent(events()[1],
              {A::kEventLevelUp,
               {{A::kParameterLevel, std::int64_t{2}},
                {A::kParameterLevelName, std::string("Level Up You Are In Scene 1")}}});
  // The parameter name is the caller's text unchanged, including the space at its end. Trimming it
  // would log under a different name.
  expectEvent(events()[4], {"my_CustomeEvent_NameYahoo", {{"Level No ", std::int64_t{12}}}});
}

}  // namespace
}  // namespace curbside
