// A probe component for engine tests: records every hook it receives into a shared journal.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/engine.h"
#include "engine/scene/type_registry.h"

namespace curbside::testing {

using Journal = std::vector<std::string>;

class Probe : public Behaviour {
 public:
  std::string label = "probe";
  std::shared_ptr<Journal> journal;
  Ref<GameObject> other;
  Ref<Probe> partner;
  int counter = 0;

  // Probes built by scene files or copies have no journal of their own and use this one.
  static inline std::shared_ptr<Journal> defaultJournal;

  void note(const std::string& hook) {
    if (Journal* j = journal ? journal.get() : defaultJournal.get())
      j->push_back(label + "." + hook);
  }
  void awake() override { note("awake"); }
  void onEnable() override { note("onEnable"); }
  void onDisable() override { note("onDisable"); }
  void start() override { note("start"); }
  void update() override { note("update"); }
  void lateUpdate() override { note("lateUpdate"); }
  void fixedUpdate() override { note("fixedUpdate"); }
  void onDestroy() override { note("onDestroy"); }
  void tick() {
    ++counter;
    note("tick");
  }
  void add(int amount) { counter += amount; }

  static void reflect(TypeInfo<Probe>& t) {
    t.field("label", &Probe::label)
        .field("other", &Probe::other)
        .field("partner", &Probe::partner)
        .field("counter", &Probe::counter);
    t.operation("tick", &Probe::tick).operation("add", &Probe::add);
  }
};

inline void registerProbe() {
  TypeRegistry::instance().add<Probe>("Probe");
}

// Filters a journal to the entries that contain a word.
inline Journal only(const Journal& journal, const std::string& word) {
  Journal out;
  for (const auto& e : journal)
    if (e.find(word) != std::string::npos) out.push_back(e);
  return out;
}

}  // namespace curbside::testing
