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
  g.SetLongTextRow(1);
  g.Resize(4, 5);  // more columns: cells move to their new places
  EXPECT_EQ(g.Text(1, 2), "x");
  EXPECT_TRUE(g.IsLongTextRow(1));
  EXPECT_FALSE(g.IsLongTextRow(3));
  EXPECT_EQ(g.Text(0, 0), "corner");
  EXPECT_EQ(g.Back(1, 2), (Rgb{1, 2, 3}));
  EXPECT_EQ(g.Back(1, 3), std::nullopt);
  EXPECT_EQ(g.ColumnWidth(2), 1200);
  EXPECT_EQ(g.Text(3, 4), "");
  g.SetRows(1);  // rows dropped, the fixed row stays
  EXPECT_EQ(g.rows(), 1);
  EXPECT_EQ(g.fixedRows(), 1);
  EXPECT_EQ(g.Text(1, 2), "");
  g.SetRows(2);  // a row that comes back is a plain row
  EXPECT_FALSE(g.IsLongTextRow(1));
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

TEST(GridModel, LastRowWithTextSkipsTrailingEmptyRows) {
  GridModel g(5000, 20);
  EXPECT_EQ(g.LastRowWithText(), -1);
  g.SetText(0, 3, "heading");
  EXPECT_EQ(g.LastRowWithText(), 0);
  g.SetText(79, 19, "1");  // the last cell of a row counts
  g.SetText(40, 0, "x");
  EXPECT_EQ(g.LastRowWithText(), 79);
  g.SetText(80, 5, " ");  // a blank is text
  EXPECT_EQ(g.LastRowWithText(), 80);
  EXPECT_EQ(GridModel().LastRowWithText(), -1);
}

// Black or white, whichever stands out more from the back colour.
TEST(GridModel, ContrastTextOnBackColours) {
  const Rgb black{0, 0, 0}, white{255, 255, 255};
  const struct {
    Rgb back;
    Rgb text;
  } cases[] = {
      {{0, 0, 255}, white},      // pure blue: luminance 0.072
      {{0, 0, 128}, white},      // navy
      {{0, 128, 0}, white},      // green: 0.154, just below the turn at 0.179
      {{0, 0, 0}, white},
      {{255, 0, 0}, black},      // red: 0.213, just above it
      {{128, 128, 128}, black},  // grey: 0.216
      {{255, 0, 255}, black},
      {{0, 255, 0}, black},
      {{0, 255, 255}, black},
      {{255, 255, 0}, black},
      {{255, 255, 255}, black},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ContrastText(c.back), c.text) << int(c.back.r) << "," << int(c.back.g) << "," << int(c.back.b);
}

}  // namespace
}  // namespace konshu
