/*
 * Checks how DrawOrderChart turns a factor grid into an order chart. It draws two series of
 * per-position odds, one placed by the rank column and one by the popularity column. It also sets
 * labels taken from the horse at each rank, the series names and the axis.
 */
#include <gtest/gtest.h>

#include "display/race_display.h"

namespace konshu {
namespace {

struct Row {
  const char* number;
  const char* arrival;
  const char* rank;
  const char* popularity;
  const char* odds;
};

// Puts each row in grid row i+1, leaving row 0 free. The number goes after "1    " in column 0 and
// the odds go in column 5.
GridModel FactorRows(const std::vector<Row>& rows) {
  GridModel g(19, 25);
  for (size_t i = 0; i < rows.size(); ++i) {
    const int b = static_cast<int>(i) + 1;
    g.SetText(b, 0, std::string("1    ") + rows[i].number);
    g.SetText(b, 1, rows[i].arrival);
    g.SetText(b, 2, rows[i].rank);
    g.SetText(b, 3, rows[i].popularity);
    g.SetText(b, 5, rows[i].odds);
  }
  return g;
}

using Values = std::vector<std::optional<double>>;

TEST(OrderChart, OddsAtRankAndPopularityLaterWritesWin) {
  const GridModel g = FactorRows({{"01", "03", "02", "01", "3.5"},
                                  {"02", "01", "01", "--", "10"},
                                  {"03", "02", "03", "**", "20"},
                                  {"04", "04", "03", "02", "200"},
                                  {"05", "05", "09", "07", "1"}});
  OrderChart chart;
  chart.positions = 9;
  // Rank 03 appears on rows 3 and 4, so position 3 ends with row 4's 200 and its label "04". Rank
  // 09 lies past the five positions and leaves no value. The 9 set before is replaced by the count
  // passed.
  DrawOrderChart(g, 5, chart);
  EXPECT_EQ(chart.positions, 5);
  EXPECT_EQ(chart.values[0], (Values{10.0, 3.5, 200.0, std::nullopt, std::nullopt}));
  // Position one ends as 20, row 3's odds: its "**" lands there after row 1's "01" and row 2's
  // "--".
  EXPECT_EQ(chart.values[1], (Values{20.0, 200.0, std::nullopt, std::nullopt, std::nullopt}));
  using L = std::array<std::string, 3>;
  EXPECT_EQ(chart.labels[0], (L{"02", "01", "1"}));
  EXPECT_EQ(chart.labels[1], (L{"01", "03", "2"}));
  EXPECT_EQ(chart.labels[2], (L{"04", "04", "3"}));
  EXPECT_EQ(chart.labels[3], (L{"", "", "4"}));
  EXPECT_EQ(chart.labels[4], (L{"", "", "5"}));
  EXPECT_EQ(chart.seriesNames[0], "予想順");
  EXPECT_EQ(chart.seriesNames[1], "人気順");
  EXPECT_EQ(chart.axisMax, 150);
  EXPECT_EQ(chart.axisStep, 10);
}

TEST(OrderChart, RankAndPopularityZeroGoToPositionOne) {
  // Both ranks, "01" and "00", and both popularities "00" write position one, so position two
  // stays empty.
  const GridModel g = FactorRows({{"01", "01", "01", "00", "0"}, {"02", "02", "00", "00", "0"}});
  OrderChart chart;
  DrawOrderChart(g, 2, chart);
  EXPECT_EQ(chart.values[0], (Values{0.0, std::nullopt}));
  EXPECT_EQ(chart.values[1], (Values{0.0, std::nullopt}));
}

}  // namespace
}  // namespace konshu
