// The order and conditions of component hooks through activation, frames and destruction.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "probe.h"

namespace curbside::testing {
namespace {

using ::testing::ElementsAre;

// Runs an Engine frame by frame and checks which hooks components receive, and in what order, from
// the names that probes write to a journal. The fixture holds one engine and one journal. probe()
// hands the journal to components made in code, while those the engine builds from scene text or
// by copying reach it through Probe::defaultJournal. A typical test builds its objects, clears the
// journal to drop the entries of the setup, runs frames and compares what was written. Small local
// components and systems add special cases, such as throwing or destroying others inside a hook.
class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    registerProbe();
    Probe::defaultJournal = journal;
  }
  // The default journal is static and outlives the fixture. Left set, it would keep this test's
  // journal alive.
  void TearDown() override { Probe::defaultJournal.reset(); }
  Probe& probe(GameObject& object, const std::string& label) {
    // On an active object awake and onEnable run in here, before the label and journal below are
    // set, so they are noted as "probe.awake" and "probe.onEnable" in the default journal. Tests
    // that compare whole journals clear it after this call.
    Probe& p = object.addComponent<Probe>();
    p.label = label;
    p.journal = journal;
    return p;
  }
  // Declared before journal and therefore destroyed after it. Probes share ownership of the
  // journal, so one that still holds it can write while the engine goes down.
  Engine engine;
  std::shared_ptr<Journal> journal = std::make_shared<Journal>();
};

TEST_F(Lifecycle, OneFrameRunsEveryHookInOrder) {
  GameObject& object = GameObject::create("Thing");
  probe(object, "a");
  journal->clear();
  // At normal time scale a frame of 1/60 s holds exactly one fixed step, which is why fixedUpdate
  // appears once.
  engine.frame(1.0 / 60.0);
  EXPECT_THAT(*journal, ElementsAre("a.start", "a.fixedUpdate", "a.update", "a.lateUpdate"));
  journal->clear();
  engine.world().destroy(object);
  EXPECT_TRUE(journal->empty()) << "destruction waits for the end of the frame";
  engine.frame(1.0 / 60.0);
  // The object is already marked when this frame begins, so it gets its two closing hooks and no
  // further update.
  EXPECT_THAT(*journal, ElementsAre("a.onDisable", "a.onDestroy"));
}

// Systems that write their steps to the journal; each overrides a different set of them.
class StepLog : public EngineSystem {
 public:
  StepLog(std::string label, std::shared_ptr<Journal> journal)
      : label_(std::move(label)), journal_(std::move(journal)) {}
  void beginFrame() override { note("beginFrame"); }
  void fixedStep(double) override { note("fixedStep"); }
  void render() override { note("render"); }
  void endFrame() override { note("endFrame"); }

 protected:
  void note(const char* step) { journal_->push_back(label_ + "." + step); }

 private:
  std::string label_;
  std::shared_ptr<Journal> journal_;
};
// Overrides a single step, so an "R." entry anywhere but under render would show that the engine
// calls steps a system does not have.
class RenderOnly : public EngineSystem {
 public:
  explicit RenderOnly(std::shared_ptr<Journal> journal) : journal_(std::move(journal)) {}
  void render() override { journal_->push_back("R.render"); }

 private:
  std::shared_ptr<Journal> journal_;
};
class StepLogChild : public StepLog {
 public:
  using StepLog::StepLog;
  // Replaces one of the inherited overrides; the other three still write through StepLog with this
  // object's label.
  void render() override { note("render again"); }
};

TEST_F(Lifecycle, SystemsRunTheStepsTheyOverrideInTheOrderTheyCame) {
  engine.addSystem(std::make_unique<StepLog>("A", journal));
  engine.addSystem(std::make_unique<RenderOnly>(journal));
  // Handed over by its base type and by a type that inherits its overrides.
  engine.addSystem(std::unique_ptr<EngineSystem>(std::make_unique<StepLog>("B", journal)));
  engine.addSystem(std::make_unique<StepLogChild>("C", journal));
  GameObject& object = GameObject::create("Thing");
  probe(object, "a");
  journal->clear();
  engine.frame(1.0 / 60.0);
  // The engine finishes a step for every system before it goes to the next step. Component hooks
  // come before the systems' fixedStep, and R, added second, stands between A and B in render.
  EXPECT_THAT(*journal, ElementsAre("A.beginFrame", "B.beginFrame", "C.beginFrame", "a.start",
                                    "a.fixedUpdate", "A.fixedStep", "B.fixedStep", "C.fixedStep",
                                    "a.update", "a.lateUpdate", "A.render", "R.render", "B.render",
                                    "C.render again", "A.endFrame", "B.endFrame", "C.endFrame"));
}

TEST_F(Lifecycle, SceneLoadRunsAwakeAndEnableInFileOrderThenStartBeforeUpdate) {
  ASSERT_TRUE(engine.scenes().loadFromText(R"({"objects": [
      {"name": "A", "components": [{"type": "Probe", "label": "a"}],
       "children": [{"name": "A1", "components": [{"type": "Probe", "label": "a1"}]}]},
      {"name": "B", "active": false, "components": [{"type": "Probe", "label": "b"}]},
      {"name": "C", "components": [{"type": "Probe", "label": "c", "enabled": false}]}]})"));
  // A parent comes before its child, and an object gets both hooks before the next one wakes. B is
  // inactive and gets neither; C's probe is disabled, so it wakes but is not enabled.
  EXPECT_THAT(*journal, ElementsAre("a.awake", "a.onEnable", "a1.awake", "a1.onEnable", "c.awake"));
  journal->clear();
  engine.frame(1.0 / 60.0);
  EXPECT_THAT(only(*journal, "start"), ElementsAre("a.start", "a1.start"));
  // The word "pdate" matches "update" as well as "fixedUpdate" and "lateUpdate", whose U is a
  // capital.
  EXPECT_THAT(only(*journal, "pdate"), ElementsAre("a.fixedUpdate", "a1.fixedUpdate", "a.update",
                                                   "a1.update", "a.lateUpdate", "a1.lateUpdate"));

  journal->clear();
  engine.world().find("C")->getComponent<Probe>()->setEnabled(true);
  GameObject* b = nullptr;
  // B is inactive at this point, so the walk has to include inactive objects. The callback returns
  // false once B is found, to end the walk.
  engine.world().forEachObject(
      [&](GameObject& o) {
        if (o.name == "B") b = &o;
        return b == nullptr;
      },
      true);
  ASSERT_NE(b, nullptr);
  b->setActive(true);
  EXPECT_THAT(*journal, ElementsAre("c.onEnable", "b.awake", "b.onEnable"));
  journal->clear();
  engine.frame(1.0 / 60.0);
  // Start follows the order of enabling, not that of the file: C was enabled first, although B
  // stands before it in the text.
  EXPECT_THAT(only(*journal, "start"), ElementsAre("c.start", "b.start"));
}

TEST_F(Lifecycle, InactiveObjectsRunNoHooksAndActivationRunsAwakeOnce) {
  GameObject& parent = GameObject::create("Parent");
  parent.setActive(false);
  GameObject& child = GameObject::create("Child", &parent.transform());
  // The child is inactive through its parent, so awake has not run when the label is set. That is
  // why the first entry below is "c.awake" and not "probe.awake".
  probe(child, "c");
  engine.runFrames(3);
  EXPECT_TRUE(journal->empty());
  parent.setActive(true);
  // No frame passes between these calls, so the hooks must run inside setActive itself. The second
  // activation enables the probe again but does not wake it.
  parent.setActive(false);
  parent.setActive(true);
  EXPECT_THAT(*journal, ElementsAre("c.awake", "c.onEnable", "c.onDisable", "c.onEnable"));
}

TEST_F(Lifecycle, InstantiateRunsHooksOfTheCopyAndRemapsInnerReferences) {
  GameObject& original = GameObject::create("Template");
  GameObject& inner = GameObject::create("Inner", &original.transform());
  GameObject& outside = GameObject::create("Outside");
  Probe& p = probe(original, "t");
  Probe& q = probe(inner, "i");
  // Two references point inside the template and one, set on the inner probe, points outside it.
  // The copy has to treat the two kinds differently.
  p.other = inner;
  p.partner = q;
  q.other = outside;
  q.counter = 7;
  journal->clear();

  GameObject& copy = engine.world().instantiate(original);
  // The labels are already "t" and "i" when awake runs, so field values are copied before the
  // first hook. The copies have no journal of their own and write to the default one, which is
  // this same journal.
  EXPECT_THAT(*journal, ElementsAre("t.awake", "t.onEnable", "i.awake", "i.onEnable"));
  Probe* copiedP = copy.getComponent<Probe>();
  GameObject* copiedInner = &copy.transform().child(0).gameObject();
  ASSERT_NE(copiedP, nullptr);
  EXPECT_EQ(copiedP->other.get(), copiedInner)
      << "a reference inside the copy points into the copy";
  EXPECT_EQ(copiedP->partner.get(), copiedInner->getComponent<Probe>());
  EXPECT_EQ(copiedInner->getComponent<Probe>()->other.get(), &outside) << "outside references stay";
  EXPECT_EQ(copiedInner->getComponent<Probe>()->counter, 7);
}

TEST_F(Lifecycle, DestroyedObjectsStayReadableUntilTheEndOfTheFrameThenRefsAreNone) {
  GameObject& object = GameObject::create("Doomed");
  Probe& p = probe(object, "d");
  Ref<Probe> ref = p;
  Ref<GameObject> objectRef = object;
  engine.frame(1.0 / 60.0);
  journal->clear();
  // This only marks the object; its memory and its refs stay valid until the frame below ends.
  engine.world().destroy(object);
  p.counter = 5;  // still readable and writable
  EXPECT_TRUE(ref);
  EXPECT_EQ(ref->counter, 5);
  engine.frame(1.0 / 60.0);
  EXPECT_THAT(*journal, ElementsAre("d.onDisable", "d.onDestroy")) << "no update after destroy";
  EXPECT_FALSE(ref);
  EXPECT_FALSE(objectRef);
  // Reading through a ref whose target is gone throws instead of touching freed memory.
  EXPECT_THROW((void)ref->counter, EngineError);
}

// A part destroyed on its own and then with what holds it, in the same frame, ends once.
class EndsWith : public Behaviour {
 public:
  Ref<GameObject> next;
  void onDestroy() override {
    // Called from within a teardown, so the engine must accept new destroy requests while it is
    // working through the earlier ones. The ref may already be empty by then, hence the check.
    if (GameObject* n = next.get()) world().destroy(*n);
  }
};

TEST_F(Lifecycle, WhatIsDestroyedTwiceInOneFrameEndsOnce) {
  GameObject& parent = GameObject::create("Parent");
  GameObject& child = GameObject::create("Child", &parent.transform());
  probe(parent, "p");
  probe(child, "c");
  GameObject& holder = GameObject::create("Holder");
  Probe& part = probe(holder, "h");
  // Its own end destroys its object, so the object's teardown comes after the part's.
  holder.addComponent<EndsWith>().next = &holder;
  engine.frame(1.0 / 60.0);
  journal->clear();
  engine.world().destroy(child);
  // The child is already marked, and its parent's teardown reaches it a second time. It must still
  // get only one onDisable and one onDestroy.
  engine.world().destroy(parent);
  engine.world().destroy(part);
  // The end of this component destroys Holder, whose teardown then meets the probe "h" that has
  // already ended.
  engine.world().destroy(*holder.getComponent<EndsWith>());
  engine.frame(1.0 / 60.0);
  EXPECT_THAT(*journal, ElementsAre("c.onDisable", "c.onDestroy", "p.onDisable", "p.onDestroy",
                                    "h.onDisable", "h.onDestroy"));
  // The request made during teardown was carried out within the same frame.
  EXPECT_EQ(engine.world().find("Holder"), nullptr);
}

TEST_F(Lifecycle, DelayedDestroyWaitsForScaledTime) {
  GameObject& object = GameObject::create("Later");
  Ref<GameObject> ref = object;
  engine.world().destroy(object, 0.5f);
  // 29 frames are 29/60 s, about 0.483, just short of the delay of 0.5 s.
  engine.runFrames(29);
  EXPECT_TRUE(ref);
  engine.clock().setTimeScale(0);
  engine.runFrames(60);
  EXPECT_TRUE(ref) << "paused time does not count";
  engine.clock().setTimeScale(1);
  // This makes 31 unpaused frames, about 0.517 s. Using two frames avoids resting on how the sum
  // rounds at exactly 30/60.
  engine.runFrames(2);
  EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, TimeScaleZeroStopsFixedStepsButNotUpdates) {
  GameObject& object = GameObject::create("Thing");
  probe(object, "p");
  engine.clock().setTimeScale(0);
  journal->clear();
  engine.runFrames(5);
  EXPECT_EQ(only(*journal, "fixedUpdate").size(), 0u);
  // The leading dot keeps "p.fixedUpdate" and "p.lateUpdate" out of the count.
  EXPECT_EQ(only(*journal, ".update").size(), 5u);
  engine.clock().setTimeScale(1);
  journal->clear();
  engine.runFrames(60);
  EXPECT_EQ(only(*journal, "fixedUpdate").size(), 60u) << "one fixed step per 1/60 s frame";
  journal->clear();
  engine.clock().setTimeScale(0.5f);
  engine.runFrames(60);
  // 60 frames at half speed advance scaled time by 0.5 s, which holds 30 steps of 1/60 s.
  EXPECT_EQ(only(*journal, "fixedUpdate").size(), 30u);
}

class Thrower : public Behaviour {
 public:
  void update() override { throw EngineError("boom"); }
};

TEST_F(Lifecycle, AnErrorInAHookIsLoggedWithPathAndTypeAndTheFrameGoesOn) {
  // The name given here is the one that the log line shows in brackets.
  TypeRegistry::instance().add<Thrower>("Thrower");
  GameObject& parent = GameObject::create("Car");
  GameObject& child = GameObject::create("Engine", &parent.transform());
  child.addComponent<Thrower>();
  // Added after the thrower, so its update is due after the one that fails. An error that ended
  // the whole walk would leave it without an entry.
  probe(parent, "after");
  LogCapture log;
  journal->clear();
  engine.frame(1.0 / 60.0);
  EXPECT_EQ(only(*journal, ".update").size(), 1u) << "the next component still updates";
  ASSERT_EQ(log.count(LogLevel::error), 1);
  EXPECT_EQ(log.lines()[0].text, "error in Car/Engine (Thrower).update: boom");
}

TEST_F(Lifecycle, ChangesToListsDuringHooksTakeEffectSafely) {
  // A component that creates and destroys others while the update list is walked.
  struct Spawner : Behaviour {
    std::shared_ptr<Journal> journal;
    std::vector<Ref<GameObject>> made;
    void update() override {
      GameObject& o = GameObject::create("Spawned");
      Probe& p = o.addComponent<Probe>();
      p.label = "s";
      p.journal = journal;
      // Runs before the new object is stored, so a spawned object survives the frame that made it.
      // Refs to objects that are already gone test false and are skipped.
      for (auto& m : made)
        if (m) world().destroy(*m);
      made.push_back(o);
    }
  };
  GameObject& host = GameObject::create("Host");
  host.addComponent<Spawner>().journal = journal;
  journal->clear();
  engine.runFrames(3);
  // Each frame: the new probe wakes at once, starts next frame, and is destroyed the frame after.
  EXPECT_EQ(only(*journal, "s.update").size(), 0u);
  // The first probe starts in frame 2 and the second in frame 3. In both cases the host, earlier
  // in the update list, destroys the probe before its update, so no "s.update" is written.
  EXPECT_EQ(only(*journal, "s.start").size(), 2u);
  EXPECT_EQ(only(*journal, "s.onDestroy").size(), 2u);
  // The host and the object spawned in frame 3 remain.
  EXPECT_EQ(engine.world().objectCount(), 2u);
}

}  // namespace
}  // namespace curbside::testing
