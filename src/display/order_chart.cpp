// The order chart: the shown race's win odds along the predicted order and
// along the popularity order, from the factor grid's texts.
#include "common/numtext.h"
#include "display/race_display.h"

namespace konshu {

// Fills two series with the win odds from column 5 of rows 1..horseCount: series 0 at the
// predicted rank in column 2, series 1 at the popularity in column 3. Positions outside 1..n are
// dropped, and a later horse overwrites an earlier one at the same position.
void DrawOrderChart(const GridModel& grid, int horseCount, OrderChart& chart) {
  const int n = horseCount < 0 ? 0 : horseCount;
  chart = OrderChart{};
  chart.positions = n;
  for (auto& s : chart.values) s.assign(static_cast<size_t>(n), std::nullopt);
  chart.labels.assign(static_cast<size_t>(n), {});
  const auto set = [&](int series, int position, double value) {
    if (position >= 1 && position <= n) chart.values[static_cast<size_t>(series)][static_cast<size_t>(position - 1)] = value;
  };
  for (int b = 1; b <= n; ++b) {
    const double odds = LeadingNumber(grid.Text(b, 5));
    const std::string& rank = grid.Text(b, 2);
    if (const auto r = WholeNumber(rank)) set(0, rank == "00" ? 1 : static_cast<int>(*r), odds);
    const std::string& p = grid.Text(b, 3);
    if (p == "--") continue;
    // A popularity of ** or 00 goes to position 1, while -- leaves the horse out of series 1.
    if (p == "**" || p == "00") {
      set(1, 1, odds);
    } else if (const auto v = WholeNumber(p)) {
      set(1, static_cast<int>(*v), odds);
    }
  }
  for (int r = 1; r <= n; ++r) {
    auto& label = chart.labels[static_cast<size_t>(r - 1)];
    label[2] = WholeText(r);
    // Each position's labels come from the last horse whose column-2 rank equals it; a rank of 00
    // matches no position in this loop.
    for (int b = 1; b <= n; ++b) {
      const auto rank = WholeNumber(grid.Text(b, 2));
      if (!rank || *rank != r) continue;
      label[0] = RightChars(grid.Text(b, 0), 2);
      label[1] = grid.Text(b, 1);
    }
  }
}

}  // namespace konshu
