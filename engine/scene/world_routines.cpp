// Routines and delayed calls: both wait on the clock and run in the frame loop's routine step.
#include <algorithm>

#include "engine/core/log.h"
#include "engine/scene/game_clock.h"
#include "engine/scene/type_registry.h"
#include "engine/scene/world.h"

namespace curbside {

// Runs coroutines and timed operation calls on behalf of components. A routine is an entry with a
// stack of coroutine handles: resumeRoutine drives the innermost one until it waits, fails or
// finishes, and runRoutines picks the entry up again in a later frame once its wait is over.
// Delayed calls are records with a due time that runDelayedCalls works through in order. Stopping
// or cancelling sets a dead flag, and later passes erase what is flagged, so both can be done from
// inside a running routine or call. Here destroyFrames frees the nested coroutines innermost
// first.
void World::RoutineEntry::destroyFrames() {
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) it->destroy();
  stack.clear();
}

RoutineHandle World::startRoutine(Component& owner, Routine routine) {
  // An empty handle is returned when there is nothing to run or the owner cannot run it; no id is
  // used up.
  if (!routine.valid()) return {};
  if (owner.destroying_ || !owner.gameObject().activeInHierarchy()) {
    Log::warning("routine not started: " + owner.gameObject().path() + " (" + owner.typeName() +
                 ") is inactive");
    return {};
  }
  auto entry = std::make_unique<RoutineEntry>();
  entry->id = nextRoutineId_++;
  entry->owner = &owner;
  entry->stack.push_back(routine.release());
  // The entry lives on the heap, so this reference stays good even if the routine starts others
  // while it runs and routines_ reallocates.
  RoutineEntry& ref = *entry;
  // The entry is listed before its first run, so stopRoutines called from inside the routine finds
  // it.
  routines_.push_back(std::move(entry));
  // The routine runs at once up to its first wait.
  resumeRoutine(ref);
  return {ref.id};
}

// Loops rather than resuming once, because a child that starts or ends must pass control on within
// the same frame. A stop made during the run takes effect when the coroutine next gives control
// back: the loop condition then sees dead.
void World::resumeRoutine(RoutineEntry& entry) {
  entry.running = true;
  while (!entry.dead && !entry.stack.empty()) {
    Routine::Handle top = entry.stack.back();
    // Clears the previous wait, so that a coroutine that suspends without setting a new one is not
    // held by the old one.
    top.promise().wait = {};
    top.resume();
    Routine::promise_type& promise = top.promise();
    if (promise.error) {
      try {
        std::rethrow_exception(promise.error);
      } catch (const std::exception& e) {
        logHookError(*entry.owner, "routine", e.what());
      } catch (...) {
        logHookError(*entry.owner, "routine", "unknown error");
      }
      // An error in a nested routine ends the whole stack; the routines awaiting it are not
      // resumed. Their frames are freed when the entry is erased.
      entry.dead = true;
      break;
    }
    if (top.done()) {
      top.destroy();
      entry.stack.pop_back();
      continue;  // the awaiting routine goes on at once
    }
    if (promise.wait.kind == RoutineWait::Kind::child) {
      // The child goes on top and is resumed in the next turn of the loop, so it starts without
      // losing a frame.
      entry.stack.push_back(Routine::Handle::from_address(promise.wait.child.address()));
      // The request has been taken up; left in place, it would describe a child that is now on the
      // stack itself.
      promise.wait.kind = RoutineWait::Kind::none;
      continue;
    }
    entry.suspendedFrame = clock_.frameCount();
    if (promise.wait.kind == RoutineWait::Kind::seconds) {
      // Scaled and real time each use their own clock here and in runRoutines. A wait of 2 seconds
      // begun at scaled time 10 gives resumeAt 12.
      entry.resumeAt = clock_.time() + promise.wait.duration;
    } else if (promise.wait.kind == RoutineWait::Kind::realtimeSeconds) {
      entry.resumeAt = clock_.unscaledTime() + promise.wait.duration;
    }
    break;
  }
  if (entry.stack.empty()) entry.dead = true;
  entry.running = false;
}

void World::runRoutines() {
  // The count is fixed up front: routines started during this pass are appended behind it and have
  // already had their first run. Indexing also survives the vector growing, which an iterator
  // would not.
  const std::size_t count = routines_.size();
  for (std::size_t i = 0; i < count; ++i) {
    RoutineEntry& entry = *routines_[i];
    if (entry.dead || entry.owner->destroying_ || entry.stack.empty()) continue;
    // A routine never resumes in the frame it suspended in.
    if (clock_.frameCount() <= entry.suspendedFrame) continue;
    RoutineWait& wait = entry.stack.back().promise().wait;
    bool ready = false;
    switch (wait.kind) {
      case RoutineWait::Kind::seconds:
        // The small margin lets a wait end in the frame that reaches its time even if rounding
        // left the clock a hair short.
        ready = clock_.time() + 1e-9 >= entry.resumeAt;
        break;
      case RoutineWait::Kind::realtimeSeconds:
        ready = clock_.unscaledTime() + 1e-9 >= entry.resumeAt;
        break;
      case RoutineWait::Kind::condition:
        try {
          // An empty condition counts as met, so it does not block the routine for good.
          ready = !wait.condition || wait.condition();
        } catch (const std::exception& e) {
          logHookError(*entry.owner, "routine condition", e.what());
          entry.dead = true;
        }
        break;
      default:
        // Waits without a time or condition need only the frame check above, so they end in the
        // first pass of a later frame.
        ready = true;
        break;
    }
    if (ready && !entry.dead) resumeRoutine(entry);
  }
  // Erasing comes after the loop, because removing entries inside it would shift the indexes. A
  // running entry is kept, since its frames are still in use.
  std::erase_if(routines_, [](const std::unique_ptr<RoutineEntry>& e) {
    if (!e->dead || e->running) return false;
    e->destroyFrames();
    return true;
  });
}

// Only flags the entry, as the caller may be that very routine or another one inside runRoutines.
// An unknown or finished id matches nothing.
void World::stopRoutine(RoutineHandle handle) {
  for (auto& entry : routines_)
    if (entry->id == handle.id) entry->dead = true;
}

void World::stopRoutines(const Component& owner) {
  for (auto& entry : routines_)
    if (entry->owner == &owner) entry->dead = true;
}

// Unlike runRoutines, this also drops entries whose owner is being destroyed, flagged or not, so
// that no entry outlives its owner with a dangling pointer.
void World::dropRoutinesOfDestroyed() {
  std::erase_if(routines_, [](const std::unique_ptr<RoutineEntry>& e) {
    if (!e->owner->destroying_ && !e->dead) return false;
    if (e->running) {
      // Still on the call stack (it destroyed its own object); it is dropped at the next step.
      e->dead = true;
      return false;
    }
    e->destroyFrames();
    return true;
  });
}

void World::invoke(Component& owner, std::string_view operation, double delay, double interval) {
  const TypeInfoBase* type = owner.typeInfo();
  const OperationInfo* op = type ? type->findOperation(operation) : nullptr;
  // Checked here once, which is why runDelayedCalls can call the operation with an empty argument.
  if (!op || op->argument != ArgumentKind::none) {
    Log::error("invoke: " + owner.typeName() + " has no operation \"" + std::string(operation) +
               "\" without arguments (" + owner.gameObject().path() + ")");
    return;
  }
  if (owner.destroying_) return;
  // A negative delay counts as zero. An interval of zero or less means a single call.
  delayedCalls_.push_back({&owner, op, clock_.time() + std::max(0.0, delay), interval, false});
}

// An empty operation name cancels all of the owner's calls. Entries are flagged and not erased,
// because runDelayedCalls may be holding indexes into the list.
void World::cancelInvoke(const Component& owner, std::string_view operation) {
  for (auto& call : delayedCalls_) {
    if (call.owner == &owner && (operation.empty() || call.operation->name == operation))
      call.dead = true;
  }
}

// A single call is flagged dead before it runs, so asking from inside it gives false unless it was
// scheduled again; a repeating one still counts.
bool World::isInvoking(const Component& owner, std::string_view operation) const {
  return std::any_of(delayedCalls_.begin(), delayedCalls_.end(), [&](const DelayedCall& call) {
    return !call.dead && call.owner == &owner &&
           (operation.empty() || call.operation->name == operation);
  });
}

void World::runDelayedCalls() {
  double now = clock_.time();
  // Due calls run in the order they fall due; ones scheduled by these calls wait for the next pass.
  auto isDue = [now](const DelayedCall& call) {
    return !call.dead && !call.owner->destroying_ && call.dueTime <= now + 1e-9;
  };
  // Most frames nothing falls due; those make no list.
  if (std::none_of(delayedCalls_.begin(), delayedCalls_.end(), isDue)) {
    std::erase_if(delayedCalls_, [](const DelayedCall& call) { return call.dead; });
    return;
  }
  std::vector<std::size_t> due;
  for (std::size_t i = 0; i < delayedCalls_.size(); ++i)
    if (isDue(delayedCalls_[i])) due.push_back(i);
  // The stable sort keeps calls with equal due times in list order.
  std::stable_sort(due.begin(), due.end(), [&](std::size_t a, std::size_t b) {
    return delayedCalls_[a].dueTime < delayedCalls_[b].dueTime;
  });
  for (std::size_t index : due) {
    DelayedCall& call = delayedCalls_[index];
    // Checked again because a call earlier in this pass may have cancelled this one or destroyed
    // its owner.
    if (call.dead || call.owner->destroying_) continue;
    if (call.interval > 0) {
      // Advances from the due time, not from now, so the rhythm does not drift. A call due at 2.0
      // with interval 0.5, first reached at 3.2, runs once and is next due at 2.5; it catches up
      // by one call per pass.
      call.dueTime += call.interval;
    } else {
      call.dead = true;
    }
    // Owner and operation are copied out, and the entry updated, before the call: the operation
    // may invoke again and reallocate the list, leaving the reference to the entry dangling.
    Component& owner = *call.owner;
    const OperationInfo* op = call.operation;
    guarded(owner, op->name.c_str(), [&] { op->call(owner, {}); });
  }
  std::erase_if(delayedCalls_, [](const DelayedCall& call) { return call.dead; });
}

}  // namespace curbside
