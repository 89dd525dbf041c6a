// ScriptRunner: plays a file of JSON-line commands against the running game, one frame at a
// time, for automated tests and reproducible runs. Widgets and input are reached through a
// ScriptDriver so the runner itself knows nothing of the UI layer.
//
// One command a line, with only the options it names; blank lines are skipped. Every line is
// checked before the first frame runs, and a bad line is an error naming its number.
//
//   {"wait": S}                         wait S seconds of real time (0 to 86400)
//   {"frames": N}                       let N frames pass (0 to 5184000, a day at 60 a second)
//   {"tap": "Canvas/Menu/Play"}         press and release the widget at that path (2 frames)
//   {"tap_label": "Play"}               the same, for the active button showing that text
//   {"key": "UpArrow"}                  press a key for one frame ("hold": S holds it S seconds)
//   {"keys": ["UpArrow", "LeftArrow"], "frames": N}
//                                       hold up to 8 keys together for N frames ("hold": S for
//                                       S seconds instead)
//   {"key_down": "Space"}               press a key, or a list of keys, and keep it held across
//   {"key_up": "Space"}                 the commands that follow until key_up releases it;
//                                       keys still held when the script ends are released
//   {"drag": [DX, DY], "frames": N}     drag the pointer by DX, DY pixels each frame for N
//                                       frames (each step at most 10000)
//   {"until_scene": "MainMenu", "timeout": S}       wait for that scene to be current
//   {"until_active": "Canvas/Panel", "timeout": S}  wait for an active object at that path
//   {"until_text": ["Canvas/Cash", "100"], "timeout": S}
//                                       wait for a text widget ("*": any) to show that text
//   {"autopilot": true, "timeout": S}   let the autopilot drive; done when the level is
//                                       completed, a failure when it fails or time runs out
//   {"autopilot": true, "timeout": S, "keyboard": true}
//                                       the same with full keys only, 0.15 s late, as a
//                                       person at a keyboard drives
//   {"autopilot": false}                take the wheel back
//   {"clock": "2026-12-22T10:00:00+01:00"}  set the device clock (ISO-8601 with its offset)
//   {"clock_advance_hours": H}          move the device clock H hours on (-876000 to 876000)
//   {"set_pref": ["KEY", VALUE]}        store an int (32-bit), float (finite) or string
//                                       (headless runs only)
//   {"dump": "FILE"}                    write the state dump (scene, prefs, statics, objects)
//   {"quit": true}                      end the run
//
// Timeouts and holds are seconds of real time, from 0 to 86400.
#pragma once

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace curbside {

class Engine;

// What the runner needs from the layers above the scene. Each returns an error text, or nothing.
struct ScriptDriver {
  std::function<std::optional<std::string>(const std::string& path)> tap;
  std::function<std::optional<std::string>(const std::string& text)> tapLabel;
  std::function<std::optional<std::string>(const std::string& key, bool down)> setKey;
  std::function<void(float dx, float dy, int phase)> drag;  // phase 0 begin, 1 move, 2 end
  // Path and text of every active text widget.
  std::function<std::vector<std::pair<std::string, std::string>>()> texts;
};

class ScriptRunner {
 public:
  enum class Status { running, finished, failed };

  // Reads and checks every line first; a bad line is an error naming it.
  static std::optional<ScriptRunner> load(const std::filesystem::path& file, std::string& error);
  static std::optional<ScriptRunner> parse(const std::string& text, std::string& error);

  // Call once before each frame; it queues this frame's input and reports where the script is.
  Status beforeFrame(Engine& engine, const ScriptDriver& driver);
  const std::string& failure() const { return failure_; }
  // The command being played, counted from 0 over the lines that hold one.
  std::size_t commandIndex() const { return current_; }

  // The state dump written by {"dump": FILE}.
  static nlohmann::json dumpState(Engine& engine, const ScriptDriver& driver);

 private:
  struct Command {
    int line;
    nlohmann::json json;
  };
  Status fail(const std::string& what);
  // Starts the current command; false when it failed.
  bool begin(Engine& engine, const ScriptDriver& driver);
  // Advances a command that spans frames; true when it is done.
  bool step(Engine& engine, const ScriptDriver& driver);
  // {"autopilot": true}: done when the level completes; a failure when it fails or times out.
  // "keyboard": true drives with full keys a reaction time late, as a person at a keyboard.
  bool stepAutopilot(Engine& engine);
  // Presses or releases each key the command names; false when one failed.
  bool setKeys(const nlohmann::json& names, bool down, const ScriptDriver& driver);
  void releaseHeldKeys(const ScriptDriver& driver);

  std::vector<Command> commands_;
  std::size_t current_ = 0;
  bool started_ = false;
  long framesLeft_ = 0;
  double deadline_ = -1;  // unscaled time at which a timed command ends; negative: counts frames
  std::set<std::string> heldKeys_;  // pressed by key_down, kept across commands
  bool sawLevelPlaying_ = false;
  std::string failure_;
};

}  // namespace curbside
