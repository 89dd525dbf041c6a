// The desktop front end as the executable uses it: one call that opens the window and runs the
// game's frames until it quits, with the options the command line gives.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace curbside {

class Engine;

struct DesktopOptions {
  std::string title = "Curbside";
  int width = 1280, height = 720;  // the window, in screen coordinates
  bool fullscreen = false;         // the desktop's resolution, borderless
  float renderScale = 1.0f;        // share of the window's pixels the 3D view is drawn at
  bool vsync = true;               // adaptive where the driver has it, else plain
  int maxFramesPerSecond = 240;    // 0: no cap
  float deadZone = 0.2f;           // of gamepad sticks and triggers
  // The picture's cost: multisampled edges (as many samples as the context offers, up to
  // this) or, without them, edges smoothed by a pass over the picture; soft shadow edges and
  // the shadow map's size in texels.
  int multisamples = 0;  // 0: none
  bool smoothEdges = true;
  bool softShadows = true;
  int shadowMapSize = 2048;
  float shadowDistance = 30;  // metres along the view that get shadows; nearer is finer
  long long frames = -1;      // quit after this many frames; -1 runs until the game quits
  // Saved as PNG after the last of `frames` frames (after the first when no count is given).
  std::filesystem::path screenshot;
};

struct DesktopResult {
  bool ok = true;
  std::string error;  // one line, for the user, when not ok
  long long frames = 0;
};

// Opens the window and runs frames of real duration until the engine is asked to quit, the
// window is closed, the frame count runs out, or beforeFrame (called before each frame, after
// the frame's events were read) returns false. Fails at once, with error saying so, when there
// is no display or no OpenGL 3.3. The engine must have its input and UI layers installed; the
// window's input replaces the input source and is taken back out before this returns.
// While the window is out of focus the engine is paused (which saves the store); an interactive
// game then waits for the focus to return, while runs with a frame count or a beforeFrame keep
// going.
DesktopResult runDesktop(Engine& engine, const DesktopOptions& options,
                         const std::function<bool()>& beforeFrame = {});

// Where SDL keeps the game's saved data: $XDG_DATA_HOME/curbside (or ~/.local/share/curbside);
// empty when it cannot make the folder.
std::filesystem::path desktopDataDir();

}  // namespace curbside
