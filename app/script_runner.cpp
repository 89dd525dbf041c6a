// Script commands: checked when the file is read, then run frame by frame.
#include "app/script_runner.h"

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/core/date_time.h"
#include "engine/scene/engine.h"
#include "engine/scene/statics_registry.h"
#include "game/gameplay/autopilot.h"
#include "game/gameplay/level_setup.h"

namespace curbside {
namespace {

// Which keys each command takes, and whether the script file is well formed.
std::optional<std::string> checkCommand(const nlohmann::json& c) {
  if (!c.is_object() || c.empty()) return "expected a JSON object with one command";
  static const std::set<std::string> known = {"wait",
                                              "frames",
                                              "tap",
                                              "tap_label",
                                              "key",
                                              "hold",
                                              "drag",
                                              "until_scene",
                                              "until_active",
                                              "until_text",
                                              "timeout",
                                              "clock",
                                              "clock_advance_hours",
                                              "set_pref",
                                              "dump",
                                              "quit",
                                              "autopilot",
                                              "keyboard"};
  for (auto it = c.begin(); it != c.end(); ++it)
    if (!known.contains(it.key())) return "unknown command or option \"" + it.key() + "\"";
  auto number = [&](const char* key) {
    return c.contains(key) && c[key].is_number() && c[key].get<double>() >= 0;
  };
  auto text = [&](const char* key) { return c.contains(key) && c[key].is_string(); };
  if (c.contains("drag")) {
    if (!c["drag"].is_array() || c["drag"].size() != 2 || !c["drag"][0].is_number() ||
        !c["drag"][1].is_number())
      return "\"drag\" takes [DX, DY]";
    if (!number("frames")) return "\"drag\" needs \"frames\": N";
    return std::nullopt;
  }
  if (c.contains("autopilot")) {
    if (!c["autopilot"].is_boolean()) return "\"autopilot\" takes true or false";
    if (c["autopilot"].get<bool>() && !number("timeout"))
      return "\"autopilot\": true needs \"timeout\": seconds";
    if (c.contains("keyboard") && !c["keyboard"].is_boolean())
      return "\"keyboard\" takes true or false";
    return std::nullopt;
  }
  if (c.contains("keyboard")) {
    return "\"keyboard\" goes with \"autopilot\": true";
  }
  if (c.contains("wait"))
    return number("wait") ? std::nullopt : std::optional<std::string>("\"wait\" takes seconds");
  if (c.contains("frames"))
    return number("frames") ? std::nullopt : std::optional<std::string>("\"frames\" takes a count");
  if (c.contains("tap"))
    return text("tap") ? std::nullopt : std::optional<std::string>("\"tap\" takes a path");
  if (c.contains("tap_label"))
    return text("tap_label") ? std::nullopt
                             : std::optional<std::string>("\"tap_label\" takes a text");
  if (c.contains("key")) {
    if (!text("key")) return "\"key\" takes a key name";
    if (c.contains("hold") && !number("hold")) return "\"hold\" takes seconds";
    return std::nullopt;
  }
  if (c.contains("until_scene") || c.contains("until_active")) {
    const char* key = c.contains("until_scene") ? "until_scene" : "until_active";
    if (!text(key)) return std::string("\"") + key + "\" takes a name";
    if (!number("timeout")) return "a wait needs \"timeout\": seconds";
    return std::nullopt;
  }
  if (c.contains("until_text")) {
    const auto& u = c["until_text"];
    if (!u.is_array() || u.size() != 2 || !u[0].is_string() || !u[1].is_string())
      return "\"until_text\" takes [PATH, TEXT]";
    if (!number("timeout")) return "a wait needs \"timeout\": seconds";
    return std::nullopt;
  }
  if (c.contains("clock")) {
    if (!text("clock") || !DateTime::parse(c["clock"].get<std::string>()))
      return "\"clock\" takes an ISO-8601 date and time with its offset";
    return std::nullopt;
  }
  if (c.contains("clock_advance_hours"))
    return c["clock_advance_hours"].is_number() ? std::nullopt
                                                : std::optional<std::string>("takes hours");
  if (c.contains("set_pref")) {
    const auto& p = c["set_pref"];
    if (!p.is_array() || p.size() != 2 || !p[0].is_string() ||
        !(p[1].is_number() || p[1].is_string()))
      return "\"set_pref\" takes [KEY, VALUE] with an int, float or string value";
    return std::nullopt;
  }
  if (c.contains("dump"))
    return text("dump") ? std::nullopt : std::optional<std::string>("\"dump\" takes a file name");
  if (c.contains("quit")) return std::nullopt;
  return "no command in this line";
}

}  // namespace

std::optional<ScriptRunner> ScriptRunner::load(const std::filesystem::path& file,
                                               std::string& error) {
  std::ifstream in(file);
  if (!in) {
    error = "cannot read the script " + file.string();
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return parse(text.str(), error);
}

std::optional<ScriptRunner> ScriptRunner::parse(const std::string& text, std::string& error) {
  ScriptRunner runner;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    nlohmann::json c = nlohmann::json::parse(line, nullptr, false);
    if (c.is_discarded()) {
      error = "script line " + std::to_string(number) + ": not valid JSON";
      return std::nullopt;
    }
    if (auto problem = checkCommand(c)) {
      error = "script line " + std::to_string(number) + ": " + *problem;
      return std::nullopt;
    }
    runner.commands_.push_back({number, std::move(c)});
  }
  return runner;
}

ScriptRunner::Status ScriptRunner::fail(const std::string& what) {
  failure_ = "script line " + std::to_string(commands_[current_].line) + ": " + what;
  return Status::failed;
}

ScriptRunner::Status ScriptRunner::beforeFrame(Engine& engine, const ScriptDriver& driver) {
  // Instant commands (clock, prefs, dump) run back to back; a command that needs frames ends the
  // call.
  while (current_ < commands_.size()) {
    if (!started_) {
      started_ = true;
      if (!begin(engine, driver)) return Status::failed;
    }
    if (!failure_.empty()) return Status::failed;
    if (!step(engine, driver)) return failure_.empty() ? Status::running : Status::failed;
    ++current_;
    started_ = false;
  }
  return Status::finished;
}

bool ScriptRunner::begin(Engine& engine, const ScriptDriver& driver) {
  const nlohmann::json& c = commands_[current_].json;
  auto missing = [&](const char* what) {
    fail(std::string("this run has no ") + what);
    return false;
  };
  framesLeft_ = 0;
  deadline_ = -1;
  // Seconds are real time, so a windowed run waits as long as a headless one.
  auto waitSeconds = [&](double seconds) { deadline_ = engine.clock().unscaledTime() + seconds; };
  if (c.contains("drag")) {
    if (!driver.drag) return missing("pointer input");
    framesLeft_ = c["frames"].get<long>() + 1;
    driver.drag(0, 0, 0);
  } else if (c.contains("autopilot")) {
    Autopilot* autopilot = engine.findSystem<Autopilot>();
    if (!autopilot) return missing("autopilot");
    const bool on = c["autopilot"].get<bool>();
    autopilot->engage(on, c.value("keyboard", false) ? Autopilot::Controls::keyboard
                                                     : Autopilot::Controls::analog);
    if (on) waitSeconds(c["timeout"].get<double>());
    // A level that is already over when the command starts does not count: the next one does.
    sawLevelPlaying_ = autopilot->outcome() == Autopilot::Outcome::driving;
  } else if (c.contains("wait")) {
    waitSeconds(c["wait"].get<double>());
  } else if (c.contains("frames")) {
    framesLeft_ = c["frames"].get<long>();
  } else if (c.contains("tap") || c.contains("tap_label")) {
    bool byPath = c.contains("tap");
    if (byPath ? !driver.tap : !driver.tapLabel) return missing("widgets");
    std::string target = byPath ? c["tap"].get<std::string>() : c["tap_label"].get<std::string>();
    if (auto problem = byPath ? driver.tap(target) : driver.tapLabel(target)) {
      fail(*problem);
      return false;
    }
    framesLeft_ = 2;  // pressed on the next frame, released on the one after
  } else if (c.contains("key")) {
    if (!driver.setKey) return missing("key input");
    heldKey_ = c["key"].get<std::string>();
    if (auto problem = driver.setKey(heldKey_, true)) {
      fail(*problem);
      return false;
    }
    if (c.contains("hold") && c["hold"].get<double>() > 0)
      waitSeconds(c["hold"].get<double>());
    else
      framesLeft_ = 1;
  } else if (c.contains("until_scene") || c.contains("until_active") || c.contains("until_text")) {
    waitSeconds(c["timeout"].get<double>());
  } else if (c.contains("clock")) {
    DeviceClock::setOverride(*DateTime::parse(c["clock"].get<std::string>()));
  } else if (c.contains("clock_advance_hours")) {
    DeviceClock::setOverride(DateTime::now().addHours(c["clock_advance_hours"].get<double>()));
  } else if (c.contains("set_pref")) {
    if (!engine.options().headless) {
      fail("set_pref works in headless runs only");
      return false;
    }
    const auto& p = c["set_pref"];
    std::string key = p[0].get<std::string>();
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
    engine.requestQuit();
  }
  return true;
}

bool ScriptRunner::step(Engine& engine, const ScriptDriver& driver) {
  const nlohmann::json& c = commands_[current_].json;
  if (c.contains("autopilot")) return c["autopilot"].get<bool>() ? stepAutopilot(engine) : true;
  if (c.contains("until_scene") || c.contains("until_active") || c.contains("until_text")) {
    bool reached = false;
    if (c.contains("until_scene")) {
      reached = engine.scenes().currentName() == c["until_scene"].get<std::string>();
    } else if (c.contains("until_active")) {
      reached = engine.world().find(c["until_active"].get<std::string>()) != nullptr;
    } else if (driver.texts) {
      std::string path = c["until_text"][0].get<std::string>(),
                  text = c["until_text"][1].get<std::string>();
      for (auto& [p, t] : driver.texts())
        if ((path == "*" || p == path) && t == text) reached = true;
    }
    if (reached) return true;
    if (engine.clock().unscaledTime() + 1e-9 >= deadline_) {
      for (const char* key : {"until_scene", "until_active", "until_text"})
        if (c.contains(key))
          fail(std::string("timed out waiting for ") + key + " " + c[key].dump());
      return false;
    }
    return false;
  }
  bool due = deadline_ >= 0 ? engine.clock().unscaledTime() + 1e-9 >= deadline_ : framesLeft_ <= 0;
  if (due) {
    if (c.contains("key")) driver.setKey(heldKey_, false);
    if (c.contains("drag")) driver.drag(0, 0, 2);
    return true;
  }
  if (c.contains("drag")) driver.drag(c["drag"][0].get<float>(), c["drag"][1].get<float>(), 1);
  if (deadline_ < 0) --framesLeft_;
  return false;
}

bool ScriptRunner::stepAutopilot(Engine& engine) {
  const Autopilot* autopilot = engine.findSystem<Autopilot>();
  const std::string level =
      "autopilot: level " + std::to_string(PlayerPositionManager::currentLevel + 1);
  const Autopilot::Outcome outcome = autopilot->outcome();
  if (outcome == Autopilot::Outcome::driving) {
    sawLevelPlaying_ = true;
  } else if (sawLevelPlaying_) {
    if (outcome == Autopilot::Outcome::completed) return true;
    fail(level + (outcome == Autopilot::Outcome::failed ? " failed" : " ran out of time"));
    return false;
  }
  if (engine.clock().unscaledTime() + 1e-9 >= deadline_) {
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
  nlohmann::json prefs = nlohmann::json::object();
  for (const auto& entry : engine.prefs().values()) {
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
