// Every scene of the build list loads cleanly, and the start of the game plays through by script.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/game_runtime.h"
#include "app/script_runner.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/scene/engine.h"
#include "game/services/house_ads.h"
#include "tests/content/content_fixture.h"

namespace curbside {
namespace {

namespace fs = std::filesystem;

using Content = testing::ContentTest;

// The index passed to loadNow is the scene's position in the build list, so the loop loads each
// listed scene in order within one launch.
TEST_F(Content, EverySceneOfTheBuildListLoadsWithoutErrors) {
  Engine& engine = launch();
  ASSERT_GT(engine.scenes().buildList().size(), 0);
  for (int i = 0; i < engine.scenes().buildList().size(); ++i) {
    // A fresh capture for each scene ties an error line to the scene whose load logged it.
    LogCapture log;
    EXPECT_TRUE(engine.scenes().loadNow(i)) << engine.scenes().buildList().at(i)->name;
    for (const LogLine& line : log.lines())
      EXPECT_NE(line.level, LogLevel::error)
          << engine.scenes().buildList().at(i)->name << ": " << line.text;
  }
}

// The play helper returns an empty string when the script ran to its end, so comparing with ""
// prints the script's failure text when a step times out.
TEST_F(Content, FirstLaunchAsksForConsentThenReachesTheMainMenuAndLaterLaunchesSkipTheQuestion) {
  Engine& first = launch();
  ASSERT_TRUE(first.scenes().loadNow(0));
  EXPECT_EQ(play(R"({"until_active": "Canvas/Consent/Dialog", "timeout": 1}
{"tap_label": "Yes"}
{"until_scene": "Splash", "timeout": 1}
{"until_scene": "startMenu", "timeout": 5}
{"until_scene": "MainMenu", "timeout": 6})"),
            "");
  // The fallback of -1 keeps a consent that was never stored apart from a stored 0.
  EXPECT_EQ(first.prefs().getInt(HouseAds::kConsentKey, -1), 1);
  // The first run's grants, as a state dump shows them.
  nlohmann::json prefs = ScriptRunner::dumpState(first, scriptDriverFor(first))["prefs"];
  for (auto [key, value] : {std::pair<const char*, int>{"totalCash", 1000},
                            {"bulletpurchase", 10},
                            {"bulletpurchaseAK", 20},
                            {"key", 1},
                            {"FirstTime", 1},
                            {"totalbomb1_inhand", 10},
                            {"c4bombinhand", 5}}) {
    // A grant missing from the dump reads as -1, which matches none of the expected amounts.
    EXPECT_EQ(prefs.value(key, -1), value) << key;
  }
  GameObject* music = first.world().find("musicmanager");
  ASSERT_NE(music, nullptr) << "the menu music lives on into the main menu";
  EXPECT_TRUE(music->getComponent<AudioSource>()->isPlaying());
  first.shutdown();
  // Whatever the event log holds is one JSON object per line.
  std::ifstream events(dataDir_ / "analytics.jsonl");
  // With exceptions switched off, a malformed line parses to a discarded value, which is not an
  // object, so the check fails and shows the line.
  for (std::string line; std::getline(events, line);) {
    EXPECT_TRUE(nlohmann::json::parse(line, nullptr, false).is_object()) << line;
  }

  Engine& second = launch(/*keepData=*/true);
  ASSERT_TRUE(second.scenes().loadNow(0));
  // No tap is scripted here, so a dialog waiting for an answer would run into the 0.2 s timeout.
  EXPECT_EQ(play(R"({"frames": 1}
{"until_scene": "Splash", "timeout": 0.2})"),
            "");
}

}  // namespace
}  // namespace curbside
