// Trace sinks.
#include "engine/core/trace.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace curbside {
namespace {

// Holds the process's sinks and passes each emitted event to them in the order they were added.
// The mutex guards the list and the id counter, while the atomic count mirrors the list's size so
// that enabled() needs no lock.
struct TraceState {
  std::mutex mutex;
  std::vector<std::pair<int, Trace::Sink>> sinks;
  int nextId = 1;
  std::atomic<int> count{0};
};

TraceState& state() {
  static TraceState s;
  return s;
}

}  // namespace

bool Trace::enabled() {
  return state().count.load(std::memory_order_relaxed) > 0;
}

void Trace::emit(const std::string& kind, const nlohmann::json& fields) {
  if (!enabled()) return;
  // Sinks run from a copy, outside the lock, so one may add or remove sinks without deadlocking; a
  // sink removed meanwhile can still get this event.
  std::vector<Sink> sinks;
  {
    std::lock_guard lock(state().mutex);
    for (auto& [id, sink] : state().sinks) sinks.push_back(sink);
  }
  for (auto& sink : sinks) sink(kind, fields);
}

int Trace::addSink(Sink sink) {
  TraceState& s = state();
  std::lock_guard lock(s.mutex);
  s.sinks.emplace_back(s.nextId, std::move(sink));
  s.count = static_cast<int>(s.sinks.size());
  return s.nextId++;
}

void Trace::removeSink(int id) {
  TraceState& s = state();
  std::lock_guard lock(s.mutex);
  std::erase_if(s.sinks, [id](const auto& entry) { return entry.first == id; });
  s.count = static_cast<int>(s.sinks.size());
}

}  // namespace curbside
