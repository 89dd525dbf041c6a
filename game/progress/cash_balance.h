// The player's cash balance: read from the store on first use, credited by every payout.
#pragma once

#include <cstdint>

#include "engine/scene/component.h"
#include "engine/scene/type_registry.h"

namespace curbside {

// The cash balance, read from the store on its first use in the process. Writers set it and
// then store it under "PLAYER_CASH"; the two agree after every write.
class CashBalance {
 public:
  operator std::int32_t() const;
  CashBalance& operator=(std::int32_t value);
  // Takes the stored value again (0 when nothing is stored).
  void reload();

 private:
  mutable std::int32_t value_ = 0;
  mutable bool loaded_ = false;
};

// Reloads the stored cash balance as its scene starts, then removes its object.
class Solaris : public Behaviour {
 public:
  static constexpr char kCashKey[] = "PLAYER_CASH";
  static inline CashBalance PLAYER_CASH;

  // Adds (or, negative, takes) an amount and stores the result, without flushing. Wraps
  // around rather than overflowing: nothing clamps stored values.
  static void credit(std::int32_t amount);

  // The component only reloads the balance and then removes its object.
  void awake() override;
  static void reflect(TypeInfo<Solaris>& t);
};

}  // namespace curbside
