// The shared constants that other code depends on by value.
#include "game/progress/global_strings.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "engine/scene/engine.h"
#include "engine/store/pref_store.h"
#include "game/progress/player_preferences.h"

namespace curbside {
namespace {

using G = GlobalStringsContainer;

// Pins constants whose exact values matter to other code: a preference key, sound entry names,
// animator ids and a device id's format.
TEST(GlobalStrings, LevelPrefIsTheStoredLevelKey) {
  Engine engine;
  auto& prefs = GameObject::create("Prefs").addComponent<playerPreferenceManagerScript>();
  prefs.SetLevel(4);
  EXPECT_EQ(PrefStore::getInt(G::levelPref), 4);
  // The static pointer would outlive this test's engine and its component, so it is cleared before
  // both go.
  playerPreferenceManagerScript::instance = nullptr;
}

TEST(GlobalStrings, SevenSoundConstantsNameAnotherEntry) {
  struct Case {
    std::string value, entry;
  };
  // The right-hand names are written out because they can't be derived from the constants' names:
  // RADIOCLIPSound holds "RadioSoundSound".
  for (const Case& c :
       {Case{G::TransformationSound, "Transformation"}, Case{G::checkPointSound, "CheckPoint"},
        Case{G::RADIOCLIPSound, "RadioSoundSound"}, Case{G::OPENDOORSound, "OpenDoorSound"},
        Case{G::CLOSEDOORSound, "CloseDoorSound"}, Case{G::PRESSURESound, "PressureSound"},
        Case{G::CutCCTvLaserSound, "CutCCTLaserSound"}}) {
    EXPECT_EQ(c.value, c.entry);
  }
}

TEST(GlobalStrings, AnimatorIdsAreDistinct) {
  // A set drops duplicates, so two constants sharing an id would leave fewer than six.
  std::set<int> ids = {G::MOVEMENT_FLOAT,        G::ACCELERATIONFLOAT,  G::CHANGINGGEARBOOL,
                       G::WHEELIEANIMATORSTRING, G::DEADANIMATORSTRING, G::LOADINGANIMATORSTRING};
  EXPECT_EQ(ids.size(), 6u);
}

TEST(GlobalStrings, TestDeviceIdIsThirtyTwoUpperCaseHexDigits) {
  std::string id = G::TESTDEVICEID;
  ASSERT_EQ(id.size(), 32u);
  for (char c : id) EXPECT_TRUE(std::isdigit(c) || (c >= 'A' && c <= 'F')) << c;
}

}  // namespace
}  // namespace curbside
