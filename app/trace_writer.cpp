// Trace lines: {"frame": N, "<kind>": {...}}.
#include "app/trace_writer.h"

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/scene/engine.h"

namespace curbside {
namespace {

// Writes trace events and log lines as JSON lines through two sinks registered for the writer's
// lifetime, each line stamped with the engine's frame count, or 0 while no engine exists.
long long currentFrame() {
  return Engine::exists() ? Engine::current().clock().frameCount() : 0;
}

}  // namespace

TraceWriter::TraceWriter(const std::filesystem::path& file) : out_(file) {
  // If the file did not open, no sink is added and both ids stay 0, which the destructor takes as
  // nothing to remove.
  if (!out_) return;
  traceSink_ = Trace::addSink([this](const std::string& kind, const nlohmann::json& fields) {
    out_ << nlohmann::json{{"frame", currentFrame()}, {kind, fields}}.dump(
                -1, ' ', false, nlohmann::json::error_handler_t::replace)
         << "\n";
  });
  logSink_ = Log::addSink([this](const LogLine& line) {
    nlohmann::json fields = {{"level", toString(line.level)}, {"text", line.text}};
    out_ << nlohmann::json{{"frame", currentFrame()}, {"log", fields}}.dump(
                -1, ' ', false, nlohmann::json::error_handler_t::replace)
         << "\n";
  });
}

TraceWriter::~TraceWriter() {
  if (traceSink_) Trace::removeSink(traceSink_);
  if (logSink_) Log::removeSink(logSink_);
}

}  // namespace curbside
