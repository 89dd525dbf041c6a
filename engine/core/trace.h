// Trace: a process-wide stream of notable events (log lines, scene loads, analytics events, ad
// requests, opened addresses) that automation writes out as JSON lines. Without a sink, emitting
// costs one check.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace curbside {

class Trace {
 public:
  using Sink = std::function<void(const std::string& kind, const nlohmann::json& fields)>;

  static bool enabled();
  static void emit(const std::string& kind, const nlohmann::json& fields);
  static int addSink(Sink sink);
  static void removeSink(int id);
};

}  // namespace curbside
