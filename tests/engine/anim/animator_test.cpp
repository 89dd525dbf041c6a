// Animator playback: curves drive poses and colours, events fire once per pass, time holds
// when speed or time scale is 0; clip files are checked before they play.
#include "engine/anim/animator.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/log.h"
#include "engine/render/assets_install.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/engine.h"

namespace curbside {
namespace {

namespace fs = std::filesystem;

// Stands in for game code that clip events call. Its four operations cover no argument, an int, a
// float and a string, and each leaves a trace the tests can read.
class Receiver : public Behaviour {
 public:
  int knocks = 0, total = 0;
  float scaled = 0;
  std::string said;
  void knock() { ++knocks; }
  void add(int n) { total += n; }
  void scale(float f) { scaled = f; }
  void say(std::string text) { said = std::move(text); }
  // Clip events name their operation as text, so a method can be reached only under a name
  // registered here.
  static void reflect(TypeInfo<Receiver>& t) {
    t.operation("knock", &Receiver::knock)
        .operation("add", &Receiver::add)
        .operation("scale", &Receiver::scale)
        .operation("say", &Receiver::say);
  }
};

// Builds a small hierarchy, Gate with a child Door. The Animator sits on Gate, so the curve path
// "Door" leads to the child and a curve without a path drives Gate itself.
class Animation : public ::testing::Test {
 protected:
  Animation() {
    registerRenderTypes();
    registerAnimTypes();
    // Registered before the component is added below, so its operations are known by the time a
    // clip event looks for them.
    TypeRegistry::instance().add<Receiver>("AnimationReceiver");
    GameObject& root = GameObject::create("Gate");
    door = &GameObject::create("Door", &root.transform());
    animator = &root.addComponent<Animator>();
    receiver = &root.addComponent<Receiver>();
  }

  // A clip from its description, played at once.
  void play(const std::string& json) {
    std::string error;
    auto clip = AnimationClip::fromJson(nlohmann::json::parse(json), "test", error);
    // A failed assertion here leaves only this helper, not the calling test, which then carries on
    // without the new clip.
    ASSERT_TRUE(clip) << error;
    // The name must be set before play, which looks the clip up by name among the animator's
    // clips.
    clip->name = "Clip";
    // Replaces the whole list, so a later call in the same test plays the new clip although both
    // are named "Clip".
    animator->clips = {Ref<AnimationClip>(&engine.assets().add(std::move(clip)))};
    animator->play("Clip");
  }
  // The seconds are per frame: run(3, 0.25) advances the engine by 0.75 s.
  void run(int frames, double seconds) { engine.runFrames(frames, seconds); }

  // As a member, the engine is constructed before the constructor body creates objects. The
  // pointers below only refer to those objects and do not own them.
  Engine engine;
  GameObject* door = nullptr;
  Animator* animator = nullptr;
  Receiver* receiver = nullptr;
};

TEST_F(Animation, CurvesMoveTurnAndPaintTheirTargets) {
  MeshRenderer& paint = door->addComponent<MeshRenderer>();
  // The material is a shared asset, which lets the test tell painting the renderer's own copy from
  // painting the asset.
  auto shared = std::make_shared<Material>();
  shared->name = "Wood";
  paint.sharedMaterial = Ref<Material>(&engine.assets().add(std::move(shared)));
  // The clip drives only the y angle, so this x angle shows whether the other axes survive.
  door->transform().setLocalEulerAngles({10, 0, 0});
  play(R"({"length": 1, "curves": [
    {"path": "Door", "property": "localPosition.y", "keys": [[0, 0], [1, 4]]},
    {"path": "Door", "property": "localEulerAngles.y", "keys": [[0, 0], [1, 90]]},
    {"path": "Door", "property": "material.color.g", "keys": [[0, 1], [1, 0]]},
    {"property": "localScale.x", "interpolation": "constant", "keys": [[0, 1], [0.5, 3]]}]})");
  // A quarter of the clip: y is 4 * 0.25 = 1, the angle 90 * 0.25 = 22.5, and green 1 - 0.25 =
  // 0.75. The constant scale curve keeps 1 until its key at 0.5.
  run(1, 0.25);
  EXPECT_NEAR(door->transform().localPosition().y, 1.0f, 1e-4f);
  EXPECT_NEAR(door->transform().localEulerAngles().y, 22.5f, 1e-3f);
  EXPECT_NEAR(door->transform().localEulerAngles().x, 10.0f, 1e-3f) << "undriven angle kept";
  EXPECT_NEAR(paint.drawnMaterial()->color.g, 0.75f, 1e-4f);
  EXPECT_EQ(paint.sharedMaterial->color, Color::white()) << "the asset itself is not painted";
  EXPECT_EQ(animator->transform().localScale().x, 1.0f);
  // Three more quarters bring the time to exactly 1.0, the clip's length, where the last keys
  // apply and playback stops.
  run(3, 0.25);
  EXPECT_NEAR(door->transform().localPosition().y, 4.0f, 1e-4f);
  EXPECT_EQ(animator->transform().localScale().x, 3.0f);
  EXPECT_FALSE(animator->isPlaying()) << "a clip that does not loop ends at its length";
  run(2, 0.25);
  EXPECT_NEAR(door->transform().localPosition().y, 4.0f, 1e-4f) << "the last pose holds";
}

TEST_F(Animation, EventsFireOncePerPassIncludingAcrossTheLoopWrap) {
  // The events are listed out of time order on purpose of the check: the one at 1 comes before the
  // one at 0.75, yet must fire after it.
  play(R"({"length": 1, "loop": true, "events": [
    {"time": 0, "operation": "knock"}, {"time": 0.5, "operation": "add", "argument": 2},
    {"time": 1, "operation": "scale", "argument": 7}, {"time": 0.75, "operation": "say", "argument": "hi"}]})");
  // Steps of 0.25 s are exact in binary, so the frames land right on the event times without
  // rounding drift.
  run(1, 0.25);
  EXPECT_EQ(receiver->knocks, 1) << "an event at 0 fires as the first pass starts";
  run(1, 0.25);
  EXPECT_EQ(receiver->total, 2);
  run(1, 0.25);
  EXPECT_EQ(receiver->said, "hi");
  EXPECT_EQ(receiver->scaled, 0.0f);
  run(1, 0.25);  // reaches 1.0: the end-of-pass event, then the next pass starts at 0
  EXPECT_EQ(receiver->scaled, 7.0f) << "an int argument reaches a float operation";
  EXPECT_EQ(receiver->knocks, 2);
  EXPECT_EQ(receiver->total, 2);
  // By 2.5 s passes have started at 0, 1 and 2, giving 3 knocks, and add has fired at 0.5, 1.5 and
  // 2.5, giving 3 * 2 = 6. An event exactly at the frame's end time counts as reached.
  run(6, 0.25);  // to 2.5 s
  EXPECT_EQ(receiver->knocks, 3);
  EXPECT_EQ(receiver->total, 6);
  EXPECT_TRUE(animator->isPlaying());
}

TEST_F(Animation, AFrameSpanningSeveralPassesFiresEachEventOncePerPass) {
  play(R"({"length": 0.1, "loop": true, "events": [{"time": 0.05, "operation": "knock"}]})");
  // The event falls at 0.05, 0.15 and 0.25 s. The fourth would be at 0.35 s, past this frame, and
  // the time left in the last pass is 0.3125 - 0.3 = 0.0125.
  run(1, 0.3125);  // 3.125 passes
  EXPECT_EQ(receiver->knocks, 3);
  EXPECT_NEAR(animator->time(), 0.0125f, 1e-4f);
}

TEST_F(Animation, SpeedZeroAndTimeScaleZeroHold) {
  struct Case {
    const char* label;
    float speed, timeScale;
  };
  // A negative speed holds the pose like zero does; it does not play the clip backwards.
  for (Case c : {Case{"speed 0", 0, 1}, Case{"time scale 0", 1, 0}, Case{"negative", -2, 1}}) {
    play(R"({"length": 1, "curves": [{"property": "localPosition.x", "keys": [[0, 0], [1, 10]]}],
             "events": [{"time": 0.1, "operation": "knock"}]})");
    run(1, 0.25);
    // Taken after the event at 0.1 has fired, so a further knock during the hold would mean that
    // time moved.
    float held = animator->transform().localPosition().x;
    int knocks = receiver->knocks;
    animator->speed = c.speed;
    GameClock::setTimeScale(c.timeScale);
    run(10, 0.25);
    EXPECT_EQ(animator->transform().localPosition().x, held) << c.label;
    EXPECT_EQ(receiver->knocks, knocks) << c.label;
    // Held is not stopped: the clip still counts as playing and goes on from the same spot.
    EXPECT_TRUE(animator->isPlaying()) << c.label;
    animator->speed = 2;
    // The time scale is set on the clock itself, not on this animator, so it must return to 1 or
    // the next case would not advance.
    GameClock::setTimeScale(1);
    run(1, 0.25);
    // At speed 2 a 0.25 s frame covers half of the 1 s clip, which is 5 of its 10 units. In the
    // first case x goes from 2.5 to 7.5.
    EXPECT_NEAR(animator->transform().localPosition().x, held + 5, 1e-4f) << c.label;
  }
}

TEST_F(Animation, EventsWithoutAReceiverAndMissingTargetsWarnOnce) {
  // Opened before play, because the warnings about missing targets are checked before any frame
  // runs.
  LogCapture log;
  play(R"({"length": 0.5, "loop": true,
           "curves": [{"path": "Window", "property": "localPosition.x", "keys": [[0, 0]]},
                      {"property": "material.color.r", "keys": [[0, 0]]}],
           "events": [{"time": 0.2, "operation": "wave"}, {"time": 0.3, "operation": "add", "argument": "x"}]})");
  EXPECT_EQ(log.countContaining("there is no \"Window\" below it"), 1);
  EXPECT_EQ(log.countContaining("\"Gate\" has no MeshRenderer"), 1);
  // Two seconds make four passes of the 0.5 s clip, so each faulty event comes up several times
  // but may warn only once.
  run(8, 0.25);
  EXPECT_EQ(log.countContaining("\"wave\" of clip \"Clip\" on \"Gate\" has no receiver"), 1);
  EXPECT_EQ(log.countContaining("takes an int but the event gives a string"), 1);
  EXPECT_EQ(log.count(LogLevel::error), 0);
  animator->play("Nope");
  EXPECT_EQ(log.countContaining("Animator on \"Gate\" has no clip \"Nope\""), 1);
  // Asking for an unknown clip leaves the current one running.
  EXPECT_TRUE(animator->isPlaying());
}

TEST(AnimationClipFiles, LoadOnceAndRefuseBrokenDescriptionsNamingTheSpot) {
  // mkdtemp writes the final name over the X's, so it needs this writable string.
  std::string pattern = (fs::temp_directory_path() / "curbside-anim-XXXXXX").string();
  fs::path dir = mkdtemp(pattern.data());
  fs::create_directories(dir / "animations");
  std::ofstream(dir / "build.json") << R"({"scenes": []})";
  auto write = [&](const std::string& name, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // lookup reads it.
    std::ofstream(dir / "animations" / (name + ".json")) << text;
  };
  {
    // The inner scope destroys the engine before its content folder is removed.
    Engine engine(EngineOptions{dir, {}, true});
    installAnimationAssets(engine);
    write("Spin", R"({"loop": true, "curves": [{"property": "localEulerAngles.y",
                      "keys": [[0, 0], [2, 360]]}]})");
    AnimationClip* spin = engine.assets().find<AnimationClip>("Spin");
    ASSERT_NE(spin, nullptr);
    // The file gives no length, so the clip takes the time of its last key, 2 s.
    EXPECT_EQ(spin->length, 2.0f);
    // The second lookup returns the same object, so the description is not loaded into a second
    // clip.
    EXPECT_EQ(engine.assets().find<AnimationClip>("Spin"), spin);
    // A straight line gives 360 * 0.5 / 2 = 90 here, while smoothstep would give 56.25.
    EXPECT_NEAR(spin->curves[0].curve.evaluate(0.5f), 90.0f, 1e-3f) << "linear by default";

    struct Case {
      std::string text, expected;
    };
    // Each description breaks one rule, and the expected text is the fragment of the message that
    // names the spot or the reason.
    const Case cases[] = {
        {R"({"length": 0})", "length: expected a length above 0"},
        {R"({"curves": []})", "the clip has no length"},
        {R"({"length": 1, "speed": 2})", "speed: unknown setting"},
        {R"({"curves": [{"property": "position.x", "keys": [[0, 1]]}]})",
         "curves[0].property: expected localPosition.x"},
        {R"({"curves": [{"property": "localScale.y", "keys": [[1, 1], [0.5, 2]]}]})",
         "curves[0].keys[1]: key times must increase"},
        {R"({"curves": [{"property": "localScale.y", "keys": [[0, 1, 2]]}]})",
         "curves[0].keys[0]: expected [time, value]"},
        {R"({"curves": [{"property": "localScale.y"}]})", "curves[0].keys: expected an array"},
        {R"({"length": 1, "events": [{"time": 2, "operation": "go"}]})",
         "lies past the clip's length"},
        {R"({"length": 1, "events": [{"time": 0.5}]})",
         "events[0]: expected an object with \"time\" and \"operation\""},
        {R"({"length": 1, "events": [{"time": 0.5, "operation": "go", "argument": [1]}]})",
         "events[0].argument: expected a 32-bit int"},
        {R"({"curves": [{"path": "/Door", "property": "localScale.y", "keys": [[1, 1]]}]})",
         "curves[0].path: \"/Door\" is not a path"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      // A name of its own for each case keeps an earlier lookup from answering for a later file.
      std::string name = "Bad" + std::to_string(i);
      write(name, cases[i].text);
      std::string why;
      EXPECT_EQ(engine.assets().find<AnimationClip>(name, &why), nullptr) << cases[i].text;
      // The reason must name the file as well as the spot inside it.
      EXPECT_NE(why.find(name + ".json: "), std::string::npos) << why;
      EXPECT_NE(why.find(cases[i].expected), std::string::npos) << why;
    }
    std::string why;
    EXPECT_EQ(engine.assets().find<AnimationClip>("sub/Spin", &why), nullptr);
    // The refusal must be about the separator in the name, not about a file that was not found.
    EXPECT_NE(why.find("path separator"), std::string::npos) << why;
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace curbside
