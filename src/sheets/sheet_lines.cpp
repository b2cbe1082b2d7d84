/*
 * Builds the lines that several day sheets share, all taken from the prediction state. The race
 * lines come from the current race's RaceInfo row, the column titles and ranked horse lines come
 * from the per-horse lists, and the payout lines come from the payout record buffer HrRecordBuf,
 * read through PayoutLayout. Each builder returns one line made by TextLine or hands it to a
 * LineSink, and none keeps state of its own. CurrentRace must index an existing RaceInfo row,
 * because at() throws otherwise, and the horse lists are indexed by horse number from 1.
 */
#include "sheets/sheet_lines.h"

#include <vector>

#include "common/codec.h"
#include "common/jvrecords.h"
#include "common/numtext.h"
#include "prediction/ranking.h"
#include "sheets/bet_text.h"
#include "sheets/day_sheet.h"

namespace konshu {
namespace {

// Reads a field of the first horse record (slot 0 of HorseRaceRecordLayout). With no horses it
// returns two blanks without touching the buffer, so RegisteredCount reads 0 and IsJumpTrack sees
// "  ".
std::string Run0Field(const PredictionsState& state, const char* member) {
  if (state.HorseCount <= 0) return "  ";
  return state.HorseRecordBuf.Get(HorseRaceRecordLayout().At(member, 0));
}

// The payout entries of one KK or KS line: combination and payout per slot.
std::string PayoutEntriesLine(const PredictionsState& state, const char* code, const char* no, std::string_view kind,
                              std::string_view comboMember, int slots, std::string (*format)(std::string_view)) {
  // Starts the line with the code and number, then adds one combination and one payout field per
  // slot; for example, Tansho with 2 slots gives six fields: "KK", "1", combo 0, payout 0, combo
  // 1, payout 1.
  std::vector<std::string> f = {code, no};
  const Layout& layout = PayoutLayout();
  for (int s = 0; s < slots; ++s) {
    f.push_back(format(state.HrRecordBuf.View(layout.At(kind, s, comboMember))));
    f.push_back(FormatPayout(state.HrRecordBuf.View(layout.At(kind, s, "Haito"))));
  }
  return TextLine(f);
}

}  // namespace

std::string RegisteredCountText(const PredictionsState& state) { return Run0Field(state, "RunRegisteredCount"); }

int64_t RegisteredCount(const PredictionsState& state) {
  return WholeNumber(RegisteredCountText(state)).value_or(0);
}

int64_t RaceLevelNumber(const PredictionsState& state) {
  return WholeNumber(state.RaceInfo.at(static_cast<size_t>(state.CurrentRace))[kInfoRaceLevel]).value_or(0);
}

bool IsJumpTrack(const PredictionsState& state) {
  const std::string track = Run0Field(state, "RunTrackCode");
  // This is a byte-wise string comparison: two blanks sort below "00", so a race without horse
  // records counts as hurdle, and "50" and up sort above "49".
  return track > "49" || track < "00";
}

std::string RaceLineA(const PredictionsState& state) {
  const RaceInfoRow& info = state.RaceInfo.at(static_cast<size_t>(state.CurrentRace));
  const std::string typeAndCondition = info[kInfoRaceType] + info[kInfoCondition];
  // When the race has no name, the title column repeats the type and condition that also fill the
  // next column.
  const std::string title = info[kInfoRaceTitle].empty() ? typeAndCondition : info[kInfoRaceTitle];
  return TextLine({"RC", info[kInfoRaceNumber], info[kInfoStartTime], info[kInfoRaceNo], "", title, typeAndCondition,
                   info[kInfoGrade], info[kInfoSurface], info[kInfoDistance], info[kInfoRaceLevel],
                   info[kInfoWeatherGoing]});
}

std::string RaceLineB(const PredictionsState& state) {
  const RaceInfoRow& info = state.RaceInfo.at(static_cast<size_t>(state.CurrentRace));
  std::vector<std::string> f = {"RC"};
  // Copies the columns from kInfoRaceNumber through kInfoWeatherGoing in their held order; the
  // extra "" is added only when ResultsFinal is exactly 1.
  for (int c = kInfoRaceNumber; c <= kInfoWeatherGoing; ++c) f.push_back(info[static_cast<size_t>(c)]);
  if (state.ResultsFinal == 1) f.push_back("");
  return TextLine(f);
}

std::string HorseColumnLine(const HorseColumns& columns, bool final, bool jump) {
  std::vector<std::string> t = {"RR", columns.rank, columns.frame, columns.horse, columns.predicted};
  if (final) t.insert(t.end(), {columns.popularity, columns.arrival});
  t.insert(t.end(), {"性", "齢", "馬名　　　　　　　", "負担", "騎手名　"});
  if (columns.full) t.push_back("調教師名");
  t.push_back("推定タイム");
  if (final) t.push_back("実タイム");
  if (columns.full) {
    t.push_back(jump ? "推定平1F" : "推定上3F");
    if (final) t.push_back(jump ? "実平1F" : "実上3F");
  }
  // The titles are UTF-8 in the source and are converted on each call; the ASCII codes such as
  // "RR" keep their bytes in CP932.
  for (std::string& s : t) s = Utf8ToCp932(s);
  return TextLine(t);
}

std::string RankedHorseLine(const PredictionsState& state, int rank, int h, bool final, bool full) {
  const size_t i = static_cast<size_t>(h);
  // Reads PredictedRank with at(), so a horse number past the list throws; the age is reparsed
  // before alignment, and one that is not a whole number prints as 0.
  std::vector<std::string> f = {"HS", WholeText(rank), ListEntry(state.HorseFrameNo, h), RightAligned2(h),
                                state.PredictedRank.at(i)};
  if (final) f.insert(f.end(), {state.HorsePopularity[i], state.HorseArrival[i]});
  f.insert(f.end(), {ListEntry(state.HorseSex, h), RightAligned2(WholeNumber(ListEntry(state.HorseAge, h)).value_or(0)),
                     Cp932Left(ListEntry(state.HorseName, h), 9), ListEntry(state.HorseCarriedWeight, h),
                     Cp932Left(ListEntry(state.HorseJockey, h), 4)});
  // The trainer is cut to 3 characters for predictions and to 4 with final results, matching the
  // width of the column title line.
  if (full) f.push_back(Cp932Left(ListEntry(state.HorseTrainer, h), final ? 4 : 3));
  f.push_back(ListEntry(state.HorseEstTime, h));
  if (final) f.push_back(ListEntry(state.HorseActualTime, h));
  if (full) {
    f.push_back(ListEntry(state.HorseEstLast3F, h));
    if (final) f.push_back(ListEntry(state.HorseActualLast3F, h));
  }
  return TextLine(f);
}

void ForHorsesInPredictedOrder(const PredictionsState& state, const std::function<void(int rank, int h)>& line) {
  // The check runs before the loop, so no line is written for an oversized field.
  if (state.HorseCount > kMaxHorseNumber) throw DaySheetError("more than 18 horses");
  // For each rank, scans every horse. A horse whose rank is not a number in 1..HorseCount never
  // gets a line, and horses that share a rank each get one, in horse-number order. For example,
  // ranks {2,1,3} for horses 1..3 call line(1,2), line(2,1), line(3,3).
  for (int r = 1; r <= state.HorseCount; ++r)
    for (int h = 1; h <= state.HorseCount; ++h)
      if (WholeNumber(state.PredictedRank[static_cast<size_t>(h)]) == r) line(r, h);
}

void WritePayoutLines(const PredictionsState& state, const LineSink& out) {
  out(PayoutEntriesLine(state, "KK", "1", "Tansho", "Umaban", 2, FormatHorseNo));
  out(PayoutEntriesLine(state, "KK", "2", "Fukusho", "Umaban", 4, FormatHorseNo));
  out(PayoutEntriesLine(state, "KK", "3", "Wakuren", "Kumi", 2, FormatFramePair));
  out(PayoutEntriesLine(state, "KK", "4", "Umaren", "Kumi", 2, FormatPair));
  out(PayoutEntriesLine(state, "KK", "5", "Wide", "Kumi", 5, FormatPair));
  out(PayoutEntriesLine(state, "KS", "1", "Umatan", "Kumi", 6, FormatPairOrdered));
  out(PayoutEntriesLine(state, "KS", "2", "Sanrenpuku", "Kumi", 3, FormatTrio));
  // Only the trifecta line depends on its data; every other kind writes its line even when its
  // slots are empty.
  if (LeadingNumber(state.HrRecordBuf.View(PayoutLayout().At("Sanrentan", 0, "Kumi"))) != 0)
    out(PayoutEntriesLine(state, "KS", "3", "Sanrentan", "Kumi", 6, FormatTrioOrdered));
}

}  // namespace konshu
