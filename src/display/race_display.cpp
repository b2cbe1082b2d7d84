#include "display/race_display.h"

#include <cmath>
#include <filesystem>
#include <optional>
#include <cstdio>

#include "common/codec.h"
#include "common/horserecord.h"
#include "common/keys.h"
#include "common/numtext.h"
#include "common/appfolder.h"
#include "common/recordfile.h"
#include "common/textlines.h"

namespace konshu {

const char* const kFactorLabel1 = "馬名をクリックすればその馬の全過去走の予想因子詳細がご覧になれます。";
const char* const kFactorLabel2 =
    "信頼度はサンプル数を表しAが一番多くFはゼロ、左端より騎手・調教師・父馬・母父馬・生産牧場の信頼度となります";
const char* const kChartLabel4 = "最上段は予想順位による馬番、中段段は着順  最下段は順位　縦軸は単勝オッズ";

Rgb PaletteColour(int number) {
  switch (number) {
    case kBlue: return {0, 0, 255};
    case kGreen: return {0, 255, 0};
    case kCyan: return {0, 255, 255};
    case kRed: return {255, 0, 0};
    case kMagenta: return {255, 0, 255};
    case kYellow: return {255, 255, 0};
    default: return {255, 255, 255};
  }
}

std::string DoubleText(double v) {
  if (!std::isfinite(v)) return "";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  std::string s = buf;
  if (s.find('e') == std::string::npos) return s == "-0" ? "0" : s;
  // Very large or very small: plain digits.
  std::snprintf(buf, sizeof buf, "%.15f", std::stod(s));
  s = buf;
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  return s == "-0" ? "0" : s;
}

std::string ThousandthsText(float v) {
  const float scaled = v * 1000.0f;
  if (!std::isfinite(scaled)) return "";
  return SingleText(static_cast<float>(std::floor(scaled)) / 1000.0f);
}

std::string ShownText(std::string_view cp932) {
  std::string s;
  for (char c : cp932)
    if (c != '\0') s += c;
  return Cp932ToUtf8(s);
}

int64_t NearestRecordCount(int64_t bytes, int64_t recordLength) {
  if (recordLength <= 0 || bytes <= 0) return 0;
  int64_t q = bytes / recordLength;
  const int64_t r = bytes % recordLength;
  if (2 * r > recordLength || (2 * r == recordLength && q % 2 == 1)) ++q;
  return q;
}

namespace {

// A partial last record reads padded with blanks.
int64_t NearestCount(const RecordFile& f) { return NearestRecordCount(f.SizeBytes(), f.recordLength()); }

// Every record of a random-access file, read in one go: as many records as
// the nearest whole count, a partial last record padded with blanks (a
// click scans the week's race file, so not a read per record).
template <typename Fn>
void ForEachRecordOf(const std::filesystem::path& path, int length, Fn&& fn) {
  const MappedFile file(path);
  const std::string_view bytes = file.view();
  const int64_t count = NearestRecordCount(static_cast<int64_t>(bytes.size()), length);
  const size_t len = static_cast<size_t>(length);
  for (int64_t n = 0; n < count; ++n) {
    const size_t at = static_cast<size_t>(n) * len;
    if (at + len <= bytes.size()) {
      fn(bytes.substr(at, len));
    } else {
      std::string padded(bytes.substr(at));
      padded.resize(len, ' ');
      fn(std::string_view(padded));
    }
  }
}

std::string_view FieldOf(std::string_view bytes, const Field& f) {
  return bytes.substr(static_cast<size_t>(f.pos - 1), static_cast<size_t>(f.width));
}

// The RaceKey of a record's bytes (the fields of its "RaceId" group), the
// places looked up once per scan.
struct RaceKeyFields {
  explicit RaceKeyFields(const Layout& l)
      : year(l["RaceId.Year"]), monthDay(l["RaceId.MonthDay"]), venue(l["RaceId.VenueCode"]), raceNo(l["RaceId.RaceNo"]) {}
  std::string Of(std::string_view bytes) const {
    return MakeRaceKey(FieldOf(bytes, year), FieldOf(bytes, monthDay), FieldOf(bytes, venue), FieldOf(bytes, raceNo));
  }
  Field year, monthDay, venue, raceNo;
};

int RunnerCount(std::string_view field) {
  const auto n = WholeNumber(field);
  return n ? static_cast<int>(*n) : kMaxHorseNumber;
}

// The payout grid's captions and empty payout cells.
void ClearPayoutGrid(GridModel& grid) {
  WritePayoutCaptions(grid);
  for (int r = 1; r <= 8; ++r)
    for (int c = 1; c <= 21; ++c) grid.SetText(r, c, "");
}

GridModel DesignedGrid(int rows, int columns) {
  GridModel g(rows, columns);
  g.SetFixed(1, 1);
  return g;
}

}  // namespace

void WritePayoutCaptions(GridModel& grid) {
  static const char* const kRows[] = {"単勝", "複勝", "枠連", "馬連", "ワイド", "馬単", "３連複", "３連単"};
  for (int r = 1; r <= 8; ++r) grid.SetText(r, 0, kRows[r - 1]);
  grid.SetColumnWidth(1, 1200);
  // Each entry: the combination left, its payout and popularity right.
  for (int c = 1; c < grid.columns(); ++c)
    grid.SetColumnAlign(c, c % 3 == 1 ? GridModel::Align::Left : GridModel::Align::Right);
  grid.SetText(0, 0, "券種");
  for (int k = 0; k < 5; ++k) {
    grid.SetText(0, 3 * k + 1, "当り目");
    grid.SetText(0, 3 * k + 2, "配当(円)");
    grid.SetText(0, 3 * k + 3, "人気");
  }
}

void ShowPayouts(GridModel& grid, const Record& payout) {
  struct Row {
    const char* group;
    int entries;
    const char* keyMember;  // tested for non-zero
    const char* sep;        // between the combination's pieces
    int piece;              // width of a piece
  };
  static const Row kRows[] = {{"Tansho", 3, "Umaban", "", 2},     {"Fukusho", 5, "Umaban", "", 2},
                              {"Wakuren", 3, "Haito", "-", 1},    {"Umaren", 3, "Haito", "-", 2},
                              {"Wide", 7, "Haito", "-", 2},       {"Umatan", 6, "Haito", "→", 2},
                              {"Sanrenpuku", 3, "Haito", "-", 2}, {"Sanrentan", 6, "Haito", "→", 2}};
  const Layout& layout = payout.layout();
  for (int r = 1; r <= 8; ++r)
    for (int k = 0; k < kRows[r - 1].entries; ++k)
      for (int c = 3 * k + 1; c <= 3 * k + 3; ++c) grid.SetText(r, c, "");
  for (int r = 1; r <= 8; ++r) {
    const Row& row = kRows[r - 1];
    for (int k = 0; k < row.entries; ++k) {
      const auto leading = [&](const char* member) {
        return static_cast<int64_t>(LeadingNumber(payout.View(layout.At(row.group, k, member))));
      };
      if (leading(row.keyMember) == 0) continue;
      std::string combination;
      if (r <= 2) {
        combination = Cp932ToUtf8(payout.Get(layout.At(row.group, k, "Umaban")));
      } else {
        const std::string kumi = payout.Get(layout.At(row.group, k, "Kumi"));
        for (size_t i = 0; i + row.piece <= kumi.size(); i += static_cast<size_t>(row.piece)) {
          if (i > 0) combination += row.sep;
          combination += Cp932ToUtf8(kumi.substr(i, static_cast<size_t>(row.piece)));
        }
      }
      grid.SetText(r, 3 * k + 1, combination);
      grid.SetText(r, 3 * k + 2, WholeText(leading("Haito")));
      grid.SetText(r, 3 * k + 3, WholeText(leading("Ninki")));
    }
  }
}

RaceDisplayState StartRaceDisplay(const PredictionsState& run) {
  RaceDisplayState d;
  d.HrRecordBuf = run.HrRecordBuf;
  d.factorGrid = DesignedGrid(19, 25);
  d.residualGrid = DesignedGrid(19, 80);
  d.umarenGrid = DesignedGrid(154, 3);
  d.umatanGrid = DesignedGrid(517, 4);
  d.sanrenGrid = DesignedGrid(817, 3);
  d.santanGrid = DesignedGrid(817, 8);
  d.payoutGrid = DesignedGrid(10, 22);
  return d;
}

void ShowSelectedRace(PredictionsState& run, RaceDisplayState& display, int itemIndex) {
  if (itemIndex < 0 || static_cast<size_t>(itemIndex) >= run.List1Items.size()) return;
  display.showBetOddsCalls = 0;
  display.showPayoutsCalls = 0;
  display.betRunnerCounts.clear();

  // 1. Header.
  const std::string& item = run.List1Items[static_cast<size_t>(itemIndex)];
  const size_t r = static_cast<size_t>(itemIndex) + 1;
  std::string header = item;
  if (r < run.RaceInfo.size()) {
    const RaceInfoRow& info = run.RaceInfo[r];
    for (int c = kInfoRaceTitle; c <= kInfoDistance; ++c) header += info[static_cast<size_t>(c)];
    header += "m SD=" + info[kInfoRaceLevel] + " " + info[kInfoWeatherGoing];
  }
  display.Text1 = Cp932ToUtf8(header);
  display.Text1Back = PaletteColour(kGreen);

  // 2. Payout grid captions, empty cells.
  ClearPayoutGrid(display.payoutGrid);

  const std::string raceKey = RightChars(item, 12);
  if (!IsRaceKey(raceKey)) {
    ClearFactorAndResidualGrids(display, raceKey);
    display.chart = OrderChart{};
    return;
  }

  // 3. Race key list: the race cards whose results are not in. The same
  // pass keeps the registered counts of the selected race's records for
  // step 4 (the file does not change in between).
  int kinds2 = 0;
  std::vector<int> raceRunnerCounts;
  {
    const Layout& layout = RaceDetailLayout();
    const RaceKeyFields keyOf(layout);
    const Field kind = layout["DataKind"];
    const Field registered = layout["RegisteredCount"];
    std::vector<std::string> lines;
    ForEachRecordOf(AppFile("RATHISWEEKNNEW.dat"), layout.size(), [&](std::string_view rec) {
      const std::string key = keyOf.Of(rec);
      if (key == raceKey) raceRunnerCounts.push_back(RunnerCount(FieldOf(rec, registered)));
      if (FieldOf(rec, kind) != "2") return;
      ++kinds2;
      lines.push_back("\"" + key + "\"");
    });
    // The window has no place to say it: a list not written stays as it was.
    (void)ReplaceLineFile(AppFile("RACETHISWEEKN.dat"), lines);
  }

  // 4. Payout source and bet grids. A scan runs to the end of its file and
  // leaves its last record in the buffer. Every ShowBetOdds call rebuilds
  // the four grids whole, so the grids are filled once, as the last call of
  // the click leaves them (with the runner count and payout record of that
  // call); each call is still counted.
  std::optional<Record> betGridPayout;
  const auto showBetOdds = [&](const Record& payout) {
    ++display.showBetOddsCalls;
    display.betRunnerCounts.push_back(display.BetRunnerCount);
    betGridPayout = payout;
  };
  const auto scanPayouts = [&](const char* name, bool realTime) {
    const Layout& layout = PayoutLayout();
    const RaceKeyFields keyOf(layout);
    bool found = false;
    bool any = false;
    std::string last;
    ForEachRecordOf(AppFile(name), layout.size(), [&](std::string_view rec) {
      any = true;
      last.assign(rec);
      if (keyOf.Of(rec) != raceKey) return;
      found = true;
      display.HrRecordBuf = Record(layout, std::string(rec));
      if (realTime) display.Text1Back = PaletteColour(kYellow);
      ShowPayouts(display.payoutGrid, display.HrRecordBuf);
      ++display.showPayoutsCalls;
      display.BetRunnerCount = RunnerCount(display.HrRecordBuf.View("RegisteredCount"));
      showBetOdds(display.HrRecordBuf);
    });
    if (any) display.HrRecordBuf = Record(layout, std::move(last));
    return found;
  };
  if (kinds2 > 0) {
    for (int count : raceRunnerCounts) {
      display.BetRunnerCount = count;
      showBetOdds(display.HrRecordBuf);
    }
    const bool found = scanPayouts("HRRIALTIME.dat", true);
    // With final results the week's payout file holds the race when the
    // real-time file does not.
    if (!found && run.ResultsFinal == 1) scanPayouts("HRTHISWEEKN.dat", false);
  } else {
    scanPayouts("HRTHISWEEKN.dat", false);
  }
  if (betGridPayout) FillBetGrids(display, raceKey, *betGridPayout);

  // 5. Predicted ranks from the race's sort file.
  for (int h = 1; h <= kMaxHorseNumber; ++h) run.PredictedRank[static_cast<size_t>(h)].clear();
  if (std::vector<std::string> lines; ReadLines(AppFile("KAIME/" + raceKey + "SORT.dat"), lines)) {
    int h = 0;
    for (const std::string& line : lines) {
      if (h == kMaxHorseNumber) break;
      ++h;
      const std::vector<std::string> fields = SplitLine(line);
      run.PredictedRank[static_cast<size_t>(h)] = fields.size() > 3 ? fields[3] : "";
    }
  }

  // 6.-9. The race file, the detail grids and the chart.
  RecordFile raceFile(AppFile(RaceFileName(raceKey)), kHorseRaceRecordLength, RecordFile::Mode::ReadOnly);
  const int64_t horses = NearestCount(raceFile);
  run.HorseCount = static_cast<int>(horses < kMaxHorseNumber ? horses : kMaxHorseNumber);
  run.ReliabilityMarks.assign(static_cast<size_t>(run.HorseCount) + 1, {});
  ClearFactorAndResidualGrids(display, raceKey);
  for (int h = 1; h <= run.HorseCount; ++h) {
    run.HorseRecordBuf = Record(HorseRaceRecordLayout(), raceFile.Read(h).value_or(""));
    FillHorseRows(run, display, h);
  }
  DrawOrderChart(display.factorGrid, run.HorseCount, display.chart);
}

}  // namespace konshu
