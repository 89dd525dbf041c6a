// UiSystem: walks the canvases in draw order, routes the pointer to widgets (step 1, right after
// input), and gives scripts and the renderer their views of the UI.
//
// Routing: a press goes to the topmost raycast-target graphic under the pointer (canvases by
// sortingOrder then scene order, and within one canvas later in the hierarchy is on top);
// graphics under a RectMask count only inside it, and graphics under a canvas group that does
// not block raycasts are skipped. The press belongs to the nearest enabled Selectable at or
// above that graphic; if it is not interactable (own flag or a canvas group) the press is
// swallowed, never passed to what lies below. A release over the same widget clicks it. A drag
// past kDragThreshold pixels inside a ScrollRect scrolls it and cancels the click; sliders and
// scrollbars follow the pointer from the press on. Mouse button 0 and touches are pointers; the
// mouse is ignored while fingers are down.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_layout.h"

namespace curbside {

// One active object on a canvas, as the walk finds it.
struct UiNode {
  GameObject* object = nullptr;
  const Canvas* canvas = nullptr;
  UiPlacement placement;
  Rect clip;             // valid when clipped
  bool clipped = false;  // a RectMask above limits drawing and the pointer to clip
  GroupState groups;     // alpha and pointer rules from the canvas groups above
  UiParts parts;         // its UI components
  int parent = -1;       // index of its parent's node; -1 for the canvas
};

// What the renderer draws, back to front.
struct UiDrawItem {
  const Graphic* graphic = nullptr;
  const Image* image = nullptr;  // exactly one of image and text is set
  const Text* text = nullptr;
  const Canvas* canvas = nullptr;
  Rect rect;    // screen pixels, origin bottom-left, y up
  Color color;  // graphic colour × its widget's tint, alpha × canvas-group alpha
  Rect clip;    // draw only inside it, when clipped
  bool clipped = false;
  Vector2 scale{1, 1};  // pixels per UI unit here
  int fontPixels = 0;   // texts: the font size to draw with, in pixels (best fit included)
};

struct UiHit {
  Graphic* graphic = nullptr;        // the topmost raycast target under the point
  Selectable* selectable = nullptr;  // its widget, interactable or not
  ScrollRect* scrollRect = nullptr;  // the scroll view around it
};

class UiSystem : public EngineSystem {
 public:
  // Movement in pixels after which a press inside a scroll view becomes a drag.
  static constexpr float kDragThreshold = 10;

  UiSystem(Engine& engine, Input& input) : engine_(engine), input_(input) {}

  void beginFrame() override;

  // The running engine's UI system, or null.
  static UiSystem* current();

  // Root canvases, back to front.
  std::vector<Canvas*> canvases() const;
  // Every active object on a root canvas, back to front (a parent before its children).
  std::vector<UiNode> nodes() const;
  std::vector<UiDrawItem> drawList() const;

  UiHit raycast(Vector2 screen) const;
  // The object of the topmost raycast target under the point, or null.
  GameObject* widgetAt(Vector2 screen) const;
  // The object at a '/'-separated path from a scene root (active scene, then kept-alive
  // objects), inactive ones included; null when there is none.
  GameObject* findWidget(std::string_view path) const;

  // Presses the widget at path on the next frame and releases it on the one after, through the
  // normal routing. An error text when it does not exist, is inactive, is not interactable, or
  // cannot be reached by the pointer (covered, masked, off screen, under a canvas group).
  std::optional<std::string> tap(std::string_view path);
  std::optional<std::string> tap(GameObject& widget);
  // Clicks the widget at once when a tap would reach it (a keyboard shortcut for it); the same
  // error text as tap otherwise.
  std::optional<std::string> click(GameObject& widget);
  // Taps the one active, interactable Button whose own or child Text reads exactly `label`.
  std::optional<std::string> tapLabel(std::string_view label);

  // Replaces the built-in text size estimate (the renderer knows its fonts).
  void setTextMeasure(TextMeasure measure) { textMeasure_ = std::move(measure); }
  const TextMeasure& textMeasure() const { return textMeasure_; }

  Input& input() { return input_; }

 private:
  struct Press {
    Ref<Selectable> selectable;  // owns the press; none when swallowed or given up to a drag
    Ref<ScrollRect> scrollRect;  // takes over once the pointer moves past the threshold
    Vector2 start, last;
    bool dragging = false;
  };
  void pointerDown(int id, Vector2 at);
  void pointerUp(int id, Vector2 at, bool canceled);
  void pointerMoved(int id, Vector2 at);
  void walk(GameObject& object, const UiParts& parts, int parent, const Canvas& canvas,
            const UiPlacement& placed, const GroupState& groups, std::optional<Rect> clip,
            std::vector<UiNode>& out) const;
  std::optional<std::string> reachable(GameObject& widget, Selectable& target, Vector2& at) const;
  // The checks of tap: target is the widget's Selectable and at the point a pointer would press.
  std::optional<std::string> reachableWidget(GameObject& widget, Selectable*& target, Vector2& at);

  Engine& engine_;
  Input& input_;
  std::map<int, Press> presses_;
  TextMeasure textMeasure_;
  mutable std::size_t lastNodeCount_ = 0;  // to size the next walk's list
};

// Installs the UI layer once per engine, after the input layer (installed too if missing).
UiSystem& installUi(Engine& engine);

// Registers every UI component and value type; safe to call more than once.
void registerUiTypes();

}  // namespace curbside
