// The game's side of analytics: start-up of the service and the level events the game reports.
#include "game/services/analytics.h"

#include "engine/core/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/world.h"

namespace curbside {
namespace {

using A = AnalyticsService;

// The two operations the rest of the game calls never let an analytics failure stop it.
template <class F>
void guardedEvent(F&& log) {
  // Starts the analytics service and sends the game's events to it. AnalyticsInit asks for a
  // dependency check when it wakes and turns collection on once the answer is available, while
  // LevelLoggingBehaviour logs a start and an end around its own life in a scene.
  // AnalyticsLevelStart and AnalyticsLevelUp send through guardedEvent, which swallows exceptions;
  // the other events go straight to the service, so an exception there reaches the caller.
  try {
    log();
  } catch (...) {
    Log::info("Horrible things happened!");
  }
}

}  // namespace

void AnalyticsInit::awake() {
  // Kept across scene loads, so the component is still there if the dependency check answers after
  // a scene change.
  world().dontDestroyOnLoad(gameObject());
  // The answer may come after this component is gone, so the callback holds a Ref and tests it
  // instead of capturing a bare this.
  AnalyticsService::current().checkAndFixDependencies(
      [self = Ref<AnalyticsInit>(this)](DependencyStatus status) {
        if (self) self->onDependencyStatus(status);
      });
}

// Stores the status before acting on it, whatever it is. Any answer but available logs an error
// and skips the set-up.
void AnalyticsInit::onDependencyStatus(DependencyStatus status) {
  dependencyStatus = status;
  if (status == DependencyStatus::available) {
    InitializeAnalytics();
  } else {
    Log::error(std::string("Could not resolve all Curbside Analytics dependencies: ") +
               toString(status));
  }
}

// Also bound to a button, and that route does not look at dependencyStatus.
void AnalyticsInit::InitializeAnalytics() {
  AnalyticsService& service = AnalyticsService::current();
  Log::info("Enabling data collection.");
  service.setAnalyticsCollectionEnabled(true);
  Log::info("Set user properties.");
  service.setSessionTimeoutDuration(TimeSpan::fromMinutes(30));
}

// The service is fetched inside the guarded call, so a failure to get it is swallowed as well.
void AnalyticsInit::AnalyticsLevelStart(const std::string& ParameterName, int LevelNO) {
  guardedEvent([&] {
    A::current().logEvent(A::kEventLevelStart, {{A::kParameterLevel, std::int64_t{LevelNO}},
                                                {A::kParameterLevelName, ParameterName}});
  });
}

// Sends three events, each in its own guard, so one that throws does not hold back the rest. In
// the last one ParameterName is the parameter's key, not its value.
void AnalyticsInit::AnalyticsLevelUp(const std::string& ParameterName, int levelNo) {
  Log::info("Logging a level up event.");
  guardedEvent([&] { A::current().logEvent(A::kEventLevelUp, A::kParameterLevel, levelNo); });
  guardedEvent([&] {
    A::current().logEvent("CustomeEvent_Name", {{"Parameter_Name", "Parameter_Value"}});
  });
  guardedEvent([&] {
    A::current().logEvent("my_CustomeEvent_NameYahoo", {{ParameterName, levelNo}});
  });
}

void AnalyticsInit::AnalyticsLogin() {
  Log::info("Logging a login event.");
  A::current().logEvent(A::kEventLogin);
}

// The double sent is about 0.400000006, not 0.4, because the single-precision value is widened.
void AnalyticsInit::AnalyticsProgress() {
  Log::info("Logging a progress event.");
  // 0.4 as the single-precision value it was, widened.
  A::current().logEvent("progress", "percent", static_cast<double>(0.4f));
}

void AnalyticsInit::AnalyticsScore() {
  Log::info("Logging a post-score event.");
  A::current().logEvent(A::kEventPostScore, A::kParameterScore, std::int32_t{42});
}

void AnalyticsInit::AnalyticsGroupJoin() {
  Log::info("Logging a group join event.");
  A::current().logEvent(A::kEventJoinGroup, A::kParameterGroupId, "spoon_welders");
}

void AnalyticsInit::ResetAnalyticsData() {
  Log::info("Reset analytics data.");
  A::current().resetAnalyticsData();
}

// Returns the request while the callback logs how it ended, so a caller can follow it without
// waiting here.
std::shared_ptr<const InstanceIdRequest> AnalyticsInit::DisplayAnalyticsInstanceId() {
  return A::current().getAnalyticsInstanceId([](const InstanceIdRequest& request) {
    switch (request.state) {
      case InstanceIdRequest::State::cancelled:
        Log::info("App instance ID fetch was canceled.");
        break;
      case InstanceIdRequest::State::failed:
        Log::info("Encounted an error fetching app instance ID " + request.error);
        break;
      // Reached by any state other than cancelled or failed, and logs the id.
      default:
        Log::info("App instance ID: " + request.id);
        break;
    }
  });
}

void AnalyticsInit::DebugLog(const std::string& s) {
  Log::info(s);
}

// Several names lead to a FromButton method instead of the method of the same name; the string is
// what a binding refers to.
void AnalyticsInit::reflect(TypeInfo<AnalyticsInit>& t) {
  t.operation("InitializeAnalytics", &AnalyticsInit::InitializeAnalytics)
      .operation("AnalyticsLogin", &AnalyticsInit::AnalyticsLogin)
      .operation("AnalyticsProgress", &AnalyticsInit::progressFromButton)
      .operation("AnalyticsScore", &AnalyticsInit::scoreFromButton)
      .operation("AnalyticsGroupJoin", &AnalyticsInit::groupJoinFromButton)
      .operation("ResetAnalyticsData", &AnalyticsInit::resetFromButton)
      .operation("DisplayAnalyticsInstanceId", &AnalyticsInit::displayInstanceIdFromButton)
      .operation("DebugLog", &AnalyticsInit::debugLogFromButton);
}

void LevelLoggingBehaviour::start() {
  const Scene& scene = world().activeScene();
  // Index and name are kept in fields because another scene may be active by the time onDestroy
  // runs, and the end event must carry the same values as the start.
  _sceneIndex = scene.buildIndex();
  _sceneName = scene.name();
  A::current().logEvent(A::kEventLevelStart,
                        {{A::kParameterLevel, _sceneIndex}, {A::kParameterLevelName, _sceneName}});
  // Set after the event is sent, so if logging throws, no end is logged either.
  startLogged_ = true;
}

void LevelLoggingBehaviour::onDestroy() {
  // A behaviour removed before its first frame never logged a start, so it logs no end.
  if (!startLogged_) return;
  A::current().logEvent(A::kEventLevelEnd,
                        {{A::kParameterLevel, _sceneIndex}, {A::kParameterLevelName, _sceneName}});
}

// Sends fixed values, not the scene kept by start. onDestroy still logs its own end event later.
void LevelLoggingBehaviour::OnLevelFailButtonOnClick() {
  A::current().logEvent(
      A::kEventLevelEnd,
      {{A::kParameterLevel, 1}, {A::kParameterLevelName, "GameOver You Are In Scene 2"}});
}

void LevelLoggingBehaviour::OnLevelCompleteButtonOnClick() {
  A::current().logEvent(
      A::kEventLevelUp,
      {{A::kParameterLevel, 2}, {A::kParameterLevelName, "Level Up You Are In Scene 1"}});
}

// Build indices count from zero, so the scene named 1 here is index 0 and scene 2 is index 1.
void LevelLoggingBehaviour::BackToScene1ButtonOnClick() {
  SceneService::current().loadScene(0);
}

void LevelLoggingBehaviour::GoToScene2ButtonOnClick() {
  SceneService::current().loadScene(1);
}

// LevelCompleteFun(7) logs a level up of 7, then a parameter "Level No " holding 7.
void LevelLoggingBehaviour::LevelCompleteFun(int LevNo) {
  AnalyticsInit::AnalyticsLevelUp("Level No ", LevNo);
}

void LevelLoggingBehaviour::reflect(TypeInfo<LevelLoggingBehaviour>& t) {
  t.operation("OnLevelFailButtonOnClick", &LevelLoggingBehaviour::OnLevelFailButtonOnClick)
      .operation("OnLevelCompleteButtonOnClick",
                 &LevelLoggingBehaviour::OnLevelCompleteButtonOnClick)
      .operation("BackToScene1ButtonOnClick", &LevelLoggingBehaviour::BackToScene1ButtonOnClick)
      .operation("GoToScene2ButtonOnClick", &LevelLoggingBehaviour::GoToScene2ButtonOnClick)
      .operation("LevelCompleteFun", &LevelLoggingBehaviour::LevelCompleteFun);
}

}  // namespace curbside
