// Routines and delayed calls: scaled waits, nesting, ending with their object, time scale 0.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "probe.h"

namespace curbside::testing {
namespace {

using ::testing::ElementsAre;

// Advances an Engine in frames of 1/60 s and checks how far coroutines and delayed calls on its
// components have come. The coroutines of Waiter write a line to a record at each stage, so a test
// can tell where one is waiting; Probe counts its "tick" operation for calls made by name.
// startRoutine runs a routine up to its first wait, and later frames resume it until it finishes,
// throws, is stopped, or its object is deactivated or destroyed.
class Waiter : public Behaviour {
 public:
  // Shared so a test can still read it after the component is destroyed.
  std::shared_ptr<std::vector<std::string>> record = std::make_shared<std::vector<std::string>>();
  // Refers to the vector that record owns, so it must be declared after record. It ends with the
  // component; a test that reads on after a destroy has to copy record first.
  std::vector<std::string>& steps = *record;
  Routine waitThenMark(double seconds) {
    steps.push_back("begin");
    co_await WaitSeconds(seconds);
    // Notes the frame in which the wait ended, so that a test can check the exact moment.
    steps.push_back("after " + std::to_string(GameClock::frameCount()));
  }
  Routine inner() {
    steps.push_back("inner begin");
    co_await NextFrame();
    steps.push_back("inner end");
  }
  Routine outer() {
    steps.push_back("outer begin");
    co_await inner();
    steps.push_back("outer end");
  }
  Routine forever() {
    while (true) {
      steps.push_back("tick");
      co_await NextFrame();
    }
  }
  Routine failing() {
    co_await NextFrame();
    // Thrown after a wait, so the error comes up while the engine resumes the routine and not
    // inside startRoutine.
    throw EngineError("routine broke");
  }
};

class Routines : public ::testing::Test {
 protected:
  void SetUp() override { registerProbe(); }
  Engine engine;
};

TEST_F(Routines, StartRunsToTheFirstWaitAndScaledWaitsResumeOnTime) {
  Waiter& w = GameObject::create("W").addComponent<Waiter>();
  engine.frame(1.0 / 60.0);  // frame 1
  w.startRoutine(w.waitThenMark(0.5));
  EXPECT_THAT(w.steps, ElementsAre("begin")) << "runs at once, inside the call";
  engine.runFrames(29);  // frames 2..30: 29/60 s elapsed
  EXPECT_EQ(w.steps.size(), 1u);
  engine.frame(1.0 / 60.0);  // frame 31: 0.5 s
  EXPECT_THAT(w.steps, ElementsAre("begin", "after 31"));
}

TEST_F(Routines, TimeScaleZeroFreezesWaitsAndDelayedCallsButNotUpdates) {
  GameObject& object = GameObject::create("W");
  Waiter& w = object.addComponent<Waiter>();
  Probe& p = object.addComponent<Probe>();
  engine.frame(1.0 / 60.0);
  w.startRoutine(w.waitThenMark(0.1));
  p.invoke("tick", 0.1f);
  engine.clock().setTimeScale(0);
  engine.runFrames(120);
  EXPECT_EQ(w.steps.size(), 1u);
  EXPECT_EQ(p.counter, 0);
  engine.clock().setTimeScale(1);
  // The 0.1 s wait needs six frames and the seventh is a margin for rounding. The 120 paused
  // frames must have counted for nothing.
  engine.runFrames(7);
  EXPECT_EQ(w.steps.size(), 2u);
  EXPECT_EQ(p.counter, 1);
}

TEST_F(Routines, NestedRoutineRunsToItsEndBeforeTheCallerGoesOn) {
  Waiter& w = GameObject::create("W").addComponent<Waiter>();
  w.startRoutine(w.outer());
  EXPECT_THAT(w.steps, ElementsAre("outer begin", "inner begin"));
  // One frame is enough for both ends: the outer routine goes on in the same frame in which the
  // inner one finishes.
  engine.frame(1.0 / 60.0);
  EXPECT_THAT(w.steps, ElementsAre("outer begin", "inner begin", "inner end", "outer end"));
}

TEST_F(Routines, RoutinesEndOnDeactivationAndDestructionAndCanBeStopped) {
  GameObject& object = GameObject::create("W");
  Waiter& w = object.addComponent<Waiter>();
  w.startRoutine(w.forever());
  engine.runFrames(2);
  // One tick from startRoutine itself and one from each of the two frames.
  EXPECT_EQ(w.steps.size(), 3u);
  object.setActive(false);
  object.setActive(true);
  engine.runFrames(3);
  EXPECT_EQ(w.steps.size(), 3u) << "deactivation ended the routine for good";

  RoutineHandle h = w.startRoutine(w.forever());
  w.stopRoutine(h);
  engine.runFrames(2);
  // The fourth tick was written inside startRoutine, before the stop; the two frames after it add
  // none.
  EXPECT_EQ(w.steps.size(), 4u);

  w.startRoutine(w.forever());
  // The component is gone after the frames below, so the record is kept alive here.
  auto record = w.record;
  engine.world().destroy(object);
  engine.runFrames(2);
  EXPECT_EQ(record->size(), 5u) << "destroy drops routines at once";
}

// A routine ended while it waits must release what its wait holds exactly once.
class Holder : public Behaviour {
 public:
  Routine waitOn(std::shared_ptr<int> shared) {
    // The value stays 0 in the test, so this wait does not end by itself. The coroutine's
    // parameter and the lambda's capture both hold a share of the pointer while it waits.
    co_await WaitUntil([shared] { return *shared > 1; });
  }
};

TEST_F(Routines, EndingAWaitingRoutineReleasesWhatItsWaitHoldsOnce) {
  auto shared = std::make_shared<int>(0);
  GameObject& object = GameObject::create("H");
  Holder& h = object.addComponent<Holder>();
  h.startRoutine(h.waitOn(shared));
  engine.runFrames(2);
  // Asks only for more than one owner, as the exact number depends on how often the condition is
  // copied.
  EXPECT_GT(shared.use_count(), 1);
  object.setActive(false);
  engine.world().destroy(object);
  engine.runFrames(2);
  // Back to the test's own share. A wait that was not released would leave the count higher, and
  // one released twice would make it too low.
  EXPECT_EQ(shared.use_count(), 1);
}

TEST_F(Routines, AThrowingRoutineIsLoggedAndEnds) {
  Waiter& w = GameObject::create("Broken").addComponent<Waiter>();
  TypeRegistry::instance().add<Waiter>("Waiter");
  LogCapture log;
  w.startRoutine(w.failing());
  engine.runFrames(3);
  // A count of one after three frames shows that the routine is not resumed after its error.
  EXPECT_EQ(log.countContaining("Broken (Waiter).routine: routine broke"), 1);
}

TEST_F(Routines, DelayedCallsByNameSingleRepeatingAndCancelled) {
  GameObject& object = GameObject::create("P");
  Probe& p = object.addComponent<Probe>();
  p.invokeRepeating("tick", 0.5f, 0.25f);
  engine.runFrames(30);  // 0.5 s
  EXPECT_EQ(p.counter, 1);
  engine.runFrames(30);  // 1.0 s
  // Ticks fall at 0.5, 0.75 and 1.0 s.
  EXPECT_EQ(p.counter, 3);
  EXPECT_TRUE(p.isInvoking("tick"));
  p.cancelInvoke("tick");
  engine.runFrames(60);
  EXPECT_EQ(p.counter, 3);
  EXPECT_FALSE(p.isInvoking("tick"));

  LogCapture log;
  p.invoke("noSuchOperation", 0);
  p.invoke("add", 0);  // takes an argument: cannot be called by name alone
  // No frame has run since the two calls, so both are refused inside invoke and not when the call
  // would be due.
  EXPECT_EQ(log.count(LogLevel::error), 2);
}

TEST_F(Routines, DelayedCallsAreDroppedWithTheirComponent) {
  GameObject& object = GameObject::create("P");
  Probe& p = object.addComponent<Probe>();
  auto journal = std::make_shared<Journal>();
  p.journal = journal;
  p.invoke("tick", 0.1f);
  // Destroys the component alone; the object lives on. The 20 frames that follow, about 0.33 s,
  // pass well beyond the delay of 0.1 s.
  engine.world().destroy(p);
  engine.runFrames(20);
  EXPECT_TRUE(only(*journal, "tick").empty());
  EXPECT_EQ(object.getComponent<Probe>(), nullptr);
}

}  // namespace
}  // namespace curbside::testing
