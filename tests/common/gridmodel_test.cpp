#include "common/gridmodel.h"

#include <gtest/gtest.h>

namespace konshu {
namespace {

TEST(GridModel, ResizeKeepsCellsColoursAndSizesThatStillFit) {
  GridModel g(2, 3);
  g.SetFixed(1, 1);
  g.SetText(1, 2, "x");
  g.SetText(0, 0, "corner");
  g.SetBack(1, 2, {1, 2, 3});
  g.SetColumnWidth(2, 1200);
  g.Resize(4, 5);  // more columns: cells move to their new places
  EXPECT_EQ(g.Text(1, 2), "x");
  EXPECT_EQ(g.Text(0, 0), "corner");
  EXPECT_EQ(g.Back(1, 2), (Rgb{1, 2, 3}));
  EXPECT_EQ(g.Back(1, 3), std::nullopt);
  EXPECT_EQ(g.ColumnWidth(2), 1200);
  EXPECT_EQ(g.Text(3, 4), "");
  g.SetRows(1);  // rows dropped, the fixed row stays
  EXPECT_EQ(g.rows(), 1);
  EXPECT_EQ(g.fixedRows(), 1);
  EXPECT_EQ(g.Text(1, 2), "");
  g.Resize(0, 0);
  EXPECT_EQ(g.fixedRows(), 0);
  EXPECT_EQ(g.fixedColumns(), 0);
}

TEST(GridModel, CellsOutsideReadEmptyAndIgnoreWrites) {
  GridModel g(1, 1);
  g.SetText(1, 0, "no");
  g.SetText(-1, 0, "no");
  g.SetBack(0, 5, {9, 9, 9});
  g.SetColumnWidth(3, 100);
  EXPECT_EQ(g.Text(1, 0), "");
  EXPECT_EQ(g.Back(0, 0), std::nullopt);
  EXPECT_EQ(g.ColumnWidth(3), 0);
  EXPECT_FALSE(g.IsFixed(0, 0));
  g.SetFixed(3, 3);  // no more fixed rows or columns than the grid has
  EXPECT_EQ(g.fixedRows(), 1);
  EXPECT_TRUE(g.IsFixed(0, 0));
}

}  // namespace
}  // namespace konshu
