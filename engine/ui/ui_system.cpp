// The UI walk, pointer routing, and the script runner's tap by path or label.
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

namespace curbside {
namespace {

// Flattens the active canvases into a list of nodes and uses it to draw, to hit test and to route
// pointers. walk() puts parents before children, so drawList() follows that order while raycast()
// reads it backwards to find the topmost graphic. beginFrame() turns pointer events into entries
// in presses_, one per pointer id, which last from press to release and decide between a click, a
// widget's own drag and scrolling. Script taps check with the same raycast that a pointer would
// hit the widget, then queue a press and a release.
Color multiply(Color a, Color b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

std::string quoted(const GameObject& object) {
  return "\"" + object.path() + "\"";
}

}  // namespace

UiSystem* UiSystem::current() {
  return Engine::exists() ? Engine::current().findSystem<UiSystem>() : nullptr;
}

// ---- the walk ----

std::vector<Canvas*> UiSystem::canvases() const {
  std::vector<Canvas*> found;
  // The search stops at the first canvas on each branch, so a nested canvas is walked as part of
  // the outer one and not listed twice.
  std::function<void(GameObject&)> visit = [&](GameObject& object) {
    if (!object.activeInHierarchy() || object.isDestroying()) return;
    if (Canvas* canvas = object.getComponent<Canvas>()) {
      found.push_back(canvas);
      return;
    }
    for (Transform* child : object.transform().children()) visit(child->gameObject());
  };
  World& world = engine_.world();
  for (Scene* scene : {&world.activeScene(), &world.keepAliveScene()}) {
    for (GameObject* root : scene->roots()) visit(*root);
  }
  // The sort is stable so that canvases with equal sortingOrder keep their scene order, the active
  // scene before the keep-alive one.
  std::stable_sort(found.begin(), found.end(), [](const Canvas* a, const Canvas* b) {
    return a->sortingOrder < b->sortingOrder;
  });
  return found;
}

void UiSystem::walk(GameObject& object, const UiParts& parts, int parent, const Canvas& canvas,
                    const UiPlacement& placed, const GroupState& groups, std::optional<Rect> clip,
                    std::vector<UiNode>& out) const {
  // This index becomes the parent of the children's nodes, and raycast() climbs by it.
  int self = static_cast<int>(out.size());
  out.push_back(
      {&object, &canvas, placed, clip.value_or(Rect{}), clip.has_value(), groups, parts, parent});
  // Applied after the node is stored, so a mask clips what is below it and not its own graphic.
  // Nested masks narrow the area further.
  if (parts.masks) clip = clip ? intersect(*clip, placed.rect) : placed.rect;
  std::vector<std::pair<const GameObject*, Rect>> slots;
  if (parts.layout) slots = layoutSlots(object, placed);
  std::size_t nextSlot = 0;
  for (Transform* t : object.transform().children()) {
    GameObject& child = t->gameObject();
    const Rect* slot = nullptr;
    // The slots follow sibling order but may skip children, so one cursor is enough: it advances
    // only on a match, and a child without a slot is placed by its anchors.
    if (nextSlot < slots.size() && slots[nextSlot].first == &child)
      slot = &slots[nextSlot++].second;
    if (!child.activeInHierarchy() || child.isDestroying()) continue;
    UiParts childParts = uiPartsOf(child);
    walk(child, childParts, self, canvas, placeChild(placed, child, childParts, slot),
         childParts.hasGroups ? applyGroups(groups, child) : groups, clip, out);
  }
}

std::vector<UiNode> UiSystem::nodes() const {
  std::vector<UiNode> out;
  // The size of the previous walk serves as a guess, to avoid growing the vector step by step.
  out.reserve(lastNodeCount_);
  for (Canvas* canvas : canvases()) {
    GameObject& object = canvas->gameObject();
    // Starting with groupStateOf() takes in groups on objects above the canvas, which the walk
    // itself does not visit.
    walk(object, uiPartsOf(object), -1, *canvas, canvasPlacement(*canvas), groupStateOf(object),
         std::nullopt, out);
  }
  lastNodeCount_ = out.size();
  return out;
}

std::vector<UiDrawItem> UiSystem::drawList() const {
  std::vector<UiNode> all = nodes();
  std::unordered_map<const Graphic*, Color> tints;
  tints.reserve(all.size());
  // Tints are gathered in a pass of their own because a widget may tint a graphic anywhere in the
  // list, even one that comes before it.
  for (const UiNode& node : all) {
    Selectable* s = node.parts.selectable;
    if (!s) continue;
    Graphic* g = s->targetGraphic ? s->targetGraphic.get() : node.parts.graphic;
    // Uses the group state already in the node, where tint() would climb the parents again. If two
    // widgets tint the same graphic, the later one wins.
    if (g) tints[g] = s->tintUnderGroups(node.groups.interactable);
  }
  std::vector<UiDrawItem> items;
  items.reserve(all.size());
  for (const UiNode& node : all) {
    Graphic* g = node.parts.graphic;
    if (!g) continue;
    UiDrawItem item;
    item.graphic = g;
    item.image = node.parts.image;
    item.text = node.parts.text;
    item.canvas = node.canvas;
    item.rect = node.placement.rect;
    item.scale = node.placement.scale;
    item.clip = node.clip;
    item.clipped = node.clipped;
    auto tint = tints.find(g);
    item.color = tint == tints.end() ? g->color : multiply(g->color, tint->second);
    // Group alpha comes on top of the tint: a disabled alpha of 0.5 under a group at 0.5 draws an
    // opaque graphic at 0.25.
    item.color.a *= node.groups.alpha;
    if (item.text) {
      // The text is fitted in units and then scaled: a fitted size of 24 at scale 1.5 is drawn at
      // 36 pixels.
      Vector2 box{item.scale.x != 0 ? item.rect.width / item.scale.x : 0,
                  item.scale.y != 0 ? item.rect.height / item.scale.y : 0};
      item.fontPixels = static_cast<int>(std::lround(item.text->fontSizeToFit(box) * item.scale.y));
    }
    items.push_back(item);
  }
  return items;
}

// ---- hit testing ----

UiHit UiSystem::raycast(Vector2 screen) const {
  std::vector<UiNode> all = nodes();
  // Backwards, since later nodes lie on top. A graphic that is a raycast target ends the search
  // even with no widget above it, so a plain panel covers the buttons behind it.
  for (int i = static_cast<int>(all.size()) - 1; i >= 0; --i) {
    const UiNode& node = all[i];
    if (!node.groups.blocksRaycasts || !node.placement.rect.contains(screen)) continue;
    if (node.clipped && !node.clip.contains(screen)) continue;
    Graphic* graphic = node.parts.graphic;
    if (!graphic || !graphic->raycastTarget) continue;
    UiHit hit;
    hit.graphic = graphic;
    // The nearest widget and scroll view at or above the graphic, up to its canvas.
    for (int at = i; at >= 0; at = all[at].parent) {
      // Widget and scroll view are looked for separately, so a button inside a scroll view reports
      // both and a drag can pass from one to the other.
      if (!hit.selectable) hit.selectable = all[at].parts.selectable;
      if (!hit.scrollRect) hit.scrollRect = all[at].parts.scrollRect;
    }
    return hit;
  }
  return {};
}

GameObject* UiSystem::widgetAt(Vector2 screen) const {
  UiHit hit = raycast(screen);
  // This is the object of the graphic that was hit, which may be a child of the widget that would
  // react.
  return hit.graphic ? &hit.graphic->gameObject() : nullptr;
}

GameObject* UiSystem::findWidget(std::string_view path) const {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  if (path.empty()) return nullptr;
  std::size_t slash = path.find('/');
  // For "Menu/Panel/Play" the root name is "Menu" and the rest is "Panel/Play".
  std::string_view rootName = path.substr(0, slash);
  std::string_view rest = slash == std::string_view::npos ? "" : path.substr(slash + 1);
  World& world = engine_.world();
  for (Scene* scene : {&world.activeScene(), &world.keepAliveScene()}) {
    for (GameObject* root : scene->roots()) {
      // A root of the right name that lacks the rest of the path does not end the search, as
      // another root may share its name. Inactive objects are found too, so that tap() can say
      // they are inactive.
      if (root->name != rootName || root->isDestroying()) continue;
      Transform* found = rest.empty() ? &root->transform() : root->transform().find(rest);
      if (found && !found->gameObject().isDestroying()) return &found->gameObject();
    }
  }
  return nullptr;
}

// ---- routing ----

void UiSystem::beginFrame() {
  const InputState& state = input_.state();
  // While fingers are down, mouse events are dropped, unless the mouse already holds a press; that
  // press must still get its release.
  bool fingers = !state.realTouches().empty();
  for (const PointerEvent& e : state.pointerEvents()) {
    // A device that also reports fingers as a mouse would otherwise press twice.
    if (e.pointerId == kMousePointerId && fingers && !presses_.contains(kMousePointerId)) continue;
    if (e.kind == PointerEvent::Kind::down)
      pointerDown(e.pointerId, e.position);
    else
      pointerUp(e.pointerId, e.position, e.kind == PointerEvent::Kind::cancel);
  }
  // The ids are copied first, so no iterator into presses_ is held while widget code runs. Moves
  // come after the frame's presses and releases, so a pointer released this frame is no longer
  // among them.
  std::vector<int> held;
  for (auto& [id, press] : presses_) held.push_back(id);
  for (int id : held) {
    if (std::optional<Vector2> at = state.pointerPosition(id)) pointerMoved(id, *at);
  }
  if (state.scrollDelta() != 0) {
    // The wheel needs no press: it goes to the scroll view under the mouse.
    if (ScrollRect* scroll = raycast(state.mousePosition()).scrollRect)
      engine_.world().guarded(*scroll, "scroll", [&] { scroll->scrollBy(state.scrollDelta()); });
  }
}

void UiSystem::pointerDown(int id, Vector2 at) {
  // A second press with the same id cancels the first one, which clears its pressed state without
  // a click.
  if (presses_.contains(id)) pointerUp(id, at, true);
  UiHit hit = raycast(at);
  Press press;
  press.start = press.last = at;
  Selectable* s = hit.selectable;
  // A widget that is not interactable is not pressed, but the scroll view around it can still be
  // dragged from there.
  if (s && s->isInteractable()) {
    press.selectable = s;
    s->pressed_ = true;
    if (s->dragsItself()) engine_.world().guarded(*s, "pointerDown", [&] { s->pointerDown(at); });
  }
  if (!(s && press.selectable && s->dragsItself())) press.scrollRect = hit.scrollRect;
  // Stored even when nothing was hit, so later events for this id find an entry and simply have
  // nothing to act on.
  presses_[id] = press;
}

void UiSystem::pointerMoved(int id, Vector2 at) {
  auto it = presses_.find(id);
  if (it == presses_.end() || it->second.last == at) return;
  Press& press = it->second;
  Selectable* s = press.selectable.get();
  if (s && s->dragsItself()) {
    // Tested on every move, so a slider that stops being interactable while held stops following
    // the pointer.
    if (s->isInteractable())
      engine_.world().guarded(*s, "pointerDrag", [&] { s->pointerDrag(at); });
  } else if (ScrollRect* scroll = press.scrollRect.get()) {
    Vector2 step = at - press.last;
    // Measured from the start of the press, so slow movement adds up. If the threshold were 10,
    // two moves of 6 pixels would scroll nothing and then 12.
    if (!press.dragging && Vector2::distance(at, press.start) >= kDragThreshold) {
      press.dragging = true;
      step = at - press.start;  // the content catches up with the finger
      // Once scrolling starts the widget gives up the press: its tint returns to normal and
      // pointerUp() finds no widget to click.
      if (s) s->pressed_ = false;
      press.selectable.reset();
    }
    if (press.dragging) engine_.world().guarded(*scroll, "drag", [&] { scroll->dragBy(step); });
  }
  // Updated below the threshold too, so each later step covers only the newest movement.
  press.last = at;
}

void UiSystem::pointerUp(int id, Vector2 at, bool canceled) {
  auto it = presses_.find(id);
  if (it == presses_.end()) return;
  // Copied and erased before any handler runs, so the press is already over when widget code is
  // called.
  Press press = it->second;
  presses_.erase(it);
  Selectable* s = press.selectable.get();
  if (!s) return;
  s->pressed_ = false;
  if (s->dragsItself()) {
    // The release may be at a point no move reported, so the widget follows to it. An unchanged
    // position is skipped, as the widget has already handled it.
    if (!canceled && at != press.last && s->isInteractable())
      engine_.world().guarded(*s, "pointerDrag", [&] { s->pointerDrag(at); });
    return;
  }
  if (canceled || press.dragging) return;
  // The hit test runs again at the release point: sliding off the widget, or something now
  // covering it, means no click.
  if (raycast(at).selectable == s && s->isInteractable())
    engine_.world().guarded(*s, "click", [&] { s->click(); });
}

// ---- taps for scripts ----

std::optional<std::string> UiSystem::tap(std::string_view path) {
  GameObject* widget = findWidget(path);
  if (!widget) return "no object at \"" + std::string(path) + "\"";
  return tap(*widget);
}

// Returns nothing on success, with the point to press in at; otherwise the text says why the
// widget cannot be hit.
std::optional<std::string> UiSystem::reachable(GameObject& widget, Selectable& target,
                                               Vector2& at) const {
  std::string name = quoted(widget);
  if (!rootCanvasOf(widget)) return name + " is not on a canvas";
  std::vector<UiNode> all = nodes();
  auto node =
      std::find_if(all.begin(), all.end(), [&](const UiNode& n) { return n.object == &widget; });
  if (node == all.end()) return name + " is not on an active canvas";
  Rect area = node->placement.rect;
  if (node->clipped) {
    // Only the visible part counts, so the press lands where the widget shows: if a mask leaves 60
    // to 100 of a button spanning 0 to 100, the centre is 80.
    area = intersect(area, node->clip);
    if (area.width <= 0 || area.height <= 0)
      return name + " is outside its mask (scrolled out of view)";
  }
  Vector2 screen = uiScreenSize();
  area = intersect(area, Rect(0, 0, screen.x, screen.y));
  if (area.width <= 0 || area.height <= 0) return name + " is off screen";
  at = area.center();
  UiHit hit = raycast(at);
  // Compares widgets and not graphics, so a label inside the button counts as the button.
  if (hit.selectable == &target) return std::nullopt;
  if (!hit.graphic) return name + " has no raycast target graphic under its centre";
  return name + " is covered by " + quoted(hit.graphic->gameObject());
}

// The causes that can be named exactly are checked before reachable() does its hit test, which
// could only report something covering the widget or nothing being hit.
std::optional<std::string> UiSystem::reachableWidget(GameObject& widget, Selectable*& target,
                                                     Vector2& at) {
  std::string name = quoted(widget);
  if (!widget.activeInHierarchy() || widget.isDestroying()) return name + " is inactive";
  target = widget.getComponent<Selectable>();
  if (!target) return name + " has no Button, Toggle, Slider or Scrollbar to press";
  if (!target->isEnabled())
    return name + " is inactive: its " + target->typeName() + " is disabled";
  if (!target->interactable) return name + " is not interactable";
  GroupState groups = groupStateOf(widget);
  // applyGroups() sets notInteractableAt together with the flag, so it is not null here;
  // passesRaycastsAt goes with blocksRaycasts in the same way.
  if (!groups.interactable)
    return name + " is not interactable: the CanvasGroup on " + quoted(*groups.notInteractableAt) +
           " turns interaction off";
  if (!groups.blocksRaycasts)
    return name + " is blocked: the CanvasGroup on " + quoted(*groups.passesRaycastsAt) +
           " lets the pointer through";
  return reachable(widget, *target, at);
}

std::optional<std::string> UiSystem::tap(GameObject& widget) {
  Selectable* target = nullptr;
  Vector2 at;
  if (auto error = reachableWidget(widget, target, at)) return error;
  InputEventQueue& queue = input_.injected();
  queue.push(InputEvent::pointerDown(at));
  // Separates the release from the press by a frame. Success means the events are queued; the
  // widget's click has not run yet.
  queue.nextFrame();
  queue.push(InputEvent::pointerUp(at));
  return std::nullopt;
}

std::optional<std::string> UiSystem::click(GameObject& widget) {
  Selectable* target = nullptr;
  Vector2 at;
  if (auto error = reachableWidget(widget, target, at)) return error;
  // Runs at once, without the input queue or the pressed state. On a slider or scrollbar this does
  // nothing, since they keep the empty click() of Selectable.
  engine_.world().guarded(*target, "click", [&] { target->click(); });
  return std::nullopt;
}

std::optional<std::string> UiSystem::tapLabel(std::string_view label) {
  // Kept apart so that a button which reads right but cannot be pressed gets its own message.
  std::vector<Button*> readers, pressable;
  engine_.world().forEachObject(
      [&](GameObject& object) {
        for (Button* button : object.getComponents<Button>()) {
          if (!button->isActiveAndEnabled()) continue;
          bool reads = false;
          for (Text* text : object.getComponentsInChildren<Text>()) {
            // A text belongs to the nearest button above it, not to buttons further out.
            if (text->isEnabled() && text->text == label &&
                text->gameObject().getComponentInParent<Button>() == button)
              reads = true;
          }
          if (!reads) continue;
          readers.push_back(button);
          if (button->isInteractable()) pressable.push_back(button);
        }
        return true;
      },
      false);
  std::string quotedLabel = "\"" + std::string(label) + "\"";
  // Buttons that are not interactable do not make a label ambiguous: one pressable match is
  // enough.
  if (pressable.size() == 1) return tap(pressable.front()->gameObject());
  if (pressable.size() > 1) {
    std::string list;
    // At most five paths are listed, to keep the message short.
    for (std::size_t i = 0; i < pressable.size() && i < 5; ++i)
      list += (i ? ", " : "") + quoted(pressable[i]->gameObject());
    if (pressable.size() > 5) list += ", ...";
    return "more than one button reads " + quotedLabel + ": " + list;
  }
  if (!readers.empty())
    return "the button reading " + quotedLabel + " at " + quoted(readers.front()->gameObject()) +
           " is not interactable";
  return "no active button reads " + quotedLabel;
}

UiSystem& installUi(Engine& engine) {
  // Calling this again returns the system already there. Input is installed first because UiSystem
  // is built with a reference to it.
  if (UiSystem* existing = engine.findSystem<UiSystem>()) return *existing;
  Input& input = installInput(engine);
  return engine.addSystem(std::make_unique<UiSystem>(engine, input));
}

}  // namespace curbside
