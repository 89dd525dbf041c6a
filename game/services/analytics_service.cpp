// The analytics service: events with typed parameters appended as JSON lines to a local event
// log, with a collection switch, sessions, an instance id and a start-up dependency check.
#include "game/services/analytics_service.h"

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <system_error>

#include "engine/core/log.h"
#include "engine/core/trace.h"

namespace curbside {
namespace {

// DateTime ticks count from year 1, so this offset is subtracted before dividing down to Unix
// seconds in sessionFor.
constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;  // 1970-01-01 in 0001 ticks
constexpr std::size_t kInstanceIdLength = 32;

// Runs on a worker thread, so it works only from its argument and touches no service state. An
// empty path means events stay in memory, which needs no file and always counts as available.
DependencyStatus probeLog(const std::filesystem::path& file) {
  if (file.empty()) return DependencyStatus::available;
  std::error_code ec;
  std::filesystem::path folder = file.parent_path();
  if (!folder.empty()) {
    std::filesystem::create_directories(folder, ec);
    // create_directories reports no error for a folder that already exists, so an error here means
    // the folder could not be made or reached.
    if (ec || !std::filesystem::is_directory(folder, ec))
      return DependencyStatus::logFolderUnavailable;
  }
  // Tested before opening, so that a directory at the log's path gets its own answer instead of
  // the general logNotWritable.
  if (std::filesystem::exists(file, ec) && !std::filesystem::is_regular_file(file, ec))
    return DependencyStatus::logNotAFile;
  // Append mode leaves existing events untouched, but creates an empty log when there is none.
  std::ofstream probe(file, std::ios::app);
  return probe ? DependencyStatus::available : DependencyStatus::logNotWritable;
}

// Accepts exactly what makeInstanceId produces: 32 lowercase hex digits. Uppercase digits or
// surrounding blanks make the text invalid.
bool isInstanceId(std::string_view text) {
  return text.size() == kInstanceIdLength && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// Drawn from the system's entropy rather than the game's random stream, so fetching an id never
// shifts the sequence the game plays with.
std::string makeInstanceId() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::random_device entropy;
  std::string id;
  // Each 32-bit draw yields eight digits, lowest four bits first, so four draws give exactly 32
  // digits. Bits ending in 0x2f append 'f' and then '2'.
  while (id.size() < kInstanceIdLength) {
    std::uint32_t bits = entropy();
    for (int i = 0; i < 8; ++i, bits >>= 4) id.push_back(kHex[bits & 0xf]);
  }
  return id;
}

// The ordered JSON type keeps keys in insertion order, so every log line starts with time and ends
// with params. If two parameters share a name, the later value replaces the earlier one.
nlohmann::ordered_json toJson(const AnalyticsEvent& event) {
  nlohmann::ordered_json parameters = nlohmann::ordered_json::object();
  for (const AnalyticsParameter& p : event.parameters)
    std::visit([&](const auto& value) { parameters[p.name] = value; }, p.value);
  return {{"time", event.time},
          {"session", event.session},
          {"instance_id", event.instanceId},
          {"name", event.name},
          {"params", std::move(parameters)}};
}

}  // namespace

const char* toString(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::available:
      return "available";
    case DependencyStatus::logFolderUnavailable:
      return "logFolderUnavailable";
    case DependencyStatus::logNotAFile:
      return "logNotAFile";
    case DependencyStatus::logNotWritable:
      return "logNotWritable";
  }
  // Reached only by a value outside the enumerators, such as a cast integer.
  return "unknown";
}

AnalyticsParameter::AnalyticsParameter(std::string n, std::string v)
    : name(std::move(n)), value(std::move(v)) {}
// Building a std::string from a null pointer is undefined, so null is turned into an empty text
// first.
AnalyticsParameter::AnalyticsParameter(std::string n, const char* v)
    : name(std::move(n)), value(std::string(v ? v : "")) {}
AnalyticsParameter::AnalyticsParameter(std::string n, std::int64_t v)
    : name(std::move(n)), value(v) {}
// Widened so the variant has a single integer type. Without this overload an int argument would be
// ambiguous between the int64 and double constructors.
AnalyticsParameter::AnalyticsParameter(std::string n, int v)
    : name(std::move(n)), value(std::int64_t{v}) {}
AnalyticsParameter::AnalyticsParameter(std::string n, double v) : name(std::move(n)), value(v) {}

// May be called from any thread. The lock covers only the append; the task itself runs later, in
// beginFrame.
void AnalyticsService::Mailbox::post(std::function<void()> task) {
  std::lock_guard lock(mutex);
  tasks.push_back(std::move(task));
}

AnalyticsService::AnalyticsService(std::filesystem::path logFile) : logFile_(std::move(logFile)) {}

// Blocks until running probes finish, because destroying a std::thread that is still joinable
// terminates the program. Finished workers also stay in the list until this point.
AnalyticsService::~AnalyticsService() {
  // Answers that arrive after this are dropped with the mailbox.
  for (std::thread& worker : workers_)
    if (worker.joinable()) worker.join();
}

AnalyticsService* AnalyticsService::find() {
  return Engine::exists() ? Engine::current().findSystem<AnalyticsService>() : nullptr;
}

AnalyticsService& AnalyticsService::current() {
  if (AnalyticsService* service = find()) return *service;
  throw EngineError("the analytics service is not installed (installAnalytics)");
}

// The probe holds copies of the path and of the shared mailbox rather than the service itself, so
// the worker never reads members that the main thread may be changing.
void AnalyticsService::checkAndFixDependencies(std::function<void(DependencyStatus)> done) {
  auto probe = [file = logFile_, mailbox = mailbox_, done = std::move(done)]() mutable {
    DependencyStatus status = probeLog(file);
    mailbox->post([done = std::move(done), status] {
      if (done) done(status);
    });
  };
  // Where no thread can be started (a browser page) the probe runs here; the answer still
  // arrives through the mailbox at the next frame, as it would from a worker.
  auto shared = std::make_shared<decltype(probe)>(std::move(probe));
  // The probe sits behind a shared pointer so that it is still whole when starting the thread
  // throws, and the handler below can run it.
  try {
    workers_.emplace_back([shared] { (*shared)(); });
  } catch (const std::system_error&) {
    (*shared)();
  }
}

void AnalyticsService::beginFrame() {
  std::vector<std::function<void()>> tasks;
  {
    std::lock_guard lock(mailbox_->mutex);
    // Swapping the list out keeps the lock short and lets a task post again without deadlock.
    // Anything posted while these tasks run waits for the next frame.
    tasks.swap(mailbox_->tasks);
  }
  for (auto& task : tasks) {
    // Caught per task, so one failing handler does not cost the others their answers.
    try {
      task();
    } catch (const std::exception& e) {
      Log::error(std::string("analytics: a result handler failed: ") + e.what());
    }
  }
}

void AnalyticsService::logEvent(std::string_view name) {
  logEvent(name, std::vector<AnalyticsParameter>{});
}
void AnalyticsService::logEvent(std::string_view name, std::string_view parameter,
                                std::string_view value) {
  logEvent(name, {AnalyticsParameter(std::string(parameter), std::string(value))});
}
void AnalyticsService::logEvent(std::string_view name, std::string_view parameter,
                                const char* value) {
  // Passes the pointer on unchanged, because AnalyticsParameter accepts null while a string_view
  // built from null would be undefined.
  logEvent(name, {AnalyticsParameter(std::string(parameter), value)});
}
void AnalyticsService::logEvent(std::string_view name, std::string_view parameter, double value) {
  logEvent(name, {AnalyticsParameter(std::string(parameter), value)});
}
void AnalyticsService::logEvent(std::string_view name, std::string_view parameter,
                                std::int32_t value) {
  logEvent(name, {AnalyticsParameter(std::string(parameter), value)});
}
void AnalyticsService::logEvent(std::string_view name, std::string_view parameter,
                                std::int64_t value) {
  logEvent(name, {AnalyticsParameter(std::string(parameter), value)});
}

// Every other overload ends here. With collection off it returns before anything else, so a
// dropped event neither extends the session nor creates an instance id.
void AnalyticsService::logEvent(std::string_view name, std::vector<AnalyticsParameter> parameters) {
  if (!collectionEnabled_) return;
  // One reading of the clock serves both the time stamp and the session decision, so the two
  // cannot disagree.
  DateTime now = DateTime::utcNow();
  AnalyticsEvent event;
  event.time = now.toRoundTripString();
  event.session = sessionFor(now);
  event.instanceId = instanceId();
  event.name = std::string(name);
  event.parameters = std::move(parameters);
  write(event);
  if (Trace::enabled()) {
    // Dumping to text and parsing back replaces invalid UTF-8 before the trace sees it, and
    // converts the ordered JSON into the plain kind.
    nlohmann::json fields = nlohmann::json::parse(toJson(event)["params"].dump(
        -1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    Trace::emit("analytics_event", {{"name", event.name}, {"params", std::move(fields)}});
  }
  if (onEvent) onEvent(event);
}

// The gap is measured from the previous event, not from the session's start. With a 30 minute
// timeout, events at 10:00, 10:20 and 10:45 share a session; one at 11:15 still belongs to it, one
// at 11:16 starts another. A session_ of 0 means none has begun.
std::int64_t AnalyticsService::sessionFor(const DateTime& now) {
  if (session_ == 0 || now - lastActivity_ > sessionTimeout_) {
    // Seconds since 1970 name a session; never the same number twice in one run.
    std::int64_t seconds = (now.utcTicks() - kUnixEpochTicks) / TimeSpan::kTicksPerSecond;
    // With a very short timeout a new session can begin within the same second: session_ 1000 and
    // seconds 1000 give 1001.
    session_ = std::max(session_ + 1, seconds);
  }
  lastActivity_ = now;
  return session_;
}

// Opens the log on first use and keeps it open. After a failure the stream is closed, so the next
// event tries the folder and the file again from the start.
void AnalyticsService::write(const AnalyticsEvent& event) {
  if (logFile_.empty()) {
    recorded_.push_back(event);
    return;
  }
  if (!log_.is_open()) {
    makeLogFolder();
    log_.open(logFile_, std::ios::app);
  }
  if (log_.is_open()) {
    // Texts that are not UTF-8 are written with replacement characters instead of failing.
    log_ << toJson(event).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
         << '\n';
    // Flushing brings a failed write to light now, for the check below, and leaves no event
    // waiting in the stream's buffer.
    log_.flush();
  }
  if (log_.is_open() && log_.good()) {
    writeFailing_ = false;
    return;
  }
  // Logged once per run of failures; a successful write clears the flag, so a later failure is
  // reported again.
  if (!writeFailing_)
    Log::error("analytics: cannot append to the event log " + logFile_.string() +
               "; events are dropped until it can be written");
  writeFailing_ = true;
  log_.close();
  // Cleared after closing, since close can itself set the fail bit.
  log_.clear();
}

// The error is dropped on purpose: if the folder is missing, opening the file fails next and the
// caller reports that.
void AnalyticsService::makeLogFolder() const {
  std::error_code ec;
  if (logFile_.has_parent_path()) std::filesystem::create_directories(logFile_.parent_path(), ec);
}

std::filesystem::path AnalyticsService::instanceIdFile() const {
  return logFile_.empty() ? std::filesystem::path() : logFile_.parent_path() / kInstanceIdFileName;
}

// Takes the id from memory, then from its file, and otherwise makes one. The returned reference
// refers to instanceId_, so it is valid only until resetAnalyticsData.
const std::string& AnalyticsService::instanceId() {
  if (instanceId_) return *instanceId_;
  std::filesystem::path file = instanceIdFile();
  if (!file.empty()) {
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
      std::ifstream in(file);
      // Two characters more than an id: one for the newline and one to expose a longer file. A
      // stored id reads as 33 characters and is trimmed to 32; anything longer still has at least
      // 33 after trimming and is rejected.
      std::string text(kInstanceIdLength + 2, '\0');
      in.read(text.data(), static_cast<std::streamsize>(text.size()));
      text.resize(static_cast<std::size_t>(in.gcount()));
      if (!text.empty() && text.back() == '\n') text.pop_back();
      if (isInstanceId(text)) return *(instanceId_ = text);
      Log::warning("analytics: " + file.string() +
                   " does not hold an instance id; making a new one");
    }
  }
  // Set before storing, so that even when the file cannot be written every event of this run
  // carries the same id.
  instanceId_ = makeInstanceId();
  if (!file.empty()) {
    makeLogFolder();
    // Written aside and renamed, so a crash leaves the old file or the new one, never half.
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    std::error_code ec;
    {
      // The inner scope closes the stream before the rename, which on Windows can fail while the
      // file is open.
      std::ofstream out(temporary, std::ios::trunc);
      out << *instanceId_ << '\n';
      out.flush();
      if (!out) ec = std::make_error_code(std::errc::io_error);
    }
    if (!ec) std::filesystem::rename(temporary, file, ec);
    if (ec) {
      std::filesystem::remove(temporary, ec);
      Log::warning("analytics: cannot store the instance id in " + file.string() +
                   "; a new one is made next run");
    }
  }
  return *instanceId_;
}

// The requests are only marked here. Their tasks are still in the mailbox and run in the next
// frame, where each sees it is no longer pending and reports the cancellation to its callback.
void AnalyticsService::resetAnalyticsData() {
  recorded_.clear();
  session_ = 0;
  instanceId_.reset();
  for (auto& request : pendingIds_) request->state = InstanceIdRequest::State::cancelled;
  pendingIds_.clear();
  if (logFile_.empty()) return;
  // Closed before the file is emptied; the next write opens it again for appending.
  log_.close();
  log_.clear();
  std::error_code ec;
  // Opening with trunc empties the log. The existence test keeps a reset from creating a log that
  // was never there.
  if (std::filesystem::exists(logFile_, ec)) std::ofstream(logFile_, std::ios::trunc);
  std::filesystem::remove(instanceIdFile(), ec);
}

// The caller may poll the returned request or pass a callback. It is listed in pendingIds_ so that
// a reset before the next frame can cancel it.
std::shared_ptr<const InstanceIdRequest> AnalyticsService::getAnalyticsInstanceId(
    std::function<void(const InstanceIdRequest&)> done) {
  auto request = std::make_shared<InstanceIdRequest>();
  pendingIds_.push_back(request);
  // Answered on the main thread in the next frame, like every asynchronous result here.
  mailbox_->post([this, request, done = std::move(done)] {
    if (request->state == InstanceIdRequest::State::pending) {
      std::erase(pendingIds_, request);
      // The switch is read when the request is answered, not when it was made, so turning
      // collection off in between makes it fail.
      if (collectionEnabled_) {
        request->id = instanceId();
        request->state = InstanceIdRequest::State::completed;
      } else {
        request->error = "analytics collection is disabled";
        request->state = InstanceIdRequest::State::failed;
      }
    }
    if (done) done(*request);
  });
  return request;
}

// Repeated calls are harmless, unlike the overload with a path, which throws because an existing
// service could be using a different log.
AnalyticsService& installAnalytics(Engine& engine) {
  if (auto* service = engine.findSystem<AnalyticsService>()) return *service;
  const std::filesystem::path& dataDir = engine.options().dataDir;
  return installAnalytics(
      engine, dataDir.empty() ? std::filesystem::path() : dataDir / AnalyticsService::kLogFileName);
}

AnalyticsService& installAnalytics(Engine& engine, std::filesystem::path logFile) {
  if (engine.findSystem<AnalyticsService>())
    throw EngineError("the analytics service is already installed");
  return engine.addSystem(std::make_unique<AnalyticsService>(std::move(logFile)));
}

}  // namespace curbside
