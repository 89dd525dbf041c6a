// The level countdown and the per-level time limits.
#include "game/gameplay/level_timer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/log.h"
#include "engine/render/assets_install.h"
#include "engine/store/pref_database.h"
#include "engine/store/pref_store.h"
#include "game/gameplay/course_kit.h"
#include "game/gameplay/game_flow.h"
#include "game/gameplay/level_setup.h"
#include "game/gameplay/level_table.h"
#include "game/progress/cash_balance.h"

namespace curbside {
namespace {

// A level table carries each course's limit with it, so the limits cannot drift from the courses.
std::shared_ptr<solaris> limitsOf(const LevelTable& table) {
  auto data = std::make_shared<solaris>();
  for (const LevelSummary& level : table.summaries()) data->levelTimes.push_back(level.timeLimit);
  return data;
}

}  // namespace

std::shared_ptr<solaris> solaris::fromJson(const nlohmann::json& doc, const std::string& file,
                                           std::string& error) {
  if (!doc.is_object()) {
    error = file + ": expected an object with \"levelTimes\" or \"levels\"";
    return nullptr;
  }
  if (doc.contains("levels")) {
    auto table = LevelTable::fromJson(doc, file, error);
    return table ? limitsOf(*table) : nullptr;
  }
  auto times = doc.find("levelTimes");
  if (times == doc.end() || !times->is_array()) {
    error = file + ": \"levelTimes\" must be an array of whole seconds";
    return nullptr;
  }
  auto data = std::make_shared<solaris>();
  for (std::size_t i = 0; i < times->size(); ++i) {
    const nlohmann::json& v = (*times)[i];
    if (!v.is_number_integer() || v.get<std::int64_t>() < 0 ||
        v.get<std::int64_t>() > std::numeric_limits<std::int32_t>::max()) {
      error = file + ": levelTimes[" + std::to_string(i) + "] must be a whole number of seconds";
      return nullptr;
    }
    data->levelTimes.push_back(v.get<std::int32_t>());
  }
  return data;
}

void installLevelDataAssets(Engine& engine) {
  installLevelTableAssets(engine);
  installCourseKitAssets(engine);
  // The limits of a level table come from the table the course builder loads too, so the file
  // is read and checked once; only a file of bare limits is read for them alone.
  Engine* e = &engine;
  engine.assets().setLoader<solaris>(
      [e](const std::string& name, std::string& why) -> std::shared_ptr<Asset> {
        std::string notATable;
        if (const LevelTable* table = e->assets().find<LevelTable>(name, &notATable))
          return limitsOf(*table);
        return loadJsonAsset<solaris>(*e, "levels", solaris::kMaxFileBytes, &solaris::fromJson,
                                      name, why);
      });
}

// ---- countdown ----

void TimeManager::awake() {
  int level = PlayerPositionManager::currentLevel;
  if (!msolaris || level < 0 || static_cast<std::size_t>(level) >= msolaris->levelTimes.size()) {
    Log::error("TimeManager: no time limit for level index " + std::to_string(level) +
               (msolaris ? " in " + std::to_string(msolaris->levelTimes.size()) + " entries"
                         : std::string(" (no level data set)")) +
               "; the remaining time stays " + std::to_string(maxTime));
    levelLimit_ = maxTime;
    return;
  }
  maxTime = static_cast<float>(msolaris->levelTimes[level]);
  levelLimit_ = maxTime;
}

void TimeManager::update() {
  if (isTimerPaused) return;
  // Once a leaving operation has started a load, the attempt cannot time out behind the
  // loading screen (time's up would stop the loader at time scale 0).
  GameManager* game = mGameManager ? mGameManager.get() : GameManager::instance.get();
  if (game && game->loadStarted()) return;
  maxTime = maxTime - GameClock::deltaTime();
  if (timeText) timeText->text = timeFormater(maxTime);
  if (maxTime <= 0) {
    mGameManager->timesUpNow();
    if (timeText) timeText->text = kTimesUpText;
  }
}

namespace {

// At least two digits, a sign in front of negatives.
std::string twoDigits(long long v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, v < 0 ? "-%02lld" : "%02lld", v < 0 ? -v : v);
  return buf;
}

}  // namespace

std::string TimeManager::timeFormater(float time) {
  // llround needs a value it can represent; a time that is not finite reads as 0.
  double seconds = std::isfinite(time) ? std::clamp(static_cast<double>(time), -1e15, 1e15) : 0.0;
  long long ms = std::llround(seconds * 1000.0);  // halves away from zero
  long long hours = (ms / 3'600'000) % 24;
  long long minutes = (ms / 60'000) % 60;
  long long secs = (ms / 1000) % 60;
  str = twoDigits(hours) + ":" + twoDigits(minutes) + ":" + twoDigits(secs);
  return str;
}

void TimeManager::updatePlayerCash(int cashEarnd) {
  Solaris::credit(cashEarnd);
}

int TimeManager::givingStars() const {
  if (maxTime > levelLimit_ / 2) return 3;
  if (maxTime > 20) return 2;
  return 1;
}

void TimeManager::reflect(TypeInfo<TimeManager>& t) {
  t.field("msolaris", &TimeManager::msolaris)
      .field("mGameManager", &TimeManager::mGameManager)
      .field("timeText", &TimeManager::timeText)
      .field("str", &TimeManager::str);
  t.operation("updatePlayerCash", &TimeManager::updatePlayerCash);
}

void myscore::update() {
  Text* text = totalScoreTEXT.get();
  if (!text) return;
  // Read again only once a preference changed or another database is bound.
  const PrefDatabase* prefs = PrefStore::active();
  if (!prefs || prefs != readFrom_ || prefs->changeCount() != readAt_) {
    const std::int32_t cash = PrefStore::getInt(Solaris::kCashKey, 0);
    readFrom_ = prefs;
    readAt_ = prefs->changeCount();
    if (shownCash_ != cash) {
      shownCash_ = cash;
      shownLine_ = std::to_string(cash);
    }
  }
  // Whatever else wrote the line, it shows the balance again.
  if (text->text != shownLine_) text->text = shownLine_;
}

void myscore::reflect(TypeInfo<myscore>& t) {
  t.field("totalScoreTEXT", &myscore::totalScoreTEXT);
}

}  // namespace curbside
