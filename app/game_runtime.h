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
// Scripts reach widgets and keys through the UI and input layers of this engine.
ScriptDriver scriptDriverFor(Engine& engine);

}  // namespace curbside
