// curbside: the game's executable. Parses the command line, builds the engine and runs frames.
#include <CLI/CLI.hpp>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <limits>

#include "app/game_runtime.h"
#include "app/script_runner.h"
#include "app/trace_writer.h"
#include "engine/core/log.h"
#include "engine/core/log_file.h"
#ifdef CURBSIDE_WINDOW_FRONT_END
#include "engine/platform/sdl/desktop.h"
#else
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>
#endif
#include "engine/scene/engine.h"
#include "engine/store/data_folder_lock.h"
#include "game/gameplay/autopilot.h"
#include "game/gameplay/game_flow.h"
#include "game/gameplay/scenery.h"

#ifndef CURBSIDE_VERSION
// Turns the command line into engine options and carries one run of the game through to its exit
// status. The steps in main depend on their order: options are checked first, a build without the
// window front end hands windowed runs to another program, and the data folder is created and
// locked before the log file is opened in it. Types are registered before the engine is built and
// a scene loaded. One callback steps the script for both the headless loop and the desktop front
// end. Status 2 means a bad command line, 3 a script that would not load or failed, and 1 other
// failures.
#define CURBSIDE_VERSION "0.0.0"
#endif
#ifndef CURBSIDE_BUILD_CONTENT_DIR
#define CURBSIDE_BUILD_CONTENT_DIR ""
#endif

namespace fs = std::filesystem;
using namespace curbside;

namespace {

// The picture quality is read from and written back to the engine's prefs under this key, so
// changing it would send earlier choices back to "high".
constexpr char kQualityKey[] = "picture_quality";

// An installed game reads the content installed beside it; a build-tree game reads the sources'.
fs::path findContentDir(const char* argv0) {
  // With an error code, canonical reports a failed lookup instead of throwing, and the path from
  // argv is used in its place. The content folder is found from the folder above the program's
  // own: /opt/game/bin/curbside looks in /opt/game/share/curbside/content.
  std::error_code ec;
  fs::path exe = fs::canonical("/proc/self/exe", ec);
  if (ec) exe = fs::absolute(argv0);
  fs::path installed = exe.parent_path().parent_path() / "share" / "curbside" / "content";
  // The folder counts as installed only when build.json is in it, so an empty or half-copied one
  // does not hide the build tree's content.
  if (fs::exists(installed / "build.json")) return installed;
  return CURBSIDE_BUILD_CONTENT_DIR;
}

#ifndef CURBSIDE_WINDOW_FRONT_END
// The window's libraries (SDL, fonts, OpenGL) would take a sixth of a headless run's start-up, so
// they live in a program of their own beside this one, which a windowed run turns into.
int becomeWindowProgram(char** argv) {
  std::error_code ec;
  fs::path self = fs::canonical("/proc/self/exe", ec);
  if (ec) self = fs::absolute(argv[0]);
  // The first argument points into this string, so it has to stay alive and unchanged until execv
  // is called.
  const std::string program = (self.parent_path() / "curbside-window").string();
  std::vector<char*> args;
  args.push_back(const_cast<char*>(program.c_str()));
  // The system ends argv with a null pointer, which stops this loop; execv needs the same ending
  // on the new list.
  for (char** a = argv + 1; *a; ++a) args.push_back(*a);
  args.push_back(nullptr);
  // A successful execv discards whatever is still buffered in this process, so output is flushed
  // first.
  std::cout.flush();
  execv(program.c_str(), args.data());
  // Execution gets here only if execv failed, since on success the new program has replaced this
  // one.
  std::cerr << "curbside: cannot start the window program " << program << ": "
            << std::strerror(errno) << "; run with --headless to play without a window\n";
  return 1;
}
#endif

// Saves follow the XDG base directory rules.
fs::path defaultDataDir() {
  // A variable that is set but empty counts as unset. With only HOME=/home/player the folder is
  // /home/player/.local/share/curbside; with neither variable it is made under the current folder.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return fs::path(xdg) / "curbside";
  if (const char* home = std::getenv("HOME"); home && *home)
    return fs::path(home) / ".local/share/curbside";
  return fs::current_path() / "curbside-data";
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Curbside: drive the course, beat the clock, park on the mark."};
  app.set_version_flag("--version", std::string("curbside ") + CURBSIDE_VERSION);
  bool headless = false, windowed = false, fullscreen = false, autopilot = false,
       autopilotKeyboard = false;
  // These defaults lie outside what the options accept for frames and level, so they can mean "not
  // given": -1 frames runs without a limit and level 0 starts at the first scene.
  int frames = -1, maxFps = 0, level = 0;
  float renderScale = 1.0f;
  std::string quality, dataDir, size, scriptFile, traceFile, screenshot, logLevel = "warning";
  CLI::Option* headlessFlag = app.add_flag(
      "--headless", headless, "Run without a window or audio device, at fixed 1/60 s frames");
  app.add_flag("--windowed", windowed, "Play in a window")->excludes(headlessFlag);
  app.add_flag("--fullscreen", fullscreen, "Play full screen")
      ->excludes("--windowed")
      ->excludes(headlessFlag);
  // A check returns an empty string to accept a value and a message to refuse it. For "1280x720"
  // all three conversions succeed; "1280*720" also gives three, but fails on the separator.
  app.add_option("--size", size, "Window size, WxH")->check([](const std::string& v) {
    unsigned w = 0, h = 0;
    char x = 0;
    return (std::sscanf(v.c_str(), "%u%c%u", &w, &x, &h) == 3 && x == 'x' && w >= 320 && h >= 240 &&
            w <= 16384 && h <= 16384)
               ? std::string()
               : std::string("expected WxH, at least 320x240");
  });
  app.add_option("--render-scale", renderScale,
                 "Share of the window's pixels the 3D view is drawn at, 0.25 to 2")
      ->check([](const std::string& v) {
        // Parsed here as well, so "nan" and "inf" are refused, which a range check lets by.
        char* end = nullptr;
        double f = std::strtod(v.c_str(), &end);
        // If end has not moved, no number was read; if it does not point at the terminator, text
        // follows the number, so "1.5x" is refused.
        return end != v.c_str() && *end == 0 && f >= 0.25 && f <= 2.0
                   ? std::string()
                   : std::string("expected a number from 0.25 to 2");
      });
  app.add_option("--quality", quality,
                 "Picture quality: high (default) or low, for weaker machines: no edge smoothing, "
                 "hard shadow edges, no farther scenery; remembered for later runs")
      ->check(CLI::IsMember({"low", "high"}));
  app.add_option("--max-fps", maxFps, "Frame cap, frames a second (0: none, vsync paces)")
      ->check(CLI::Range(0, 1000));
  app.add_option("--level", level, "Start at this level (1 to 200), skipping the menus")
      ->check(CLI::Range(1, GameManager::kLevelCount));
  app.add_flag("--autopilot", autopilot,
               "Let the autopilot drive and park in every level played, like a player would");
  app.add_flag("--autopilot-keyboard", autopilotKeyboard,
               "The same with keyboard controls: full keys only, 0.15 s late, like a person");
  app.add_option("--data-dir", dataDir,
                 "Folder for saved progress (default: $XDG_DATA_HOME/curbside)");
  app.add_option("--frames", frames, "Run this many frames, then quit")
      ->check(CLI::Range(1, std::numeric_limits<int>::max()));
  app.add_option("--script", scriptFile, "Play a file of JSON-line commands (automation)");
  app.add_option("--screenshot", screenshot,
                 "Save a PNG of the last frame (with --frames N: frame N)");
  app.add_option("--trace", traceFile,
                 "Write log lines, scene loads and service calls as JSON lines");
  app.add_option("--log-level", logLevel,
                 "Lowest level of log line the terminal shows: debug, info, warning (default) or "
                 "error; curbside.log in the data folder holds every line")
      ->check(CLI::IsMember({"debug", "info", "warning", "error"}));
  // The help and version exceptions derive from ParseError, so they must be caught before it, or
  // asking for help would end as a usage error with status 2.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << e.what() << "\n"
              << "usage: curbside [--help] [--version] [--headless] [--windowed | --fullscreen] "
              << "[--size WxH] [--render-scale F] [--quality low|high] [--max-fps N] [--level N] "
                 "[--autopilot] [--autopilot-keyboard] "
                 "[--data-dir DIR] [--log-level LEVEL] "
                 "[--frames N] "
                 "[--script FILE] [--trace FILE] [--screenshot FILE]\n";
    return 2;
  }

  // Either variable is enough, for X11 or Wayland. Testing here gives a clear message before
  // another program is started or a folder created.
  if (!headless && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    std::cerr << "curbside: no display found; run with --headless to play without a window\n";
    return 1;
  }
  if (headless && !screenshot.empty()) {
    std::cerr << "--screenshot needs a window: headless runs draw nothing\n";
    return 2;
  }
#ifndef CURBSIDE_WINDOW_FRONT_END
  // Returns only when the window program could not be started. Past this line such a build is
  // always headless, and nothing has been created or locked yet that the other program would need.
  if (!headless) return becomeWindowProgram(argv);
#endif

  EngineOptions options;
  options.contentDir = findContentDir(argv[0]);
  options.dataDir = dataDir.empty() ? defaultDataDir() : fs::path(dataDir);
  options.headless = headless;
  std::error_code ec;
  // A folder that already exists is not an error here, so only a real failure sets the code.
  fs::create_directories(options.dataDir, ec);
  if (ec) {
    std::cerr << "curbside: cannot create the data folder " << options.dataDir << ": "
              << ec.message() << "\n";
    return 1;
  }
  // One game per data folder, held to the end of the run: two would overwrite each other's saves.
  DataFolderLock folderLock = DataFolderLock::acquire(options.dataDir);
  // A folder in use ends the run, while a lock that could not be made only warns, so the game
  // still starts there.
  if (folderLock.state() == DataFolderLock::State::inUse) {
    std::cerr << "curbside: " << folderLock.error() << "\n";
    return 1;
  }
  if (folderLock.state() == DataFolderLock::State::failed)
    std::cerr << "curbside: warning: " << folderLock.error() << "; running without it\n";

  // The terminal stays quiet for a player; the file keeps every line of this run and the last.
  Log::setConsoleLevel(*logLevelNamed(logLevel));
  LogFile logFile(options.dataDir / "curbside.log");
  if (!logFile.ok()) Log::warning("cannot write curbside.log in " + options.dataDir.string());

  std::optional<ScriptRunner> script;
  if (!scriptFile.empty()) {
    std::string error;
    // The whole script is checked before the engine is built, so a bad line ends the run before
    // any scene loads.
    script = ScriptRunner::load(scriptFile, error);
    if (!script) {
      std::cerr << error << "\n";
      return 3;
    }
  }
  std::optional<TraceWriter> trace;
  if (!traceFile.empty()) {
    trace.emplace(traceFile);
    if (!trace->ok()) {
      std::cerr << "curbside: cannot write the trace " << traceFile << "\n";
      return 1;
    }
  }

  registerAllTypes();
  // Declared after the lock, the log file and the trace, so it is destroyed before them on every
  // return below.
  Engine engine(options);
  // The picture quality a player picked stays picked until they pick another.
  if (quality.empty()) quality = engine.prefs().getString(kQualityKey, "high");
  // Only a stored value can fail this, as the option accepts just the two names. The bad value is
  // replaced for this run but not written back; otherwise the choice is saved, including the
  // default "high" of a first run.
  if (quality != "low" && quality != "high") {
    Log::warning("the stored picture quality \"" + quality +
                 "\" is neither low nor high; using high");
    quality = "high";
  } else
    engine.prefs().setString(kQualityKey, quality);
  const bool low = quality == "low";
  Scenery::farDetail = !low;
  installGameLayers(engine, headless);
  if (level > 0) {
    // startAtLevel logs its own reason, so nothing is added here.
    if (!startAtLevel(engine, level)) return 1;
  } else if (engine.scenes().buildList().size() == 0 || !engine.scenes().loadNow(0)) {
    Log::error("the first scene could not be loaded from " + options.contentDir.string());
    return 1;
  }
  // installGameLayers has installed the autopilot, so the pointer is used untested. With both
  // flags given, keyboard controls win.
  if (autopilot || autopilotKeyboard)
    engine.findSystem<Autopilot>()->engage(
        true, autopilotKeyboard ? Autopilot::Controls::keyboard : Autopilot::Controls::analog);
  ScriptDriver driver = scriptDriverFor(engine);
  int status = 0;
  // Runs the script's next step; false ends the run (its status says why).
  auto beforeFrame = [&] {
    // Finished and failed scripts both stop the run, but only a failure changes the exit status.
    // Without a script every frame goes ahead.
    if (!script) return true;
    ScriptRunner::Status s = script->beforeFrame(engine, driver);
    if (s == ScriptRunner::Status::failed) {
      std::cerr << script->failure() << "\n";
      status = 3;
    }
    return s == ScriptRunner::Status::running;
  };
  if (headless) {
    constexpr double kHeadlessFrame = 1.0 / 60.0;
    // Each frame advances by the same 1/60 s however long it really took. With --frames 3 the loop
    // runs for i = 0, 1 and 2; a script that ends breaks out before another frame is run.
    for (long long i = 0; (frames < 0 || i < frames) && !engine.quitRequested(); ++i) {
      if (!beforeFrame()) break;
      engine.frame(kHeadlessFrame);
    }
  } else {
#ifdef CURBSIDE_WINDOW_FRONT_END
    DesktopOptions desktop;
    desktop.fullscreen = fullscreen;
    // The option's check has already limited both numbers to 16384, so they fit an int. Without
    // --size the desktop's own defaults stand.
    if (!size.empty()) std::sscanf(size.c_str(), "%dx%d", &desktop.width, &desktop.height);
    desktop.renderScale = renderScale;
    desktop.multisamples = 0;
    desktop.smoothEdges = !low;
    desktop.softShadows = !low;
    desktop.shadowMapSize = low ? 1024 : 2048;
    desktop.shadowDistance = low ? 40 : 30;
    desktop.maxFramesPerSecond = maxFps;
    desktop.frames = frames;
    desktop.screenshot = screenshot;
    DesktopResult result = runDesktop(engine, desktop, beforeFrame);
    if (!result.ok) {
      std::cerr << "curbside: " << result.error << "\n";
      return 1;
    }
#endif
  }
  // Shut down before the script's status is returned, so a failed script still closes the engine.
  engine.shutdown();
  if (status != 0) return status;
  Log::info("curbside: ran " + std::to_string(engine.clock().frameCount()) + " frames in scene \"" +
            engine.scenes().currentName() + "\"");
  return 0;
}
