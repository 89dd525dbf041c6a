// The game's shared names and numbers: scene names, tags, animator ids, key names, ad slots,
// tuning numbers and the names of every music and sound entry.
#pragma once

#include "engine/anim/animator.h"

namespace curbside {

// Values never change. Texts are fixed at compile time as character arrays, so they pass as
// std::string and std::string_view alike and no reader can see them unset; the animator ids are
// computed as the program starts, so they always match the ids the engine's Animator uses.
class GlobalStringsContainer {
 public:
  // There are only static members, so no object of this class is ever needed; deleting the
  // constructor turns an attempt to create one into a compile error.
  GlobalStringsContainer() = delete;

  struct USERPROPERTIES {
    static constexpr char USERCOUNTRY[] = "user_country";
  };

  // Unlike the RATEUS_PREF text below, this one and the next are fixed switches, not the names of
  // stored keys.
  static constexpr bool SimpleBombTutorial_PREF = false;
  static constexpr bool c4BombTutorial_PREF = false;

  // Stored-key names.
  static constexpr char RATEUS_PREF[] = "GameRated";
  // Not the ownership key of a single skin; skinKey builds those as "skin1" to "skin6".
  static constexpr char SKINUNLOCKED[] = "SkinUnlocked";
  static constexpr char QUALITYLEVELPREF[] = "QualityLevel";
  // The text, not the constant's name, is what identifies a stored value. Changing it would leave
  // values saved under the old text unread.
  static constexpr char UnlockedLevelCount[] = "LevelsUnlocked";
  // A different key from "CurrentLevel" just below; mixing up the two constants compiles without
  // complaint, as both are plain texts.
  static constexpr char levelPref[] = "Level";
  static constexpr char currentLevelPref[] = "CurrentLevel";
  static constexpr char currentSkyBoxPref[] = "CurrentSkybox";
  // The spelling is part of the key, so correcting it would lose the values already stored under
  // it.
  static constexpr char PREVIOUSMODEPREF[] = "PreviouseMode";
  static constexpr char SELECTEDMODEPREF[] = "SelectedModeIndex";
  static constexpr char SELECTEDWAYTYPEPREF[] = "SelectedWayType";
  static constexpr char SELECTEDPLAYERPREF[] = "SelectedPlayerCarIndex";
  static constexpr char LEVELCOUNTERPREF[] = "LEVELCOUNTER";
  static constexpr char SPEEDUIPREF[] = "SPEEDUI";
  static constexpr char BRAKESUIPREF[] = "BRAKESUI";
  // The key text does not follow the constant's name, so look for "TIMEUI" when tracing the stored
  // value.
  static constexpr char WHEELIEUIPREF[] = "TIMEUI";
  static constexpr char TWOWAYMODECOUNTPREF[] = "TwoWay";

  // Scene names.
  static constexpr char HOMESCENENAME[] = "Splash";
  static constexpr char MAINMENU[] = "MainMenu";
  // The constant says more than the text: the scene is called just "Loading".
  static constexpr char LOADINGSCENENAME[] = "Loading";
  static constexpr char GAMEPLAY[] = "Gameplay";

  // Links; the menus take theirs from scene settings.
  static constexpr char RATEUS[] = "";
  static constexpr char MOREAPPS[] = "";
  static constexpr char PRIVACYPOLICYLINK[] = "";

  // Object tags.
  static constexpr char PICKUP_LOCATION_TAG[] = "PickUp";
  // Has to match the objects' tag letter for letter, as "Drop" and "drop" are different texts.
  static constexpr char DROP_LOCATION_TAG[] = "Drop";
  static constexpr char PLAYERTAG[] = "Player";
  static constexpr char LEFTRAIL_TAG[] = "LeftRail";
  static constexpr char RIGHTRAIL_TAG[] = "RightRail";

  // Animator parameter ids.
  static inline const int MOVEMENT_FLOAT = Animator::stringToHash("Movement");
  // These ids are filled in at program start, so the initialiser of a global in another source
  // file should not read them: it may run first and see 0.
  static inline const int ACCELERATIONFLOAT = Animator::stringToHash("AccelInput");
  static inline const int CHANGINGGEARBOOL = Animator::stringToHash("ChangingGear");
  // Despite its ending this holds the integer id, not the text, and so do the next two. Pass it
  // where an id is expected.
  static inline const int WHEELIEANIMATORSTRING = Animator::stringToHash("Wheelie");
  static inline const int DEADANIMATORSTRING = Animator::stringToHash("Dead");
  static inline const int LOADINGANIMATORSTRING = Animator::stringToHash("unfill");

  // Advertising: the house-ads test device and the slot numbers.
  static constexpr char TESTDEVICEID[] = "7C4216A4F155E07165B8030C413060F5";
  // The slot numbers must stay distinct, since two constants with one number would mean the same
  // slot. Here 0 to 3 and 6 are taken.
  static constexpr int NATIVEADINDEX = 6;
  static constexpr int TOPSMARTBANNERINDEX = 0;
  static constexpr int TOPSIMPLEBANNERINDEX = 1;
  // The list does not run in slot order: this banner is 3 and the medium rectangle after it is 2.
  static constexpr int BOTTOMSIMPLEBANNERINDEX = 3;
  static constexpr int MEDIUMRECTBANNERINDEX = 2;

  // Tuning numbers.
  static constexpr int DISTANCEMP = 320;
  static constexpr float msToKmhFactor = 100.0f;
  static constexpr float oneOverMsToKmhFactor = 0.0f;
  static constexpr int trafficDensityForRelaxMode = 8;

  // Remote-configuration keys.
  static constexpr char LEVELORDERCONFIG[] = "levelsOrder";
  static constexpr char APPLYCHANGESCONFIG[] = "applyChanges";

  // Music entries.
  static constexpr char MainMenuMusic[] = "MainMenuMusic";
  // For the music entries constant and text are the same, so a rename has to change both to keep
  // it that way.
  static constexpr char GamePlayMusic[] = "GamePlayMusic";
  static constexpr char ZombieBgMusic[] = "ZombieBgMusic";
  // Sound entries; seven of them name an entry that differs from the constant.
  static constexpr char ButtonClickSound[] = "ButtonClickSound";
  static constexpr char MissionStartSound[] = "MissionStartSound";
  static constexpr char HeadShotSound[] = "HeadShotSound";
  // The entry itself is in capitals, unlike its neighbours, and a text comparison tells the two
  // apart.
  static constexpr char ENEMYPAINSOUND[] = "ENEMYPAINSOUND";
  // The entry lacks the "Sound" ending of the constant, as does "CheckPoint" in the next line.
  static constexpr char TransformationSound[] = "Transformation";
  static constexpr char checkPointSound[] = "CheckPoint";
  static constexpr char PowerSpeedSound[] = "PowerSpeedSound";
  // The entry repeats the word, "RadioSoundSound"; a text built from the constant's name would not
  // match it.
  static constexpr char RADIOCLIPSound[] = "RadioSoundSound";
  // This entry and the next two differ from their constants only in letter case, which is still
  // enough to make a lookup by the constant's name miss.
  static constexpr char OPENDOORSound[] = "OpenDoorSound";
  static constexpr char CLOSEDOORSound[] = "CloseDoorSound";
  static constexpr char PRESSURESound[] = "PressureSound";
  // The entry drops the "v" that the constant has: "CutCCTLaserSound".
  static constexpr char CutCCTvLaserSound[] = "CutCCTLaserSound";
  static constexpr char ElectricFieldSound[] = "ElectricFieldSound";
  static constexpr char CutElectricCircuitSound[] = "CutElectricCircuitSound";
  static constexpr char BombBlastSound[] = "BombBlastSound";
  static constexpr char JumpIntoWaterSound[] = "JumpIntoWaterSound";
  static constexpr char JumpOutFromWaterSound[] = "JumpOutFromWaterSound";
  static constexpr char HideHimselfSound[] = "HideHimselfSound";
  // Constant and entry share this spelling. Correcting the text alone would stop it matching an
  // entry that still has the old one.
  static constexpr char RingAlramSound[] = "RingAlramSound";
  static constexpr char PlayerDeathSound[] = "PlayerDeathSound";
  static constexpr char GameWinSound[] = "GameWinSound";
  static constexpr char GameOverSound[] = "GameOverSound";
  static constexpr char PoliceSirenSound[] = "PoliceSirenSound";
  static constexpr char BombBeepSound[] = "BombBeepSound";
  static constexpr char QuestionMarkSound[] = "QuestionMarkSound";
  static constexpr char ExclamationMarkSound[] = "ExclamationMarkSound";
  // The capital Z in the middle belongs to the entry's name and has to be kept.
  static constexpr char SleepBuzZSound[] = "SleepBuzZSound";
  static constexpr char TornadoSound[] = "TornadoSound";
  static constexpr char PlayerCrySound[] = "PlayerCrySound";
  static constexpr char LeftFootStepSound[] = "LeftFootStepSound";
  static constexpr char RightFootStepSound[] = "RightFootStepSound";
  static constexpr char PlayerIdleBreathSound[] = "PlayerIdleBreathSound";
  static constexpr char ZombieButtonPressedSound[] = "ZombieButtonPressedSound";
  static constexpr char ZombieAttackSound[] = "ZombieAttackSound";
  static constexpr char ZombieDeathSound[] = "ZombieDeathSound";
  static constexpr char ClaimButtonSound[] = "ClaimButtonSound";
  static constexpr char CubeHurdleSound[] = "CubeHurdleSound";
  static constexpr char FanHurdleSound[] = "FanHurdleSound";
  static constexpr char BadawaHurdleSound[] = "BadawaHurdleSound";
  static constexpr char HammerHurdleSound[] = "HammerHurdleSound";
  static constexpr char PunchHurdleSound[] = "PunchHurdleSound";
  static constexpr char GrariHurdleSound[] = "GrariHurdleSound";
};

}  // namespace curbside
