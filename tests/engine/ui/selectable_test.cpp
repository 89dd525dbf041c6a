// Toggles flip on click, and a group keeps at most one of them on.
#include "ui_fixture.h"

namespace curbside::testing {
namespace {

// Three toggles share one group, and the order of their notifications shows how a click moves the
// "on" state: the old toggle reports off before the new one reports on.
TEST_F(UiTest, TogglesInAGroupTurnEachOtherOffAndTheLastCannotBeClickedOff) {
  GameObject& c = canvas();
  ToggleGroup& group = c.addComponent<ToggleGroup>();
  std::vector<Toggle*> toggles;
  std::vector<std::string> heard;
  for (int i = 0; i < 3; ++i) {
    std::string name = "T" + std::to_string(i);
    GameObject& object = panel(name, c, {i * 100.0f, 0, 80, 80});
    Toggle& t = object.addComponent<Toggle>();
    GameObject& check = panel("Check", object, {10, 10, 20, 20});
    t.graphic = check.getComponent<Image>();
    // The first toggle is switched on before it has a group or a listener, so the record is empty
    // when the clicks begin.
    t.setIsOnWithoutNotify(i == 0);
    t.group = group;
    t.onValueChanged.addListener(
        [&heard, name](bool on) { heard.push_back(name + (on ? "+" : "-")); });
    toggles.push_back(&t);
  }
  EXPECT_FALSE(toggles[1]->graphic->isEnabled()) << "the check mark shows the state";

  click({140, 40});
  EXPECT_EQ(heard, (std::vector<std::string>{"T0-", "T1+"}));
  EXPECT_TRUE(toggles[1]->graphic->isEnabled());
  heard.clear();
  click({140, 40});
  EXPECT_TRUE(toggles[1]->isOn()) << "the group needs one on";
  EXPECT_TRUE(heard.empty());
  // The same click that was refused a moment ago now leaves the whole group off.
  group.allowSwitchOff = true;
  click({140, 40});
  EXPECT_FALSE(toggles[1]->isOn());
  EXPECT_FALSE(group.anyTogglesOn());
}

}  // namespace
}  // namespace curbside::testing
