// The browser front end: the same SDL window and renderer as the desktop's, drawn into the
// page's canvas, with a frame loop that hands control back to the browser after every frame.
#pragma once

#include <functional>
#include <string>

#include "engine/platform/sdl/desktop.h"

namespace curbside {

class Engine;

// Called once after each frame with how long it took to run, in milliseconds.
using FrameObserver = std::function<void(double frameMilliseconds)>;

// Opens the canvas and starts the browser's frame loop, which runs until the engine is asked to
// quit, the frame count runs out or beforeFrame returns false. Returns at once: the browser calls
// each frame from its animation frame. The engine and hooks must live as long as the page.
// False, with error saying why, when the canvas or its WebGL 2 context cannot be made.
bool startBrowserLoop(Engine& engine, const DesktopOptions& options,
                      std::function<bool()> beforeFrame, FrameObserver afterFrame,
                      std::string& error);

}  // namespace curbside
