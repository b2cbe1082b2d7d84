/*
 * Builds the PC bet plan from the predicted order and, with final results, scores it.
 * PcPlanWidthsFor turns the registered count and the race level into rank reaches. WritePcBetPlan
 * uses them to list the horses, and EvaluatePcBetPlan uses them to count points and to decide hits
 * from the horses' finishing places. A hit takes its payout from state.HrRecordBuf. WritePcSheet
 * writes the race's block; when results are final and the payout is the race's own, it also scores
 * into the venue-day's totals and adds three lines to the hit file.
 */
#include "exports/pc_sheet.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "common/codec.h"
#include "common/jvrecords.h"
#include "common/numtext.h"
#include "common/textlines.h"
#include "prediction/ranking.h"
#include "sheets/bet_text.h"
#include "sheets/day_sheet.h"
#include "sheets/sheet_lines.h"

namespace konshu {
namespace {

// The horse number at predicted rank r; nullopt when the race has no such
// rank.
std::optional<int> HorseAtRank(const PredictionsState& state, int r) {
  if (r < 1 || r > state.HorseCount) return std::nullopt;
  // The r-th entry of SortedHorseLabels holds the horse at rank r; a label that is no number, or
  // lies outside 1..kMaxHorseNumber, gives nullopt.
  const std::optional<int64_t> h = WholeNumber(ListEntry(state.SortedHorseLabels, r));
  if (!h || *h < 1 || *h > kMaxHorseNumber) return std::nullopt;
  return static_cast<int>(*h);
}

// The finishing place ("01".."05", "**") of the horse at rank r; a rank the
// race does not have is not placed.
std::string PlaceOfRank(const PredictionsState& state, int r) {
  const std::optional<int> h = HorseAtRank(state, r);
  // HorseFinishTop5 is indexed by horse number; the empty text of a missing rank never equals a
  // place.
  return h ? state.HorseFinishTop5[static_cast<size_t>(*h)] : std::string();
}

// Ranks from..to whose place is one of `places`.
int CountPlaced(const PredictionsState& state, int from, int to, std::initializer_list<std::string_view> places) {
  int count = 0;
  for (int r = from; r <= to; ++r) {
    const std::string place = PlaceOfRank(state, r);
    // A rank adds one for each listed place it equals, so CountPlaced(state, 1, 3, {"01", "02"})
    // is how many of ranks 1 to 3 came first or second.
    for (std::string_view p : places)
      if (place == p) ++count;
  }
  return count;
}

// 3連単 on two key ranks a and b, the third place from ranks first..last:
// the key horses' places decide the place the third must take.
bool TrifectaHit(const PredictionsState& state, int a, int b, int first, int last) {
  const std::string pa = PlaceOfRank(state, a), pb = PlaceOfRank(state, b);
  auto is = [&](const char* x, const char* y) { return (pa == x && pb == y) || (pa == y && pb == x); };
  // Example: ranks a and b finished "02" and "01", so the bet hits when exactly one of ranks
  // first..last finished "03". Any other pair of places, such as a key horse unplaced, leaves
  // needed null and gives no hit.
  const char* needed = is("01", "02") ? "03" : is("02", "03") ? "01" : is("01", "03") ? "02" : nullptr;
  return needed && CountPlaced(state, first, last, {needed}) == 1;
}

void AddHit(BetKindTotal& kind, std::string hitText, const std::string& payText) {
  kind.hitText = std::move(hitText);
  kind.payText = payText;
  // hitText and payText keep the last hit, while hitCount and paySum add up every hit; a payout
  // that is no number adds 0.
  kind.hitCount += 1;
  kind.paySum += WholeNumber(payText).value_or(0);
}

// Win or place on the horse at `rank` over the kind's payout slots.
void ScoreSingle(const PredictionsState& state, BetKindTotal& kind, int rank, const char* payoutKind, int slots) {
  const std::optional<int> h = HorseAtRank(state, rank);
  if (!h) return;
  const Layout& layout = PayoutLayout();
  for (int s = 0; s < slots; ++s) {
    // Every slot whose horse number is the rank's horse counts; a slot whose payout formats to
    // empty adds nothing.
    if (WholeNumber(state.HrRecordBuf.View(layout.At(payoutKind, s, "Umaban"))).value_or(0) != *h) continue;
    const std::string pay = FormatPayout(state.HrRecordBuf.View(layout.At(payoutKind, s, "Haito")));
    if (!pay.empty()) AddHit(kind, ListEntry(state.SortedHorseLabels, rank), pay);
  }
}

// A pair or trio kind that hit: slot 0 of its bet type, unless that slot is
// blank or zeros (a bet type without payout in the race).
void ScoreSlot0(const PredictionsState& state, BetKindTotal& kind, const char* payoutKind,
                std::string (*format)(std::string_view)) {
  const Layout& layout = PayoutLayout();
  const std::string_view kumi = state.HrRecordBuf.View(layout.At(payoutKind, 0, "Kumi"));
  const std::string pay = FormatPayout(state.HrRecordBuf.View(layout.At(payoutKind, 0, "Haito")));
  // Only slot 0 gives the combination and payout, because the plan has already decided the hit;
  // LeadingNumber 0 marks a blank or all-zero combination.
  if (LeadingNumber(kumi) == 0 || pay.empty()) return;
  AddHit(kind, format(kumi), pay);
}

std::string Cp(std::string_view utf8) { return Utf8ToCp932(utf8); }

std::string PcColumnLine() {
  std::vector<std::string> t = {" R番号", "単勝1", "複勝1", "単勝2", "複勝2", "馬連F", "馬連B",
                                "馬単F", "  3連複B", "  3連単12", "  3連単23", "  3連単13"};
  for (std::string& s : t) s = Cp(s);
  return TextLine(t);
}

std::string PcPointsLine(const PredictionsState& state, const BetKindTotals& totals) {
  std::vector<LineField> f = {LineField::Text(state.CurrentRaceNo() + Cp("R点数  "))};
  for (int k = 0; k < kBetKindCount; ++k) {
    const BetKindId id = static_cast<BetKindId>(k);
    // Kinds without points, the win and place kinds, show the text "1" instead of a count.
    f.push_back(BetKindHasPoints(id) ? LineField::Number(WholeText(totals[id].racePoints)) : LineField::Text("1"));
  }
  return QuotedLine(f);
}

std::string PcTextsLine(const char* title, const BetKindTotals& totals, std::string BetKindTotal::*text) {
  std::vector<std::string> f = {Cp(title)};
  // The member pointer picks hitText or payText of each kind, in kind order.
  for (const BetKindTotal& kind : totals.kinds) f.push_back(kind.*text);
  return TextLine(f);
}

}  // namespace

PcPlanWidths PcPlanWidthsFor(int64_t n, int64_t level) {
  // Example: eight runners at level 25 give {7, 6, 8, 7}. UF2 then lists ranks 1 to 7, the boxes
  // ranks 1 to 6, the 3連単 third leg reaches rank 8 and the 馬単 second leg rank 7.
  if (n >= 1 && n <= 4) return {4, 4, 4, 4};
  if (n == 5) return {5, 5, 5, 5};
  if (n == 6) return {6, 5, 6, 5};
  if (n == 7) return {6, 5, 7, 5};
  const bool wide = level <= 30;
  if (n == 8) return wide ? PcPlanWidths{7, 6, 8, 7} : PcPlanWidths{6, 5, 8, 6};
  return wide ? PcPlanWidths{7, 6, 9, 7} : PcPlanWidths{6, 5, 8, 6};
}

void WritePcBetPlan(const PredictionsState& state, const LineSink& out) {
  const PcPlanWidths w = PcPlanWidthsFor(RegisteredCount(state), RaceLevelNumber(state));
  struct PlanLine {
    const char* code;
    int first;
    int last;
  };
  const PlanLine lines[] = {
      {"TF1", 1, 1}, {"TF2", 2, 2}, {"UF1", 1, 3},  {"UF2", 1, w.quinellaTop}, {"UBX", 1, w.boxTop},
      {"S11", 1, 1}, {"S12", 2, 2}, {"S1A", 3, w.formationTop}, {"S21", 2, 2}, {"S22", 3, 3},
      {"S2A", 4, w.formationTop}, {"S31", 1, 1}, {"S32", 3, 3}, {"S3A", 4, w.formationTop}, {"SBX", 1, w.boxTop},
  };
  for (const PlanLine& line : lines) {
    std::vector<std::string> f = {line.code};
    // Ranks beyond HorseCount are skipped. With three horses every width is 4, so UF2 lists ranks
    // 1 to 3, S1A rank 3 alone, and S2A holds only its code.
    for (int r = line.first; r <= line.last; ++r)
      if (const std::optional<int> h = HorseAtRank(state, r)) f.push_back(RightAligned2(*h));
    out(TextLine(f));
  }
}

void EvaluatePcBetPlan(const PredictionsState& state, BetKindTotals& totals) {
  for (BetKindTotal& kind : totals.kinds) {
    // Texts belong to one race and are cleared; counts, sums and day points stay for the
    // venue-day.
    kind.hitText.clear();
    kind.payText.clear();
  }
  ScoreSingle(state, totals[BetKindId::Tansho1], 1, "Tansho", 3);
  ScoreSingle(state, totals[BetKindId::Fukusho1], 1, "Fukusho", 5);
  ScoreSingle(state, totals[BetKindId::Tansho2], 2, "Tansho", 3);
  ScoreSingle(state, totals[BetKindId::Fukusho2], 2, "Fukusho", 5);

  const PcPlanWidths w = PcPlanWidthsFor(RegisteredCount(state), RaceLevelNumber(state));
  const int64_t k = w.quinellaTop, b = w.boxTop, u = w.exactaSecond, t = w.formationTop;
  struct PointKind {
    BetKindId id;
    int64_t points;
    bool hit;
    const char* payoutKind;
    std::string (*format)(std::string_view);
  };
  // Two of ranks 1 to 3 taking first and second is a 馬連F hit; one of them is a hit when the other
  // finisher stands in ranks 4 to k.
  const int firstLeg = CountPlaced(state, 1, 3, {"01", "02"});
  // When exactly one of ranks 1 to 3 won, 馬単F hits if one of ranks 1 to u came second.
  const int winners = CountPlaced(state, 1, 3, {"01"});
  // Points count each kind's tickets. 馬連F is all pairs of ranks 1..k less the pairs of ranks 4..k
  // (k = 7 gives 21 - 6 = 15), and 馬連B is the pairs of 1..b. 3連複B is the trios of 1..b (b = 6
  // gives 20). 3連単 has six orders per third horse, from ranks 3..t for 12 (t = 8 gives 36) and
  // from 4..t for 23 and 13 (30).
  const PointKind kinds[] = {
      {BetKindId::UmarenF, k * (k - 1) / 2 - (k - 3) * (k - 4) / 2,
       (firstLeg == 1 ? 1 + CountPlaced(state, 4, static_cast<int>(k), {"01", "02"}) : firstLeg) == 2, "Umaren",
       FormatPair},
      {BetKindId::UmarenB, b * (b - 1) / 2, CountPlaced(state, 1, static_cast<int>(b), {"01", "02"}) == 2, "Umaren",
       FormatPair},
      {BetKindId::UmatanF, 3 * (u - 1),
       (winners == 1 ? 1 + CountPlaced(state, 1, static_cast<int>(u), {"02"}) : winners) == 2, "Umatan",
       FormatPairOrdered},
      {BetKindId::SanrenpukuB, b * (b - 1) * (b - 2) / 6,
       CountPlaced(state, 1, static_cast<int>(b), {"01", "02", "03"}) == 3, "Sanrenpuku", FormatTrio},
      {BetKindId::Sanrentan12, 6 * (t - 2), TrifectaHit(state, 1, 2, 3, static_cast<int>(t)), "Sanrentan",
       FormatTrioOrdered},
      {BetKindId::Sanrentan23, 6 * (t - 3), TrifectaHit(state, 2, 3, 4, static_cast<int>(t)), "Sanrentan",
       FormatTrioOrdered},
      {BetKindId::Sanrentan13, 6 * (t - 3), TrifectaHit(state, 1, 3, 4, static_cast<int>(t)), "Sanrentan",
       FormatTrioOrdered},
  };
  for (const PointKind& kind : kinds) {
    BetKindTotal& total = totals[kind.id];
    total.racePoints = kind.points;
    total.dayPoints += kind.points;
    // Points count for every race evaluated, hit or not; a payout is looked up only for a kind
    // that the plan hit.
    if (kind.hit) ScoreSlot0(state, total, kind.payoutKind, kind.format);
  }
}

void WritePcSheet(PredictionsState& state, const std::filesystem::path& appFolder) {
  const std::string key = SheetDayKey(state);
  const bool final = state.ResultsFinal == 1;
  // Final results go to lupRCMPC.txt and predictions to lupPC.txt, each named by the venue-day
  // key.
  DayFile sheet(state, appFolder, "TEKICHU/" + key + (final ? "lupRCMPC.txt" : "lupPC.txt"));
  std::optional<DayFile> hits;
  // The hit file is opened only with final results.
  if (final) hits.emplace(state, appFolder, "TEKICHU/" + key + "tekichuPC.txt");
  const LineSink out = [&](std::string_view line) { sheet.Line(line); };

  // The hit file gets its head, with the PC column titles, only when it is new.
  if (hits) HitFileHeadIfNew(*hits, state, PcColumnLine());
  SheetHeadIfNew(sheet, state);
  out(RaceLineB(state));
  out(HorseColumnLine(kPcColumns, final, false));
  ForHorsesInPredictedOrder(state, [&](int r, int h) { out(RankedHorseLine(state, r, h, final, false)); });
  WritePcBetPlan(state, out);
  if (hits && PayoutIsRacesOwn(state)) {
    // Totals are held per venue-day key in the run's tallies, so the day's counts and sums grow
    // race by race.
    BetKindTotals& totals = state.tallies.ForKey(key).betKindTotals;
    EvaluatePcBetPlan(state, totals);
    hits->Line(PcPointsLine(state, totals));
    hits->Line(PcTextsLine("  的中目", totals, &BetKindTotal::hitText));
    hits->Line(PcTextsLine("  配当", totals, &BetKindTotal::payText));
  }
}

}  // namespace konshu
