// curbside in the browser: the same game as the desktop executable, started by the page with
// arguments taken from its address, and run by the browser's frame loop.
#include <emscripten/emscripten.h>

#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "app/game_runtime.h"
#include "app/script_runner.h"
#include "engine/core/log.h"
#include "engine/platform/web/browser_loop.h"
#include "engine/scene/engine.h"
#include "game/gameplay/autopilot.h"
#include "game/gameplay/game_flow.h"

using namespace curbside;

namespace {

// Where the page puts things: the packed content, the clips and the IndexedDB-backed saves.
constexpr const char* kContentDir = "/content";
constexpr const char* kDataDir = "/data";

// Everything the frame loop reaches lives here, on the heap, for the life of the page.
struct WebGame {
  std::unique_ptr<Engine> engine;
  std::optional<ScriptRunner> script;
  ScriptDriver driver;
  long long frameCount = 0;
  double frameMillisecondsTotal = 0;
  double firstFrameEnd = 0, lastFrameEnd = 0;
};

// The page's own reading of the frames (for tests and figures): how many ran, the mean time the
// game took for one, the mean time from one to the next, and the scene on screen.
// clang-format off
EM_JS(void, curbside_report_frame, (double frames, double meanMilliseconds,
                                    double meanIntervalMilliseconds, const char* scene), {
  Module.frameStats = {frames: frames, meanMs: meanMilliseconds,
                       meanIntervalMs: meanIntervalMilliseconds, scene: UTF8ToString(scene)};
});
EM_JS(void, curbside_report_failure, (const char* text), {
  Module.scriptFailure = UTF8ToString(text);
  if (Module.onScriptFailure) Module.onScriptFailure(Module.scriptFailure);
});
// clang-format on

int fail(const std::string& message, int status) {
  std::cerr << message << "\n";
  curbside_report_failure(message.c_str());
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Curbside in the browser"};
  bool autopilot = false;
  int frames = -1, level = 0;
  std::string scriptFile;
  app.add_option("--level", level, "Start at this level (1 to 200), skipping the menus")
      ->check(CLI::Range(1, GameManager::kLevelCount));
  app.add_flag("--autopilot", autopilot, "Let the autopilot drive and park");
  app.add_option("--frames", frames, "Run this many frames, then stop")->check(CLI::PositiveNumber);
  app.add_option("--script", scriptFile, "Play a file of JSON-line commands (automation)");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return fail(std::string("curbside: ") + e.what(), 2);
  }

  auto game = std::make_unique<WebGame>();
  if (!scriptFile.empty()) {
    std::string error;
    game->script = ScriptRunner::load(scriptFile, error);
    if (!game->script) return fail(error, 3);
  }

  EngineOptions options;
  options.contentDir = kContentDir;
  // Anyone can send a link with a script in it: scripted runs keep saves of their own, beside the
  // player's, so a link can never spend or wipe the player's progress.
  options.dataDir = game->script ? std::filesystem::path(kDataDir) / "scripted" : kDataDir;
  std::error_code ec;
  std::filesystem::create_directories(options.dataDir, ec);
  options.headless = false;
  registerAllTypes();
  game->engine = std::make_unique<Engine>(options);
  Engine& engine = *game->engine;
  installGameLayers(engine, false);
  if (level > 0) {
    if (!startAtLevel(engine, level)) return fail("curbside: level " + std::to_string(level), 1);
  } else if (engine.scenes().buildList().size() == 0 || !engine.scenes().loadNow(0)) {
    return fail("the first scene could not be loaded from " + options.contentDir.string(), 1);
  }
  if (autopilot) engine.findSystem<Autopilot>()->engage(true);
  game->driver = scriptDriverFor(engine);

  DesktopOptions window;
  // The canvas fills the page; SDL reads its size (and the pixel ratio) from the page's style.
  window.width = EM_ASM_INT({ return window.innerWidth; });
  window.height = EM_ASM_INT({ return window.innerHeight; });
  window.maxFramesPerSecond = 0;
  window.frames = frames;

  WebGame* running = game.get();
  auto beforeFrame = [running]() -> bool {
    if (!running->script) return true;
    ScriptRunner::Status s = running->script->beforeFrame(*running->engine, running->driver);
    if (s == ScriptRunner::Status::failed) {
      std::cerr << running->script->failure() << "\n";
      curbside_report_failure(running->script->failure().c_str());
    }
    return s == ScriptRunner::Status::running;
  };
  auto afterFrame = [running](double milliseconds) {
    WebGame& g = *running;
    const double now = emscripten_get_now();
    if (g.frameCount == 0) g.firstFrameEnd = now;
    g.lastFrameEnd = now;
    ++g.frameCount;
    g.frameMillisecondsTotal += milliseconds;
    const double interval =
        g.frameCount > 1 ? (g.lastFrameEnd - g.firstFrameEnd) / (g.frameCount - 1) : 0;
    curbside_report_frame(static_cast<double>(g.frameCount),
                          g.frameMillisecondsTotal / g.frameCount, interval,
                          g.engine->scenes().currentName().c_str());
  };
  std::string error;
  // Without a script the loop is interactive: it idles while the page is out of focus.
  std::function<bool()> hook;
  if (game->script) hook = beforeFrame;
  if (!startBrowserLoop(engine, window, hook, afterFrame, error))
    return fail("curbside: " + error, 1);
  game.release();  // the page's frame loop owns the game from here on
  return 0;
}
