// ScriptRunner: plays a file of JSON-line commands against the running game, one frame at a
// time, for automated tests and reproducible runs. Widgets and input are reached through a
// ScriptDriver so the runner itself knows nothing of the UI layer.
#pragma once

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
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

  std::vector<Command> commands_;
  std::size_t current_ = 0;
  bool started_ = false;
  long framesLeft_ = 0;
  double deadline_ = -1;  // unscaled time at which a timed command ends; negative: counts frames
  std::string heldKey_;
  bool sawLevelPlaying_ = false;
  std::string failure_;
};

}  // namespace curbside
