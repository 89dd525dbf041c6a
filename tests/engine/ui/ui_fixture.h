// A fresh engine with input and UI, and builders for the small canvases the UI tests need.
// At the default 1920x1080 screen a canvas has scale 1, so units are pixels.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/layout_group.h"
#include "engine/ui/ui_system.h"

namespace curbside::testing {

class UiWorld {
 public:
  UiWorld() { registerUiTypes(); }

  void frame() { engine.frame(1.0 / 60.0); }

  GameObject& canvas(const std::string& name = "Canvas", int sortingOrder = 0) {
    GameObject& object = GameObject::create(name);
    object.addComponent<Canvas>().sortingOrder = sortingOrder;
    return object;
  }
  // A rectangle in its parent's units, from the parent's lower-left corner.
  static RectTransform& place(GameObject& object, Rect r) {
    RectTransform* rt = object.getComponent<RectTransform>();
    if (!rt) rt = &object.addComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
    rt->anchoredPosition = {r.x, r.y};
    rt->sizeDelta = {r.width, r.height};
    return *rt;
  }
  GameObject& panel(const std::string& name, GameObject& parent, Rect r) {
    GameObject& object = GameObject::create(name, &parent.transform());
    place(object, r);
    object.addComponent<Image>();
    return object;
  }
  // A button with an image and a child text; clicks count into `clicks` when given.
  Button& button(const std::string& name, GameObject& parent, Rect r, int* clicks = nullptr,
                 const std::string& label = "") {
    GameObject& object = panel(name, parent, r);
    Button& b = object.addComponent<Button>();
    if (clicks) b.onClick.addListener([clicks] { ++*clicks; });
    if (!label.empty()) {
      GameObject& text = GameObject::create("Label", &object.transform());
      RectTransform& rt = text.addComponent<RectTransform>();
      rt.anchorMin = {0, 0};
      rt.anchorMax = {1, 1};
      rt.sizeDelta = {0, 0};
      text.addComponent<Text>().text = label;
    }
    return b;
  }

  // Press now, release on the next frame.
  void click(Vector2 at, Vector2 releaseAt) {
    source.pointerDown(at).nextFrame().pointerUp(releaseAt);
    frame();
    frame();
  }
  void click(Vector2 at) { click(at, at); }

  Engine engine;
  UiSystem& ui = installUi(engine);
  ScriptedInputSource& source = *ui.input().scripted();
};

class UiTest : public ::testing::Test, public UiWorld {};

}  // namespace curbside::testing
