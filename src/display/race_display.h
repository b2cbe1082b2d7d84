#pragma once
// The race shown in the predictions window after a click on its race list:
// the header, the factor and residual grids, the four bet grids with their
// odds and hit marks, the payout grid and the order chart, as plain data the
// window renders. The display state lives across clicks.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/gridmodel.h"
#include "common/jvrecords.h"
#include "common/layout.h"
#include "prediction/state.h"

namespace konshu {

// The 16-colour palette numbers the display uses.
Rgb PaletteColour(int number);
inline constexpr int kBlue = 9, kGreen = 10, kCyan = 11, kRed = 12, kMagenta = 13, kYellow = 14, kWhite = 15;

// The order chart: odds of each horse at its predicted rank (series 1) and
// at its popularity (series 2), three label lines per position.
struct OrderChart {
  int positions = 0;
  std::array<std::string, 2> seriesNames = {"予想順", "人気順"};
  // Entry r - 1 for position r; nullopt where nothing was written.
  std::array<std::vector<std::optional<double>>, 2> values;
  // Horse number, order of arrival, rank (the rank line is always written).
  std::vector<std::array<std::string, 3>> labels;
  double axisMin = 0, axisMax = 150, axisStep = 10;
};

struct RaceDisplayState {
  std::string Text1 = "Text1";
  Rgb Text1Back = PaletteColour(kWhite);
  // The payout record last read (first the run's buffer).
  Record HrRecordBuf{PayoutLayout()};
  int BetRunnerCount = 0;
  GridModel factorGrid;   // RACEDETAILGrid1, 19 x 25
  GridModel residualGrid; // RACEDETAILGrid2, 19 x 80
  GridModel umarenGrid;   // UMARENGrid1, 154 x 3
  GridModel umatanGrid;   // UMATANGrid2, 517 x 4
  GridModel sanrenGrid;   // SANRENGrid3, 817 x 3
  GridModel santanGrid;   // SANTANGrid4, 817 x 8
  GridModel payoutGrid;   // HAITOGrid1, 10 x 22
  OrderChart chart;
  // How often each step ran in the last click (for checks of the payout source).
  int showBetOddsCalls = 0;
  int showPayoutsCalls = 0;
  std::vector<int> betRunnerCounts;  // BetRunnerCount of each ShowBetOdds call
};

// Fixed texts of the pages.
extern const char* const kFactorLabel1;   // also Label1(0) of the residual page
extern const char* const kFactorLabel2;
extern const char* const kSantanLabel3;
extern const char* const kChartLabel4;
inline constexpr std::array<const char*, 7> kRacePageCaptions = {"因子", "残差", "馬連･馬単", "3連複",
                                                                 "3連単", "配当", "予順・人気"};

// The display state before the first click: designed grid sizes, the run's
// payout buffer.
RaceDisplayState StartRaceDisplay(const PredictionsState& run);

// The click on List1 item `itemIndex` (from 0).
void ShowSelectedRace(PredictionsState& run, RaceDisplayState& display, int itemIndex);

// The steps, for the handler and the tests.
void WritePayoutCaptions(GridModel& grid);
void ShowPayouts(GridModel& grid, const Record& payout);
void ShowBetOdds(RaceDisplayState& display, const std::string& raceKey);
// What a ShowBetOdds call leaves in the four grids, the hit marks from
// `payout`; the grids hold nothing of an earlier call.
void FillBetGrids(RaceDisplayState& display, const std::string& raceKey, const Record& payout);
void ClearFactorAndResidualGrids(RaceDisplayState& display, const std::string& raceKey);
// Row h of both detail grids from run.HorseRecordBuf and run.PredictedRank(h).
void FillHorseRows(PredictionsState& run, RaceDisplayState& display, int h);
void DrawOrderChart(const GridModel& factorGrid, int horseCount, OrderChart& chart);

// Record bytes as a cell shows them: zero bytes (never written) left out,
// decoded to UTF-8.
std::string ShownText(std::string_view cp932);

// Records of a random-access file of `bytes` bytes: the length over the
// record length to the nearest whole number (a half to the even one).
int64_t NearestRecordCount(int64_t bytes, int64_t recordLength);

// Number texts of the grids.
std::string DoubleText(double v);          // 15 significant digits, plain form
// Factor weights and residuals: floor(v x 1000) / 1000 in single precision.
std::string ThousandthsText(float v);

}  // namespace konshu
