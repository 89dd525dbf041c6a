// The player's cash balance: read from the store on first use, credited by every payout.
#include "game/progress/cash_balance.h"

#include "engine/scene/world.h"
#include "engine/store/pref_store.h"

namespace curbside {

CashBalance::operator std::int32_t() const {
  // Without a store (no engine running) there is nothing to read yet; try again next time.
  if (!loaded_ && PrefStore::active()) {
    value_ = PrefStore::getInt(Solaris::kCashKey, 0);
    loaded_ = true;
  }
  return value_;
}

CashBalance& CashBalance::operator=(std::int32_t value) {
  value_ = value;
  loaded_ = true;
  return *this;
}

void CashBalance::reload() {
  loaded_ = false;
  value_ = *this;
}

void Solaris::credit(std::int32_t amount) {
  std::int32_t before = PLAYER_CASH;
  PLAYER_CASH = static_cast<std::int32_t>(static_cast<std::uint32_t>(before) +
                                          static_cast<std::uint32_t>(amount));
  PrefStore::setInt(kCashKey, PLAYER_CASH);
}

void Solaris::awake() {
  world().destroy(gameObject());
  PLAYER_CASH.reload();
}

void Solaris::reflect(TypeInfo<Solaris>&) {}

}  // namespace curbside
