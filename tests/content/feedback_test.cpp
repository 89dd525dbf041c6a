// What the gameplay scene shows and plays back as the car is driven: knocks, the countdown
// while the objective is open, and the HUD's pieces that only some levels need.
#include <gtest/gtest.h>

#include "engine/audio/audio_system.h"
#include "engine/audio/recording_backend.h"
#include "engine/platform/application.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "game/gameplay/autopilot.h"
#include "game/gameplay/level_table.h"
#include "game/gameplay/level_timer.h"
#include "game/vehicle/controls_reveal.h"
#include "game/vehicle/driving_feedback.h"
#include "tests/content/content_fixture.h"

namespace curbside {
namespace {

class Feedback : public testing::ContentTest {
 protected:
  Engine& launchAt(int level) {
    Engine& engine = launch();
    EXPECT_TRUE(startAtLevel(engine, level));
    return engine;
  }
  // The recording backend's record of the voice a source plays on, or null.
  const VoiceRecord* voiceOf(const std::string& path) {
    GameObject* object = engine().world().find(path);
    AudioSource* source = object ? object->getComponent<AudioSource>() : nullptr;
    auto* system = engine().findSystem<AudioSystem>();
    auto* backend = system ? dynamic_cast<RecordingAudioBackend*>(&system->backend()) : nullptr;
    return source && backend ? backend->voice(source->voice()) : nullptr;
  }
  Engine& engine() { return Engine::current(); }
};

constexpr char kStart[] = R"({"wait": 0.3}
{"tap": "Canvas/Objective/Box/Close"}
)";

TEST_F(Feedback, DrivingIntoTheEndWallPlaysTheImpactSound) {
  // Level 2 runs straight up to a wall where the road turns right.
  launchAt(2);
  ASSERT_EQ(play(std::string(kStart) + R"({"frames": 2})"), "");
  const VoiceRecord* before = voiceOf("Feedback/Impact");
  EXPECT_EQ(before ? before->playCount : 0, 0) << "nothing was hit yet";
  // Sparks fly as it hits.
  ASSERT_EQ(play(R"({"key_down": "UpArrow"}
{"until_active": "Feedback/Sparks/Piece", "timeout": 7}
{"key_up": "UpArrow"})"),
            "");
  auto* feedback = engine().world().findObjectOfType<DrivingFeedback>();
  ASSERT_NE(feedback, nullptr);
  EXPECT_GE(feedback->impactCount(), 1);
  const VoiceRecord* impact = voiceOf("Feedback/Impact");
  ASSERT_NE(impact, nullptr) << "the impact sound never reached the backend";
  EXPECT_EQ(impact->clipName, "impact");
  EXPECT_GE(impact->playCount, 1);
}

// Level 4's barrier stands straight ahead. Run into hard, the car's own handler buzzes for the
// barrier in the same step as the knock; nudged, the car rocks back onto the lifting arm and
// touches it again. Either way one bump is one buzz and one sound, louder and with bigger sparks
// the harder it hit.
TEST_F(Feedback, OneBumpIntoABarrierBuzzesOnceAndSoundsAsHardAsItHit) {
  struct Case {
    const char* bump;
    int upFrames;  // Up held from the start, then the car rolls on
  };
  std::vector<float> volumes, sparks;
  for (Case c : {Case{"hard", 200}, Case{"gentle", 70}}) {
    SCOPED_TRACE(c.bump);
    launchAt(4);
    ASSERT_EQ(play(std::string(kStart) + R"({"frames": 2})"), "");
    const int vibrations = Application::vibrationCount();
    ASSERT_EQ(play(R"({"keys": ["UpArrow"], "frames": )" + std::to_string(c.upFrames) +
                   "}\n{\"frames\": 300}"),
              "");
    auto* feedback = engine().world().findObjectOfType<DrivingFeedback>();
    ASSERT_NE(feedback, nullptr);
    EXPECT_EQ(feedback->impactCount(), 1);
    EXPECT_EQ(Application::vibrationCount() - vibrations, 1);
    const VoiceRecord* impact = voiceOf("Feedback/Impact");
    ASSERT_NE(impact, nullptr) << "the bump was not heard";
    EXPECT_EQ(impact->playCount, 1);
    volumes.push_back(impact->volume);
    sparks.push_back(feedback->sparks->size);
  }
  ASSERT_EQ(volumes.size(), 2u);
  EXPECT_GT(volumes[0], volumes[1] + 0.3f) << "a hard knock sounds louder than a nudge";
  EXPECT_GT(sparks[0], sparks[1] * 1.3f) << "and throws bigger sparks";
}

// Parking throws one burst of confetti over the bay with one chime, however long the car stays.
TEST_F(Feedback, ParkingBurstsConfettiWithOneChime) {
  launchAt(1);
  engine().findSystem<Autopilot>()->engage(true, Autopilot::Controls::analog);
  ASSERT_EQ(play(R"({"until_active": "Confetti", "timeout": 90}
{"frames": 2})"),
            "");
  GameObject* confetti = engine().world().find("Confetti");
  ASSERT_NE(confetti, nullptr) << "no burst on success";
  auto* burst = confetti->getComponent<ParticleBurst>();
  ASSERT_NE(burst, nullptr);
  EXPECT_GT(burst->liveCount(), 0);
  ASSERT_EQ(play(R"({"frames": 300})"), "");
  const VoiceRecord* chime = voiceOf("Confetti");
  ASSERT_NE(chime, nullptr) << "the chime never reached the backend";
  EXPECT_EQ(chime->clipName, "chime");
  EXPECT_EQ(chime->playCount, 1);
}

TEST_F(Feedback, TheEngineRisesWithSpeedAndTyresSquealUnderHardBraking) {
  launchAt(1);
  ASSERT_EQ(play(std::string(kStart) + R"({"frames": 10})"), "");
  const VoiceRecord* idle = voiceOf("Engine");
  ASSERT_NE(idle, nullptr);
  EXPECT_TRUE(idle->playing);
  const float idlePitch = idle->pitch;
  ASSERT_EQ(play(R"({"key": "UpArrow", "hold": 2.5})"), "");
  EXPECT_GT(voiceOf("Engine")->pitch, idlePitch + 0.3f);
  const VoiceRecord* squeal = voiceOf("Feedback/Squeal");
  EXPECT_EQ(squeal ? squeal->playCount : 0, 0) << "no squeal driving straight";
  ASSERT_EQ(play(R"({"key": "DownArrow", "hold": 0.5})"), "");
  squeal = voiceOf("Feedback/Squeal");
  ASSERT_NE(squeal, nullptr);
  EXPECT_GE(squeal->playCount, 1);
}

TEST_F(Feedback, ThePausedGameHoldsItsEngineNote) {
  launchAt(1);
  ASSERT_EQ(play(std::string(kStart) + R"({"keys": ["UpArrow"], "hold": 1.0}
{"key": "Escape"}
{"frames": 5})"),
            "");
  ASSERT_NE(voiceOf("Engine"), nullptr);
  EXPECT_TRUE(voiceOf("Engine")->paused) << "the engine hums on under the pause panel";
  ASSERT_EQ(play(R"({"key": "Escape"}
{"frames": 5})"),
            "");
  EXPECT_TRUE(voiceOf("Engine")->playing) << "and comes back with the game";
}

TEST_F(Feedback, TheCountdownShowsTheLevelsLimitWhileTheObjectiveIsOpen) {
  for (int level : {1, 3, 10}) {
    SCOPED_TRACE(level);
    launchAt(level);
    ASSERT_EQ(play(R"({"until_active": "Canvas/Objective/Box/Close", "timeout": 3}
{"frames": 30})"),
              "");
    const nlohmann::json state = dump();
    auto* table = engine().assets().find<LevelTable>("courses");
    ASSERT_NE(table, nullptr);
    const int limit = table->summaries().at(static_cast<std::size_t>(level - 1)).timeLimit;
    char expected[16];
    std::snprintf(expected, sizeof expected, "00:%02d:%02d", limit / 60, limit % 60);
    EXPECT_EQ(state["texts"]["Canvas/Hud/Countdown"], expected);
  }
}

TEST_F(Feedback, TheHealthBarShowsOnlyWhereAHazardIs) {
  struct Case {
    int level;
    bool hazard;
  };
  for (Case c : {Case{1, false}, Case{6, true}}) {
    launchAt(c.level);
    ASSERT_EQ(play(R"({"frames": 5})"), "");
    const nlohmann::json state = dump();
    bool shown = false;
    for (const auto& path : state["active"]) shown = shown || path == "Canvas/Hud/HazardBar";
    EXPECT_EQ(shown, c.hazard) << "level " << c.level;
    EXPECT_NE(engine().world().find("Canvas/Hud/Countdown"), nullptr) << "the HUD is up";
    if (!c.hazard) continue;
    // Level 6's red patch lies straight ahead: the bar drains and flashes while it does.
    Image* fill = engine().world().find("Canvas/Hud/HazardBar/Fill")->getComponent<Image>();
    const Color normal = fill->color;
    ASSERT_EQ(play(std::string(kStart) + R"({"key": "UpArrow", "hold": 1.9}
{"key": "DownArrow", "hold": 0.8})"),
              "");
    EXPECT_LT(fill->fillAmount(), 1.0f);
    EXPECT_NE(fill->color, normal) << "flashing while it drains";
  }
}

TEST_F(Feedback, TokensCountUpAndTheLastSecondsTurnRedAndTick) {
  // Level 4 has a token on the road ahead, past the barrier.
  launchAt(4);
  ASSERT_EQ(play(std::string(kStart) + R"({"frames": 2})"), "");
  EXPECT_EQ(dump()["texts"]["Canvas/Hud/Tokens"], "Tokens 0/1");
  ASSERT_EQ(play(R"({"key": "UpArrow", "hold": 4.0}
{"until_text": ["Canvas/Hud/TokenPopup", "+1"], "timeout": 4})"),
            "");
  EXPECT_EQ(dump()["texts"]["Canvas/Hud/Tokens"], "Tokens 1/1");

  Text* countdown = engine().world().find("Canvas/Hud/Countdown")->getComponent<Text>();
  const Color normal = countdown->color;
  TimeManager::maxTime = 12;
  ASSERT_EQ(play(R"({"wait": 0.1})"), "");
  EXPECT_EQ(countdown->color, normal);
  const VoiceRecord* early = voiceOf("HudFeedback/Tick");
  EXPECT_EQ(early ? early->playCount : 0, 0) << "no tick before the last ten seconds";
  ASSERT_EQ(play(R"({"frames": 200})"), "");
  EXPECT_NE(countdown->color, normal);
  const VoiceRecord* tick = voiceOf("HudFeedback/Tick");
  ASSERT_NE(tick, nullptr);
  EXPECT_GE(tick->playCount, 2) << "a tick for each second";
  EXPECT_LE(tick->playCount, 2 + 1);
}

// The on-screen controls wait for a finger on a desktop, unless the settings ask for them.
TEST_F(Feedback, TheOnScreenControlsShowOnlyWhenTheSettingAsks) {
  const auto controlsAlpha = [this] {
    GameObject* controls = engine().world().find("Canvas/Controls");
    CanvasGroup* group = controls ? controls->getComponent<CanvasGroup>() : nullptr;
    return group ? group->alpha : -1.0f;
  };
  launchAt(1);
  ASSERT_EQ(play(std::string(kStart) + R"({"frames": 3})"), "");
  EXPECT_EQ(controlsAlpha(), 0.0f) << "hidden without a touch";

  launch(true);
  ASSERT_TRUE(loadNow("MainMenu"));
  ASSERT_EQ(play(R"({"frames": 2}
{"tap_label": "Settings"}
{"frames": 2}
{"tap": "Canvas/SettingsPanel/ControlsSetting"}
{"frames": 2})"),
            "");
  EXPECT_EQ(engine().prefs().getInt(OnScreenControlsReveal::kAlwaysKey, -1), 1);
  ASSERT_TRUE(startAtLevel(engine(), 1));
  ASSERT_EQ(play(std::string(kStart) + R"({"frames": 3})"), "");
  EXPECT_EQ(controlsAlpha(), 1.0f) << "shown always once the setting is on";
}

}  // namespace
}  // namespace curbside
