// The game's runtime set-up, shared by the executable and the whole-game tests: every type
// registered, every engine layer installed.
#pragma once

#include "app/script_runner.h"

namespace curbside {

class Engine;

// Registers engine and game component types; safe to call more than once.
void registerAllTypes();
// Installs the engine layers the game runs on; headless runs get no sound device.
void installGameLayers(Engine& engine, bool headless);
// Skips the menus: loads the gameplay scene at a level counted from 1, driving the vehicle the
// garage handed over last. False, with the reason logged, when the level or scene is missing.
bool startAtLevel(Engine& engine, int levelNumber);
// Scripts reach widgets and keys through the UI and input layers of this engine.
ScriptDriver scriptDriverFor(Engine& engine);

}  // namespace curbside
