// Sliders and scrollbars: values stay in range, listeners hear each real change once, and the
// pointer sets the value along the track.
#include "ui_fixture.h"

namespace curbside::testing {
namespace {

// Drives a Slider and a Scrollbar through their setters and through the scripted pointer, checking
// the resulting value, the notifications and the geometry of the fill or handle. The fixture
// serves the slider tests and records each value its listener hears. The scrollbar test builds its
// own bar, because that one needs a handle and a count of changes.
class Sliders : public UiTest {
 public:
  // A 200-wide track at x 100 with a fill and a handle, as a settings screen lays it out.
  Sliders() {
    GameObject& c = canvas();
    GameObject& object = panel("Volume", c, {100, 100, 200, 20});
    slider = &object.addComponent<Slider>();
    GameObject& area = GameObject::create("Fill Area", &object.transform());
    RectTransform& areaRt = area.addComponent<RectTransform>();
    areaRt.anchorMin = {0, 0};
    areaRt.anchorMax = {1, 1};
    areaRt.sizeDelta = {0, 0};
    GameObject& fill = panel("Fill", area, {});
    // With no size of its own, the fill gets its width from its anchors, which the slider moves as
    // the value changes.
    fill.getComponent<RectTransform>()->sizeDelta = {0, 0};
    slider->fillRect = fill.getComponent<RectTransform>();
    slider->onValueChanged.addListener([this](float v) { heard.push_back(v); });
  }
  Slider* slider = nullptr;
  std::vector<float> heard;
};

TEST_F(Sliders, ListenersHearEachActualChangeOnce) {
  // One call on the shared slider, the value it must leave and what the listener must hear during
  // it; an empty list means silence.
  struct Step {
    const char* what;
    std::function<void(Slider&)> act;
    float value;
    std::vector<float> heard;
  };
  // The order matters, since each step starts from the state the last one left. Near the end the
  // range is 8 to 10 in whole numbers, so a normalized 0.5 gives 8 + 0.5 × 2 = 9.
  const Step steps[] = {
      {"set", [](Slider& s) { s.setValue(0.5f); }, 0.5f, {0.5f}},
      {"same value again", [](Slider& s) { s.setValue(0.5f); }, 0.5f, {}},
      {"above the top", [](Slider& s) { s.setValue(5); }, 1, {1}},
      {"above the top again", [](Slider& s) { s.setValue(7); }, 1, {}},
      {"silently", [](Slider& s) { s.setValueWithoutNotify(0.2f); }, 0.2f, {}},
      {"wider range keeps it", [](Slider& s) { s.setMaxValue(10); }, 0.2f, {}},
      {"whole numbers round it", [](Slider& s) { s.setWholeNumbers(true); }, 0, {0}},
      {"whole numbers round a set", [](Slider& s) { s.setValue(6.4f); }, 6, {6}},
      {"a bound above it pulls it up", [](Slider& s) { s.setMinValue(8); }, 8, {8}},
      {"normalized", [](Slider& s) { s.setNormalizedValue(0.5f); }, 9, {9}},
  };
  for (const Step& s : steps) {
    heard.clear();
    s.act(*slider);
    EXPECT_EQ(slider->value(), s.value) << s.what;
    EXPECT_EQ(heard, s.heard) << s.what;
  }
}

TEST_F(Sliders, DraggingAlongTheTrackSetsTheValueAndTheFillShowsIt) {
  // The track runs from x 100 to 300, so 150 is 50 / 200 = 0.25 of the way.
  source.pointerDown({150, 110});
  frame();
  EXPECT_FLOAT_EQ(slider->value(), 0.25f);
  source.pointerMove({250, 300});  // off the slider: it keeps following
  frame();
  EXPECT_FLOAT_EQ(slider->value(), 0.75f);
  EXPECT_FLOAT_EQ(slider->fillRect->anchorMax.x, 0.75f);
  EXPECT_NEAR(slider->fillRect->screenRect().width, 150, 1e-3f);
  // The release point counts too: 400 is past the track's end, so the value is clamped to 1 and
  // heard as a third change.
  source.pointerUp({400, 300});
  frame();
  EXPECT_EQ(slider->value(), 1);
  EXPECT_EQ(heard, (std::vector<float>{0.25f, 0.75f, 1}));
  source.pointerMove({120, 110});
  frame();
  EXPECT_EQ(slider->value(), 1) << "released: moving does nothing";

  slider->interactable = false;
  click({150, 110});
  EXPECT_EQ(slider->value(), 1);
}

TEST_F(UiTest, ScrollbarsClampStepAndShowTheirHandle) {
  GameObject& track = panel("Bar", canvas(), {0, 0, 400, 20});
  Scrollbar& bar = track.addComponent<Scrollbar>();
  GameObject& area = GameObject::create("Sliding Area", &track.transform());
  RectTransform& areaRt = area.addComponent<RectTransform>();
  areaRt.anchorMin = {0, 0};
  areaRt.anchorMax = {1, 1};
  areaRt.sizeDelta = {0, 0};
  GameObject& handle = panel("Handle", area, {});
  // The handle spans the height of its area; its horizontal place and width come from the bar.
  handle.getComponent<RectTransform>()->anchorMax.y = 1;
  bar.handleRect = handle.getComponent<RectTransform>();
  int changes = 0;
  bar.onValueChanged.addListener([&](float) { ++changes; });

  bar.setSize(0.25f);
  bar.setValue(1.5f);
  EXPECT_EQ(bar.value(), 1);
  // A size of 0.25 makes the handle 100 of 400 units wide, and value 1 puts it against the right
  // end, from 300 to 400.
  EXPECT_EQ(handle.getComponent<RectTransform>()->screenRect(), Rect(300, 0, 100, 20));
  bar.setValue(-3);
  EXPECT_EQ(bar.value(), 0);
  // Two clamped sets, to 1 and then to 0, make two changes; setSize() is not heard.
  EXPECT_EQ(changes, 2);
  bar.setNumberOfSteps(5);
  // Five steps allow 0, 0.25, 0.5, 0.75 and 1, and 0.6 goes to the nearest.
  bar.setValue(0.6f);
  EXPECT_EQ(bar.value(), 0.5f);

  // The handle's centre follows the pointer over the 300 units it can travel.
  source.pointerDown({50 + 225, 10});
  frame();
  // (275 - 50) / 300 = 0.75, which is also a step. At 0.5 the handle covered 150 to 250, so the
  // press landed beside it and still moved it.
  EXPECT_EQ(bar.value(), 0.75f);
}

}  // namespace
}  // namespace curbside::testing
