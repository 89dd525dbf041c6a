// The preference component: first-run grant, defaults, adding and replacing setters, instance.
#include "game/progress/player_preferences.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <vector>

#include "engine/core/log.h"
#include "engine/scene/engine.h"
#include "engine/store/pref_store.h"
#include "game/progress/cash_balance.h"
#include "game/progress/progress_types.h"
#include "game/register_game_types.h"

namespace curbside {
namespace {

using P = playerPreferenceManagerScript;

// One row ties a store key to its setter and getter through member pointers, so a single loop can
// test them all. When adds is true the setter adds its argument to the stored value, otherwise it
// replaces it. defaultValue is what the getter returns while the key is missing.
struct IntKey {
  const char* key;
  void (P::*set)(int);
  int (P::*get)() const;
  bool adds;
  int defaultValue;
};
// Floats need a row type of their own because the value type is part of the member pointer's type,
// and the store reads and writes them through separate float calls.
struct FloatKey {
  const char* key;
  void (P::*set)(float);
  float (P::*get)() const;
  bool adds;
  float defaultValue;
};

// Three tests loop over this table, so a setter without a row here is missed by all of them.
// bulletpurchase and bulletpurchaseAK appear twice, because each has a replacing and an adding
// setter behind one getter. TotalLevelsInGame is the one row whose default is not 0.
const std::vector<IntKey> kIntKeys = {
    {"totalGolds", &P::SetTotalGolds, &P::GetTotalGolds, true, 0},
    {"totalbomb1_inhand", &P::SetTotalbomb1_InHand, &P::GetTotalbomb1_InHand, true, 0},
    {"c4bombinhand", &P::SetTotalc4_BombInHand, &P::GetTotalc4_BombInHand, true, 0},
    {"TotalLevelsInGame", &P::SetTotalLevelsInGame, &P::GetTotalLevelsInGame, false, 1},
    {"Level", &P::SetLevel, &P::GetLevel, true, 0},
    {"CurrentSelectedLevel", &P::SetCurrentSelectedLevel, &P::GetCurrentSelectedLevel, false, 0},
    {"AutoPlayLevels", &P::SetAutoPlayLevels, &P::GetAutoPlayLevels, false, 0},
    {"defaultSkin", &P::SetdefaultSkin, &P::GetdefaultSkin, false, 0},
    {"skin1", &P::Setskin1, &P::Getskin1, false, 0},
    {"skin2", &P::Setskin2, &P::Getskin2, false, 0},
    {"skin3", &P::Setskin3, &P::Getskin3, false, 0},
    {"skin4", &P::Setskin4, &P::Getskin4, false, 0},
    {"skin5", &P::Setskin5, &P::Getskin5, false, 0},
    {"skin6", &P::Setskin6, &P::Getskin6, false, 0},
    {"totalCash", &P::SetTotalCash, &P::GetTotalCash, true, 0},
    {"bulletpurchase", &P::Setbulletpurchases, &P::Getbulletpurchase, false, 0},
    {"bulletpurchase", &P::Setbulletpurchaseincrement, &P::Getbulletpurchase, true, 0},
    {"bulletpurchaseAK", &P::SetbulletpurchasesAK, &P::GetbulletpurchaseAK, false, 0},
    {"bulletpurchaseAK", &P::SetbulletpurchaseAKincrement, &P::GetbulletpurchaseAK, true, 0},
    {"RetryLevel", &P::SetRetryLevel, &P::GetRetryLevel, false, 0},
    {"RetryLevelCheck", &P::SetRetryLevelCheck, &P::GetRetryLevelCheck, false, 0},
    {"kill50", &P::Setkill50, &P::Getkill50, true, 0},
    {"kill100", &P::Setkill100, &P::Getkill100, true, 0},
    {"kill250", &P::Setkill250, &P::Getkill250, true, 0},
    {"playerDeath", &P::SetPlayerDeath, &P::GetPlayerDeath, true, 0},
    {"stealVehicle", &P::SetstealVehicle, &P::GetstealVehicle, true, 0},
    {"driveTaxi", &P::SetdriveTaxi, &P::GetdriveTaxi, true, 0},
    {"completeLevelfive", &P::SetcompleteLevelfive, &P::GetcompleteLevelfive, true, 0},
    {"completeAllpoints", &P::SetcompleteAllpoints, &P::GetcompleteAllpoints, true, 0},
    {"task1", &P::SetTask1, &P::GetTask1, true, 0},
    {"task2", &P::SetTask2, &P::GetTask2, true, 0},
    {"task3", &P::SetTask3, &P::GetTask3, true, 0},
    {"task4", &P::SetTask4, &P::GetTask4, true, 0},
    {"task5", &P::SetTask5, &P::GetTask5, true, 0},
    {"task6", &P::SetTask6, &P::GetTask6, true, 0},
    {"task7", &P::SetTask7, &P::GetTask7, true, 0},
    {"InputType", &P::setInput, &P::getInput, false, 0},
    {"TouchSensitivity", &P::setTouchSensitivity, &P::getTouchSensitivity, false, 0},
    {"GyroSensitivity", &P::setGyroSensitivity, &P::getGyroSensitivity, false, 0},
};
// slidevalue adds to what is stored, while the two sensitivity values are replaced.
const std::vector<FloatKey> kFloatKeys = {
    {"MusicSensitivity", &P::setMusicSensitivity, &P::getMusicSensitivity, false, 0.2f},
    {"SoundSensitivity", &P::setSoundSensitivity, &P::getSoundSensitivity, false, 1.0f},
    {"slidevalue", &P::SetSlideValue, &P::GetSlideValue, true, 0.0f},
};

class PlayerPreferences : public ::testing::Test {
 protected:
  void SetUp() override {
    // Scenes loaded from text name their components by type, so the types have to be registered
    // before a test loads one.
    registerProgressTypes();
    resetGameStatics();
  }
  // TearDown runs before the fixture's members are destroyed, so the statics are reset while the
  // engine still exists.
  void TearDown() override { resetGameStatics(); }
  // Tests read the store straight after this call without running a frame, so the grant and the
  // steering choice must happen while the component is being added.
  P& addPreferences(const char* name = "Preferences") {
    return GameObject::create(name).addComponent<P>();
  }
  Engine engine;
};

TEST_F(PlayerPreferences, FreshInstallGetsTheStartingBundleOnceAndNothingElse) {
  P& first = addPreferences();
  EXPECT_EQ(PrefStore::getInt("totalCash"), 1000);
  EXPECT_EQ(PrefStore::getInt("bulletpurchase"), 10);
  EXPECT_EQ(PrefStore::getInt("bulletpurchaseAK"), 20);
  EXPECT_EQ(PrefStore::getInt("key"), 1);
  // "totalCash" is spent nowhere, so the same grant goes to the balance the garage spends.
  EXPECT_EQ(PrefStore::getInt("PLAYER_CASH"), 1000);
  EXPECT_EQ(static_cast<int>(Solaris::PLAYER_CASH), 1000);
  // The three granted keys are skipped and every other key in the table must be absent: waking up
  // may not write defaults into the store.
  for (const IntKey& k : kIntKeys) {
    std::string key = k.key;
    if (key != "totalCash" && key != "bulletpurchase" && key != "bulletpurchaseAK") {
      EXPECT_FALSE(PrefStore::hasKey(key)) << key;
    }
  }
  for (const FloatKey& k : kFloatKeys) EXPECT_FALSE(PrefStore::hasKey(k.key)) << k.key;

  // A second component in the same scene leaves the first as instance and grants nothing more.
  P& second = addPreferences("More preferences");
  EXPECT_EQ(P::instance.get(), &first);
  EXPECT_NE(&second, &first);
  // A repeated grant would show here as 2000, because SetTotalCash adds.
  EXPECT_EQ(PrefStore::getInt("totalCash"), 1000);
  EXPECT_EQ(PrefStore::getInt("bulletpurchase"), 10);
  EXPECT_EQ(PrefStore::getInt("PLAYER_CASH"), 1000);
}

// The preference component is in the start-up scene, so it hands the stored steering to
// whoever drives.
TEST_F(PlayerPreferences, StoredSteeringModeIsAppliedWhenThePreferencesWake) {
  struct Case {
    std::optional<int> stored;
    bool wheel, warns;
  };
  // The applier lambda captures nothing, and it can still write to this variable because a static
  // local needs no capture. It is emptied before each case, so a result left from the previous
  // case cannot pass for a new one.
  static std::optional<bool> applied;
  setSteeringChoiceApplier([](bool wheel) { applied = wheel; });
  for (Case c : {Case{std::nullopt, true, false}, Case{0, false, false}, Case{1, true, false},
                 Case{7, true, true}, Case{-1, true, true}}) {
    // Removes the InputType of the previous case, without which a later case with no stored value
    // would read the old one.
    PrefStore::deleteAll();
    if (c.stored) PrefStore::setInt("InputType", *c.stored);
    applied.reset();
    LogCapture log;
    addPreferences();
    EXPECT_EQ(applied, c.wheel) << c.stored.value_or(-99);
    bool warned = false;
    // Only a warning that names InputType counts, so other lines logged while waking do not
    // disturb the result.
    for (const LogLine& line : log.lines())
      warned |= line.level == LogLevel::warning && line.text.find("InputType") != std::string::npos;
    EXPECT_EQ(warned, c.warns) << c.stored.value_or(-99);
  }
  // The applier outlives this test body unless it is removed, and components added later would go
  // on calling it.
  setSteeringChoiceApplier(nullptr);
}

TEST_F(PlayerPreferences, EitherGuardAloneBlocksTheGrant) {
  struct Case {
    int totalCash, key;
  };
  // Each case sets one guard and leaves the other at 0. The values -5 and 7 show that anything
  // other than 0 blocks the grant, not just a positive balance or a key of exactly 1.
  for (Case c : {Case{250, 0}, Case{-5, 0}, Case{0, 1}, Case{0, 7}}) {
    PrefStore::deleteAll();
    PrefStore::setInt("totalCash", c.totalCash);
    PrefStore::setInt("key", c.key);
    PrefStore::setInt("PLAYER_CASH", 300);
    // The store was written directly, behind the balance's back. Reloading brings the value held
    // in memory to 300 as well, so the check below does not depend on an older one.
    Solaris::PLAYER_CASH.reload();
    addPreferences();
    EXPECT_EQ(PrefStore::getInt("PLAYER_CASH"), 300) << "no grant to the balance either";
    EXPECT_EQ(PrefStore::getInt("totalCash"), c.totalCash) << c.totalCash << "/" << c.key;
    EXPECT_EQ(PrefStore::getInt("key"), c.key);
    EXPECT_FALSE(PrefStore::hasKey("bulletpurchase"));
    EXPECT_FALSE(PrefStore::hasKey("bulletpurchaseAK"));
  }
}

TEST_F(PlayerPreferences, UnsetKeysReadAsTheirDefaults) {
  P& prefs = addPreferences();
  PrefStore::deleteAll();  // undo the grant: only defaults remain
  for (const IntKey& k : kIntKeys) EXPECT_EQ((prefs.*k.get)(), k.defaultValue) << k.key;
  for (const FloatKey& k : kFloatKeys) EXPECT_FLOAT_EQ((prefs.*k.get)(), k.defaultValue) << k.key;
}

TEST_F(PlayerPreferences, SettersAddOrReplaceUnderTheirKeyAndType) {
  P& prefs = addPreferences();
  for (const IntKey& k : kIntKeys) {
    // Starting from 200, an argument of -300 tells the two kinds of setter apart: adding gives
    // -100, replacing gives -300. Both results are negative, so a setter that clamped at 0 would
    // fail too.
    PrefStore::setInt(k.key, 200);
    (prefs.*k.set)(-300);
    int expected = k.adds ? -100 : -300;
    EXPECT_EQ((prefs.*k.get)(), expected) << k.key;
    EXPECT_EQ(PrefStore::getInt(k.key), expected) << k.key << " is stored as an int";
  }
  for (const FloatKey& k : kFloatKeys) {
    // 0.5, 0.25 and their sum 0.75 are exact in binary, so rounding plays no part in the result.
    PrefStore::setFloat(k.key, 0.5f);
    (prefs.*k.set)(0.25f);
    float expected = k.adds ? 0.75f : 0.25f;
    EXPECT_FLOAT_EQ((prefs.*k.get)(), expected) << k.key;
    EXPECT_FLOAT_EQ(PrefStore::getFloat(k.key), expected) << k.key << " is stored as a float";
  }
  // Adding from nothing starts at 0; nothing clamps, and 32-bit counters wrap.
  PrefStore::deleteKey("kill50");
  prefs.Setkill50(-3);
  EXPECT_EQ(prefs.Getkill50(), -3);
  // INT_MAX plus 1 has to come out as INT_MIN. Signed overflow is undefined in C++, so the setter
  // cannot get this result reliably from a plain int addition.
  PrefStore::setInt("totalGolds", INT_MAX);
  prefs.SetTotalGolds(1);
  EXPECT_EQ(prefs.GetTotalGolds(), INT_MIN);
}

TEST_F(PlayerPreferences, ANewSceneHandsInstanceToItsOwnComponent) {
  const char* scene = R"({"objects": [{"name": "Prefs",
      "components": [{"type": "playerPreferenceManagerScript"}]}]})";
  ASSERT_TRUE(engine.scenes().loadFromText(scene, "First"));
  ASSERT_TRUE(P::instance);
  // Within one scene the first component stays the instance. Across a load the old component must
  // therefore no longer hold that place when the new one wakes, or instance would not lead to the
  // second scene.
  ASSERT_TRUE(engine.scenes().loadFromText(scene, "Second"));
  ASSERT_TRUE(P::instance);
  EXPECT_EQ(P::instance->gameObject().scene()->name(), "Second");
  // The second component finds the grant already made in the store, so the total stays at 1000
  // across the load.
  EXPECT_EQ(PrefStore::getInt("totalCash"), 1000);
}

}  // namespace
}  // namespace curbside
