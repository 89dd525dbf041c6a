// The static PrefStore facade: forwarding to the bound database, nesting, and use without one.
#include "engine/store/pref_store.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/core/engine_error.h"

namespace curbside {
namespace {

// Checks that the static PrefStore calls reach whichever database is bound at that moment, and
// throw EngineError when none is. The tests share one piece of static state, the active database,
// so the first asserts that it starts out null. Bindings set that state for as long as they live,
// and the second test follows it through nested scopes and then through bindings that end out of
// order.
TEST(PrefStore, EveryCallWithoutABoundDatabaseThrows) {
  ASSERT_EQ(PrefStore::active(), nullptr);
  const std::function<void()> calls[] = {
      [] { PrefStore::getInt("coins"); },    [] { PrefStore::setInt("coins", 1); },
      [] { PrefStore::getFloat("volume"); }, [] { PrefStore::setFloat("volume", 1); },
      [] { PrefStore::getString("name"); },  [] { PrefStore::setString("name", "x"); },
      [] { PrefStore::hasKey("coins"); },    [] { PrefStore::deleteKey("coins"); },
      [] { PrefStore::deleteAll(); },        [] { PrefStore::save(); },
  };
  for (const auto& call : calls) EXPECT_THROW(call(), EngineError);
  try {
    // The loop above checks only the exception type; this repeat reads the message, which has to
    // name both the call and its key.
    PrefStore::getInt("coins");
  } catch (const EngineError& e) {
    EXPECT_STREQ(e.what(),
                 "PrefStore::getInt(\"coins\") was called with no preference database bound; an "
                 "Engine binds one while it lives");
  }
}

TEST(PrefStore, BindingsNestAndRestoreTheOuterDatabase) {
  PrefDatabase outer = PrefDatabase::inMemory();
  PrefDatabase inner = PrefDatabase::inMemory();
  {
    PrefStore::Binding outerBinding(outer);
    PrefStore::setInt("coins", 1);
    {
      PrefStore::Binding innerBinding(inner);
      EXPECT_EQ(PrefStore::active(), &inner);
      // The inner database is empty, so a miss here shows that lookups don't fall through to the
      // outer one, which holds coins = 1.
      EXPECT_FALSE(PrefStore::hasKey("coins"));
      PrefStore::setInt("coins", 2);
      EXPECT_TRUE(PrefStore::save());
    }
    EXPECT_EQ(PrefStore::active(), &outer);
    EXPECT_EQ(PrefStore::getInt("coins"), 1);
  }
  EXPECT_EQ(PrefStore::active(), nullptr);
  // Read from the object itself after its binding has ended: the value written through the facade
  // stays in the database.
  EXPECT_EQ(inner.getInt("coins"), 2);

  // An outer binding that ends first leaves the inner one active, never a dangling one.
  auto first = std::make_unique<PrefStore::Binding>(outer);
  PrefStore::Binding second(inner);
  first.reset();
  EXPECT_EQ(PrefStore::active(), &inner);
}

}  // namespace
}  // namespace curbside
