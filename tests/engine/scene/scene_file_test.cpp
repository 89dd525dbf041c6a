// Scene files: a whole-file check before anything is built, and what a good file builds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/scene/event.h"
#include "probe.h"

namespace curbside::testing {
namespace {

// Loads scene files given as text and checks both outcomes: a good file gives objects with working
// fields, references and event calls, and a faulty one gives logged errors and no objects. Switch
// describes fields of kinds that Probe does not have, namely an event, a list of references, a
// vector and a colour, so that the loader has to fill them from JSON. The fixture registers both
// components before a test loads anything, because files refer to them by their registered names.
class Switch : public Behaviour {
 public:
  Event<> onClick;
  std::vector<Ref<Probe>> targets;
  Vector3 offset;
  Color tint;
  static void reflect(TypeInfo<Switch>& t) {
    t.field("onClick", &Switch::onClick)
        .field("targets", &Switch::targets)
        .field("offset", &Switch::offset)
        .field("tint", &Switch::tint);
  }
};

class SceneFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    registerProbe();
    TypeRegistry::instance().add<Switch>("Switch");
  }
  Engine engine;
};

TEST_F(SceneFiles, AGoodFileBuildsObjectsFieldsReferencesAndBoundCalls) {
  // Resume refers to Counter and Other before the text defines them, so references can only be
  // resolved once all objects are known. "Counter:Probe" names the component, while plain
  // "Counter" in a list of probe references has to find the Probe on that object.
  ASSERT_TRUE(engine.scenes().loadFromText(R"({"objects": [
    {"name": "Canvas", "children": [
      {"name": "Pause", "position": [1, 2, 3], "rotation": [0, 90, 0], "tag": "Menu", "children": [
        {"name": "Resume", "components": [
          {"type": "Switch", "offset": [0, 1, 0], "tint": "#ff000080",
           "onClick": [{"target": "Counter:Probe", "operation": "add", "argument": 5},
                       {"target": "Counter", "operation": "tick"}],
           "targets": ["Counter", "Canvas/Pause/Other:Probe"]}]},
        {"name": "Other", "components": [{"type": "Probe", "label": "other", "other": "Canvas"}]}]}]},
    {"name": "Counter", "components": [{"type": "Probe", "counter": 1, "partner": "Canvas/Pause/Other"}]}]})"));
  World& w = engine.world();
  GameObject* resume = w.find("Canvas/Pause/Resume");
  ASSERT_NE(resume, nullptr);
  Switch* s = resume->getComponent<Switch>();
  Probe* counter = w.find("Counter")->getComponent<Probe>();
  // A bare name finds an object at any depth; Other lies two levels below Canvas.
  Probe* other = w.find("Other")->getComponent<Probe>();
  EXPECT_EQ(s->offset, Vector3(0, 1, 0));
  // The last two hex digits are the alpha: 80 is 128 of 255.
  EXPECT_NEAR(s->tint.a, 128 / 255.0f, 1e-6f);
  EXPECT_EQ(w.find("Pause")->tag, "Menu");
  EXPECT_EQ(w.find("Pause")->transform().localPosition(), Vector3(1, 2, 3));
  ASSERT_EQ(s->targets.size(), 2u);
  EXPECT_EQ(s->targets[0].get(), counter);
  EXPECT_EQ(s->targets[1].get(), other);
  EXPECT_EQ(other->other.get(), w.find("Canvas"));
  EXPECT_EQ(counter->partner.get(), other);
  s->onClick.invoke();
  // 1 comes from the file, 5 from "add" with its argument and 1 from "tick", so both bound calls
  // ran, once each.
  EXPECT_EQ(counter->counter, 1 + 5 + 1);
  // The load above passes no name, so this is the one loadFromText falls back on.
  EXPECT_EQ(engine.scenes().currentName(), "Test");
}

TEST_F(SceneFiles, AnyErrorFailsTheWholeFileNamingFileObjectAndFieldAndBuildsNothing) {
  // objects is pasted into the scene's list and may hold several objects separated by commas;
  // message is a part of the expected log line.
  struct Case {
    const char* objects;
    const char* message;
  };
  const Case cases[] = {
      {R"({"name": "A", "components": [{"type": "Nope"}]})",
       "object \"A\", field \"type\": unknown component type \"Nope\""},
      {R"({"name": "A", "components": [{"type": "Probe", "colour": 1}]})",
       "object \"A\", field \"Probe.colour\": unknown field"},
      {R"({"name": "A", "components": [{"type": "Probe", "counter": "three"}]})",
       "object \"A\", field \"Probe.counter\": expected a 32-bit integer, found string \"three\""},
      {R"({"name": "A", "children": [{"name": "B", "components": [{"type": "Probe", "other": "A/C"}]}]})",
       "object \"A/B\", field \"Probe.other\": no object at path \"A/C\""},
      {R"({"name": "A", "components": [{"type": "Switch", "onClick": [{"target": "A", "operation": "fly"}]}]})",
       "object \"A\", field \"Switch.onClick[0]\": unknown operation \"fly\""},
      {R"({"name": "A", "components": [{"type": "Probe"}, {"type": "Switch", "onClick": [{"target": "A:Probe", "operation": "add", "argument": "x"}]}]})",
       "operation \"add\" of Probe takes an int, the call gives a string"},
      {R"({"name": "A", "position": [1, 2]})",
       "object \"A\", field \"position\": expected [x, y, z]"},
      {R"({"name": "A", "colour": 1})", "object \"A\": unknown key \"colour\""},
      {R"({"name": "A"}, {"name": "A"}, {"name": "B", "components": [{"type": "Probe", "other": "A"}]})",
       "more than one object has this path"},
  };
  for (const Case& c : cases) {
    // A new capture for each case, so the counts below start from zero.
    LogCapture log;
    // Keep is valid and comes before the faulty object. A loader that built objects while reading
    // would leave it behind.
    std::string text = std::string(R"({"objects": [{"name": "Keep"}, )") + c.objects + "]}";
    EXPECT_FALSE(engine.scenes().loadFromText(text, "level.json")) << c.objects;
    EXPECT_EQ(log.countContaining(c.message), 1) << "missing: " << c.message;
    // If these counts are equal, no error line went out without the file name, including any
    // beyond the expected message.
    EXPECT_EQ(log.countContaining("level.json"), log.count(LogLevel::error))
        << "every line names the file";
    EXPECT_EQ(engine.world().find("Keep"), nullptr) << "nothing of the scene is built";
    // The engine is the same for all cases, so this would also notice objects left over from an
    // earlier one.
    EXPECT_EQ(engine.world().objectCount(), 0u);
  }
}

TEST_F(SceneFiles, MalformedFilesAreErrorsNeverCrashes) {
  // The first two texts are not complete JSON. The others parse but have the wrong shape at some
  // level: the root, the list, an extra key, an object, a component or a name.
  for (const char* text :
       {"", "{", "[]", R"({"objects": 3})", R"({"objects": [], "extra": 1})", R"({"objects": [7]})",
        R"({"objects": [{"components": [3]}]})", R"({"objects": [{"name": 3, "children": {}}]})"}) {
    LogCapture log;
    EXPECT_FALSE(engine.scenes().loadFromText(text, "broken.json")) << text;
    // Asks for at least one error and not an exact number, since a text can hold several faults:
    // the last has both a numeric name and children that are not a list.
    EXPECT_GE(log.count(LogLevel::error), 1) << text;
  }
}

}  // namespace
}  // namespace curbside::testing
