// StaticsRegistry: the process-wide values the game keeps outside any scene (the level being
// played, the chosen vehicle, the cash balance), by name, so state dumps can show them.
#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace curbside {

class StaticsRegistry {
 public:
  using Reader = std::function<nlohmann::json()>;

  // Registering a name again replaces its reader.
  static void add(const std::string& name, Reader reader);
  static nlohmann::json snapshot();

 private:
  static std::map<std::string, Reader>& readers();
};

}  // namespace curbside
