// Errors and deferred references of one scene file load.
#include "engine/scene/load_context.h"

#include "engine/scene/game_object.h"

namespace curbside {

void LoadContext::error(const std::string& message) {
  std::string where = file_;
  if (!objectPath_.empty()) where += ": object \"" + objectPath_ + "\"";
  if (!field_.empty()) where += ", field \"" + field_ + "\"";
  errors_.push_back(where + ": " + message);
}

void LoadContext::deferReference(std::string path, Binder bind) {
  pending_.push_back({std::move(path), objectPath_, field_, std::move(bind)});
}

void LoadContext::resolveReferences(
    const std::function<GameObject*(const std::string& path, std::string& why)>& lookup) {
  for (Pending& p : pending_) {
    setLocation(p.objectPath, p.field);
    std::string why;
    GameObject* found = lookup(p.path, why);
    if (!found) {
      error("no object at path \"" + p.path + "\"" + (why.empty() ? "" : " (" + why + ")"));
      continue;
    }
    if (auto problem = p.bind(*found)) error(*problem);
  }
  pending_.clear();
  setLocation({}, {});
}

}  // namespace curbside
