// The game's side of analytics: start-up of the service and the level events the game reports.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/type_registry.h"
#include "game/services/analytics_service.h"

namespace curbside {

// The analytics events the game logs, such as level start and level up.
// Placed once and kept across scene loads. Its class-level operations need no instance.
class AnalyticsInit : public Behaviour {
 public:
  // The dependency check's answer once it has arrived.
  std::optional<DependencyStatus> dependencyStatus;

  void awake() override;
  void InitializeAnalytics();

  static void AnalyticsLevelStart(const std::string& ParameterName, int LevelNO);
  static void AnalyticsLevelUp(const std::string& ParameterName, int levelNo);
  void AnalyticsLogin();
  static void AnalyticsProgress();
  static void AnalyticsScore();
  static void AnalyticsGroupJoin();
  static void ResetAnalyticsData();
  std::shared_ptr<const InstanceIdRequest> DisplayAnalyticsInstanceId();
  static void DebugLog(const std::string& s);

  static void reflect(TypeInfo<AnalyticsInit>& t);

 private:
  void onDependencyStatus(DependencyStatus status);
  // Buttons bind member operations; these reach the class-level ones.
  void progressFromButton() { AnalyticsProgress(); }
  void scoreFromButton() { AnalyticsScore(); }
  void groupJoinFromButton() { AnalyticsGroupJoin(); }
  void resetFromButton() { ResetAnalyticsData(); }
  void displayInstanceIdFromButton() { DisplayAnalyticsInstanceId(); }
  void debugLogFromButton(std::string s) { DebugLog(s); }
};

// Logs a level start for its scene before its first frame and a level end when destroyed.
class LevelLoggingBehaviour : public Behaviour {
 public:
  void start() override;
  void onDestroy() override;

  void OnLevelFailButtonOnClick();
  void OnLevelCompleteButtonOnClick();
  void BackToScene1ButtonOnClick();
  void GoToScene2ButtonOnClick();
  void LevelCompleteFun(int LevNo);

  static void reflect(TypeInfo<LevelLoggingBehaviour>& t);

 private:
  int _sceneIndex = 0;
  std::string _sceneName;
  bool startLogged_ = false;
};

}  // namespace curbside
