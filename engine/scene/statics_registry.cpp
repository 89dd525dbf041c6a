// The registry of process-wide game values.
#include "engine/scene/statics_registry.h"

namespace curbside {

// Maps names to reader functions for process-wide values; the map is created on first use, so
// add() works during static initialisation, and snapshot() calls every reader afresh.
std::map<std::string, StaticsRegistry::Reader>& StaticsRegistry::readers() {
  static std::map<std::string, Reader> map;
  return map;
}

void StaticsRegistry::add(const std::string& name, Reader reader) {
  readers()[name] = std::move(reader);
}

nlohmann::json StaticsRegistry::snapshot() {
  nlohmann::json out = nlohmann::json::object();
  for (auto& [name, read] : readers()) out[name] = read();
  return out;
}

}  // namespace curbside
