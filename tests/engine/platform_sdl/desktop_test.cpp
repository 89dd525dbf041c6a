// The desktop loop on a private Xvfb: screenshots after a frame count, focus pausing, closing
// the window, vibration as rumble, and the error when there is no display.
#include "engine/platform/sdl/desktop.h"

#include <gtest/gtest.h>

#include <vector>

#include <SDL2/SDL_image.h>

#include <filesystem>

#include "engine/input/input.h"
#include "engine/platform/application.h"
#include "engine/render/assets_install.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_system.h"
#include "tests/engine/render_gl/xvfb_display.h"

namespace curbside {
namespace {

namespace fs = std::filesystem;

// Runs the SDL desktop loop against a real engine, then checks the returned DesktopResult and the
// state left in the engine. Each test builds a DesktopWorld, which registers types, installs the
// services and adds a solid-colour camera, and calls runDesktop with options based on small(). A
// test that must act during the run passes a callback; it pushes SDL events or reads engine state,
// and ends the loop by returning false. An event pushed in one call shows its effect in the next,
// so the callbacks count their calls.
struct DesktopWorld {
  DesktopWorld() {
    registerRenderTypes();
    registerUiTypes();
    installRenderAssets(engine);
    installUi(engine);
    installApplication(engine);
    GameObject& camera = GameObject::create("Camera");
    camera.addComponent<Camera>().clearFlags = CameraClear::solidColor;
  }
  Engine engine;
};

// The screenshot test expects exactly this 320 x 200 size in the saved PNG, so change both
// together.
DesktopOptions small() {
  DesktopOptions o;
  o.width = 320;
  o.height = 200;
  o.maxFramesPerSecond = 0;
  return o;
}

// Zeroing the event leaves windowID at 0, which names no real window, as SDL's ids start at 1.
// SDL_PushEvent copies the event, so the local may go out of scope.
void pushWindowEvent(Uint8 which) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = which;
  SDL_PushEvent(&e);
}

TEST(Desktop, RunsTheFrameCountAndSavesTheScreenshotOfTheLastFrame) {
  CURBSIDE_REQUIRE_DISPLAY();
  DesktopWorld w;
  // The process id keeps test runs going on at the same time from writing or deleting each other's
  // file.
  fs::path file =
      fs::temp_directory_path() / ("curbside_shot_" + std::to_string(getpid()) + ".png");
  DesktopOptions o = small();
  o.frames = 3;
  o.screenshot = file;
  DesktopResult r = runDesktop(w.engine, o);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.frames, 3);
  EXPECT_EQ(w.engine.clock().frameCount(), 3);
  SDL_Surface* shot = IMG_Load(file.string().c_str());
  ASSERT_NE(shot, nullptr) << IMG_GetError();
  EXPECT_EQ(shot->w, 320);
  EXPECT_EQ(shot->h, 200);
  SDL_FreeSurface(shot);
  fs::remove(file);
  // The engine has its scripted input back once the window is gone.
  EXPECT_NE(installInput(w.engine).scripted(), nullptr);
}

TEST(Desktop, FocusLossPausesAndSavesAndClosingTheWindowQuits) {
  CURBSIDE_REQUIRE_DISPLAY();
  DesktopWorld w;
  int calls = 0;
  bool pausedOnThird = false, savedOnThird = false, resumedOnFourth = false;
  // Call 2 pushes the focus loss, call 3 sees its effect and pushes the gain, and call 4 sees the
  // engine resumed and pushes the close.
  DesktopResult r = runDesktop(w.engine, small(), [&] {
    ++calls;
    if (calls == 2) {
      // Leaves the preferences dirty, so finding nothing unsaved in call 3 shows that the focus
      // loss saved them. With clean preferences that check would prove nothing.
      w.engine.prefs().setInt("score", 5);
      pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    } else if (calls == 3) {
      pausedOnThird = w.engine.paused();
      savedOnThird = !w.engine.prefs().hasUnsavedChanges();
      pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    } else if (calls == 4) {
      resumedOnFourth = !w.engine.paused();
      pushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    }
    // The limit of 100 only keeps the test from hanging if the close event fails to end the loop.
    return calls < 100;
  });
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(pausedOnThird);
  EXPECT_TRUE(savedOnThird);
  EXPECT_TRUE(resumedOnFourth);
  EXPECT_TRUE(w.engine.quitRequested());
  EXPECT_EQ(r.frames, 4) << "the close ends the loop before another frame";
}

// F11 switches the window to full screen and back; the game never sees the key.
TEST(Desktop, F11TogglesFullScreen) {
  CURBSIDE_REQUIRE_DISPLAY();
  DesktopWorld w;
  int calls = 0;
  std::vector<bool> full;
  DesktopResult r = runDesktop(w.engine, small(), [&] {
    ++calls;
    // The window is reached through the GL context current on this thread, as the callback is
    // handed nothing.
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    if (window) full.push_back(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    // The key pushed in call 2 shows from call 3 and the one from call 4 shows from call 5, which
    // gives off, off, on, on, off, off.
    if (calls == 2 || calls == 4) {
      SDL_Event key{};
      key.type = SDL_KEYDOWN;
      key.key.keysym.sym = SDLK_F11;
      SDL_PushEvent(&key);
    }
    return calls < 6;
  });
  ASSERT_TRUE(r.ok) << r.error;
  // Six entries mean that a window was found in every call; a missing one would shift the sequence
  // compared below.
  ASSERT_EQ(full.size(), 6u);
  EXPECT_EQ(full, (std::vector<bool>{false, false, true, true, false, false}));
}

TEST(Desktop, VibrationGoesToTheFrontEndWhileItRuns) {
  CURBSIDE_REQUIRE_DISPLAY();
  DesktopWorld w;
  bool hooked = false;
  DesktopOptions o = small();
  o.frames = 1;
  runDesktop(w.engine, o, [&] {
    // Read inside the callback because the handler is set only while the loop runs; the last check
    // of the test finds it empty again.
    hooked = static_cast<bool>(w.engine.findSystem<ApplicationService>()->vibrationHandler);
    Application::vibrate();  // no pad: counted, nothing to shake
    return true;
  });
  EXPECT_TRUE(hooked);
  EXPECT_EQ(Application::vibrationCount(), 1);
  EXPECT_FALSE(w.engine.findSystem<ApplicationService>()->vibrationHandler) << "unhooked after";
}

TEST(Desktop, WithoutADisplayItSaysSoInOneLine) {
  const char* display = std::getenv("DISPLAY");
  // Copied into a string because the setenv below may invalidate the pointer that getenv returned.
  std::string saved = display ? display : "";
  setenv("DISPLAY", ":31999", 1);
  // With only DISPLAY broken, SDL could still open its window in a Wayland session.
  unsetenv("WAYLAND_DISPLAY");
  DesktopWorld w;
  DesktopOptions o = small();
  o.frames = 5;
  DesktopResult r = runDesktop(w.engine, o);
  // Restored before the checks, and unset again if it was unset at first, since an empty DISPLAY
  // is not the same as none.
  if (display)
    setenv("DISPLAY", saved.c_str(), 1);
  else
    unsetenv("DISPLAY");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("no display"), std::string::npos) << r.error;
  EXPECT_EQ(r.error.find('\n'), std::string::npos);
  EXPECT_EQ(r.frames, 0);
}

}  // namespace
}  // namespace curbside
