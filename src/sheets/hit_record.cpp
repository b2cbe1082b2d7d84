/*
 * Writes one race's block of the hit record and, with final results, the race's four lines in the
 * hit summary file. WriteHitRecord opens the day files and writes their head lines when they are
 * new. It then writes the race line, column titles, ranked horses, order lines and both bet list
 * forms through one LineSink. When the payout record is the race's own, EvaluateHits adds AT
 * lines, fills state.hitSummary and the day's tally, and the payout lines follow. The list writers
 * take a sink and labels, so other sheets can reuse them with their own labels.
 */
#include "sheets/hit_record.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/codec.h"
#include "common/jvrecords.h"
#include "common/numtext.h"
#include "common/textlines.h"
#include "prediction/bet_groups.h"
#include "prediction/venue_day_tables.h"
#include "sheets/bet_text.h"
#include "sheets/day_sheet.h"
#include "sheets/hit_evaluation.h"
#include "sheets/sheet_lines.h"

namespace konshu {
namespace {

std::string Cp(std::string_view utf8) { return Utf8ToCp932(utf8); }

// Four lines: labels, combinations, payouts and picks, each led by its head and in the column
// order of SummaryColumnLine.
std::vector<std::string> SummaryLines(const PredictionsState& state) {
  const HitSummary& s = state.hitSummary;
  const HitSummaryCell* cells[] = {&s.umaren, &s.umatan, &s.sanrenpuku, &s.sanrentan, &s.wide1, &s.wide2, &s.wide3};
  std::vector<std::string> lines;
  const std::string heads[] = {state.CurrentRaceNo() + Cp("R 的中"), Cp("    当目"), Cp("    配当"), Cp("    予人")};
  for (int line = 0; line < 4; ++line) {
    std::vector<std::string> f = {heads[line]};
    for (const HitSummaryCell* c : cells)
      f.push_back(line == 0 ? c->label : line == 1 ? c->combination : line == 2 ? c->payout : c->pick);
    lines.push_back(TextLine(f));
  }
  return lines;
}

std::string SummaryColumnLine() {
  std::vector<std::string> t = {"R番号", "馬連", "馬単", "3連複", "3連単", "ワイド1", "ワイド2", "ワイド3"};
  for (std::string& s : t) s = Cp(s);
  return TextLine(t);
}

// Lines of the pair and trio lists by the registered count, compared as text.
struct ListLines {
  int pairs;
  int trios;
};
// Compared as text: "00" to "04" give 6 and 4, "05" gives 6 and 7, "06" gives 12 and 14, and any
// other text, "07" and up included, gives 18 and 21.
ListLines ListLinesFor(const std::string& c) {
  if (c >= "00" && c <= "04") return {6, 4};
  if (c == "05") return {6, 7};
  if (c == "06") return {12, 14};
  return {18, 21};
}

// Field 1 of a bet list line: the code ("MUH1", "PSJ2") or the group word
// ("本線1", "準本線2") with the place in the group.
std::string GroupLabel(const char* prefix, BetShape shape, int k, BetLineLabels labels) {
  // Indexed by the group's enum value; the first entry is empty.
  static const char* const kLetters[] = {"", "H", "J", "F"};
  const BetGroup group = BetGroupOfPlace(shape, k);
  // k is the rank in the whole list; inGroup is its place within the group, so the group's second
  // place writes 2.
  const std::string inGroup = WholeText(k - BetGroupPlaces(shape, group).first + 1);
  if (labels == BetLineLabels::Words) return Cp(std::string(BetGroupName(group))) + inGroup;
  return std::string(prefix) + kLetters[static_cast<int>(group)] + inGroup;
}

// Race numbers compare as text, so a range such as "09" to "12" holds only for two-digit race
// numbers.
bool RaceNoBetween(const PredictionsState& state, const char* low, const char* high) {
  const std::string no = state.CurrentRaceNo();
  return no >= low && no <= high;
}

}  // namespace

void WriteRankRows(const PredictionsState& state, const LineSink& out, const RankRowLabels& labels) {
  const int64_t n = RegisteredCount(state);
  // Registered counts 1 to 4 show four ranks, 5 to 18 show that many, and any other count shows
  // none; the race's horse count caps the result.
  int64_t last = n >= 1 && n <= 4 ? 4 : n >= 5 && n <= 18 ? n : 0;
  last = std::min<int64_t>(last, state.HorseCount);  // ranks the race has
  std::vector<int> horses;
  // All horse numbers are read before any row is written, so a rank without a valid horse throws
  // before this part writes anything.
  for (int r = 1; r <= last; ++r) {
    const std::optional<int64_t> h = WholeNumber(ListEntry(state.SortedHorseLabels, r));
    if (!h || *h < 1 || *h > kMaxHorseNumber)
      throw BetTextError("no horse at predicted rank " + std::to_string(r));
    horses.push_back(static_cast<int>(*h));
  }
  // Five horses to a row, rounded up: 12 horses make (12 + 4) / 5 = 3 rows, and 18 make 4, the
  // number of labels.
  const size_t rows = (horses.size() + 4) / 5;
  // The second pass runs only with final results and writes the same horses' places under the
  // result labels.
  for (int pass = 0; pass < (state.ResultsFinal ? 2 : 1); ++pass) {
    for (size_t row = 0; row < rows; ++row) {
      std::vector<std::string> f = {Cp(pass ? labels.results[row] : labels.prediction[row])};
      for (size_t i = row * 5; i < std::min(horses.size(), row * 5 + 5); ++i)
        f.push_back(pass ? state.HorseFinishTop5[static_cast<size_t>(horses[i])] : RightAligned2(horses[i]));
      out(TextLine(f));
    }
  }
}

void WriteOrderLines(const PredictionsState& state, const LineSink& out) {
  static const RankRowLabels kCodes{{"Q1", "Q2", "Q3", "Q4"}, {"ATQ1", "ATQ2", "ATQ3", "ATQ4"}};
  WriteRankRows(state, out, kCodes);
}

void WriteBetListLines(const PredictionsState& state, const LineSink& out, BetLineLabels labels) {
  const RaceBets& b = state.bets;
  const ListLines lines = ListLinesFor(RegisteredCountText(state));
  // Pair lines show the 馬単 list through the unordered pair format, up to the smaller of the line
  // count and the 馬連 bet count.
  for (int k = 1; k <= std::min(lines.pairs, b.umarenBetCount); ++k)
    out(TextLine({GroupLabel("MU", BetShape::Pair, k, labels), WholeText(k), FormatPair(ListEntry(b.umatanBets, k))}));
  for (int k = 1; k <= std::min(lines.trios, b.sanrenpukuBetCount); ++k) {
    const BetGroup group = BetGroupOfPlace(BetShape::Trio, k);
    // Trios show the 3連単 prediction in races "01" to "12", or only "09" to "12" for 伏兵 places;
    // otherwise they show the 3連複 list.
    const bool predictedOrder = group == BetGroup::Fukuhei ? RaceNoBetween(state, "09", "12")
                                                           : RaceNoBetween(state, "01", "12");
    out(TextLine({GroupLabel("MS", BetShape::Trio, k, labels), WholeText(k),
                  predictedOrder ? FormatTrioBet(ListEntry(b.sanrentanBets, k)) : FormatTrio(ListEntry(b.sanrenpukuBets, k))}));
  }
}

void WriteBetLines(const PredictionsState& state, const LineSink& out) {
  WriteBetListLines(state, out, BetLineLabels::Codes);
}

void WritePermutedBetListLines(const PredictionsState& state, const LineSink& out, BetLineLabels labels) {
  const RaceBets& b = state.bets;
  const ListLines lines = ListLinesFor(RegisteredCountText(state));
  for (int k = 1; k <= std::min(lines.pairs, b.umarenBetCount); ++k) {
    const std::string& exacta = ListEntry(b.umatanBets, k);
    // The exacta's two horse numbers swapped, so "0307" becomes "0703"; a label shorter than 4
    // characters stays as it is.
    const std::string reversed = exacta.size() >= 4 ? exacta.substr(2, 2) + exacta.substr(0, 2) : exacta;
    out(TextLine({GroupLabel("PU", BetShape::Pair, k, labels), WholeText(k), FormatPair(ListEntry(b.umarenBets, k)),
                  FormatPairOrdered(exacta), FormatPairOrdered(reversed)}));
  }
  // The six trifecta orders appear only for race numbers "01" to "12".
  const bool orders = RaceNoBetween(state, "01", "12");
  for (int k = 1; k <= std::min(lines.trios, b.sanrenpukuBetCount); ++k) {
    std::vector<std::string> f = {GroupLabel("PS", BetShape::Trio, k, labels), WholeText(k),
                                  FormatTrio(ListEntry(b.sanrenpukuBets, k))};
    if (orders)
      for (int o = 1; o <= 6; ++o) f.push_back(FormatTrioOrder(ListEntry(b.sanrentanBets, k), o));
    out(TextLine(f));
  }
}

void WritePermutedBetLines(const PredictionsState& state, const LineSink& out) {
  WritePermutedBetListLines(state, out, BetLineLabels::Codes);
}

void WriteHitRecord(PredictionsState& state, const std::filesystem::path& appFolder) {
  const std::string key = SheetDayKey(state);
  // Only ResultsFinal equal to 1 counts as final here.
  const bool final = state.ResultsFinal == 1;
  // The summary lines print the starting state unless this race is scored.
  if (final) state.hitSummary.Reset();

  DayFile record(state, appFolder, "TEKICHU/" + key + (final ? "lupRCM.txt" : "lup.txt"));
  std::optional<DayFile> summary;
  // The summary file is opened only with final results, so a predictions run leaves it untouched.
  if (final) summary.emplace(state, appFolder, "TEKICHU/" + key + "tekichu.txt");
  const LineSink out = [&](std::string_view line) { record.Line(line); };

  // The summary's head is written before the record's head.
  if (summary) HitFileHeadIfNew(*summary, state, SummaryColumnLine());
  SheetHeadIfNew(record, state);
  out(RaceLineA(state));
  out(HorseColumnLine(kCodeColumns, final, IsJumpTrack(state)));
  ForHorsesInPredictedOrder(state, [&](int r, int h) { out(RankedHorseLine(state, r, h, final, true)); });

  WriteOrderLines(state, out);
  WriteBetLines(state, out);
  WritePermutedBetLines(state, out);
  // Without the race's own payout record, no AT or payout lines are written and the summary lines
  // show the reset cells.
  if (PayoutIsRacesOwn(state)) {
    EvaluateHits(state.bets, state.HrRecordBuf, out, state.hitSummary, state.tallies.ForKey(key).hitTally);
    WritePayoutLines(state, out);
  }
  // Written last, so the summary shows this race's cells as EvaluateHits left them.
  if (summary)
    for (const std::string& line : SummaryLines(state)) summary->Line(line);
}

}  // namespace konshu
