// Key names as scene files and scripts write them.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/input/input_types.h"
#include "engine/scene/engine.h"

namespace curbside {
namespace {

TEST(KeyNames, ReadBackToTheirKeysCaseInsensitively) {
  struct Case {
    // A case with no key is a name that must be refused.
    const char* name;
    std::optional<Key> key;
  };
  for (auto c :
       {Case{"A", Key::a}, Case{"z", Key::z}, Case{"0", Key::digit0}, Case{"9", Key::digit9},
        Case{"UpArrow", Key::upArrow}, Case{"DownArrow", Key::downArrow},
        Case{"LeftArrow", Key::leftArrow}, Case{"rightarrow", Key::rightArrow},
        Case{"LeftShift", Key::leftShift}, Case{"Space", Key::space}, Case{"Escape", Key::escape},
        Case{"Return", Key::enter}, Case{"None", std::nullopt}, Case{"", std::nullopt},
        Case{"AA", std::nullopt}, Case{"10", std::nullopt}, Case{"Up", std::nullopt}}) {
    EXPECT_EQ(keyFromName(c.name), c.key) << c.name;
  }
  // The round trip starts at 1, leaving value 0 out. The cast relies on the key values running
  // without gaps up to kKeyCount, so a key added without a name of its own fails here.
  for (std::size_t i = 1; i < kKeyCount; ++i) {
    Key k = static_cast<Key>(i);
    EXPECT_EQ(keyFromName(keyName(k)), k) << keyName(k);
  }
}

TEST(KeyNames, SceneFilesNameKeysAndRejectUnknownOnes) {
  registerInputTypes();
  Engine engine;
  ASSERT_TRUE(engine.scenes().loadFromText(
      R"({"objects": [{"name": "Back", "components": [{"type": "KeyTrigger", "key": "Return"}]}]})"));
  EXPECT_EQ(engine.world().find("Back")->getComponent<KeyTrigger>()->key, Key::enter);

  // The capture starts after the good load, so the counts below cover only the rejected file.
  LogCapture log;
  EXPECT_FALSE(engine.scenes().loadFromText(
      R"({"objects": [{"name": "Back", "components": [{"type": "KeyTrigger", "key": "Enter"}]}]})",
      "keys.json"));
  // The enumerator is called enter, but files must write "Return"; "Enter" is refused. Each part
  // of the message must be logged exactly once.
  EXPECT_EQ(log.countContaining("field \"KeyTrigger.key\": expected one of None, A, B"), 1);
  EXPECT_EQ(log.countContaining("found string \"Enter\""), 1);
}

}  // namespace
}  // namespace curbside
