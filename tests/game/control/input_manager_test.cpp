// The pointer-drag event: raised while the pointer or a finger is held, with this frame's
// movement, to every subscriber in order.
#include "game/control/input_manager.h"

#include <utility>
#include <vector>

#include "control_fixture.h"

namespace curbside::testing {
namespace {

using Calls = std::vector<std::pair<float, float>>;

class DragScene : public ControlFixture {
 public:
  DragScene()
      : subscription([this](float x, float y) { calls.emplace_back(x, y); }),
        manager(&GameObject::create("Input").addComponent<InputManager>()) {}
  Calls calls;
  MouseMovedSubscription subscription;
  InputManager* manager;
};

TEST(MouseMoved, HeldPointerRaisesEveryFrameWithItsMovement) {
  DragScene f;
  f.input->pointerMove({100, 100});  // moving without the button raises nothing
  f.frames(1);
  EXPECT_TRUE(f.calls.empty());
  f.input->pointerDown({100, 100});
  f.frames(3);  // held still: (0, 0) every frame
  EXPECT_EQ(f.calls, (Calls{{0, 0}, {0, 0}, {0, 0}}));
  f.calls.clear();
  f.input->pointerMove({120, 90});
  f.frames(1);
  ASSERT_EQ(f.calls.size(), 1u);
  EXPECT_FLOAT_EQ(f.calls[0].first, 2.0f);
  EXPECT_FLOAT_EQ(f.calls[0].second, -1.0f);
  EXPECT_FLOAT_EQ(f.manager->_xMovement, 2.0f);
  EXPECT_FLOAT_EQ(f.manager->_yMovement, -1.0f);
  f.calls.clear();
  f.input->pointerUp({120, 90});
  f.frames(2);
  EXPECT_TRUE(f.calls.empty());
  EXPECT_FLOAT_EQ(f.manager->_xMovement, 2.0f);  // nothing stored while not held
}

TEST(MouseMoved, HeldFingerDragsLikeThePointer) {
  DragScene f;
  f.input->touchBegin(0, {300, 300});
  f.frames(1);
  f.input->touchMove(0, {330, 340});
  f.frames(1);
  ASSERT_EQ(f.calls.size(), 2u);
  EXPECT_EQ(f.calls[0], (std::pair<float, float>{0, 0}));
  EXPECT_FLOAT_EQ(f.calls[1].first, 3.0f);
  EXPECT_FLOAT_EQ(f.calls[1].second, 4.0f);
  f.calls.clear();
  f.input->touchEnd(0, {330, 340});
  f.frames(2);
  EXPECT_TRUE(f.calls.empty());
}

TEST(MouseMoved, SubscribersInOrderAndOnlyWhileSubscribed) {
  std::vector<int> order;
  MouseMovedSubscription second;
  MouseMovedSubscription first([&](float, float) {
    order.push_back(1);
    second.reset();  // leaving from inside a call skips the one that left
  });
  second = MouseMovedSubscription([&](float, float) { order.push_back(2); });
  {
    MouseMovedSubscription third([&](float x, float y) {
      EXPECT_FLOAT_EQ(x, 1.5f);
      EXPECT_FLOAT_EQ(y, -2.5f);
      order.push_back(3);
    });
    InputManager manager;
    manager.OnMouseMoved(1.5f, -2.5f);
  }
  InputManager::MouseMoved.raise(0, 0);
  EXPECT_EQ(order, (std::vector<int>{1, 3, 1}));
  first.reset();
  EXPECT_EQ(InputManager::MouseMoved.subscriberCount(), 0u);
  InputManager manager;
  EXPECT_NO_THROW(manager.OnMouseMoved(1, 1));  // nobody listening
}

}  // namespace
}  // namespace curbside::testing
