// Buttons carrying the click-sound component play the manager's "ButtonClickSound" when pressed.
#include "game/audio/button_click_sound.h"

#include "engine/core/log.h"
#include "tests/game/audio/audio_fixture.h"

namespace curbside::testing {
namespace {

// Two pressable buttons side by side, both with the click sound, and one object without a
// button that carries it by mistake.
const std::string kCanvas = R"({"name": "Canvas", "components": [{"type": "Canvas"}],
    "children": [
      {"name": "Play", "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
           "anchoredPosition": [100, 100], "sizeDelta": [200, 80]},
          {"type": "Image"}, {"type": "Button"}, {"type": "PlayButtonClickSound"}]},
      {"name": "Quit", "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
           "anchoredPosition": [400, 100], "sizeDelta": [200, 80]},
          {"type": "Image"}, {"type": "Button"}, {"type": "PlayButtonClickSound"}]},
      {"name": "Label", "components": [{"type": "PlayButtonClickSound"}]}]})";

// Presses the canvas buttons through the UI system and reads the click entry's voice to see what
// each press played. The UI is installed in the constructor, ahead of any scene load, and tap()
// then works by object path. Each tap runs two frames, so the positions checked afterwards are
// measured from the last press.
class ClickSoundTest : public AudioTest {
 protected:
  ClickSoundTest() { installUi(engine); }
  void tap(const char* path) {
    // An empty result means the press went through. A failed ASSERT leaves only this helper, so
    // the calling test carries on.
    ASSERT_EQ(UiSystem::current()->tap(path), std::nullopt) << path;
    frame(2);
  }
};

TEST_F(ClickSoundTest, EveryPressOfEitherButtonPlaysTheClickFromTheStart) {
  // Opened before the load so that the complaint about "Label" is caught whenever set-up writes
  // it.
  LogCapture log;
  load(scene(managerObject(kMusic, kSounds) + "," + kCanvas));
  frame();
  EXPECT_TRUE(log.contains("PlayButtonClickSound on \"Canvas/Label\" has no Button on its object"));
  const VoiceRecord& click = voice(entry(manager().sounds, 0));
  tap("Canvas/Play");
  EXPECT_EQ(click.playCount, 1);
  EXPECT_TRUE(click.playing);
  tap("Canvas/Quit");
  tap("Canvas/Play");
  EXPECT_EQ(click.playCount, 3);
  // Two frames after a restart the position is about 0.033. Had the last press not restarted it,
  // at least four frames would have passed, about 0.067.
  EXPECT_LT(click.position, 0.05) << "the last press started it again";
  EXPECT_EQ(voice(entry(manager().sounds, 1)).playCount, 0);
}

TEST_F(ClickSoundTest, WithoutAManagerAPressIsQuiet) {
  load(scene(kCanvas));
  frame();
  // Opened after set-up, so the message about "Label" does not count against the press.
  LogCapture log;
  tap("Canvas/Play");
  EXPECT_EQ(log.count(LogLevel::error), 0);
  EXPECT_EQ(log.count(LogLevel::warning), 0);
}

}  // namespace
}  // namespace curbside::testing
