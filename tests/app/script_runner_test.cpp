// The script runner: line checks, frame counts of each command, waits that time out, the dump.
#include "app/script_runner.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/scene/engine.h"

namespace curbside {
namespace {

// Scripts written inline are parsed, then stepped one engine frame at a time at 60 frames a
// second, and the tests check the frame counts, the failure texts and the keys held. Most go
// through a shared helper that returns the end status, the frames run and the failure; the
// key-holding test has its own loop because it must look at the keys in each frame. Drivers are
// small lambdas standing in for the input and UI layers: returning no value accepts a command,
// returning a string makes the script fail with that text.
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
  // A script that does not parse reports as failed after 0 frames, with the parser's message where
  // a run-time failure would stand.
  if (!runner) return {ScriptRunner::Status::failed, 0, error};
  int frames = 0;
  while (frames < maxFrames) {
    // The runner acts before the frame it belongs to, so the call that reports the end adds no
    // frame to the count.
    ScriptRunner::Status s = runner->beforeFrame(engine, driver);
    if (s != ScriptRunner::Status::running) return {s, frames, runner->failure()};
    engine.frame(1.0 / 60.0);
    ++frames;
  }
  // A script still going at the frame limit comes back as running, so a stuck one fails its test
  // instead of hanging it.
  return {ScriptRunner::Status::running, frames, {}};
}

TEST(ScriptRunner, BadLinesAreRefusedBeforeAnythingRunsNamingTheLine) {
  struct Case {
    std::string script;
    const char* message;
  };
  for (auto c :
       {Case{"{\"frames\": 1}\nnot json", "script line 2: not valid JSON"},
        Case{"{\"jump\": 3}", "script line 1: unknown command or option \"jump\""},
        Case{"{\"wait\": -1}", "script line 1: \"wait\" takes seconds"},
        Case{"\n\n{\"until_scene\": \"MainMenu\"}",
             "script line 3: a wait needs \"timeout\": seconds"},
        Case{"{\"clock\": \"yesterday\"}", "script line 1: \"clock\" takes an ISO-8601"},
        Case{"{\"autopilot\": true}", "script line 1: \"autopilot\": true needs"},
        Case{"{\"set_pref\": [\"cash\", [1]]}", "script line 1: \"set_pref\" takes [KEY, VALUE]"},
        Case{std::string(100000, '[').c_str(), "script line 1: not valid JSON (JSON nests"},
        // Every number is range-checked: none of these may reach a conversion.
        Case{"{\"clock_advance_hours\": 1e308}",
             "script line 1: \"clock_advance_hours\" takes hours from -876000 to 876000"},
        Case{"{\"frames\": 1e300}", "script line 1: \"frames\" takes a whole count"},
        Case{"{\"frames\": 2.5}", "script line 1: \"frames\" takes a whole count"},
        Case{"{\"drag\": [1, 2], \"frames\": 9223372036854775807}",
             "script line 1: \"frames\" takes a whole count from 0 to 5184000"},
        Case{"{\"drag\": [1e300, 2], \"frames\": 1}", "script line 1: \"drag\" takes"},
        Case{"{\"wait\": 1e300}", "script line 1: \"wait\" takes seconds from 0 to"},
        Case{"{\"key\": \"Space\", \"hold\": 1e300}", "script line 1: \"hold\" takes"},
        Case{"{\"until_scene\": \"A\", \"timeout\": -1}",
             "script line 1: \"timeout\" takes seconds"},
        Case{"{\"set_pref\": [\"cash\", 4294967297]}",
             "script line 1: \"set_pref\": 4294967297 does not fit a 32-bit int"},
        Case{"{\"set_pref\": [\"cash\", -2147483649]}", "script line 1: \"set_pref\": -2147"},
        Case{"{\"set_pref\": [\"volume\", 1e300]}",
             "script line 1: \"set_pref\": 1e+300 does not fit a float"},
        // One command a line, with only its own options.
        Case{"{\"tap\": \"Canvas/Play\", \"frames\": 30}",
             "script line 1: \"frames\" is not an option of \"tap\""},
        Case{"{\"tap\": \"Canvas/Play\", \"wait\": 1}",
             "script line 1: one command a line: found \"tap\" and \"wait\""},
        Case{"{\"hold\": 1}", "script line 1: no command in this line"},
        Case{"{\"keys\": [\"UpArrow\"]}", "script line 1: \"keys\" needs \"frames\""},
        Case{"{\"keys\": [], \"frames\": 1}", "script line 1: \"keys\" takes a list"},
        Case{"{\"keys\": [\"A\", \"A\"], \"frames\": 1}",
             "script line 1: \"keys\" names \"A\" twice"},
        Case{"{\"quit\": false}", "script line 1: \"quit\" takes true"}}) {
    std::string error;
    EXPECT_FALSE(ScriptRunner::parse(c.script, error)) << c.script;
    // Finding the text at position 0 makes this a prefix check, so an expected message may stop
    // before the details that follow it.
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
  // Half a second at 60 frames a second is 30 frames, and the 3 asked for after it make 33.
  EXPECT_EQ(play(engine, "{\"wait\": 0.5}\n{\"frames\": 3}", driver).frames, 33);
  Played held = play(
      engine, "{\"key\": \"UpArrow\", \"hold\": 1}\n{\"key\": \"Space\", \"hold\": 0}", driver);
  // One second of hold is 60 frames, and a hold of 0 still takes one, so that a frame sees the key
  // down: 61.
  EXPECT_EQ(held.frames, 61);
  // Two presses and two releases; the second call being the release of UpArrow shows that the
  // first key is let go before Space goes down.
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(keys[1], (std::pair<std::string, bool>{"UpArrow", false}));
}

TEST(ScriptRunner, SeveralKeysAreHeldTogetherAndHeldKeysLastAcrossCommands) {
  Engine engine;
  std::set<std::string> down;
  std::vector<std::set<std::string>> perFrame;
  ScriptDriver driver;
  // The set plays the keyboard: it holds what is down now, and a name it does not know is turned
  // down with a message.
  driver.setKey = [&](const std::string& key, bool press) -> std::optional<std::string> {
    if (key == "Nope") return "unknown key \"Nope\"";
    if (press)
      down.insert(key);
    else
      down.erase(key);
    return std::nullopt;
  };
  auto run = [&](const std::string& script) {
    perFrame.clear();
    std::string error;
    auto runner = ScriptRunner::parse(script, error);
    EXPECT_TRUE(runner) << error;
    ScriptRunner::Status s = ScriptRunner::Status::running;
    while (runner && (s = runner->beforeFrame(engine, driver)) == ScriptRunner::Status::running) {
      // Taken after the runner has acted and before the engine's frame, so each entry is what that
      // frame would see held.
      perFrame.push_back(down);
      engine.frame(1.0 / 60.0);
    }
    return runner ? runner->failure() : error;
  };
  using Keys = std::set<std::string>;
  EXPECT_EQ(run(R"({"keys": ["UpArrow", "LeftArrow"], "frames": 30})"), "");
  ASSERT_EQ(perFrame.size(), 30u);
  EXPECT_EQ(perFrame.front(), (Keys{"LeftArrow", "UpArrow"}));
  EXPECT_EQ(perFrame.back(), (Keys{"LeftArrow", "UpArrow"}));
  EXPECT_TRUE(down.empty());

  // Only the timed lines take frames: 2 for the pair of keys, 1 with Space alone and 1 with A and
  // D make the 4 entries checked below. The key_down and key_up lines take effect before the next
  // frame without using one.
  EXPECT_EQ(run(R"({"key_down": "Space"}
{"keys": ["UpArrow", "Space"], "frames": 2}
{"frames": 1}
{"key_up": "Space"}
{"key_down": ["A", "D"]}
{"frames": 1})"),
            "");
  ASSERT_EQ(perFrame.size(), 4u);
  EXPECT_EQ(perFrame[0], (Keys{"Space", "UpArrow"}));
  EXPECT_EQ(perFrame[2], (Keys{"Space"})) << "a timed press leaves a held key down";
  EXPECT_EQ(perFrame[3], (Keys{"A", "D"}));
  EXPECT_TRUE(down.empty()) << "keys still held are released when the script ends";

  EXPECT_EQ(run("{\"frames\": 1}\n{\"key_up\": \"Space\"}"),
            "script line 2: \"Space\" is not held");
  // The driver's own message comes back with the script line put in front of it.
  EXPECT_EQ(run(R"({"keys": ["UpArrow", "Nope"], "hold": 1})"),
            "script line 1: unknown key \"Nope\"");
}

TEST(ScriptRunner, AFolderIsNotAScript) {
  std::string error;
  // The temporary directory serves as a path that exists but cannot be read as a script.
  EXPECT_FALSE(ScriptRunner::load(::testing::TempDir(), error));
  EXPECT_NE(error.find("it is a folder"), std::string::npos) << error;
}

TEST(ScriptRunner, WaitsFailOnTimeOutAndMissingLayersAreReported) {
  Engine engine;
  Played timedOut =
      play(engine, "{\"frames\": 1}\n{\"until_active\": \"Nowhere\", \"timeout\": 0.5}");
  EXPECT_EQ(timedOut.status, ScriptRunner::Status::failed);
  EXPECT_EQ(
      timedOut.failure.rfind("script line 2: timed out waiting for until_active \"Nowhere\"", 0),
      0u);
  // One frame for the first line and 30 for the half-second timeout make 31; the margin of one
  // allows for the frame in which the timeout is noticed.
  EXPECT_NEAR(timedOut.frames, 31, 1);

  ScriptDriver driver;
  driver.tap = [](const std::string& path) -> std::optional<std::string> {
    return "no active object at \"" + path + "\"";
  };
  Played tap = play(engine, "{\"tap\": \"Canvas/Play\"}", driver);
  EXPECT_EQ(tap.failure, "script line 1: no active object at \"Canvas/Play\"");
}

TEST(ScriptRunner, DumpShowsSceneTimePrefsAndActiveObjectsAndRepeatsExactly) {
  // Each run builds its own engine and scene, so nothing kept in the first engine can make the
  // second dump match.
  auto run = [] {
    Engine engine;
    engine.scenes().loadFromText(R"({"objects": [{"name": "Menu", "children": [{"name": "Play"}]},
                                                 {"name": "Hidden", "active": false}]})",
                                 "Menu");
    std::string file = ::testing::TempDir() + "dump.json";
    // The script must finish, dump command included, before the state is taken again directly for
    // the comparison; the written file is not read back.
    Played p = play(engine,
                    "{\"set_pref\": [\"PLAYER_CASH\", 1000]}\n{\"set_pref\": "
                    "[\"MusicSensitivity\", 0.5]}\n{\"frames\": 2}\n{\"dump\": \"" +
                        file + "\"}");
    EXPECT_EQ(p.status, ScriptRunner::Status::finished);
    return ScriptRunner::dumpState(engine, {});
  };
  nlohmann::json first = run(), second = run();
  // Equality holds only if nothing that differs between runs, such as the real time of day, gets
  // into the dump.
  EXPECT_EQ(first, second);
  EXPECT_EQ(first["scene"], "Menu");
  EXPECT_EQ(first["prefs"]["PLAYER_CASH"], 1000);
  // 0.5 has an exact binary form, so the comparison holds even if the value passes through a
  // float.
  EXPECT_EQ(first["prefs"]["MusicSensitivity"], 0.5);
  // Children are listed by their path from the root, and the inactive Hidden object is left out.
  EXPECT_EQ(first["active"], nlohmann::json::array({"Menu", "Menu/Play"}));
  EXPECT_EQ(first["time_scale"], 1.0);
}

}  // namespace
}  // namespace curbside
