// The analytics service: events with typed parameters appended as JSON lines to a local event
// log, with a collection switch, sessions, an instance id and a start-up dependency check.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "engine/core/date_time.h"
#include "engine/scene/engine.h"

namespace curbside {

// The dependency check's answer: 0 when the event log can be written, otherwise why not.
enum class DependencyStatus {
  available = 0,
  logFolderUnavailable = 1,  // the log's folder is missing and cannot be made
  logNotAFile = 2,           // something other than a file sits where the log goes
  logNotWritable = 3,        // the log cannot be opened for appending
};
const char* toString(DependencyStatus status);

// One named, typed parameter of an analytics event.
struct AnalyticsParameter {
  using Value = std::variant<std::string, std::int64_t, double>;

  AnalyticsParameter(std::string name, std::string value);
  AnalyticsParameter(std::string name, const char* value);
  AnalyticsParameter(std::string name, std::int64_t value);
  AnalyticsParameter(std::string name, int value);
  AnalyticsParameter(std::string name, double value);

  std::string name;
  Value value;
};

// One analytics event as logged: its name and parameters.
struct AnalyticsEvent {
  std::string time;  // UTC, round-trip form
  std::int64_t session = 0;
  std::string instanceId;
  std::string name;
  std::vector<AnalyticsParameter> parameters;
};

// The answer to an instance id fetch; handed back on the main thread.
struct InstanceIdRequest {
  enum class State { pending, completed, cancelled, failed };
  State state = State::pending;
  std::string id;
  std::string error;
};

// The analytics layer: events to a local log, sessions, an instance id, the start-up check.
class AnalyticsService : public EngineSystem {
 public:
  static constexpr char kEventLogin[] = "login";
  static constexpr char kEventPostScore[] = "post_score";
  static constexpr char kEventJoinGroup[] = "join_group";
  static constexpr char kEventLevelStart[] = "level_start";
  static constexpr char kEventLevelEnd[] = "level_end";
  static constexpr char kEventLevelUp[] = "level_up";
  static constexpr char kParameterScore[] = "score";
  static constexpr char kParameterGroupId[] = "group_id";
  static constexpr char kParameterLevel[] = "level";
  static constexpr char kParameterLevelName[] = "level_name";

  static constexpr char kLogFileName[] = "analytics.jsonl";
  // Beside the log; holds the instance id between runs.
  static constexpr char kInstanceIdFileName[] = "analytics_instance_id";
  static constexpr TimeSpan kDefaultSessionTimeout =
      TimeSpan::fromTicks(30 * TimeSpan::kTicksPerMinute);

  // An empty path keeps events and the instance id in memory only.
  explicit AnalyticsService(std::filesystem::path logFile);
  ~AnalyticsService() override;
  AnalyticsService(const AnalyticsService&) = delete;
  AnalyticsService& operator=(const AnalyticsService&) = delete;

  // The running engine's service, or null when none is installed.
  static AnalyticsService* find();
  // The running engine's service; an EngineError naming the missing install otherwise.
  static AnalyticsService& current();

  // Checks on a worker thread that the event log can be written; `done` runs on the main thread
  // in the first frame after the answer is known.
  void checkAndFixDependencies(std::function<void(DependencyStatus)> done);

  void setAnalyticsCollectionEnabled(bool enabled) { collectionEnabled_ = enabled; }
  bool analyticsCollectionEnabled() const { return collectionEnabled_; }
  // A new session starts with the first event after this long without events.
  void setSessionTimeoutDuration(TimeSpan timeout) { sessionTimeout_ = timeout; }
  TimeSpan sessionTimeoutDuration() const { return sessionTimeout_; }

  void logEvent(std::string_view name);
  void logEvent(std::string_view name, std::string_view parameter, std::string_view value);
  void logEvent(std::string_view name, std::string_view parameter, const char* value);
  void logEvent(std::string_view name, std::string_view parameter, double value);
  void logEvent(std::string_view name, std::string_view parameter, std::int32_t value);
  void logEvent(std::string_view name, std::string_view parameter, std::int64_t value);
  void logEvent(std::string_view name, std::vector<AnalyticsParameter> parameters);

  // Forgets every event not yet uploaded, the instance id and the session; pending id fetches
  // answer as cancelled.
  void resetAnalyticsData();
  // The id that every event carries, made on first use and kept beside the log.
  std::shared_ptr<const InstanceIdRequest> getAnalyticsInstanceId(
      std::function<void(const InstanceIdRequest&)> done = {});

  const std::filesystem::path& logFile() const { return logFile_; }
  // Events kept when there is no log file.
  const std::vector<AnalyticsEvent>& recordedEvents() const { return recorded_; }
  // Sees every event that is collected, after it is written (the trace uses it). What it throws
  // reaches the caller of logEvent.
  std::function<void(const AnalyticsEvent&)> onEvent;

  // Runs the answers that worker threads handed back.
  void beginFrame() override;

 private:
  struct Mailbox {
    std::mutex mutex;
    std::vector<std::function<void()>> tasks;
    void post(std::function<void()> task);
  };

  const std::string& instanceId();
  std::int64_t sessionFor(const DateTime& now);
  void write(const AnalyticsEvent& event);
  std::filesystem::path instanceIdFile() const;
  void makeLogFolder() const;

  std::filesystem::path logFile_;
  std::ofstream log_;
  bool writeFailing_ = false;
  bool collectionEnabled_ = true;
  TimeSpan sessionTimeout_ = kDefaultSessionTimeout;
  std::int64_t session_ = 0;
  DateTime lastActivity_;
  std::optional<std::string> instanceId_;
  std::vector<AnalyticsEvent> recorded_;
  std::vector<std::shared_ptr<InstanceIdRequest>> pendingIds_;
  std::shared_ptr<Mailbox> mailbox_ = std::make_shared<Mailbox>();
  std::vector<std::thread> workers_;
};

// Adds the service to an engine, logging to analytics.jsonl in its data folder (in memory when it
// has none); returns the one already there if called again.
AnalyticsService& installAnalytics(Engine& engine);
// The same with the log at a chosen path (empty: in memory); an EngineError if one is installed.
AnalyticsService& installAnalytics(Engine& engine, std::filesystem::path logFile);

}  // namespace curbside
