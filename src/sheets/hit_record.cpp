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

namespace konshu {
namespace {

std::string Cp(std::string_view utf8) { return Utf8ToCp932(utf8); }

std::string RaceLine(const PredictionsState& state) {
  const RaceInfoRow& info = state.RaceInfo.at(static_cast<size_t>(state.CurrentRace));
  const std::string typeAndCondition = info[kInfoRaceType] + info[kInfoCondition];
  const std::string title = info[kInfoRaceTitle].empty() ? typeAndCondition : info[kInfoRaceTitle];
  return TextLine({"RC", info[kInfoRaceNumber], info[kInfoStartTime], info[kInfoRaceNo], "", title, typeAndCondition,
                   info[kInfoGrade], info[kInfoSurface], info[kInfoDistance], info[kInfoRaceLevel],
                   info[kInfoWeatherGoing]});
}

bool IsJumpTrack(const PredictionsState& state) {
  const std::string track = state.HorseRecordBuf.Get(HorseRaceRecordLayout().At("RunTrackCode", 0));
  return track > "49" || track < "00";
}

std::string ColumnLine(bool final, bool jump) {
  std::vector<std::string> t = {"RR", "n", "w", "馬", "予"};
  if (final) t.insert(t.end(), {"人", "入"});
  t.insert(t.end(), {"性", "齢", "馬名　　　　　　　", "負担", "騎手名　", "調教師名", "推定タイム"});
  if (final) t.push_back("実タイム");
  t.push_back(jump ? "推定平1F" : "推定上3F");
  if (final) t.push_back(jump ? "実平1F" : "実上3F");
  for (std::string& s : t) s = Cp(s);
  return TextLine(t);
}

std::string HorseLine(const PredictionsState& state, int rank, int h, bool final) {
  const size_t i = static_cast<size_t>(h);
  std::vector<std::string> f = {"HS", WholeText(rank), ListEntry(state.HorseFrameNo, h), RightAligned2(h),
                                state.PredictedRank[i]};
  if (final) f.insert(f.end(), {state.HorsePopularity[i], state.HorseArrival[i]});
  f.insert(f.end(), {ListEntry(state.HorseSex, h), RightAligned2(WholeNumber(ListEntry(state.HorseAge, h)).value_or(0)),
                     Cp932Left(ListEntry(state.HorseName, h), 9), ListEntry(state.HorseCarriedWeight, h),
                     Cp932Left(ListEntry(state.HorseJockey, h), 4), Cp932Left(ListEntry(state.HorseTrainer, h), final ? 4 : 3),
                     ListEntry(state.HorseEstTime, h)});
  if (final) f.push_back(ListEntry(state.HorseActualTime, h));
  f.push_back(ListEntry(state.HorseEstLast3F, h));
  if (final) f.push_back(ListEntry(state.HorseActualLast3F, h));
  return TextLine(f);
}

// The payout entries of one KK or KS line: combination and payout per slot.
std::string PayoutEntriesLine(const PredictionsState& state, const char* code, const char* no, std::string_view kind,
                              std::string_view comboMember, int slots, std::string (*format)(std::string_view)) {
  std::vector<std::string> f = {code, no};
  const Layout& layout = PayoutLayout();
  for (int s = 0; s < slots; ++s) {
    f.push_back(format(state.HrRecordBuf.View(layout.At(kind, s, comboMember))));
    f.push_back(FormatPayout(state.HrRecordBuf.View(layout.At(kind, s, "Haito"))));
  }
  return TextLine(f);
}

void WritePayoutLines(const PredictionsState& state, const LineSink& out) {
  out(PayoutEntriesLine(state, "KK", "1", "Tansho", "Umaban", 2, FormatHorseNo));
  out(PayoutEntriesLine(state, "KK", "2", "Fukusho", "Umaban", 4, FormatHorseNo));
  out(PayoutEntriesLine(state, "KK", "3", "Wakuren", "Kumi", 2, FormatFramePair));
  out(PayoutEntriesLine(state, "KK", "4", "Umaren", "Kumi", 2, FormatPair));
  out(PayoutEntriesLine(state, "KK", "5", "Wide", "Kumi", 5, FormatPair));
  out(PayoutEntriesLine(state, "KS", "1", "Umatan", "Kumi", 6, FormatPairOrdered));
  out(PayoutEntriesLine(state, "KS", "2", "Sanrenpuku", "Kumi", 3, FormatTrio));
  if (LeadingNumber(state.HrRecordBuf.View(PayoutLayout().At("Sanrentan", 0, "Kumi"))) != 0)
    out(PayoutEntriesLine(state, "KS", "3", "Sanrentan", "Kumi", 6, FormatTrioOrdered));
}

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

// The registered-runner count of the race, two characters as recorded.
std::string RegisteredCountText(const PredictionsState& state) {
  return state.HorseRecordBuf.Get(HorseRaceRecordLayout().At("RunRegisteredCount", 0));
}

// Lines of the pair and trio lists by the registered count, compared as text.
struct ListLines {
  int pairs;
  int trios;
};
ListLines ListLinesFor(const std::string& c) {
  if (c >= "00" && c <= "04") return {6, 4};
  if (c == "05") return {6, 7};
  if (c == "06") return {12, 14};
  return {18, 21};
}

std::string GroupCode(const char* prefix, BetShape shape, int k) {
  static const char* const kLetters[] = {"", "H", "J", "F"};
  const BetGroup group = BetGroupOfPlace(shape, k);
  return std::string(prefix) + kLetters[static_cast<int>(group)] +
         WholeText(k - BetGroupPlaces(shape, group).first + 1);
}

bool RaceNoBetween(const PredictionsState& state, const char* low, const char* high) {
  const std::string no = state.CurrentRaceNo();
  return no >= low && no <= high;
}

}  // namespace

void WriteOrderLines(const PredictionsState& state, const LineSink& out) {
  const int64_t n = WholeNumber(RegisteredCountText(state)).value_or(0);
  int64_t last = n >= 1 && n <= 4 ? 4 : n >= 5 && n <= 18 ? n : 0;
  last = std::min<int64_t>(last, state.HorseCount);  // ranks the race has
  std::vector<int> horses;
  for (int r = 1; r <= last; ++r) {
    const std::optional<int64_t> h = WholeNumber(ListEntry(state.SortedHorseLabels, r));
    if (!h || *h < 1 || *h > kMaxHorseNumber)
      throw BetTextError("no horse at predicted rank " + std::to_string(r));
    horses.push_back(static_cast<int>(*h));
  }
  const size_t rows = (horses.size() + 4) / 5;
  for (int pass = 0; pass < (state.ResultsFinal ? 2 : 1); ++pass) {
    for (size_t row = 0; row < rows; ++row) {
      std::vector<std::string> f = {(pass ? "ATQ" : "Q") + std::to_string(row + 1)};
      for (size_t i = row * 5; i < std::min(horses.size(), row * 5 + 5); ++i)
        f.push_back(pass ? state.HorseFinishTop5[static_cast<size_t>(horses[i])] : RightAligned2(horses[i]));
      out(TextLine(f));
    }
  }
}

void WriteBetLines(const PredictionsState& state, const LineSink& out) {
  const RaceBets& b = state.bets;
  const ListLines lines = ListLinesFor(RegisteredCountText(state));
  for (int k = 1; k <= std::min(lines.pairs, b.umarenBetCount); ++k)
    out(TextLine({GroupCode("MU", BetShape::Pair, k), WholeText(k), FormatPair(ListEntry(b.umatanBets, k))}));
  for (int k = 1; k <= std::min(lines.trios, b.sanrenpukuBetCount); ++k) {
    const BetGroup group = BetGroupOfPlace(BetShape::Trio, k);
    const bool predictedOrder = group == BetGroup::Fukuhei ? RaceNoBetween(state, "09", "12")
                                                           : RaceNoBetween(state, "01", "12");
    out(TextLine({GroupCode("MS", BetShape::Trio, k), WholeText(k),
                  predictedOrder ? FormatTrioBet(ListEntry(b.sanrentanBets, k)) : FormatTrio(ListEntry(b.sanrenpukuBets, k))}));
  }
}

void WritePermutedBetLines(const PredictionsState& state, const LineSink& out) {
  const RaceBets& b = state.bets;
  const ListLines lines = ListLinesFor(RegisteredCountText(state));
  for (int k = 1; k <= std::min(lines.pairs, b.umarenBetCount); ++k) {
    const std::string& exacta = ListEntry(b.umatanBets, k);
    const std::string reversed = exacta.size() >= 4 ? exacta.substr(2, 2) + exacta.substr(0, 2) : exacta;
    out(TextLine({GroupCode("PU", BetShape::Pair, k), WholeText(k), FormatPair(ListEntry(b.umarenBets, k)),
                  FormatPairOrdered(exacta), FormatPairOrdered(reversed)}));
  }
  const bool orders = RaceNoBetween(state, "01", "12");
  for (int k = 1; k <= std::min(lines.trios, b.sanrenpukuBetCount); ++k) {
    std::vector<std::string> f = {GroupCode("PS", BetShape::Trio, k), WholeText(k), FormatTrio(ListEntry(b.sanrenpukuBets, k))};
    if (orders)
      for (int o = 1; o <= 6; ++o) f.push_back(FormatTrioOrder(ListEntry(b.sanrentanBets, k), o));
    out(TextLine(f));
  }
}

void WriteHitRecord(PredictionsState& state, const std::filesystem::path& appFolder) {
  const std::string key = SheetDayKey(state);
  const bool final = state.ResultsFinal == 1;
  state.LupLastKey = key;
  // The summary lines print the starting state unless this race is scored.
  if (final) state.hitSummary.Reset();

  DayFile record(state, appFolder, "TEKICHU/" + key + (final ? "lupRCM.txt" : "lup.txt"));
  std::optional<DayFile> summary;
  if (final) summary.emplace(state, appFolder, "TEKICHU/" + key + "tekichu.txt");
  const LineSink out = [&](std::string_view line) { record.Line(line); };

  if (summary && summary->isNew()) {
    summary->Line(DayHeadLine(state.CurrentRaceId(), SheetCourseName(state)));
    summary->Line(SummaryColumnLine());
  }
  if (record.isNew()) {
    out(DayLine(state));
    out(PlaceLine(state));
  }
  out(RaceLine(state));
  out(ColumnLine(final, IsJumpTrack(state)));
  if (state.HorseCount > kMaxHorseNumber) throw DaySheetError("more than 18 horses");
  for (int r = 1; r <= state.HorseCount; ++r)
    for (int h = 1; h <= state.HorseCount; ++h)
      if (WholeNumber(state.PredictedRank[static_cast<size_t>(h)]) == r) out(HorseLine(state, r, h, final));

  WriteOrderLines(state, out);
  WriteBetLines(state, out);
  WritePermutedBetLines(state, out);
  if (PayoutIsRacesOwn(state)) {
    EvaluateHits(state.bets, state.HrRecordBuf, out, state.hitSummary, state.tallies.ForKey(key).hitTally);
    WritePayoutLines(state, out);
  }
  if (summary)
    for (const std::string& line : SummaryLines(state)) summary->Line(line);
}

}  // namespace konshu
