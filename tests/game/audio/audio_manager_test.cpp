// The audio manager: channels per entry, play and stop by name at the stored volumes, unknown
// names, the footstep ceiling, one manager for the whole run, and the first-run bomb seeding.
#include "game/audio/audio_manager.h"

#include <set>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/store/pref_store.h"
#include "tests/game/audio/audio_fixture.h"

namespace curbside::testing {
namespace {

using Entries = std::vector<Sound>;

// Loads small scenes built by the fixture, lets a frame run so the manager sets up its channels,
// then calls the manager by entry name and reads the outcome from the recording backend's voices.
// Expected volumes come from the preference store, so a test that needs other values writes them
// before it loads its scene. Tests written as tables build a new AudioWorld for each case, while
// the others share one world per test. Warnings are checked through a LogCapture opened just
// before the step under test, which keeps set-up messages out of the counts.
class AudioManagerTest : public AudioTest {};

TEST_F(AudioManagerTest, EntriesPlayAndStopByNameOnTheirOwnChannelsAtTheStoredVolumes) {
  load(scene(managerObject(kMusic, kSounds)));
  frame();
  AudioManager& m = manager();
  // Two music entries and four sounds make six, so entries that share the clip "step" still get a
  // channel each.
  EXPECT_EQ(m.gameObject().getComponents<AudioSource>().size(), 6u) << "one channel per entry";

  const VoiceRecord& menu = voice(entry(m.Music, 0));
  EXPECT_TRUE(menu.playing) << "music set to play on awake starts at set-up";
  EXPECT_EQ(menu.clipName, "menu");
  EXPECT_TRUE(menu.loop);
  EXPECT_FLOAT_EQ(menu.volume, 0.2f) << "the stored music volume replaces the entry's";
  EXPECT_FALSE(voice(entry(m.Music, 1)).playing);
  const VoiceRecord& click = voice(entry(m.sounds, 0));
  EXPECT_FALSE(click.playing) << "sounds wait to be asked";
  // The entry asks for 0.5, but the stored sound volume of 1.0 takes its place. The pitch has no
  // stored counterpart and stays at the entry's 1.2.
  EXPECT_FLOAT_EQ(click.volume, 1.0f);
  EXPECT_FLOAT_EQ(click.pitch, 1.2f);

  m.PlaySound("ClaimButtonSound");
  m.PlayMusic("GamePlayMusic");
  m.StopMusic("MainMenuMusic");
  EXPECT_TRUE(voice(entry(m.sounds, 1)).playing);
  EXPECT_TRUE(voice(entry(m.Music, 1)).playing);
  EXPECT_FALSE(voice(entry(m.Music, 0)).playing);
  m.StopSound("ClaimButtonSound");
  EXPECT_FALSE(voice(entry(m.sounds, 1)).playing);
  m.StopSound("ClaimButtonSound");
  // Two stops were requested, but the voice counts one, because the second found the entry already
  // silent.
  EXPECT_EQ(voice(entry(m.sounds, 1)).stopCount, 1) << "stopping a silent entry does nothing";
}

TEST_F(AudioManagerTest, UnknownNamesWarnWithTheExactTextAndTouchNoChannel) {
  load(scene(managerObject(kMusic, kSounds)));
  frame();
  struct Case {
    void (AudioManager::*request)(const std::string&);
    const char* name;
    const char* warning;
  };
  // Besides plain unknown names, the table holds two near misses: lookup is case-sensitive, and a
  // name from the sounds list is not found through the music calls.
  for (const Case& c :
       {Case{&AudioManager::PlayMusic, "Nope", "Music: Nope not found!"},
        Case{&AudioManager::StopMusic, "Nope", "Music: Nope not found!"},
        Case{&AudioManager::PlaySound, "Nope", "Sound: Nope not found!"},
        Case{&AudioManager::StopSound, "Nope", "Sound: Nope not found!"},
        Case{&AudioManager::PlaySound, "buttonclicksound", "Sound: buttonclicksound not found!"},
        Case{&AudioManager::PlayMusic, "ButtonClickSound", "Music: ButtonClickSound not found!"}}) {
    // A new capture for each case, so exactly one line is expected every time, however many cases
    // ran before.
    LogCapture log;
    (manager().*c.request)(c.name);
    ASSERT_EQ(log.lines().size(), 1u) << c.warning;
    EXPECT_EQ(log.lines()[0].level, LogLevel::warning);
    EXPECT_EQ(log.lines()[0].text, c.warning);
    for (const Entries* list : {&manager().Music, &manager().sounds}) {
      for (const Sound& e : *list) {
        const VoiceRecord& v = voice(e);
        // Plays and stops are added together so that a stray call of either kind shows. Only
        // MainMenuMusic has a count, the single start it made on awake.
        EXPECT_EQ(v.playCount + v.stopCount, e.name == "MainMenuMusic" ? 1 : 0) << e.name;
      }
    }
  }
}

// Lookup by name settles on the first match in list order, so the second "Hit" stays unreachable
// for both play and stop.
TEST_F(AudioManagerTest, TheFirstOfTwoSameNamedEntriesIsTheOnlyOneEverUsed) {
  load(scene(managerObject(R"([])", R"([{"name": "Hit", "audioClip": "alarm"},
                                         {"name": "Hit", "audioClip": "thud"}])")));
  frame();
  manager().PlaySound("Hit");
  manager().PlaySound("Hit");
  manager().StopSound("Hit");
  EXPECT_EQ(voice(entry(manager().sounds, 0)).playCount, 2);
  // The second play restarted a sounding voice without counting as a stop, so one StopSound leaves
  // the count at 1.
  EXPECT_EQ(voice(entry(manager().sounds, 0)).stopCount, 1);
  EXPECT_EQ(voice(entry(manager().sounds, 1)).playCount, 0);
  EXPECT_EQ(voice(entry(manager().sounds, 1)).stopCount, 0);
}

TEST_F(AudioManagerTest, PlayingAnEntryThatIsPlayingStartsItAgainFromTheBeginning) {
  load(scene(managerObject(kMusic, kSounds)));
  frame();
  manager().PlaySound("ClaimButtonSound");
  frame(30);
  const VoiceRecord& claim = voice(entry(manager().sounds, 1));
  // Thirty frames at sixty a second reach the middle of the one-second clip, so the clip is still
  // playing when it is asked for again.
  ASSERT_NEAR(claim.position, 0.5, 1e-3);
  manager().PlaySound("ClaimButtonSound");
  // No frame runs between the second play and this check, so the rewind has to happen inside
  // PlaySound itself.
  EXPECT_EQ(claim.position, 0.0);
  EXPECT_TRUE(claim.playing);
  EXPECT_EQ(claim.playCount, 2);
}

// Entries 2 and 3 are the footsteps, and their volume is the smaller of the stored value and 0.4:
// 1.0 gives 0.4, while 0.3 stays 0.3. The other sounds take the stored value uncapped.
TEST(AudioManagerVolumes, FootstepChannelsStayAtOrUnderFourTenths) {
  struct Case {
    float stored, footsteps;
  };
  for (Case c : {Case{0.3f, 0.3f}, Case{0.4f, 0.4f}, Case{1.0f, 0.4f}, Case{0.0f, 0.0f}}) {
    AudioWorld w;
    PrefStore::setFloat("SoundSensitivity", c.stored);
    w.load(scene(managerObject(kMusic, kSounds)));
    // Opened after the load and before the first frame, because the ceiling's log lines are
    // written during that frame.
    LogCapture log;
    w.frame();
    const Entries& sounds = w.manager().sounds;
    EXPECT_FLOAT_EQ(w.voice(w.entry(sounds, 0)).volume, c.stored) << "stored " << c.stored;
    EXPECT_FLOAT_EQ(w.voice(w.entry(sounds, 1)).volume, c.stored) << "stored " << c.stored;
    EXPECT_FLOAT_EQ(w.voice(w.entry(sounds, 2)).volume, c.footsteps) << "stored " << c.stored;
    EXPECT_FLOAT_EQ(w.voice(w.entry(sounds, 3)).volume, c.footsteps) << "stored " << c.stored;
    // The bound is inclusive: a stored 0.4 logs the line too, although its volume does not change.
    const bool capped = c.stored >= 0.4f;
    EXPECT_EQ(log.contains("s.source.volume LeftFootStepSound"), capped) << c.stored;
    EXPECT_EQ(log.contains("s.source.volume RightFootStepSound"), capped) << c.stored;
  }
}

TEST_F(AudioManagerTest, RandomEntriesPickEachPlayFromTheirList) {
  // A fixed seed makes the thirty picks below repeat from run to run, so the test cannot fail by
  // chance.
  Random::seed(7);
  load(scene(managerObject(R"([])", R"([
      {"name": "Hurdle", "audioClip": "thud", "playRandom": true,
       "audioClipsForRandomPlay": ["alarm", "pickup", "claim"]},
      {"name": "Empty", "audioClip": "thud", "playRandom": true}])")));
  frame();
  std::set<std::string> heard;
  for (int i = 0; i < 30; ++i) {
    manager().PlaySound("Hurdle");
    heard.insert(voice(entry(manager().sounds, 0)).clipName);
  }
  // The entry's own clip "thud" must be absent: with a list to pick from, it is never played.
  EXPECT_EQ(heard, (std::set<std::string>{"alarm", "pickup", "claim"}));

  // A random entry with nothing to pick from plays its own clip rather than failing.
  LogCapture log;
  manager().PlaySound("Empty");
  EXPECT_TRUE(voice(entry(manager().sounds, 1)).playing);
  EXPECT_EQ(voice(entry(manager().sounds, 1)).clipName, "thud");
  EXPECT_EQ(log.count(LogLevel::warning), 1);
}

TEST_F(AudioManagerTest, TheFirstManagerLivesOnAndLaterCopiesRemoveThemselves) {
  load(scene(managerObject(kMusic, kSounds)), 2, "startMenu");
  frame();
  // Compared by id: a new manager could be made where a destroyed one was.
  const ObjectId first = manager().id();
  // The id is kept rather than a record, so that a later lookup can return null if the channel has
  // been removed.
  const VoiceId menuVoice = entry(manager().Music, 0).source->voice();
  frame(30);

  // A copy with other entries, beside other content, in the next scene and back in the first.
  const std::string copy =
      scene(managerObject(R"([{"name": "MainMenuMusic", "audioClip": "gameplay",
                                "playOnAwake": true}])",
                          "[]") +
            R"(, {"name": "Menu"})");
  // Index 3 stands for the next scene and 2 for the return to the first one. Both loads bring a
  // copy that must go while the first manager stays.
  for (int index : {3, 2}) {
    load(copy, index, "Menu");
    frame();
    EXPECT_EQ(manager().id(), first);
    EXPECT_EQ(engine.world().findObjectsOfType<AudioManager>().size(), 1u);
    // Only the copy removes itself; the object that came beside it in the same scene stays.
    EXPECT_NE(engine.world().find("Menu"), nullptr);
    EXPECT_EQ(manager().gameObject().getComponents<AudioSource>().size(), 6u);
  }
  EXPECT_EQ(recorder->voiceCount(), 6u) << "no channel was added by the copies";
  const VoiceRecord* menu = recorder->voice(menuVoice);
  ASSERT_NE(menu, nullptr) << "the first manager's channels are gone";
  EXPECT_EQ(menu->playCount, 1) << "music set to play on awake begins once";
  EXPECT_TRUE(menu->playing);
  // The copy's entry of the same name uses the clip "gameplay", so "menu" proves the first
  // manager's entry was not replaced.
  EXPECT_EQ(menu->clipName, "menu");
  // About 33 frames have run, which is 0.55 seconds. A restart at either load would leave no more
  // than two frames, about 0.03.
  EXPECT_GT(menu->position, 0.5) << "it played on through the scene loads";
}

// The grant is added to the stored counts rather than replacing them: 3 becomes 13, and -2 becomes
// 3 with no clamping at zero. A stored FirstTime of 1 leaves both counts alone.
TEST(AudioManagerFirstRun, AddsTenSimpleAndFiveC4BombsOnce) {
  struct Case {
    const char* what;
    bool firstTimeStored;
    int simpleBefore, c4Before;
    bool preferenceComponent;
    int simpleAfter, c4After;
  };
  for (Case c : {Case{"fresh install", false, 0, 0, false, 10, 5},
                 Case{"fresh install with the preference component", false, 0, 0, true, 10, 5},
                 Case{"counts already stored", false, 3, -2, false, 13, 3},
                 Case{"a later run", true, 3, 2, true, 3, 2}}) {
    AudioWorld w;
    if (c.firstTimeStored) PrefStore::setInt("FirstTime", 1);
    PrefStore::setInt("totalbomb1_inhand", c.simpleBefore);
    PrefStore::setInt("c4bombinhand", c.c4Before);
    std::string objects = managerObject(kMusic, kSounds);
    // With both components in the scene the totals must still be 10 and 5, so the pair may add the
    // grant only once between them.
    if (c.preferenceComponent)
      objects = R"({"name": "Prefs", "components": [{"type": "playerPreferenceManagerScript"}]},)" +
                objects;
    w.load(scene(objects));
    // Several frames run so that a grant repeated per frame would show in the counts.
    w.frame(3);
    EXPECT_EQ(PrefStore::getInt("FirstTime"), 1) << c.what;
    EXPECT_EQ(PrefStore::getInt("totalbomb1_inhand"), c.simpleAfter) << c.what;
    EXPECT_EQ(PrefStore::getInt("c4bombinhand"), c.c4After) << c.what;
  }
}

}  // namespace
}  // namespace curbside::testing
