// Grids, rows and columns place their active children in sibling order.
#include "ui_fixture.h"

namespace curbside::testing {
namespace {

// Rectangles relative to the group's top-left corner, y down, as a reader draws them.
Rect fromTopLeft(const GameObject& group, const GameObject& child) {
  Rect g = group.getComponent<RectTransform>()->screenRect();
  Rect c = child.getComponent<RectTransform>()->screenRect();
  // Screen y grows upward, so the distance down is the difference of the top edges: a group top of
  // 700 and a child top of 693 give 7. The results are in screen pixels and match layout units
  // only at a canvas scale of 1.
  return {c.x - g.x, g.yMax() - c.yMax(), c.width, c.height};
}

TEST_F(UiTest, AGridWithThreeColumnsFillsRowsFromTheUpperLeftSkippingInactiveChildren) {
  GameObject& grid = panel("Grid", canvas(), {100, 100, 600, 600});
  auto& g = grid.addComponent<GridLayoutGroup>();
  g.cellSize = {100, 50};
  g.spacing = {10, 20};
  g.padding = {5, 0, 7, 0};
  g.constraint = GridConstraint::fixedColumnCount;
  g.constraintCount = 3;
  std::vector<GameObject*> cells;
  // The cells start with an empty rectangle, so the sizes checked below have to come from
  // cellSize.
  for (int i = 0; i < 8; ++i) cells.push_back(&panel("Cell" + std::to_string(i), grid, {}));
  cells[2]->setActive(false);

  // Columns step by 100 + 10 from the left padding 5, rows by 50 + 20 from the top padding 7. Cell
  // 3 takes the place that inactive cell 2 would have had; the empty entry only keeps the indexes
  // aligned.
  const Rect expected[] = {{5, 7, 100, 50},    {115, 7, 100, 50}, {},
                           {225, 7, 100, 50},  {5, 77, 100, 50},  {115, 77, 100, 50},
                           {225, 77, 100, 50}, {5, 147, 100, 50}};
  for (int i = 0; i < 8; ++i) {
    if (i == 2) continue;
    EXPECT_EQ(fromTopLeft(grid, *cells[i]), expected[i]) << "cell " << i;
  }
  // Fitted to its content, the grid is exactly three rows high.
  grid.addComponent<ContentSizeFitter>().verticalFit = FitMode::preferredSize;
  // Seven active cells at three per row need three rows: 7 + 150 + 40 = 197. The width isn't
  // fitted and stays 600.
  EXPECT_EQ(grid.getComponent<RectTransform>()->size(), Vector2(600, 7 + 3 * 50 + 2 * 20));
  EXPECT_EQ(fromTopLeft(grid, *cells[7]), expected[7]);

  // Centred, the block of three columns (320 wide) sits in the middle of the 595 left.
  g.childAlignment = TextAnchor::upperCenter;
  // The block is 3 x 100 + 2 x 10 = 320 wide, so the first cell starts at 5 + 137.5 = 142.5.
  EXPECT_NEAR(fromTopLeft(grid, *cells[0]).x, 5 + (595 - 320) / 2.0f, 1e-3f);
}

TEST_F(UiTest, ARowPlacesChildrenWithSpacingAndAColumnStacksThem) {
  GameObject& row = panel("Row", canvas(), {0, 0, 500, 100});
  auto& h = row.addComponent<HorizontalLayoutGroup>();
  h.spacing = 10;
  h.padding = {4, 0, 0, 0};
  h.childAlignment = TextAnchor::middleLeft;
  GameObject& a = panel("A", row, {0, 0, 100, 40});
  GameObject& b = panel("B", row, {0, 0, 50, 80});
  GameObject& off = panel("Off", row, {0, 0, 70, 70});
  GameObject& c = panel("C", row, {0, 0, 80, 20});
  off.setActive(false);
  // Each child keeps its own size and is centred vertically: (100 - 40) / 2 = 30 here, (100 - 80)
  // / 2 = 10 for the next.
  EXPECT_EQ(fromTopLeft(row, a), Rect(4, 30, 100, 40));
  EXPECT_EQ(fromTopLeft(row, b), Rect(114, 10, 50, 80));
  // 4 + 100 + 10 + 50 + 10 = 174: the inactive child takes up neither width nor spacing.
  EXPECT_EQ(fromTopLeft(row, c), Rect(174, 40, 80, 20));

  GameObject& column = panel("Column", canvas(), {600, 0, 200, 400});
  auto& v = column.addComponent<VerticalLayoutGroup>();
  v.spacing = 5;
  v.childAlignment = TextAnchor::upperCenter;
  column.addComponent<ContentSizeFitter>().verticalFit = FitMode::preferredSize;
  GameObject& top = panel("Top", column, {0, 0, 100, 30});
  GameObject& next = panel("Next", column, {0, 0, 50, 40});
  // The fitter was added before the children, so the height must follow later additions: 30 + 5 +
  // 40 = 75 instead of 400.
  EXPECT_EQ(column.getComponent<RectTransform>()->size(), Vector2(200, 75));
  EXPECT_EQ(fromTopLeft(column, top), Rect(50, 0, 100, 30));
  // Centred across the column, (200 - 50) / 2 = 75, and below the first child plus spacing, 30 + 5
  // = 35.
  EXPECT_EQ(fromTopLeft(column, next), Rect(75, 35, 50, 40));
}

}  // namespace
}  // namespace curbside::testing
