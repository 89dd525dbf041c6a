// The audio settings screen: its sliders show the stored volumes and, moved, store them and set
// every channel of their list at once.
#include "game/audio/volume_settings.h"

#include "engine/core/log.h"
#include "engine/store/pref_store.h"
#include "tests/game/audio/audio_fixture.h"

namespace curbside::testing {
namespace {

// The settings panel as the prefab lays it out: the script and its two sliders, each slider's
// change event bound to the script.
const std::string kSettings = R"({"name": "Settings",
    "components": [{"type": "SoundMusicSettingScript", "Musicvolume": "Settings/Music:Slider",
                    "Soundvolume": "Settings/Sound:Slider"}],
    "children": [
      {"name": "Music", "components": [{"type": "Slider", "onValueChanged": [
          {"target": "Settings:SoundMusicSettingScript", "operation": "onValueChangedOFMusic"}]}]},
      {"name": "Sound", "components": [{"type": "Slider", "onValueChanged": [
          {"target": "Settings:SoundMusicSettingScript", "operation": "onValueChangedOFSound"}]}]}]})";

// Drives the settings sliders by setValue, whose change event reaches the settings script, and
// then reads both the preference store and the manager's voices. Stored values are written before
// the scene loads, since the sliders take their opening positions from them. The slider helper
// throws when the path or component is missing, so a broken scene ends the test at once instead of
// dereferencing null.
class VolumeSettingsTest : public AudioTest {
 protected:
  Slider& slider(const char* name) {
    GameObject* object = engine.world().find(std::string("Settings/") + name);
    if (!object || !object->getComponent<Slider>()) throw std::runtime_error("no slider");
    return *object->getComponent<Slider>();
  }
};

TEST(VolumeSettings, SlidersShowTheStoredVolumesWhenTheScreenOpens) {
  struct Case {
    bool stored;
    float music, sound;
  };
  // The first case stores nothing and expects the defaults, 0.2 for music and 1.0 for sound. The
  // last stores zeros, which must be kept as real values and not be mistaken for missing ones.
  for (Case c : {Case{false, 0.2f, 1.0f}, Case{true, 0.65f, 0.3f}, Case{true, 0.0f, 0.0f}}) {
    AudioWorld w;
    if (c.stored) {
      PrefStore::setFloat("MusicSensitivity", c.music);
      PrefStore::setFloat("SoundSensitivity", c.sound);
    }
    w.load(scene(managerObject(kMusic, kSounds) + "," + kSettings));
    w.frame();
    EXPECT_FLOAT_EQ(w.engine.world().find("Settings/Music")->getComponent<Slider>()->value(),
                    c.music);
    EXPECT_FLOAT_EQ(w.engine.world().find("Settings/Sound")->getComponent<Slider>()->value(),
                    c.sound);
    // The fallback of -1 would come back if the key were absent, so this also shows that the
    // defaults have been written to the store by now.
    EXPECT_FLOAT_EQ(PrefStore::getFloat("MusicSensitivity", -1), c.music);
    EXPECT_FLOAT_EQ(PrefStore::getFloat("SoundSensitivity", -1), c.sound);
  }
}

TEST_F(VolumeSettingsTest, MovingASliderStoresItAndSetsEveryChannelOfItsList) {
  load(scene(managerObject(kMusic, kSounds) + "," + kSettings));
  frame();
  slider("Music").setValue(0.7f);
  frame();
  EXPECT_FLOAT_EQ(PrefStore::getFloat("MusicSensitivity"), 0.7f);
  // Gameplay music is silent here, yet its channel must change too, so that it starts at the right
  // volume later.
  for (const Sound& music : manager().Music) {
    EXPECT_FLOAT_EQ(voice(music).volume, 0.7f) << music.name << ", playing or not";
  }
  EXPECT_FLOAT_EQ(voice(entry(manager().sounds, 0)).volume, 1.0f) << "sounds keep theirs";

  slider("Sound").setValue(0.9f);
  frame();
  EXPECT_FLOAT_EQ(PrefStore::getFloat("SoundSensitivity"), 0.9f);
  // In list order: click, claim and the two footsteps. The footstep ceiling of 0.4 holds for
  // slider moves as well, so 0.9 reaches only the first two.
  const std::vector<float> expected = {0.9f, 0.9f, 0.4f, 0.4f};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_FLOAT_EQ(voice(entry(manager().sounds, i)).volume, expected[i])
        << manager().sounds[i].name;
  }
  EXPECT_FLOAT_EQ(voice(entry(manager().Music, 0)).volume, 0.7f) << "music keeps its own";
}

TEST_F(VolumeSettingsTest, WithoutAManagerTheSlidersStillStoreTheVolumes) {
  load(scene(kSettings));
  // Covers the first frame as well as the slider moves, so an error during set-up without a
  // manager also fails the test.
  LogCapture log;
  frame();
  slider("Music").setValue(0.5f);
  slider("Sound").setValue(0.25f);
  frame();
  EXPECT_FLOAT_EQ(PrefStore::getFloat("MusicSensitivity"), 0.5f);
  EXPECT_FLOAT_EQ(PrefStore::getFloat("SoundSensitivity"), 0.25f);
  EXPECT_EQ(log.count(LogLevel::error), 0);
}

}  // namespace
}  // namespace curbside::testing
