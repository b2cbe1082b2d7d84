// The factor grid and the residual grid: one row per horse of the shown race.
#include <cmath>

#include "common/codec.h"
#include "common/exrecord.h"
#include "common/horserecord.h"
#include "common/numtext.h"
#include "display/race_display.h"
#include "prediction/ranking.h"

namespace konshu {

namespace {

// Slot numbers within one run's speed values, as passed to HorseSpeedValueField.
constexpr int kCombinedSoha = 6, kPredictedAgari = 3, kPredictedPace = 4, kSohaMinusCombined = 7;

// Caption c-1 heads factor column c, for columns 1 to 24.
const char* const kFactorCaptions[] = {
    "入線",         "予想順位",       "単勝人気",       "予想人気",       "単勝オッズ", "馬名",
    "信頼度",       "実タイム",       "実上3Fタイム",   "合成タイム",     "予上3Fタイム", "予ペ-スタイム",
    "騎手",         "騎手上がり時速", "騎手ペース時速", "父馬",           "父馬上がり時速", "父馬ペース時速",
    "調教師",       "調教師上がり時速", "調教師ペース時速", "母父馬",     "母父馬上がり時速", "母父馬ペース時速"};

// Captions for residual columns 1 to 10; columns from 11 on hold one past run each.
const char* const kResidualCaptions[] = {"入線",     "予想順位", "単勝人気",      "人気-予想",
                                         "馬名",     "推定時速", "推定タイム",    "合成タイム",
                                         "実-合成(時速）", "残差平均（時速）"};

// Field `name` of past run k, located through HorseRunField from run 0's field.
std::string RunField(const Record& rec, const char* name, int k) {
  return rec.Get(HorseRunField(HorseRaceRecordLayout().At(name, 0), k));
}

// Run k's id is taken to start k RunRaceId widths after run 0's. Year, month-day, venue and race
// number are joined in that order.
std::string RunRaceKey(const Record& rec, int k) {
  const Field first = HorseRaceRecordLayout().At("RunRaceId", 0);
  const Layout& l = HorseRaceRecordLayout();
  const auto member = [&](const char* m) {
    const Field f = l.At("RunRaceId", 0, m);
    return rec.Get(Field{f.pos + k * first.width, f.width});
  };
  return member("Year") + member("MonthDay") + member("VenueCode") + member("RaceNo");
}

std::string Shown(std::string_view cp932) { return ShownText(cp932); }

// Record bytes without their zero bytes, which are not shown.
std::string NoZeros(std::string_view cp932) {
  std::string s;
  for (char c : cp932)
    if (c != '\0') s += c;
  return s;
}

// The two-digit predicted rank, or nullopt when the rank is not a number.
std::optional<int64_t> RankNumber(const PredictionsState& run, int h) {
  return WholeNumber(run.PredictedRank[static_cast<size_t>(h)]);
}

// Adding 100 and keeping the last two characters zero-pads: rank 5 gives "105" and then "05". No
// rank gives an empty cell.
std::string TwoDigitRank(std::optional<int64_t> rank) { return rank ? RightChars(WholeText(*rank + 100), 2) : ""; }

// The text must be a two-digit rank from "01" up to limit. "01" gives yellow, "02" cyan, and so
// on, so a limit of 3 uses only the first three colours.
std::optional<int> TopFiveColour(const std::string& text, int limit) {
  static const int kColours[] = {kYellow, kCyan, kGreen, kBlue, kMagenta};
  for (int i = 1; i <= limit; ++i)
    if (text == ZeroPadded(i, 2)) return kColours[i - 1];
  return std::nullopt;
}

void ColourTopFive(GridModel& grid, int h, int column, int limit) {
  if (const auto c = TopFiveColour(grid.Text(h, column), limit)) grid.SetBack(h, column, PaletteColour(*c));
}

// Frame number and horse number, four blanks apart, for the row heading.
std::string FrameAndNumber(const Record& rec) {
  return Shown(RunField(rec, "RunFrameNo", 0) + "    " + RunField(rec, "RunUmaban", 0));
}

// The horse name with its zero bytes removed and cut by Cp932Left to 18, followed by the pedigree
// number and "EX.dat".
std::string NameCell(const Record& rec) {
  return Cp932ToUtf8(Cp932Left(NoZeros(rec.Get("HorseName")), 18)) +
         Shown(RunField(rec, "RunPedigreeNo", 0)) + "EX.dat";
}

// Rows 1 to 18, the most horses a race shows; column 0 is handled by the caller.
void ClearRows(GridModel& grid, int lastColumn) {
  for (int r = 1; r <= 18; ++r)
    for (int c = 1; c <= lastColumn; ++c) {
      grid.SetBack(r, c, PaletteColour(kWhite));
      grid.SetText(r, c, "");
    }
}

}  // namespace

void ClearFactorAndResidualGrids(RaceDisplayState& display, const std::string& raceKey) {
  GridModel& f = display.factorGrid;
  GridModel& g = display.residualGrid;
  f.SetRowHeight(0, 500);
  for (int c = 1; c <= 5; ++c) f.SetColumnWidth(c, 500);
  // Order matters: this loop sets the default width, and the lines after it override columns 5, 6,
  // 15 and 21.
  for (int c = 6; c <= 22; ++c) f.SetColumnWidth(c, 1000);
  f.SetColumnWidth(5, 1700);
  f.SetColumnWidth(6, 2500);
  f.SetColumnWidth(15, 1700);
  f.SetColumnWidth(21, 1700);
  // Numbers and times right, names and marks left.
  for (int c = 1; c <= 24; ++c) f.SetColumnAlign(c, GridModel::Align::Right);
  for (int c : {6, 7, 13, 16, 19, 22}) f.SetColumnAlign(c, GridModel::Align::Left);
  // The residual grid puts only its name column, 5, on the left.
  for (int c = 1; c <= 79; ++c) g.SetColumnAlign(c, c == 5 ? GridModel::Align::Left : GridModel::Align::Right);
  for (int r = 1; r <= 18; ++r) {
    f.SetText(r, 0, "");
    g.SetText(r, 0, "");
  }
  ClearRows(f, 24);
  ClearRows(g, 79);
  f.SetText(0, 0, raceKey);
  // With no horses the residual grid's corner names the shown race too.
  g.SetText(0, 0, raceKey);
}

// Fills row h of both grids from run.HorseRecordBuf, which must already hold horse h's record.
// Each call also rewrites both grids' corners and captions from that record.
void FillHorseRows(PredictionsState& run, RaceDisplayState& display, int h) {
  const Record& rec = run.HorseRecordBuf;
  const std::optional<int64_t> rank = RankNumber(run, h);
  const std::string popularity = RunField(rec, "RunTanshoNinki", 0);
  const std::string distance = RunField(rec, "RunDistance", 0);
  const auto speed = [&](int k, int slot) { return GetSingle(rec, HorseSpeedValueField(k, slot)); };
  const float combined = speed(0, kCombinedSoha);
  const float correction = GetSingle(rec, HorseRaceRecordLayout()["Correction"]);

  // ---- Factor grid ----
  GridModel& f = display.factorGrid;
  // The corner takes the race key of the record's run 0, replacing what
  // ClearFactorAndResidualGrids put there.
  f.SetText(0, 0, RunRaceKey(rec, 0));
  for (int c = 1; c <= 24; ++c) f.SetText(0, c, kFactorCaptions[c - 1]);
  f.SetText(h, 0, FrameAndNumber(rec));
  f.SetText(h, 1, Shown(RunField(rec, "RunArrivalOrder", 0)));
  f.SetText(h, 2, TwoDigitRank(rank));
  f.SetText(h, 3, Shown(popularity));
  // Popularity minus predicted rank: popularity 8 with rank 3 gives 5. The cell is empty when
  // there is no rank.
  f.SetText(h, 4, rank ? WholeText(static_cast<int64_t>(LeadingNumber(popularity)) - *rank) : "");
  // Odds are held in tenths: a leading number of 123 shows as 12.3.
  f.SetText(h, 5, DoubleText(LeadingNumber(RunField(rec, "RunTanshoOdds", 0)) * 0.1));
  f.SetText(h, 6, NameCell(rec));
  // MarkReliability must fill run.ReliabilityMarks[h] before its five marks are read below.
  MarkReliability(run, h);
  const auto& marks = run.ReliabilityMarks[static_cast<size_t>(h)];
  f.SetText(h, 7, "騎" + Cp932ToUtf8(marks[0]) + "・調" + Cp932ToUtf8(marks[1]) + "・父父" +
                      Cp932ToUtf8(marks[2]) + "・母父" + Cp932ToUtf8(marks[3]) + "・生" + Cp932ToUtf8(marks[4]));
  const std::string t = RunField(rec, "RunSohaTime", 0);
  // Time digits "1234" become "1.23.40".
  f.SetText(h, 8, Shown(t.substr(0, 1) + "." + t.substr(1, 2) + "." + t.substr(3, 1) + "0"));
  const auto last3f = WholeNumber(RunField(rec, "RunLast3F", 0));
  // Last 3F is held in tenths: 345 shows as 34.5.
  f.SetText(h, 9, last3f ? DoubleText(static_cast<double>(*last3f) * 0.1) : "");
  f.SetText(h, 10, combined == 0.0f ? "" : SpeedToTimeText(combined, distance));
  const float agari = speed(0, kPredictedAgari);
  std::string agariText;
  if (agari != 0.0f && std::isfinite(agari)) {
    // A speed of 60 gives 2160/60*100 = 3600, shown as "36.00". Zero or infinite speeds, and
    // results of 1e9 or more, leave the cell empty.
    const float q = 2160.0f / agari * 100.0f;
    if (std::isfinite(q) && std::fabs(q) < 1e9f) {
      const std::string s = WholeText(WholePart(q));
      agariText = s.substr(0, 2) + "." + (s.size() > 2 ? s.substr(2, 2) : "");
    }
  }
  f.SetText(h, 11, agariText);
  const auto dist = WholeNumber(distance);
  const float pace = speed(0, kPredictedPace);
  // The pace time covers the distance less 600: a 1600 race is timed over 1000.
  f.SetText(h, 12, dist && pace != 0.0f ? SpeedToTimeText(pace, WholeText(*dist - 600)) : "");
  f.SetText(h, 13, Shown(RunField(rec, "RunKishuShortName", 0)));
  struct WeightColumns {
    int column;
    const char* name;
    int item;
  };
  // Each entry puts item's agari weight in column and its pace weight in column+1: 14/15, 17/18,
  // 20/21 and 23/24.
  static const WeightColumns kWeights[] = {{14, nullptr, 6}, {17, "SireName", 23}, {20, nullptr, 19}, {23, "DamSireName", 21}};
  for (const WeightColumns& w : kWeights) {
    f.SetText(h, w.column, ThousandthsText(GetSingle(rec, HorseAgariWeightField(0, w.item))));
    f.SetText(h, w.column + 1, ThousandthsText(GetSingle(rec, HorsePaceWeightField(0, w.item))));
  }
  f.SetText(h, 16, Shown(rec.Get("SireName")));
  f.SetText(h, 19, Shown(RunField(rec, "RunTrainerShortName", 0)));
  f.SetText(h, 22, Shown(rec.Get("DamSireName")));
  // The difference is read back from column 4. At 4 or more it is yellow; at -7 or less it is red.
  if (const auto diff = WholeNumber(f.Text(h, 4))) {
    if (*diff >= 4) f.SetBack(h, 4, PaletteColour(kYellow));
    if (*diff <= -7) f.SetBack(h, 4, PaletteColour(kRed));
  }
  // Arrival is coloured for the top three only; predicted rank and popularity for the top five.
  ColourTopFive(f, h, 1, 3);
  ColourTopFive(f, h, 2, 5);
  ColourTopFive(f, h, 3, 5);

  // ---- Residual grid ----
  GridModel& g = display.residualGrid;
  g.SetRowHeight(0, 500);
  for (int c = 1; c <= 79; ++c) g.SetColumnWidth(c, c <= 3 ? 500 : c == 5 ? 1700 : 1000);
  g.SetText(0, 0, RunRaceKey(rec, 0));
  for (int c = 1; c <= 10; ++c) g.SetText(0, c, kResidualCaptions[c - 1]);
  for (int k = 0; k < kHorseRaceRuns; ++k) g.SetText(0, 11 + k, "前" + WholeText(k) + "残差");
  g.SetText(h, 0, FrameAndNumber(rec));
  g.SetText(h, 1, Shown(RunField(rec, "RunArrivalOrder", 0)));
  g.SetText(h, 2, TwoDigitRank(rank));
  g.SetText(h, 3, Shown(popularity));
  // The popularity markers "--" and "**" are copied into the difference column instead of a
  // number.
  if (popularity == "--" || popularity == "**")
    g.SetText(h, 4, popularity);
  else
    g.SetText(h, 4, rank ? WholeText(static_cast<int64_t>(LeadingNumber(popularity)) - *rank) : "");
  g.SetText(h, 5, NameCell(rec));
  // The estimated speed is the combined speed plus the record's correction; 0 leaves the time
  // column empty.
  const float total = combined + correction;
  g.SetText(h, 6, ThousandthsText(total));
  g.SetText(h, 7, total == 0.0f ? "" : SpeedToTimeText(total, distance));
  g.SetText(h, 8, combined == 0.0f ? "" : SpeedToTimeText(combined, distance));
  g.SetText(h, 9, ThousandthsText(speed(0, kSohaMinusCombined)));
  g.SetText(h, 10, ThousandthsText(correction));
  ColourTopFive(g, h, 1, 3);
  ColourTopFive(g, h, 2, 5);
  ColourTopFive(g, h, 3, 5);
  const Layout& l = HorseRaceRecordLayout();
  const Field venue0 = l.At("RunRaceId", 0, "VenueCode");
  const int idWidth = l.At("RunRaceId", 0).width;
  // Each past run's residual goes in column 11+k. It is coloured by track code only when the venue
  // code is "01" to "10": 00-22 green, 23-29 yellow and 30-59 cyan. Two-digit codes compare
  // correctly as strings.
  for (int k = 0; k < kHorseRaceRuns; ++k) {
    g.SetText(h, 11 + k, ThousandthsText(speed(k, kSohaMinusCombined)));
    const std::string venue = rec.Get(Field{venue0.pos + k * idWidth, venue0.width});
    const std::string track = RunField(rec, "RunTrackCode", k);
    if (venue < "01" || venue > "10") continue;
    if (track >= "00" && track <= "22") g.SetBack(h, 11 + k, PaletteColour(kGreen));
    else if (track >= "23" && track <= "29") g.SetBack(h, 11 + k, PaletteColour(kYellow));
    else if (track >= "30" && track <= "59") g.SetBack(h, 11 + k, PaletteColour(kCyan));
  }
}

}  // namespace konshu
