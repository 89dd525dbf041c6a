// Errors and deferred references of one scene file load.
#include "engine/scene/load_context.h"

#include <algorithm>
#include <functional>

#include "engine/scene/game_object.h"

namespace curbside {

// Collects the errors of one load and finishes what had to wait for the whole tree. deferReference
// stores each path with the object and field being read; resolveReferences later looks it up and
// runs its binder, and a failure of either is recorded without stopping the rest. RemapTable
// stands apart: it sorts on the first find() after an add.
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
    // Puts back the place where the reference was read, so errors name that field.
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

Object* RemapTable::find(const Object* original) const {
  const auto before = [](const Pair& a, const Pair& b) {
    return std::less<const Object*>()(a.first, b.first);
  };
  if (!sorted_) {
    // Stable, so of pairs for one original the last added is the last of its run; keep that.
    std::stable_sort(pairs_.begin(), pairs_.end(), before);
    // For A1, A2, B1 the reverse pass keeps B1 and A2 at the back; last.base() is the first kept
    // pair, so A1 is erased.
    auto last = std::unique(pairs_.rbegin(), pairs_.rend(),
                            [](const Pair& a, const Pair& b) { return a.first == b.first; });
    pairs_.erase(pairs_.begin(), last.base());
    sorted_ = true;
  }
  auto it = std::lower_bound(pairs_.begin(), pairs_.end(), Pair{original, nullptr}, before);
  return it != pairs_.end() && it->first == original ? it->second : nullptr;
}

}  // namespace curbside
