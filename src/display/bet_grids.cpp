// The four bet grids: ranked bets with their odds and the hit marks.
#include <cmath>
#include <cstdlib>

#include "common/codec.h"
#include "common/keys.h"
#include "common/numtext.h"
#include "common/appfolder.h"
#include "common/textlines.h"
#include "display/race_display.h"
#include "prediction/bet_groups.h"

namespace konshu {

// Explanatory text for the trifecta grid: with horses A, B and C taken from the predicted ranks,
// it spells out the six orders the grid's columns follow, the first being the shown bet.
const char* const kSantanLabel3 =
    "買い目及び順目は馬番A,B,Cが予想順位から得られた場合,第1順の買い目はA→B→Cとなり、買い目に表示されているものと一致します。"
    "第2順はA→C→B,第3順はB→A→C,第4順はB→C→A、第5順はC→A→B,第6順はC→B→Aとなります。"
    "順序を問わない場合はA,B,Cの3連単ボックスと同一になります。"
    "なお、準本線3点目第6順目までの買い目60点は上位5頭3連単ボックス買いの60点とは等価では有りません。"
    "理論的にはより最適化された買い目となります。";

namespace {

// Chooses which of the display's four grids FillGrid fills, and which odds columns and payout
// groups it uses.
enum class BetKind { Umaren, Umatan, Sanren, Santan };

// Settings for one grid. The two suffixes follow "KAIME/" plus the race key to name the
// sorted-label file and the odds file. lastRow caps both the labels read and the rows cleared. sep
// joins the label's horse numbers in column 1.
struct GridSpec {
  BetKind kind;
  const char* sortSuffix;
  const char* oddsSuffix;
  std::vector<const char*> captions;
  int secondWidth;  // width of column 1, 0 when left alone
  int lastRow;      // last row of the bet area
  BetShape shape;
  const char* sep;
};

// One odds table: line n of the file at index n, 0 where no number was read.
std::vector<float> ReadOddsTable(const std::string& name, size_t size) {
  // Zero-filled, so lines past the file's end, blank lines and lines that are not numbers all read
  // as 0.
  std::vector<float> table(size, 0.0f);
  std::vector<std::string> lines;
  // A file that cannot be read whole gives a table of zeros.
  if (!ReadLines(AppFile(name), lines)) return table;
  for (size_t n = 0; n < lines.size() && n < size; ++n) {
    const std::string t = Trim(lines[n]);
    if (t.empty()) continue;
    char* end = nullptr;
    const float v = std::strtof(t.c_str(), &end);
    // Only a line that is a finite number in full counts: "12.5x" stops at 'x' and leaves 0.
    if (end && *end == '\0' && std::isfinite(v)) table[n] = v;
  }
  return table;
}

// The horse numbers of a label (1..18 each), or nothing when a piece is not one.
std::optional<std::vector<int>> LabelHorses(const std::vector<std::string>& pieces) {
  std::vector<int> out;
  for (const std::string& p : pieces) {
    // Each piece must be exactly two ASCII digits: "07" gives 7, while "7 " or "" makes the whole
    // label fail.
    if (p.size() != 2 || !IsAsciiDigits(p, 2)) return std::nullopt;
    const int v = (p[0] - '0') * 10 + (p[1] - '0');
    if (v < 1 || v > kMaxHorseNumber) return std::nullopt;
    out.push_back(v);
  }
  return out;
}

// The "Kumi" member of entries 0 to entries-1 of a payout group, in entry order.
std::vector<std::string> Kumis(const Record& payout, const char* group, int entries) {
  std::vector<std::string> out;
  for (int k = 0; k < entries; ++k) out.push_back(payout.Get(payout.layout().At(group, k, "Kumi")));
  return out;
}

// Colours the label column along with the odds column, so a hit shows in both.
void Mark(GridModel& grid, int row, int column, int colour) {
  grid.SetBack(row, 1, PaletteColour(colour));
  grid.SetBack(row, column, PaletteColour(colour));
}

void FillGrid(RaceDisplayState& display, const GridSpec& spec, const std::string& raceKey, const Record& hr,
              bool payoutOfRace) {
  // kind selects the grid; every later write goes to it.
  GridModel& grid = spec.kind == BetKind::Umaren   ? display.umarenGrid
                    : spec.kind == BetKind::Umatan ? display.umatanGrid
                    : spec.kind == BetKind::Sanren ? display.sanrenGrid
                                                   : display.santanGrid;
  const bool pair = spec.shape == BetShape::Pair;
  const int64_t n = display.BetRunnerCount;
  // The number of distinct combinations of n runners, used to cap the labels read: 10 runners give
  // 45 pairs or 120 trios.
  const int64_t room = pair ? n * (n - 1) / 2 : n * (n - 1) * (n - 2) / 6;

  // Captions, widths, group labels and advice.
  for (size_t c = 0; c < spec.captions.size(); ++c) grid.SetText(0, static_cast<int>(c), spec.captions[c]);
  grid.SetColumnWidth(0, 1200);
  if (spec.secondWidth) grid.SetColumnWidth(1, spec.secondWidth);
  for (int c = 2; c < grid.columns(); ++c) grid.SetColumnAlign(c, GridModel::Align::Right);  // odds
  const int size = BetGroupSize(spec.shape);
  static const char* const kGroupWords[] = {"本線　", "準本線 ", "伏兵　"};
  // With group size s, the three groups take rows 1..s, s+1..2s and 2s+1..3s of column 0.
  for (int g = 0; g < 3; ++g)
    for (int i = 1; i <= size; ++i)
      grid.SetText(g * size + i, 0, std::string(kGroupWords[g]) + WholeText(i) + " 点目");
  const char* advice[] = {"買い目として", "強く推奨でき", pair ? "るには本線の" : "るのは本線の", "みです。"};
  // The advice fills column 0 of the four rows after the groups, rows 3s+1 to 3s+4.
  for (int i = 0; i < 4; ++i) grid.SetText(3 * size + 1 + i, 0, advice[i]);

  // The ranked labels.
  std::vector<std::string> labels;
  // Each label is the third field of a line of the sort file, or empty when the line has fewer
  // fields. Reading stops at the room cap or lastRow, whichever comes first.
  if (std::vector<std::string> lines; ReadLines(AppFile("KAIME/" + raceKey + spec.sortSuffix), lines))
    for (const std::string& line : lines) {
      if (static_cast<int64_t>(labels.size()) >= room || static_cast<int>(labels.size()) >= spec.lastRow) break;
      const std::vector<std::string> fields = SplitLine(line);
      labels.push_back(fields.size() > 2 ? fields[2] : "");
    }

  // Clear the bet area.
  for (int r = 1; r <= spec.lastRow; ++r)
    for (int c = 1; c < grid.columns(); ++c) {
      grid.SetBack(r, c, PaletteColour(kWhite));
      grid.SetText(r, c, "");
    }

  // Tables are indexed by horse number 0..18. For pairs the index is 19*a+b (3,7 gives 64). For
  // trios it is 361*a+19*b+c (1,2,3 gives 402).
  const std::vector<float> odds =
      ReadOddsTable("KAIME/" + raceKey + spec.oddsSuffix, pair ? 19 * 19 : 19 * 19 * 19);
  const auto pairOdds = [&](int a, int b) { return SingleText(odds[static_cast<size_t>(19 * a + b)]); };
  const auto trioOdds = [&](int a, int b, int c) {
    return SingleText(odds[static_cast<size_t>(361 * a + 19 * b + c)]);
  };

  for (size_t i = 0; i < labels.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    const std::string& label = labels[i];
    const int pieceCount = pair ? 2 : 3;
    std::vector<std::string> pieces;
    // Two-byte slices at offsets 0, 2 and 4. The size check keeps substr in range: a 2-byte label
    // gives an empty third piece.
    for (int p = 0; p < pieceCount; ++p) pieces.push_back(label.size() >= static_cast<size_t>(2 * p) ? label.substr(static_cast<size_t>(2 * p), 2) : "");
    std::string text = Cp932ToUtf8(pieces[0]);
    for (int p = 1; p < pieceCount; ++p) text += std::string(spec.sep) + Cp932ToUtf8(pieces[static_cast<size_t>(p)]);
    grid.SetText(row, 1, text);
    const auto horses = LabelHorses(pieces);
    // A label that is not all valid horse numbers is still shown in column 1, but gets no odds and
    // no marks.
    if (!horses) continue;
    // C is 0 for pairs and is not read there.
    const int A = (*horses)[0], B = (*horses)[1], C = pair ? 0 : (*horses)[2];
    const std::string& aa = pieces[0];
    const std::string& bb = pieces[1];
    switch (spec.kind) {
      case BetKind::Umaren:
        grid.SetText(row, 2, pairOdds(A, B));
        if (!payoutOfRace) break;
        // The wide group's seven entries mark yellow first. An umaren hit then marks green over
        // the same cells, so a label hit in both ends green.
        for (const std::string& k : Kumis(hr, "Wide", 7))
          if (k == label) Mark(grid, row, 2, kYellow);
        for (const std::string& k : Kumis(hr, "Umaren", 3))
          if (k == label) Mark(grid, row, 2, kGreen);
        break;
      case BetKind::Umatan:
        grid.SetText(row, 2, pairOdds(A, B));
        grid.SetText(row, 3, pairOdds(B, A));
        if (!payoutOfRace) break;
        // The forward order aa+bb marks the first odds column green, and the reverse bb+aa marks
        // the second magenta. Either hit rewrites the label cell with the word for its order.
        for (const std::string& k : Kumis(hr, "Umatan", 6)) {
          if (k == aa + bb) {
            Mark(grid, row, 2, kGreen);
            grid.SetText(row, 1, "　　正順　　" + aa + "→" + bb);
          }
          if (k == bb + aa) {
            Mark(grid, row, 3, kMagenta);
            grid.SetText(row, 1, "　　逆順　　" + aa + "→" + bb);
          }
        }
        break;
      case BetKind::Sanren:
        grid.SetText(row, 2, trioOdds(A, B, C));
        if (!payoutOfRace) break;
        for (const std::string& k : Kumis(hr, "Sanrenpuku", 3))
          if (k == label) Mark(grid, row, 2, kGreen);
        break;
      case BetKind::Santan: {
        // Order o reads the three horses through kTrifectaOrders[o].take and puts that order's
        // odds in column 2+o.
        const int h[3] = {A, B, C};
        for (size_t o = 0; o < kTrifectaOrders.size(); ++o) {
          const auto& take = kTrifectaOrders[o].take;
          grid.SetText(row, 2 + static_cast<int>(o), trioOdds(h[take[0]], h[take[1]], h[take[2]]));
        }
        if (!payoutOfRace) break;
        const std::string& cc = pieces[2];
        const std::vector<std::string> kumis = Kumis(hr, "Sanrentan", 6);
        for (size_t o = 0; o < kTrifectaOrders.size(); ++o) {
          // The label rearranged into order o is compared with each payout combination. A hit in
          // order 0 marks green and any other order marks magenta. The label cell is rewritten
          // with that order's name.
          const auto ordered = TrifectaOrderHorses(label, kTrifectaOrders[o]);
          const std::string compare = ordered[0] + ordered[1] + ordered[2];
          for (const std::string& k : kumis)
            if (k == compare) {
              Mark(grid, row, 2 + static_cast<int>(o), o == 0 ? kGreen : kMagenta);
              grid.SetText(row, 1, " " + std::string(kTrifectaOrders[o].name) + aa + "→" + bb + "→" + cc);
            }
        }
        break;
      }
    }
  }
}

}  // namespace

void FillBetGrids(RaceDisplayState& display, const std::string& raceKey, const Record& payout) {
  // Hits are marked only when the payout record belongs to this race; otherwise the grids show
  // odds alone.
  const bool payoutOfRace = RaceKeyOf(payout) == raceKey;
  // Pair grids stop at row 153 and trio grids at row 816. A secondWidth of 0 leaves column 1's
  // width as it is.
  static const GridSpec kSpecs[] = {
      {BetKind::Umaren, "UMARENSORT.dat", "UMARENODDS.dat", {"馬連", "買い目", "実オッズ"}, 0, 153, BetShape::Pair, "-"},
      {BetKind::Umatan, "UMATANSORT.dat", "UMATANODDS.dat", {"馬単", "買い目", "正順オッズ", "逆順オッズ"}, 1500, 153,
       BetShape::Pair, "→"},
      {BetKind::Sanren, "SANRENSORT.dat", "SANRENODDS.dat", {"３連複", "買い目", "実オッズ"}, 0, 816, BetShape::Trio, "-"},
      {BetKind::Santan, "SANRENTANSORT.dat", "SANRENTANODDS.dat",
       {"３連単", "買い目", "第1順Odds", "第2順Odds", "第3順Odds", "第4順Odds", "第5順Odds", "第6順Odds"}, 1500, 816,
       BetShape::Trio, "→"},
  };
  for (const GridSpec& spec : kSpecs) FillGrid(display, spec, raceKey, payout, payoutOfRace);
}

void ShowBetOdds(RaceDisplayState& display, const std::string& raceKey) {
  // Each call is counted, and the runner count it used is kept, before the grids are filled from
  // the held payout record.
  ++display.showBetOddsCalls;
  display.betRunnerCounts.push_back(display.BetRunnerCount);
  FillBetGrids(display, raceKey, display.HrRecordBuf);
}

}  // namespace konshu
