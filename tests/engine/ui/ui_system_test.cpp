// Pointer routing: which widget a press reaches, what swallows it, and what lets it through.
#include <functional>

#include "ui_fixture.h"

namespace curbside::testing {
namespace {

// Two overlapping buttons; Front is the later sibling, so it is drawn over Back.
class TwoButtons : public UiWorld {
 public:
  // Back covers x 100 to 300 and y 100 to 200, Front x 150 to 350 and y 120 to 220. The tests rely
  // on three points: {200, 150} lies on both, {320, 150} on Front alone and {120, 110} on Back
  // alone. Changing either rectangle means checking those points again.
  TwoButtons() {
    GameObject& c = canvas();
    back = &button("Back", c, {100, 100, 200, 100}, &backClicks);
    front = &button("Front", c, {150, 120, 200, 100}, &frontClicks);
  }
  Button* back = nullptr;
  Button* front = nullptr;
  int backClicks = 0, frontClicks = 0;
};

// The scene is kept apart from the gtest base so that a table-driven test can build a new
// TwoButtons for each case, while the tests below get one as their fixture.
class Routing : public ::testing::Test, public TwoButtons {};

TEST(PointerRouting, APressReachesTheTopmostWidgetAndOnlyAnInteractableOneClicks) {
  // A change made to the scene before the click, and how many clicks each button must then have
  // counted.
  struct Case {
    const char* name;
    std::function<void(TwoButtons&)> setup;
    int back, front;
  };
  const Case cases[] = {
      {"covered: the top one gets it", [](TwoButtons&) {}, 0, 1},
      {"top not interactable: swallowed", [](TwoButtons& f) { f.front->interactable = false; }, 0,
       0},
      {"top inactive: falls to the one below",
       [](TwoButtons& f) { f.front->gameObject().setActive(false); }, 1, 0},
      {"top button disabled: swallowed by its image",
       [](TwoButtons& f) { f.front->setEnabled(false); }, 0, 0},
      {"top under a non-interactable group: swallowed",
       [](TwoButtons& f) {
         // A group that is not interactable still stops the pointer, so the press is lost;
         // clearing blocksRaycasts in the next case lets it reach Back instead.
         f.front->gameObject().addComponent<CanvasGroup>().interactable = false;
       },
       0, 0},
      {"top under a group that lets raycasts through: falls through",
       [](TwoButtons& f) {
         f.front->gameObject().addComponent<CanvasGroup>().blocksRaycasts = false;
       },
       1, 0},
      {"top image not a raycast target: falls through",
       [](TwoButtons& f) { f.front->getComponent<Image>()->raycastTarget = false; }, 1, 0},
      {"below on a canvas sorted higher: it is on top",
       [](TwoButtons& f) {
         // Back keeps its local rectangle because setParent() is told not to preserve the world
         // position, and the new canvas has the same scale, so it still lies under the click
         // point. The sorting order of 1 beats Front's canvas at 0.
         GameObject& top = f.canvas("Top", 1);
         f.back->transform().setParent(&top.transform(), false);
       },
       1, 0},
  };
  for (const Case& c : cases) {
    // A new world per case keeps the counts and the setup of one case out of the next.
    TwoButtons f;
    c.setup(f);
    f.click({200, 150});
    EXPECT_EQ(f.backClicks, c.back) << c.name;
    EXPECT_EQ(f.frontClicks, c.front) << c.name;
  }
}

TEST_F(Routing, AClickNeedsTheReleaseOverThePressedWidget) {
  source.pointerDown({320, 150});
  frame();
  EXPECT_TRUE(front->isPressed());
  EXPECT_FALSE(back->isPressed());
  source.pointerUp({120, 110});  // over Back only
  frame();
  EXPECT_FALSE(front->isPressed());
  // Back gets no click either, although the release was over it: the press has to have been there
  // too.
  EXPECT_EQ(frontClicks + backClicks, 0);

  click({320, 150}, {330, 160});
  EXPECT_EQ(frontClicks, 1) << "moving within the widget still clicks";
  source.pointerDown({320, 150}).pointerUp({320, 150});
  frame();
  EXPECT_EQ(frontClicks, 2) << "press and release in one frame";
}

TEST_F(Routing, FingersPressLikeTheMouseAndTheMouseWaitsWhileFingersAreDown) {
  source.touchBegin(0, {320, 150});
  frame();
  // The finger lifts and the mouse goes down in the same frame. The mouse press must be ignored,
  // and its later release as well, or one tap would count as two clicks.
  source.touchEnd(0, {320, 150}).pointerDown({320, 150});  // a device echoing the finger
  frame();
  source.pointerUp({320, 150});
  frame();
  EXPECT_EQ(frontClicks, 1);
  source.touchBegin(4, {320, 150}).touchCancel(4);
  frame();
  EXPECT_EQ(frontClicks, 1) << "a canceled touch does not click";
}

TEST_F(Routing, WidgetAtAndFindWidgetNameWhatIsThere) {
  EXPECT_EQ(ui.widgetAt({320, 150}), &front->gameObject());
  EXPECT_EQ(ui.widgetAt({120, 110}), &back->gameObject());
  EXPECT_EQ(ui.widgetAt({5, 5}), nullptr);
  // Switching Front off affects lookup by position and by path differently: findWidget() still
  // returns it.
  front->gameObject().setActive(false);
  EXPECT_EQ(ui.findWidget("Canvas/Front"), &front->gameObject()) << "inactive objects are found";
  EXPECT_EQ(ui.findWidget("/Canvas/Back"), &back->gameObject());
  EXPECT_EQ(ui.findWidget("Canvas/Side"), nullptr);
  EXPECT_EQ(ui.findWidget(""), nullptr);
}

// A canvas with one widget for each reason a tap can be refused, plus Play, which can be pressed.
// The refusal table names these objects by path and label, so renaming or moving one changes the
// expected texts.
class Taps : public UiTest {
 protected:
  Taps() {
    GameObject& c = canvas();
    GameObject& menu = GameObject::create("Menu", &c.transform());
    button("Play", menu, {0, 0, 100, 50}, &playClicks, "Play");
    button("Shop", menu, {0, 100, 100, 50}, nullptr, "Shop").interactable = false;
    button("Hidden", menu, {0, 200, 100, 50}, nullptr, "Hidden").gameObject().setActive(false);
    GameObject& locked = panel("Locked", c, {300, 0, 300, 300});
    locked.addComponent<CanvasGroup>().interactable = false;
    button("Inside", locked, {0, 0, 100, 50}, nullptr, "Inside");
    GameObject& ghost = panel("Ghost", c, {700, 0, 300, 300});
    ghost.addComponent<CanvasGroup>().blocksRaycasts = false;
    button("Through", ghost, {0, 0, 100, 50});
    button("Under", c, {1100, 0, 100, 50}, nullptr, "Under");
    // Added after Under and enclosing its whole rectangle, so it is drawn on top and takes the
    // pointer at Under's centre.
    panel("Cover", c, {1050, 0, 200, 200});
    button("Ok1", c, {1300, 0, 100, 50}, nullptr, "OK");
    button("Ok2", c, {1300, 100, 100, 50}, nullptr, "OK");
    // Starts at x 2000, beyond the right edge of the 1920-wide screen.
    button("Far", c, {2000, 0, 100, 50});
    button("Bare", c, {1500, 0, 100, 50}).getComponent<Image>()->raycastTarget = false;
    panel("Picture", c, {1600, 0, 50, 50});
  }
  int playClicks = 0;
};

TEST_F(Taps, RefuseWhatAPlayerCouldNotPressNamingIt) {
  // The flag chooses between tapLabel() and tap(), and the target is a label or a path to match.
  struct Case {
    bool byLabel;
    const char* target;
    const char* error;
  };
  // Messages are compared in full, so their wording is part of what is tested. The two lookups
  // differ: a hidden button is "inactive" by path, but by label it is not found, since that search
  // covers active buttons.
  const Case cases[] = {
      {false, "Canvas/Nope", "no object at \"Canvas/Nope\""},
      {false, "Canvas/Menu/Hidden", "\"Canvas/Menu/Hidden\" is inactive"},
      {false, "Canvas/Menu/Shop", "\"Canvas/Menu/Shop\" is not interactable"},
      {false, "Canvas/Locked/Inside",
       "\"Canvas/Locked/Inside\" is not interactable: the CanvasGroup on \"Canvas/Locked\" turns "
       "interaction off"},
      {false, "Canvas/Ghost/Through",
       "\"Canvas/Ghost/Through\" is blocked: the CanvasGroup on \"Canvas/Ghost\" lets the pointer "
       "through"},
      {false, "Canvas/Under", "\"Canvas/Under\" is covered by \"Canvas/Cover\""},
      {false, "Canvas/Far", "\"Canvas/Far\" is off screen"},
      {false, "Canvas/Bare", "\"Canvas/Bare\" has no raycast target graphic under its centre"},
      {false, "Canvas/Picture",
       "\"Canvas/Picture\" has no Button, Toggle, Slider or Scrollbar to press"},
      {true, "Nothing", "no active button reads \"Nothing\""},
      {true, "Hidden", "no active button reads \"Hidden\""},
      {true, "OK", "more than one button reads \"OK\": \"Canvas/Ok1\", \"Canvas/Ok2\""},
      {true, "Shop", "the button reading \"Shop\" at \"Canvas/Menu/Shop\" is not interactable"},
      {true, "Inside",
       "the button reading \"Inside\" at \"Canvas/Locked/Inside\" is not interactable"},
      {true, "Under", "\"Canvas/Under\" is covered by \"Canvas/Cover\""},
  };
  for (const Case& c : cases) {
    std::optional<std::string> error = c.byLabel ? ui.tapLabel(c.target) : ui.tap(c.target);
    // A tap that unexpectedly succeeds returns no error and shows up as "(tapped)" in the failure
    // output.
    EXPECT_EQ(error.value_or("(tapped)"), c.error) << c.target;
  }
  // An accepted tap needs two frames to play out, so three are enough to expose input that a
  // refused one had queued by mistake.
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_TRUE(source.idle());
  EXPECT_FALSE(Input::getMouseButton(0)) << "refused taps press nothing";
}

TEST_F(Taps, PressOnTheNextFrameAndClickOnTheOneAfter) {
  // Both ways of naming the button must have the same timing, so the count is reset and the whole
  // sequence repeated.
  for (bool byLabel : {false, true}) {
    playClicks = 0;
    // The call queues the pointer input and returns; nothing is pressed until a frame runs.
    EXPECT_EQ(byLabel ? ui.tapLabel("Play") : ui.tap("Canvas/Menu/Play"), std::nullopt);
    EXPECT_EQ(playClicks, 0);
    frame();
    EXPECT_TRUE(ui.findWidget("Canvas/Menu/Play")->getComponent<Button>()->isPressed());
    EXPECT_EQ(playClicks, 0);
    frame();
    EXPECT_EQ(playClicks, 1);
    EXPECT_EQ(Input::mousePosition(), Vector2(50, 25)) << "the pointer went to its centre";
  }
}

// Stands in for a game menu controller whose operations the scene binds to buttons.
class MenuProbe : public Behaviour {
 public:
  std::vector<int> clicked;
  void ClickEvents(int name) { clicked.push_back(name); }
  // Scene files refer to the method by the string given here, so it must match the "operation"
  // entries in the tests below.
  static void reflect(TypeInfo<MenuProbe>& t) {
    t.operation("ClickEvents", &MenuProbe::ClickEvents);
  }
};

TEST_F(UiTest, ASceneFileBuildsAButtonWhoseClickCallsAnOperationWithItsArgument) {
  // The type has to be registered before loading, because the scene text creates the component by
  // this name.
  TypeRegistry::instance().add<MenuProbe>("MenuProbe");
  ASSERT_TRUE(engine.scenes().loadFromText(R"({"objects": [
    {"name": "Menu", "components": [{"type": "MenuProbe"}]},
    {"name": "Canvas", "components": [{"type": "Canvas", "matchWidthOrHeight": 1}], "children": [
      {"name": "Reward", "components": [
        {"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
         "sizeDelta": [300, 120], "anchoredPosition": [-40, 40]},
        {"type": "Image", "sprite": "ButtonGreen", "color": "#80ff80"},
        {"type": "Button", "colors": {"pressedColor": [0.5, 0.5, 0.5]},
         "onClick": [{"target": "Menu:MenuProbe", "operation": "ClickEvents", "argument": 9}]}],
       "children": [{"name": "Caption", "components": [
         {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
         {"type": "Text", "text": "Watch video", "fontSize": 36, "alignment": "MiddleCenter"}]}]}]}]})"));
  MenuProbe& menu = *engine.world().find("Menu")->getComponent<MenuProbe>();
  // Anchor and pivot are both the lower-right corner, so the offset of -40 puts the right edge at
  // 1880 and the left edge 300 further in, at 1580.
  EXPECT_EQ(engine.world().find("Canvas/Reward")->getComponent<RectTransform>()->screenRect(),
            Rect(1920 - 40 - 300, 40, 300, 120));
  // The label is read from the Caption child, while the click goes to the Reward button above it.
  EXPECT_EQ(ui.tapLabel("Watch video"), std::nullopt);
  frame();
  frame();
  EXPECT_EQ(menu.clicked, std::vector<int>{9});
}

TEST_F(UiTest, CopiesOfATemplateButtonKeepTheirBoundClickAndTintTheirOwnImage) {
  TypeRegistry::instance().add<MenuProbe>("MenuProbe");
  // The template names its own image by path as targetGraphic, and its click target is given as
  // just the object "Menu", with no component. Copies must point the first at themselves and keep
  // the second.
  ASSERT_TRUE(engine.scenes().loadFromText(R"({"objects": [
    {"name": "Menu", "components": [{"type": "MenuProbe"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Grid", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        {"type": "GridLayoutGroup", "cellSize": [100, 100], "constraint": "FixedColumnCount",
         "constraintCount": 2}]},
      {"name": "Template", "active": false, "components": [
        {"type": "RectTransform"}, {"type": "Image"},
        {"type": "Button", "targetGraphic": "Canvas/Template",
         "onClick": [{"target": "Menu", "operation": "ClickEvents", "argument": 4}]}],
       "children": [{"name": "Label", "components": [{"type": "RectTransform"},
                                                     {"type": "Text", "text": "?"}]}]}]}]})"));
  GameObject& grid = *engine.world().find("Canvas/Grid");
  // The template is inactive, so it is fetched with findWidget(), which also returns inactive
  // objects.
  const GameObject& original = *ui.findWidget("Canvas/Template");
  for (int i = 0; i < 3; ++i) {
    GameObject& copy = engine.world().instantiate(original, &grid.transform());
    // The copies come from an inactive template and must be switched on to be laid out and tapped.
    copy.setActive(true);
    copy.getComponentInChildren<Text>()->text = std::to_string(i + 1);
  }
  Button& third = *grid.transform().child(2).gameObject().getComponent<Button>();
  EXPECT_EQ(third.tintTarget(), third.getComponent<Image>()) << "the copy tints its own image";
  // With two columns the third cell starts the second row: its top is 100 below the screen's top
  // and its bottom 200 below, at y 880.
  EXPECT_EQ(third.getComponent<RectTransform>()->screenRect(), Rect(0, 1080 - 200, 100, 100));
  EXPECT_EQ(ui.tapLabel("3"), std::nullopt);
  frame();
  frame();
  // A single 4 shows that the binding was copied once and with its argument.
  EXPECT_EQ(engine.world().find("Menu")->getComponent<MenuProbe>()->clicked, std::vector<int>{4});
}

TEST_F(UiTest, TheDrawListGoesBackToFrontWithTintsAlphaAndFontPixels) {
  // The High canvas is filled before Low, so the expected order has to come from the sorting order
  // and not from creation.
  GameObject& low = canvas("Low", 0);
  GameObject& high = canvas("High", 5);
  GameObject& hud = panel("Hud", high, {0, 0, 400, 200});
  hud.getComponent<Image>()->color = {1, 0, 0, 0.8f};
  hud.addComponent<CanvasGroup>().alpha = 0.5f;
  GameObject& note = panel("Note", hud, {0, 0, 10, 10});
  note.addComponent<CanvasGroup>().alpha = 0.5f;
  Button& b = button("Go", low, {0, 0, 200, 100}, nullptr, "Go");
  b.getComponent<Image>()->setFillAmount(0.25f);
  b.getComponent<Image>()->color = {0.5f, 1, 1, 1};
  b.getComponentInChildren<Text>()->fontSize = 30;
  // 1280 / 1920 gives a canvas scale of 2/3. No frame runs before drawList(), so the list must
  // reflect the new size, the tint and the alphas without one.
  ui.input().setScreenSize(1280, 720);
  b.interactable = false;

  std::vector<UiDrawItem> items = ui.drawList();
  // Go's image and its label on the lower canvas, then Hud and its child Note on the higher one.
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].graphic, b.getComponent<Image>()) << "the lower canvas first";
  EXPECT_EQ(items[0].image->fillAmount(), 0.25f);
  // The image's own colour is multiplied by the button's disabled tint, channel by channel: red
  // becomes 0.5 × 0.784 = 0.392, and alpha 1 × 0.5.
  EXPECT_FLOAT_EQ(items[0].color.r, 0.5f * 0.784f) << "disabled tint";
  EXPECT_FLOAT_EQ(items[0].color.a, 0.5f);
  EXPECT_NEAR(items[0].rect.width, 200 * 2.0f / 3, 1e-3f);
  ASSERT_NE(items[1].text, nullptr);
  EXPECT_EQ(items[1].fontPixels, 20) << "30 units at scale 2/3";
  EXPECT_EQ(items[2].canvas, high.getComponent<Canvas>());
  EXPECT_FLOAT_EQ(items[2].color.a, 0.4f) << "0.8 × the group's 0.5";
  // Note's image keeps its default alpha of 1, so what remains is its own group's 0.5 times Hud's
  // 0.5. The 0.8 in Hud's image colour is not inherited.
  EXPECT_FLOAT_EQ(items[3].color.a, 0.25f) << "nested groups multiply";
  EXPECT_NEAR(items[3].rect.width, 10 * 2.0f / 3, 1e-4f);
}

}  // namespace
}  // namespace curbside::testing
