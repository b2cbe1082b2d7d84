/*
 * Turns one race file's horse records into the race's ranking and its three KAIME lists. RankRace
 * drives the rest: StartRace sizes the per-race lists, each record is loaded into HorseRecordBuf
 * and spread over the columns by ReadHorseColumns, then the race level and the ranking by
 * TotalIndex follow, and each horse's lines are built. All steps share PredictionsState, so
 * ranking must follow reading and line building must follow ranking.
 */
#include "prediction/speed_index.h"

#include <algorithm>
#include <optional>

#include "common/codec.h"
#include "common/exrecord.h"
#include "common/folderlistings.h"
#include "common/horserecord.h"
#include "common/numtext.h"
#include "common/recordfile.h"
#include "common/textlines.h"
#include "prediction/race_files.h"
#include "prediction/ranking.h"

namespace konshu {
namespace {

constexpr const char* kLineEnd = "\r\n";
// Lengths passed to Cp932Left to cut the horse name (9) and the jockey or trainer name (4) in the
// sorted lists.
constexpr size_t kSortNameChars = 9;
constexpr size_t kSortPersonChars = 4;

// Fields of the horse race record, looked up once by name; those ending in 0 are entry 0 of the
// repeated Run fields.
struct Places {
  Field frame0, track0, distance0, arrival0, finish0, time0, popularity0, last3F0, trainer0, jockey0;
  Field horseName, futan, sex, barei, correction;
};

const Places& P() {
  // A function-local static built on the first call only, so the name lookups are not repeated for
  // every horse.
  static const Places p = [] {
    const Layout& h = HorseRaceRecordLayout();
    return Places{h.At("RunFrameNo", 0),     h.At("RunTrackCode", 0),     h.At("RunDistance", 0),
                  h.At("RunArrivalOrder", 0), h.At("RunFinishOrder", 0),  h.At("RunSohaTime", 0),
                  h.At("RunTanshoNinki", 0), h.At("RunLast3F", 0),        h.At("RunTrainerShortName", 0),
                  h.At("RunKishuShortName", 0), h["HorseName"],           h["Futanjuryou"],
                  h["SexCode"],              h["Barei"],                  h["Correction"]};
  }();
  return p;
}

// A two-character field read as a whole number, right-aligned; " 0" when it
// is not a whole number.
std::string RightAlignedNumber(std::string_view field) { return RightAligned2(WholeNumber(field).value_or(0)); }

// Returns an empty string when `from` lies past the end, where substr would throw;
// EstimatedLast3FText relies on this for numbers of fewer than three digits.
std::string Chars(const std::string& s, size_t from, size_t n) { return from < s.size() ? s.substr(from, n) : ""; }

// Returns an empty string for any h outside 0..kMaxHorseNumber, so reads stay within the 19-entry
// table.
const std::string& Entry(const HorseNumberTable& table, int h) {
  static const std::string none;
  return h >= 0 && h <= kMaxHorseNumber ? table[static_cast<size_t>(h)] : none;
}

}  // namespace

std::string EstimatedLast3FText(float speed, std::string_view trackCode) {
  // Track codes compare as text, so only codes "00" to "49" take the 600 m factor. Worked: speed
  // 60 with code "10" gives 216000 / 60 = 3600, text "3600", result "36.00"; speed 0 gives "0" and
  // so "0.".
  const double metresTimes = trackCode >= "00" && trackCode <= "49" ? 216000.0 : 72000.0;
  const double v = speed == 0.0f ? 0.0 : metresTimes / static_cast<double>(speed);
  const std::string s = WholeText(CheckedWholePart(v).value_or(0));
  return Chars(s, 0, 2) + "." + Chars(s, 2, 2);
}

void ReadHorseColumns(PredictionsState& state, int h) {
  const Places& p = P();
  const Record& r = state.HorseRecordBuf;
  const size_t i = static_cast<size_t>(h);
  state.BaseIndex[i] = GetSingle(r, HorseSpeedValueField(0, 6));
  state.IndexCorrection[i] = GetSingle(r, p.correction);
  state.TotalIndex[i] = state.BaseIndex[i] + state.IndexCorrection[i];
  state.HorseActualSoha[i] = GetSingle(r, HorseSpeedValueField(0, 2));
  const float estLast3F = GetSingle(r, HorseSpeedValueField(0, 3));

  const std::string time = r.Get(p.time0);
  // A blank or zero time leaves the actual last 3F as StartRace emptied it. Worked: time "1234"
  // becomes "1.23.4 " and last 3F "345" becomes "34.5 ".
  if (time == "    " || time == "0000") {
    state.HorseActualTime[i] = "    ";
  } else {
    const std::string last3F = r.Get(p.last3F0);
    state.HorseActualTime[i] = time.substr(0, 1) + "." + time.substr(1, 2) + "." + time.substr(3, 1) + " ";
    state.HorseActualLast3F[i] = last3F.substr(0, 2) + "." + last3F.substr(2, 1) + " ";
  }

  state.HorseFrameNo[i] = r.Get(p.frame0);
  state.HorseName[i] = r.Get(p.horseName);
  state.HorseTrainer[i] = r.Get(p.trainer0);
  const std::string futan = r.Get(p.futan);
  state.HorseCarriedWeight[i] = futan.substr(0, 2) + "." + futan.substr(2, 1);
  state.HorseJockey[i] = r.Get(p.jockey0);
  state.HorseSex[i] = Cp932Left(LookupCodeText(state.codeTable, "2202", r.View(p.sex), 2), 1);
  state.HorseAge[i] = r.Get(p.barei);

  MarkReliability(state, h);

  state.HorseEstLast3F[i] = EstimatedLast3FText(estLast3F, r.View(p.track0));
  state.HorseEstTime[i] = SpeedToTimeText(state.TotalIndex[i], r.View(p.distance0));

  // The per-horse-number tables hold entries 0..18 only, so a larger h, which RankRace never
  // passes, fills the lists but not these.
  if (h <= kMaxHorseNumber) {
    state.HorseArrival[i] = RightAlignedNumber(r.View(p.arrival0));
    const std::string finish = r.Get(p.finish0);
    // Kept only when "01" to "05" as text; "06", blanks or anything else become "**".
    state.HorseFinishTop5[i] = finish >= "01" && finish <= "05" ? finish : "**";
    state.HorsePopularity[i] = RightAlignedNumber(r.View(p.popularity0));
  }
}

void RankHorses(PredictionsState& state) {
  const int n = state.HorseCount;
  for (int h = 1; h <= n; ++h) {
    // Labels "01".."n" travel with their totals through the sort over entries 1..n.
    state.SortedHorseLabels[static_cast<size_t>(h)] = ZeroPadded(h, 2);
    state.SortTotals[static_cast<size_t>(h)] = state.TotalIndex[static_cast<size_t>(h)];
  }
  QuickSortDown(state.SortTotals, state.SortedHorseLabels, 1, n);
  // Inverts labels by rank into rank by horse: sorted labels "02","03","01" give PredictedRank[2]
  // " 1", [3] " 2", [1] " 3". A label that is no number in 1..18 is passed over.
  for (int r = 1; r <= n; ++r) {
    const std::optional<int64_t> h = WholeNumber(state.SortedHorseLabels[static_cast<size_t>(r)]);
    if (h && *h >= 1 && *h <= kMaxHorseNumber) state.PredictedRank[static_cast<size_t>(*h)] = RightAligned2(r);
  }
}

std::string IndexDisplay(float totalIndex) {
  // Worked: index 60 gives 999.96, whole part 999, text " 999"; index 70 gives 1166 and "1166",
  // the leading blank dropped. Five or more digits keep their last four.
  return RightChars(" " + WholeText(CheckedWholePart(static_cast<double>(totalIndex) * 16.666).value_or(0)), 4);
}

std::string ValueLine(const PredictionsState& state, int h) {
  const size_t i = static_cast<size_t>(h);
  return QuotedLine({LineField::Text(state.CurrentRaceKey()), LineField::Number(WholeText(h)),
                     LineField::Number(SingleText(state.TotalIndex[i])),
                     LineField::Number(SingleText(state.BaseIndex[i])),
                     LineField::Number(SingleText(state.IndexCorrection[i]))});
}

std::string SortLine(const PredictionsState& state, int h) {
  const size_t i = static_cast<size_t>(h);
  const auto& marks = state.ReliabilityMarks[i];
  // Uses the first four of the five reliability marks; the horse number appears both as a number
  // and as two right-aligned characters.
  return QuotedLine({LineField::Number(WholeText(h)), LineField::Text(state.HorseFrameNo[i]),
                     LineField::Text(RightAligned2(h)), LineField::Text(Entry(state.PredictedRank, h)),
                     LineField::Text(state.HorseSex[i]), LineField::Text(RightAlignedNumber(state.HorseAge[i])),
                     LineField::Text(Cp932Left(state.HorseName[i], kSortNameChars)),
                     LineField::Text(state.HorseCarriedWeight[i]), LineField::Text(marks[0]),
                     LineField::Text(marks[1]), LineField::Text(marks[2]), LineField::Text(marks[3]),
                     LineField::Text(Cp932Left(state.HorseJockey[i], kSortPersonChars)),
                     LineField::Text(state.HorseEstTime[i]), LineField::Text(IndexDisplay(state.TotalIndex[i]))});
}

std::string LupSortLine(const PredictionsState& state, int h) {
  const size_t i = static_cast<size_t>(h);
  return QuotedLine({LineField::Number(WholeText(h)), LineField::Text(state.HorseFrameNo[i]),
                     LineField::Text(RightAligned2(h)), LineField::Text(Entry(state.PredictedRank, h)),
                     LineField::Text(state.HorseSex[i]), LineField::Text(RightAlignedNumber(state.HorseAge[i])),
                     LineField::Text(Cp932Left(state.HorseName[i], kSortNameChars)),
                     LineField::Text(state.HorseCarriedWeight[i]),
                     LineField::Text(Cp932Left(state.HorseJockey[i], kSortPersonChars)),
                     LineField::Text(Cp932Left(state.HorseTrainer[i], kSortPersonChars)),
                     LineField::Text(state.HorseEstTime[i]), LineField::Text(state.HorseEstLast3F[i])});
}

void RankRace(PredictionsState& state, const FolderIndex& kaimeFolder, RunProblems& problems,
              std::string_view bytes) {
  const std::string key = state.CurrentRaceKey();
  // Race files hold at most one record per horse number 1..18.
  const int n = static_cast<int>(
      std::min<size_t>(bytes.size() / kHorseRaceRecordLength, static_cast<size_t>(kMaxHorseNumber)));
  // StartRace must come before any horse is read, as it sizes every per-race list to n + 1.
  // Worked: 72,166 bytes hold three whole records of 24022 bytes and a 100-byte tail, which is
  // ignored, so n is 3.
  StartRace(state, n);

  std::string valueLines;
  for (int h = 1; h <= n; ++h) {
    // HorseRecordBuf is reused for each horse and still holds the last one after the loop.
    state.HorseRecordBuf.Assign(
        std::string_view(bytes).substr(static_cast<size_t>(h - 1) * kHorseRaceRecordLength, kHorseRaceRecordLength));
    ReadHorseColumns(state, h);
    valueLines += ValueLine(state, h) + kLineEnd;
  }
  // The value lines are appended to the run's gathered KAIME\<key>.dat and put in place only at
  // Commit; a race with no horse starts no such file.
  if (n > 0)
    AppendRunFile(state.startedFiles, kaimeFolder.Resolve(key + ".dat"), valueLines, KaimeFileName(key, ""), problems);

  // The race level comes from the spread of TotalIndex over horses 1..n and replaces the race's
  // "SD" in RaceInfo column 10.
  state.RaceLevelValue = RaceLevelOf(IndexStdDev(state.TotalIndex, n));
  state.RaceInfo[static_cast<size_t>(state.CurrentRace)][kInfoRaceLevel] = RaceLevelText(state.RaceLevelValue);

  // Ranking needs every horse's TotalIndex, and the lines below show PredictedRank, so it sits
  // between the two loops.
  RankHorses(state);

  std::string sortLines, lupSortLines;
  for (int h = 1; h <= n; ++h) {
    sortLines += SortLine(state, h) + kLineEnd;
    lupSortLines += LupSortLine(state, h) + kLineEnd;
  }
  // Both sorted lists replace their files whole, empty when n is 0; WriteRunFile keeps the old
  // file on failure and notes it in problems, so its result is not checked here.
  WriteRunFile(kaimeFolder.Resolve(key + "SORT.dat"), sortLines, KaimeFileName(key, "SORT"), problems);
  WriteRunFile(kaimeFolder.Resolve(key + "LUPSORT.dat"), lupSortLines, KaimeFileName(key, "LUPSORT"), problems);
}

}  // namespace konshu
