// Event: listeners called in order when something happens (a button click, a slider change).
// Persistent calls come from scene files and name an operation on a target component, with a
// fixed argument or, for one-argument events, the event's own value.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/scene/type_registry.h"

namespace curbside {

struct PersistentCall {
  Ref<Component> target;
  const OperationInfo* operation = nullptr;
  OperationArgument argument;
  bool passEventValue = false;  // the operation takes the event's value instead of `argument`
};

void invokePersistentCall(const PersistentCall& call, const OperationArgument& eventValue);
// Reads [{"target": "path:Type", "operation": "name", "argument": 3}, ...]; the event's own
// value kind (none for plain events) decides which operations fit without an argument.
void decodePersistentCalls(const nlohmann::json& j, std::vector<PersistentCall>& calls,
                           ArgumentKind eventValue, LoadContext& ctx);
void remapPersistentCalls(std::vector<PersistentCall>& calls, const RemapTable& table);

template <class... Args>
class Event {
  static_assert(sizeof...(Args) <= 1, "events carry at most one value");

 public:
  using Listener = std::function<void(Args...)>;

  Event() = default;
  // Copies (of a template object) keep the scene-bound calls; code listeners stay with the
  // original.
  Event(const Event& other) : persistent_(other.persistent_) {}
  Event& operator=(const Event& other) {
    persistent_ = other.persistent_;
    listeners_.clear();
    return *this;
  }

  void addListener(Listener listener) { listeners_.push_back(std::move(listener)); }
  void removeAllListeners() { listeners_.clear(); }
  std::size_t listenerCount() const { return listeners_.size() + persistent_.size(); }

  // Scene-bound calls first, then code listeners; a throwing listener is logged and skipped.
  void invoke(Args... args) const {
    OperationArgument value = toArgument(args...);
    auto persistent = persistent_;
    auto listeners = listeners_;
    for (const PersistentCall& call : persistent) invokePersistentCall(call, value);
    for (const Listener& listener : listeners) {
      try {
        listener(args...);
      } catch (const std::exception& e) {
        Log::error(std::string("error in event listener: ") + e.what());
      }
    }
  }

  std::vector<PersistentCall>& persistentCalls() { return persistent_; }
  const std::vector<PersistentCall>& persistentCalls() const { return persistent_; }

  static ArgumentKind valueKind() {
    if constexpr (sizeof...(Args) == 0) {
      return ArgumentKind::none;
    } else {
      return kindOf(toArgument(Args{}...));
    }
  }

 private:
  static OperationArgument toArgument() { return {}; }
  template <class A>
  static OperationArgument toArgument(const A& a) {
    if constexpr (std::is_same_v<A, int>)
      return a;
    else if constexpr (std::is_same_v<A, float>)
      return a;
    else if constexpr (std::is_same_v<A, bool>)
      return a;
    else
      return std::string(a);
  }

  std::vector<PersistentCall> persistent_;
  std::vector<Listener> listeners_;
};

template <class... Args>
struct FieldTraits<Event<Args...>> {
  static const char* label() { return "event"; }
  static void decode(const nlohmann::json& j, Event<Args...>& event, LoadContext& ctx) {
    decodePersistentCalls(j, event.persistentCalls(), Event<Args...>::valueKind(), ctx);
  }
  static void remap(Event<Args...>& event, const RemapTable& table) {
    remapPersistentCalls(event.persistentCalls(), table);
  }
};

}  // namespace curbside
