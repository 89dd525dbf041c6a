// Script commands: checked when the file is read, then run frame by frame.
#include "app/script_runner.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iomanip>
#include <limits>
#include <map>
#include <set>
#include <sstream>

#include "engine/core/bounded_json.h"
#include "engine/core/date_time.h"
#include "engine/core/engine_error.h"
#include "engine/scene/engine.h"
#include "engine/scene/statics_registry.h"
#include "game/gameplay/autopilot.h"
#include "game/gameplay/level_setup.h"

namespace curbside {
namespace {

// Turns JSON lines into a list of checked commands, then plays them against a running engine.
// parse passes each line through checkCommand, so begin and step can read values without testing
// their types again. For the current command beforeFrame calls begin once and then step on each
// call until step reports it done, when the next command starts in the same call. begin sets a
// deadline in unscaled seconds or a number of frames, and step measures against it. The first
// failure is kept in failure_ and holds the run in the failed state.
constexpr double kMaxSeconds = 86400;
// At the headless step of 1/60 s this many frames last 86400 s, the same span as kMaxSeconds.
constexpr long kMaxFrames = 5184000;
constexpr double kMaxDragStep = 10000;
// This limits the shift in both directions: 876000 hours are 36500 days back or forward.
constexpr double kMaxClockHours = 876000;
// Limits the names in one list, not the keys down at once: several key_down lines can hold more
// between them.
constexpr std::size_t kMaxKeysHeld = 8;
constexpr int kMaxLineDepth = 8;

// Each command and the options it may carry.
const std::map<std::string, std::set<std::string>>& commandOptions() {
  // Built once, on the first call, and used both to recognise commands and to list their options.
  // A new command needs an entry here, a branch in checkCommand and, unless it does nothing, its
  // handling in begin or step.
  static const std::map<std::string, std::set<std::string>> options = {
      {"wait", {}},
      {"frames", {}},
      {"tap", {}},
      {"tap_label", {}},
      {"key", {"hold"}},
      {"keys", {"frames", "hold"}},
      {"key_down", {}},
      {"key_up", {}},
      {"drag", {"frames"}},
      {"until_scene", {"timeout"}},
      {"until_active", {"timeout"}},
      {"until_text", {"timeout"}},
      {"clock", {}},
      {"clock_advance_hours", {}},
      {"set_pref", {}},
      {"dump", {}},
      {"quit", {}},
      {"autopilot", {"timeout"}}};
  return options;
}

// Whole numbers pass as well as fractions, and both ends of the range are included.
bool finiteIn(const nlohmann::json& v, double low, double high) {
  if (!v.is_number()) return false;
  const double d = v.get<double>();
  return std::isfinite(d) && d >= low && d <= high;
}

// A whole number within the range; 2.5 and 1e300 are not counts.
bool wholeIn(const nlohmann::json& v, long low, long high) {
  // The JSON library reports unsigned numbers as integers too, so they are tested first: read as
  // signed, 18446744073709551615 would become -1 and could pass. The lower bound is not tested
  // here, which holds only while callers pass a low of zero or less.
  if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= static_cast<std::uint64_t>(high);
  if (v.is_number_integer()) {
    const auto n = v.get<std::int64_t>();
    return n >= low && n <= high;
  }
  return false;
}

std::string range(double low, double high) {
  std::ostringstream text;
  // Fixed notation keeps large limits readable: by default a stream would print 5184000 as
  // 5.184e+06.
  text << std::fixed << std::setprecision(0) << low << " to " << high;
  return text.str();
}

// Names the command of a line: the one key that is a command ("frames" is only an option beside
// "drag" or "keys").
std::optional<std::string> commandOf(const nlohmann::json& c, std::string& problem) {
  // "frames" is left out of the first search and counts as the command only if nothing else was
  // found. So {"drag": [4, 0], "frames": 10} is a drag, and {"frames": 10} alone is a wait of ten
  // frames.
  std::vector<std::string> found;
  for (auto it = c.begin(); it != c.end(); ++it)
    if (commandOptions().contains(it.key()) && it.key() != "frames") found.push_back(it.key());
  if (found.empty() && c.contains("frames")) found.push_back("frames");
  if (found.size() > 1) {
    // The JSON library keeps an object's keys sorted, so the two names appear in alphabetical
    // order, not as written in the line.
    problem = "one command a line: found \"" + found[0] + "\" and \"" + found[1] + "\"";
    return std::nullopt;
  }
  if (found.empty()) {
    problem = "no command in this line";
    return std::nullopt;
  }
  // Known words are still refused beside the wrong command: {"wait": 1, "hold": 2} fails here
  // because "wait" has no options.
  for (auto it = c.begin(); it != c.end(); ++it)
    if (it.key() != found[0] && !commandOptions().at(found[0]).contains(it.key())) {
      problem = "\"" + it.key() + "\" is not an option of \"" + found[0] + "\"";
      return std::nullopt;
    }
  return found[0];
}

// Returns the problem, or nothing when the list is good. Only the shape and repeated names are
// tested; whether a name is a real key is found out when driver.setKey is called during the run.
std::optional<std::string> checkKeyList(const nlohmann::json& v, const std::string& command,
                                        bool allowSingle) {
  if (allowSingle && v.is_string()) return std::nullopt;
  const std::string takes = "\"" + command + "\" takes " + (allowSingle ? "a key name or " : "") +
                            "a list of 1 to " + std::to_string(kMaxKeysHeld) + " key names";
  if (!v.is_array() || v.empty() || v.size() > kMaxKeysHeld) return takes;
  std::set<std::string> names;
  for (const auto& k : v) {
    if (!k.is_string()) return takes;
    if (!names.insert(k.get<std::string>()).second)
      return "\"" + command + "\" names \"" + k.get<std::string>() + "\" twice";
  }
  return std::nullopt;
}

// Which keys each command takes, whether every number is in range, and whether the line is well
// formed: everything a run could trip over later is refused here.
std::optional<std::string> checkCommand(const nlohmann::json& c) {
  if (!c.is_object() || c.empty()) return "expected a JSON object with one command";
  // "hold" and "timeout" are options only and have no entry of their own in the table, so they are
  // let through by name. A line holding nothing but "timeout" is then refused by commandOf for
  // having no command.
  for (auto it = c.begin(); it != c.end(); ++it)
    if (!commandOptions().contains(it.key()) && it.key() != "hold" && it.key() != "timeout")
      return "unknown command or option \"" + it.key() + "\"";
  std::string problem;
  const std::optional<std::string> command = commandOf(c, problem);
  if (!command) return problem;
  const std::string seconds = "seconds from " + range(0, kMaxSeconds);
  const std::string count = "a whole count from " + range(0, static_cast<double>(kMaxFrames));
  // Indexing a const JSON object with a key it lacks is undefined, so these helpers may be called
  // only for the command's own key or after contains has found the option.
  auto secondsAt = [&](const char* key) { return finiteIn(c[key], 0, kMaxSeconds); };
  auto framesAt = [&](const char* key) { return wholeIn(c[key], 0, kMaxFrames); };
  auto needTimeout = [&]() -> std::optional<std::string> {
    if (!c.contains("timeout")) return "a wait needs \"timeout\": seconds";
    if (!secondsAt("timeout")) return "\"timeout\" takes " + seconds;
    return std::nullopt;
  };
  auto text = [&](const char* key) { return c[key].is_string(); };
  const std::string& name = *command;
  if (name == "drag") {
    const auto& d = c["drag"];
    // The size is tested before the elements are read, so a short list is refused without reaching
    // past its end.
    if (!d.is_array() || d.size() != 2 || !finiteIn(d[0], -kMaxDragStep, kMaxDragStep) ||
        !finiteIn(d[1], -kMaxDragStep, kMaxDragStep))
      return "\"drag\" takes [DX, DY], each from " + range(-kMaxDragStep, kMaxDragStep);
    if (!c.contains("frames")) return "\"drag\" needs \"frames\": N";
    if (!framesAt("frames")) return "\"frames\" takes " + count;
    return std::nullopt;
  }
  if (name == "autopilot") {
    if (!c["autopilot"].is_boolean()) return "\"autopilot\" takes true or false";
    if (c["autopilot"].get<bool>()) {
      if (!c.contains("timeout")) return "\"autopilot\": true needs \"timeout\": seconds";
      return needTimeout();
    }
    // Switching the autopilot off is done at once, so there is nothing for a timeout to limit.
    if (c.contains("timeout")) return "\"autopilot\": false takes no \"timeout\"";
    return std::nullopt;
  }
  if (name == "wait") {
    if (!secondsAt("wait")) return "\"wait\" takes " + seconds;
    return std::nullopt;
  }
  if (name == "frames") {
    if (!framesAt("frames")) return "\"frames\" takes " + count;
    return std::nullopt;
  }
  if (name == "tap" || name == "tap_label") {
    if (!text(name.c_str()))
      return "\"" + name + "\" takes " + (name == "tap" ? "a path" : "a text");
    return std::nullopt;
  }
  if (name == "key") {
    if (!text("key")) return "\"key\" takes a key name";
    if (c.contains("hold") && !secondsAt("hold")) return "\"hold\" takes " + seconds;
    return std::nullopt;
  }
  if (name == "keys") {
    if (auto bad = checkKeyList(c["keys"], "keys", false)) return bad;
    // The two answers are equal when both options or neither are given, so exactly one of them
    // must be present.
    if (c.contains("frames") == c.contains("hold"))
      return "\"keys\" needs \"frames\": N or \"hold\": seconds";
    if (c.contains("frames") && !framesAt("frames")) return "\"frames\" takes " + count;
    if (c.contains("hold") && !secondsAt("hold")) return "\"hold\" takes " + seconds;
    return std::nullopt;
  }
  if (name == "key_down" || name == "key_up") return checkKeyList(c[name], name, true);
  if (name == "until_scene" || name == "until_active") {
    if (!text(name.c_str())) return "\"" + name + "\" takes a name";
    return needTimeout();
  }
  if (name == "until_text") {
    const auto& u = c["until_text"];
    if (!u.is_array() || u.size() != 2 || !u[0].is_string() || !u[1].is_string())
      return "\"until_text\" takes [PATH, TEXT]";
    return needTimeout();
  }
  if (name == "clock") {
    // begin parses the same text again and dereferences the result untested, which this check
    // makes valid.
    if (!text("clock") || !DateTime::parse(c["clock"].get<std::string>()))
      return "\"clock\" takes an ISO-8601 date and time with its offset";
    return std::nullopt;
  }
  if (name == "clock_advance_hours") {
    if (!finiteIn(c["clock_advance_hours"], -kMaxClockHours, kMaxClockHours))
      return "\"clock_advance_hours\" takes hours from " + range(-kMaxClockHours, kMaxClockHours);
    return std::nullopt;
  }
  if (name == "set_pref") {
    const auto& p = c["set_pref"];
    if (!p.is_array() || p.size() != 2 || !p[0].is_string() ||
        !(p[1].is_number() || p[1].is_string()))
      return "\"set_pref\" takes [KEY, VALUE] with an int, float or string value";
    const auto& v = p[1];
    // Keeps the later conversion to int from changing the value: 2147483647 is accepted and
    // 2147483648 refused.
    if ((v.is_number_integer() || v.is_number_unsigned()) &&
        !wholeIn(v, std::numeric_limits<std::int32_t>::min(),
                 std::numeric_limits<std::int32_t>::max()))
      return "\"set_pref\": " + v.dump() + " does not fit a 32-bit int";
    // A number such as 1e39 is valid as a double but beyond the largest float, so it is refused
    // here, not converted in begin.
    if (v.is_number_float() &&
        !finiteIn(v, -std::numeric_limits<float>::max(), std::numeric_limits<float>::max()))
      return "\"set_pref\": " + v.dump() + " does not fit a float";
    return std::nullopt;
  }
  if (name == "dump") {
    if (!text("dump")) return "\"dump\" takes a file name";
    return std::nullopt;
  }
  if (name == "quit") {
    // Compared with the JSON value true, so false and the number 1 are refused too.
    if (c["quit"] != true) return "\"quit\" takes true";
    return std::nullopt;
  }
  // Reached only by a command that is in the table but has no branch above.
  return "no command in this line";
}

}  // namespace

std::optional<ScriptRunner> ScriptRunner::load(const std::filesystem::path& file,
                                               std::string& error) {
  // A folder opens as a stream on Linux and reads as nothing: an empty script that "passes".
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec)) {
    error = "cannot read the script " + file.string() + ": it is a folder";
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  // An empty file marks the text stream as failed, not the input, so it passes the next test and
  // gives a script without commands, which finishes on its first call.
  if (in) text << in.rdbuf();
  if (!in || in.bad()) {
    error = "cannot read the script " + file.string();
    return std::nullopt;
  }
  return parse(text.str(), error);
}

std::optional<ScriptRunner> ScriptRunner::parse(const std::string& text, std::string& error) {
  ScriptRunner runner;
  std::istringstream lines(text);
  std::string line;
  // Blank lines are counted although they are skipped, so the number in a message matches the line
  // in the file.
  for (int number = 1; std::getline(lines, line); ++number) {
    // The carriage return is in the set so that a blank line in a file with Windows line ends is
    // still blank.
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    JsonParseResult parsed = parseBoundedJson(line, kMaxLineDepth);
    if (!parsed.ok()) {
      error = "script line " + std::to_string(number) + ": not valid JSON (" + parsed.error + ")";
      return std::nullopt;
    }
    nlohmann::json c = std::move(parsed.value);
    if (auto problem = checkCommand(c)) {
      error = "script line " + std::to_string(number) + ": " + *problem;
      return std::nullopt;
    }
    // The line number is kept with the command so that fail can name it during the run.
    runner.commands_.push_back({number, std::move(c)});
  }
  return runner;
}

// Needs current_ to point at a command. begin, step and their helpers ignore the returned status
// and return false; beforeFrame then finds the failure by the text stored here.
ScriptRunner::Status ScriptRunner::fail(const std::string& what) {
  failure_ = "script line " + std::to_string(commands_[current_].line) + ": " + what;
  return Status::failed;
}

ScriptRunner::Status ScriptRunner::beforeFrame(Engine& engine, const ScriptDriver& driver) {
  // Instant commands (clock, prefs, dump) run back to back; a command that needs frames ends the
  // call.
  while (current_ < commands_.size()) {
    // started_ keeps begin from running again on later frames of the same command, which would
    // press keys or move the deadline a second time.
    if (!started_) {
      started_ = true;
      if (!begin(engine, driver)) return Status::failed;
    }
    // current_ does not move after a failure, so calling again reports the same failure without
    // repeating the command.
    if (!failure_.empty()) return Status::failed;
    // step returns false both for "not yet" and for a failure; only failure_ tells them apart.
    if (!step(engine, driver)) return failure_.empty() ? Status::running : Status::failed;
    ++current_;
    started_ = false;
  }
  // Keys left down by key_down are released once the last command is done. Further calls find the
  // set empty and just report finished again.
  releaseHeldKeys(driver);
  return Status::finished;
}

bool ScriptRunner::begin(Engine& engine, const ScriptDriver& driver) {
  const nlohmann::json& c = commands_[current_].json;
  auto missing = [&](const char* what) {
    fail(std::string("this run has no ") + what);
    return false;
  };
  // Both limits are cleared so that nothing carries over from the previous command. A negative
  // deadline means that step counts frames instead; a command that sets neither is due at once.
  framesLeft_ = 0;
  deadline_ = -1;
  // Seconds are real time, so a windowed run waits as long as a headless one.
  auto waitSeconds = [&](double seconds) { deadline_ = engine.clock().unscaledTime() + seconds; };
  if (c.contains("drag")) {
    if (!driver.drag) return missing("pointer input");
    // The extra one keeps the press and the release in different frames even for "frames": 0. The
    // count is then 1, so this call sends the press and one move, and the release goes out on the
    // next call.
    framesLeft_ = c["frames"].get<long>() + 1;
    driver.drag(0, 0, 0);
  } else if (c.contains("autopilot")) {
    Autopilot* autopilot = engine.findSystem<Autopilot>();
    if (!autopilot) return missing("autopilot");
    const bool on = c["autopilot"].get<bool>();
    autopilot->engage(on);
    if (on) waitSeconds(c["timeout"].get<double>());
    // A level that is already over when the command starts does not count: the next one does.
    sawLevelPlaying_ = autopilot->outcome() == Autopilot::Outcome::driving;
  } else if (c.contains("wait")) {
    waitSeconds(c["wait"].get<double>());
  } else if (c.contains("tap") || c.contains("tap_label")) {
    bool byPath = c.contains("tap");
    if (byPath ? !driver.tap : !driver.tapLabel) return missing("widgets");
    std::string target = byPath ? c["tap"].get<std::string>() : c["tap_label"].get<std::string>();
    if (auto problem = byPath ? driver.tap(target) : driver.tapLabel(target)) {
      fail(*problem);
      return false;
    }
    framesLeft_ = 2;  // pressed on the next frame, released on the one after
  } else if (c.contains("key") || c.contains("keys")) {
    if (!driver.setKey) return missing("key input");
    if (!setKeys(c.contains("key") ? c["key"] : c["keys"], true, driver)) return false;
    // A hold of 0 would be due in this same call and release the key before a frame had seen it,
    // so it falls through to a press of one frame.
    if (c.contains("hold") && c["hold"].get<double>() > 0)
      waitSeconds(c["hold"].get<double>());
    else if (c.contains("frames"))
      framesLeft_ = c["frames"].get<long>();
    else
      framesLeft_ = 1;
  } else if (c.contains("key_down") || c.contains("key_up")) {
    if (!driver.setKey) return missing("key input");
    const bool down = c.contains("key_down");
    const nlohmann::json& names = down ? c["key_down"] : c["key_up"];
    // A single name is wrapped in a list so that both forms go through the same loop.
    for (const auto& k : names.is_array() ? names : nlohmann::json::array({names})) {
      const std::string key = k.get<std::string>();
      // Pressing a key that is already held, or releasing one that is not, is treated as a mistake
      // in the script and not ignored.
      if (down ? heldKeys_.contains(key) : !heldKeys_.contains(key)) {
        fail("\"" + key + (down ? "\" is held already" : "\" is not held"));
        return false;
      }
      if (auto problem = driver.setKey(key, down)) {
        fail(*problem);
        return false;
      }
      // Recorded only after the driver has accepted the key, so heldKeys_ lists just the keys that
      // were really pressed.
      if (down)
        heldKeys_.insert(key);
      else
        heldKeys_.erase(key);
    }
  } else if (c.contains("frames")) {
    // Only here once drag and keys, which take "frames" as an option, have been ruled out.
    framesLeft_ = c["frames"].get<long>();
  } else if (c.contains("until_scene") || c.contains("until_active") || c.contains("until_text")) {
    waitSeconds(c["timeout"].get<double>());
  } else if (c.contains("clock")) {
    DeviceClock::setOverride(*DateTime::parse(c["clock"].get<std::string>()));
  } else if (c.contains("clock_advance_hours")) {
    // An engine error from shifting the date becomes a failure of this script line instead of an
    // exception leaving the frame loop.
    try {
      DeviceClock::setOverride(DateTime::now().addHours(c["clock_advance_hours"].get<double>()));
    } catch (const EngineError& e) {
      fail(e.what());
      return false;
    }
  } else if (c.contains("set_pref")) {
    // Tested here because the options of the engine are not known when the script is parsed.
    if (!engine.options().headless) {
      fail("set_pref works in headless runs only");
      return false;
    }
    const auto& p = c["set_pref"];
    std::string key = p[0].get<std::string>();
    // Whole numbers are also numbers, so this test comes first: 3 is stored as an int and 3.0 as a
    // float.
    if (p[1].is_number_integer())
      engine.prefs().setInt(key, p[1].get<int>());
    else if (p[1].is_number())
      engine.prefs().setFloat(key, p[1].get<float>());
    else
      engine.prefs().setString(key, p[1].get<std::string>());
  } else if (c.contains("dump")) {
    std::ofstream out(c["dump"].get<std::string>());
    if (!out) {
      fail("cannot write " + c["dump"].get<std::string>());
      return false;
    }
    out << dumpState(engine, driver).dump(2) << "\n";
  } else if (c.contains("quit")) {
    // This only asks for the end: commands after it still run in this call until one has to wait
    // for a frame.
    engine.requestQuit();
  }
  return true;
}

bool ScriptRunner::step(Engine& engine, const ScriptDriver& driver) {
  const nlohmann::json& c = commands_[current_].json;
  if (c.contains("autopilot")) return c["autopilot"].get<bool>() ? stepAutopilot(engine) : true;
  if (c.contains("until_scene") || c.contains("until_active") || c.contains("until_text")) {
    // The condition is tested before the deadline, so one that comes true on the very last frame
    // still counts.
    bool reached = false;
    if (c.contains("until_scene")) {
      reached = engine.scenes().currentName() == c["until_scene"].get<std::string>();
    } else if (c.contains("until_active")) {
      reached = engine.world().find(c["until_active"].get<std::string>()) != nullptr;
    } else if (driver.texts) {
      std::string path = c["until_text"][0].get<std::string>(),
                  text = c["until_text"][1].get<std::string>();
      // "*" accepts any path, but the text must match in full, not in part. If the driver offers
      // no texts, nothing matches and the command ends by its timeout.
      for (auto& [p, t] : driver.texts())
        if ((path == "*" || p == path) && t == text) reached = true;
    }
    if (reached) return true;
    // Times summed from steps of 1/60 s can fall a hair short of the exact value; the small
    // allowance keeps that from costing an extra frame.
    if (engine.clock().unscaledTime() + 1e-9 >= deadline_) {
      for (const char* key : {"until_scene", "until_active", "until_text"})
        if (c.contains(key))
          fail(std::string("timed out waiting for ") + key + " " + c[key].dump());
      return false;
    }
    return false;
  }
  // With "frames": 2 the first call counts down to 1 and the second to 0, and the third finds the
  // command due and goes straight on to the next one, so two frames have run in between.
  bool due = deadline_ >= 0 ? engine.clock().unscaledTime() + 1e-9 >= deadline_ : framesLeft_ <= 0;
  if (due) {
    // begin pressed these keys, so the release belongs here, at the moment the time or the count
    // has run out.
    if (c.contains("key") || c.contains("keys"))
      if (!setKeys(c.contains("key") ? c["key"] : c["keys"], false, driver)) return false;
    if (c.contains("drag")) driver.drag(0, 0, 2);
    return true;
  }
  // DX and DY are the step of each frame, not the whole distance: [5, 0] moves the pointer 5
  // further on every call until the drag is due.
  if (c.contains("drag")) driver.drag(c["drag"][0].get<float>(), c["drag"][1].get<float>(), 1);
  if (deadline_ < 0) --framesLeft_;
  return false;
}

// Presses or releases the keys of a timed command without adding them to heldKeys_, so step has to
// release what begin pressed.
bool ScriptRunner::setKeys(const nlohmann::json& names, bool down, const ScriptDriver& driver) {
  for (const auto& k : names.is_array() ? names : nlohmann::json::array({names})) {
    const std::string key = k.get<std::string>();
    // A key held by key_down stays down through a timed press of the same key.
    if (heldKeys_.contains(key)) continue;
    if (auto problem = driver.setKey(key, down)) {
      fail(*problem);
      return false;
    }
  }
  return true;
}

void ScriptRunner::releaseHeldKeys(const ScriptDriver& driver) {
  // Problems are ignored, as the script has no command left to blame. Clearing the set afterwards
  // prevents a second release.
  if (driver.setKey)
    for (const std::string& key : heldKeys_) driver.setKey(key, false);
  heldKeys_.clear();
}

// Waits until a level has been seen in play, then takes the first outcome other than driving as
// its result. The pointer is not tested because begin has already failed the command if there is
// no autopilot.
bool ScriptRunner::stepAutopilot(Engine& engine) {
  const Autopilot* autopilot = engine.findSystem<Autopilot>();
  const std::string level =
      "autopilot: level " + std::to_string(PlayerPositionManager::currentLevel + 1);
  const Autopilot::Outcome outcome = autopilot->outcome();
  if (outcome == Autopilot::Outcome::driving) {
    sawLevelPlaying_ = true;
  } else if (sawLevelPlaying_) {
    // An outcome from before the command started never gets here, because sawLevelPlaying_ is set
    // only while the autopilot is driving.
    if (outcome == Autopilot::Outcome::completed) return true;
    // Whatever is neither driving, completed nor failed is reported as running out of time.
    fail(level + (outcome == Autopilot::Outcome::failed ? " failed" : " ran out of time"));
    return false;
  }
  // The limit covers both waiting for a level to start and driving it.
  if (engine.clock().unscaledTime() + 1e-9 >= deadline_) {
    // The stream prints 90 as "90", where std::to_string would give "90.000000".
    std::ostringstream seconds;
    seconds << commands_[current_].json["timeout"].get<double>();
    fail(level + " did not complete within " + seconds.str() + " s");
  }
  return false;
}

nlohmann::json ScriptRunner::dumpState(Engine& engine, const ScriptDriver& driver) {
  nlohmann::json out;
  out["scene"] = engine.scenes().currentName();
  out["scene_index"] = engine.scenes().currentBuildIndex();
  out["time_scale"] = engine.clock().timeScale();
  // Starting from an empty object makes a run without prefs write {} and not null; the lists and
  // texts below do the same.
  nlohmann::json prefs = nlohmann::json::object();
  for (const auto& entry : engine.prefs().values()) {
    // Each stored value is a variant; visiting it keeps its own type, so numbers stay JSON numbers
    // and are not turned into text.
    std::visit([&](const auto& v) { prefs[entry.first] = v; }, entry.second);
  }
  out["prefs"] = prefs;
  out["statics"] = StaticsRegistry::snapshot();
  nlohmann::json active = nlohmann::json::array();
  engine.world().forEachObject(
      [&](GameObject& o) {
        active.push_back(o.path());
        return true;
      },
      false);
  out["active"] = active;
  nlohmann::json texts = nlohmann::json::object();
  if (driver.texts)
    for (auto& [path, text] : driver.texts()) texts[path] = text;
  out["texts"] = texts;
  return out;
}

}  // namespace curbside
