// The script runner: line checks, frame counts of each command, waits that time out, the dump.
#include "app/script_runner.h"

#include <gtest/gtest.h>

#include "engine/scene/engine.h"

namespace curbside {
namespace {

struct Played {
  ScriptRunner::Status status;
  int frames;
  std::string failure;
};

// Runs a script to its end (or failure) against an engine, counting frames.
Played play(Engine& engine, const std::string& text, const ScriptDriver& driver = {},
            int maxFrames = 2000) {
  std::string error;
  auto runner = ScriptRunner::parse(text, error);
  if (!runner) return {ScriptRunner::Status::failed, 0, error};
  int frames = 0;
  while (frames < maxFrames) {
    ScriptRunner::Status s = runner->beforeFrame(engine, driver);
    if (s != ScriptRunner::Status::running) return {s, frames, runner->failure()};
    engine.frame(1.0 / 60.0);
    ++frames;
  }
  return {ScriptRunner::Status::running, frames, {}};
}

TEST(ScriptRunner, BadLinesAreRefusedBeforeAnythingRunsNamingTheLine) {
  struct Case {
    const char* script;
    const char* message;
  };
  for (auto c : {Case{"{\"frames\": 1}\nnot json", "script line 2: not valid JSON"},
                 Case{"{\"jump\": 3}", "script line 1: unknown command or option \"jump\""},
                 Case{"{\"wait\": -1}", "script line 1: \"wait\" takes seconds"},
                 Case{"\n\n{\"until_scene\": \"MainMenu\"}",
                      "script line 3: a wait needs \"timeout\": seconds"},
                 Case{"{\"clock\": \"yesterday\"}", "script line 1: \"clock\" takes an ISO-8601"},
                 Case{"{\"autopilot\": true}", "script line 1: \"autopilot\": true needs"},
                 Case{"{\"autopilot\": true, \"timeout\": 9, \"keyboard\": 1}",
                      "script line 1: \"keyboard\" takes true or false"},
                 Case{"{\"keyboard\": true}", "script line 1: \"keyboard\" goes with"},
                 Case{"{\"set_pref\": [\"cash\", [1]]}",
                      "script line 1: \"set_pref\" takes [KEY, VALUE]"}}) {
    std::string error;
    EXPECT_FALSE(ScriptRunner::parse(c.script, error)) << c.script;
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
  }
}

TEST(ScriptRunner, CommandsTakeTheFramesTheySay) {
  Engine engine;
  std::vector<std::pair<std::string, bool>> keys;
  ScriptDriver driver;
  driver.setKey = [&](const std::string& key, bool down) -> std::optional<std::string> {
    keys.push_back({key, down});
    return std::nullopt;
  };
  EXPECT_EQ(play(engine, "{\"wait\": 0.5}\n{\"frames\": 3}", driver).frames, 33);
  Played held = play(
      engine, "{\"key\": \"UpArrow\", \"hold\": 1}\n{\"key\": \"Space\", \"hold\": 0}", driver);
  EXPECT_EQ(held.frames, 61);
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(keys[1], (std::pair<std::string, bool>{"UpArrow", false}));
}

TEST(ScriptRunner, WaitsFailOnTimeOutAndMissingLayersAreReported) {
  Engine engine;
  Played timedOut =
      play(engine, "{\"frames\": 1}\n{\"until_active\": \"Nowhere\", \"timeout\": 0.5}");
  EXPECT_EQ(timedOut.status, ScriptRunner::Status::failed);
  EXPECT_EQ(
      timedOut.failure.rfind("script line 2: timed out waiting for until_active \"Nowhere\"", 0),
      0u);
  EXPECT_NEAR(timedOut.frames, 31, 1);

  ScriptDriver driver;
  driver.tap = [](const std::string& path) -> std::optional<std::string> {
    return "no active object at \"" + path + "\"";
  };
  Played tap = play(engine, "{\"tap\": \"Canvas/Play\"}", driver);
  EXPECT_EQ(tap.failure, "script line 1: no active object at \"Canvas/Play\"");
}

TEST(ScriptRunner, DumpShowsSceneTimePrefsAndActiveObjectsAndRepeatsExactly) {
  auto run = [] {
    Engine engine;
    engine.scenes().loadFromText(R"({"objects": [{"name": "Menu", "children": [{"name": "Play"}]},
                                                 {"name": "Hidden", "active": false}]})",
                                 "Menu");
    std::string file = ::testing::TempDir() + "dump.json";
    Played p = play(engine,
                    "{\"set_pref\": [\"PLAYER_CASH\", 1000]}\n{\"set_pref\": "
                    "[\"MusicSensitivity\", 0.5]}\n{\"frames\": 2}\n{\"dump\": \"" +
                        file + "\"}");
    EXPECT_EQ(p.status, ScriptRunner::Status::finished);
    return ScriptRunner::dumpState(engine, {});
  };
  nlohmann::json first = run(), second = run();
  EXPECT_EQ(first, second);
  EXPECT_EQ(first["scene"], "Menu");
  EXPECT_EQ(first["prefs"]["PLAYER_CASH"], 1000);
  EXPECT_EQ(first["prefs"]["MusicSensitivity"], 0.5);
  EXPECT_EQ(first["active"], nlohmann::json::array({"Menu", "Menu/Play"}));
  EXPECT_EQ(first["time_scale"], 1.0);
}

}  // namespace
}  // namespace curbside
