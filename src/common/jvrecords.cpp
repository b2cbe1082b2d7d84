/*
 * Describes the fixed-width JV record kinds (race detail, runner, payout, horse and jockey
 * masters, win/place and combination odds) as Layout tables built from shared parts: the 27-byte
 * race header, the date and race-identity member groups, and Join, which appends one row list to
 * another. Each kind is built on the first call of its accessor and kept for the rest of the run.
 * LayoutForRecordType picks an accessor by the record's two-letter type. The last functions read a
 * race key or race identity from a Record and judge a file's data kinds.
 */
#include "common/jvrecords.h"

#include <string>
#include <utility>
#include <vector>

#include "common/keys.h"

namespace konshu {
namespace {

// Date group: yyyymmdd.
std::vector<LayoutMember> DateMembers() { return {{"Year", 0, 4}, {"Month", 4, 2}, {"Day", 6, 2}}; }

// Race identity: the same 16 bytes in RA, SE, HR and the odds records.
std::vector<LayoutMember> RaceIdMembers() {
  // Offsets are inside the 16-byte RaceId, Year at 0-3 through RaceNo at 14-15; RaceKeyOf reads
  // four of these members.
  return {{"Year", 0, 4},       {"MonthDay", 4, 4}, {"VenueCode", 8, 2},
          {"MeetingNo", 10, 2}, {"Nichiji", 12, 2}, {"RaceNo", 14, 2}};
}

// Positions 1-27 of every record that carries a race identity.
std::vector<LayoutRow> RaceHeader() {
  // RecordType at 1-2, DataKind at 3, CreatedDate at 4-11 and RaceId at 12-27, so every body built
  // on this header starts at 28.
  return {{"RecordType", 1, 2},
          {"DataKind", 3, 1},
          {"CreatedDate", 4, 8, 1, DateMembers()},
          {"RaceId", 12, 16, 1, RaceIdMembers()}};
}

// Moves tail's rows onto the end of head in order; no position is shifted, so each tail row keeps
// the absolute position it states.
std::vector<LayoutRow> Join(std::vector<LayoutRow> head, std::vector<LayoutRow> tail) {
  for (LayoutRow& r : tail) head.push_back(std::move(r));
  return head;
}

// Rows with an empty name span bytes given no name, keeping the table contiguous: 93 + 522 reaches
// GradeCode at 615. Repeated rows follow the same rule, e.g. ConditionCode 623 + 3 × 5 = 638 and
// LapTime 891 + 3 × 25 = 966.
Layout BuildRaceDetail() {
  return Layout("RaceDetailRecord", kRaceDetailSize,
                Join(RaceHeader(),
                     {
                         {"WeekdayCode", 28, 1},
                         {"SpecialRaceNo", 29, 4},
                         {"RaceName", 33, 60},
                         // subtitle, bracketed part, Latin names, short names,
                         // race-name kind, edition number
                         {"", 93, 522},
                         {"GradeCode", 615, 1},
                         {"GradeCodeBefore", 616, 1},
                         {"RaceKindCode", 617, 2},
                         {"RaceSymbolCode", 619, 3},
                         {"WeightRuleCode", 622, 1},
                         {"ConditionCode", 623, 3, 5},
                         {"ConditionName", 638, 60},
                         {"Distance", 698, 4},
                         {"DistanceBefore", 702, 4},
                         {"TrackCode", 706, 2},
                         {"TrackCodeBefore", 708, 2},
                         {"CourseKind", 710, 2},
                         {"CourseKindBefore", 712, 2},
                         {"MainPrize", 714, 8, 7},
                         {"MainPrizeBefore", 770, 8, 5},
                         {"AddedPrize", 810, 8, 5},
                         {"AddedPrizeBefore", 850, 8, 3},
                         {"StartTime", 874, 4},
                         {"StartTimeBefore", 878, 4},
                         {"RegisteredCount", 882, 2},
                         {"StarterCount", 884, 2},
                         {"FinisherCount", 886, 2},
                         {"TenkoCode", 888, 1},
                         {"TurfBabaCode", 889, 1},
                         {"DirtBabaCode", 890, 1},
                         {"LapTime", 891, 3, 25},
                         {"HurdleMileTime", 966, 4},
                         {"First3F", 970, 3},
                         {"First4F", 973, 3},
                         {"Last3F", 976, 3},
                         {"Last4F", 979, 3},
                         {"CornerPassing", 982, 72, 4, {{"Corner", 0, 1}, {"Laps", 1, 1}, {"Order", 2, 70}}},
                         {"RecordUpdateKind", 1270, 1},
                         {"Crlf", 1271, 2},
                     }));
}

// After the header the rows run without gaps to Crlf at 554: CornerOrder 352 + 2 × 4 = 360,
// PlacedHorse 394 + 46 × 3 = 532, each PlacedHorse element a 10-byte PedigreeNo then a 36-byte
// HorseName.
Layout BuildRaceRunner() {
  return Layout("RaceRunnerRecord", kRaceRunnerSize,
                Join(RaceHeader(),
                     {
                         {"FrameNo", 28, 1},
                         {"Umaban", 29, 2},
                         {"PedigreeNo", 31, 10},
                         {"HorseName", 41, 36},
                         {"UmakigoCode", 77, 2},
                         {"SexCode", 79, 1},
                         {"BreedCode", 80, 1},
                         {"CoatCode", 81, 2},
                         {"Barei", 83, 2},
                         {"AffiliationCode", 85, 1},
                         {"TrainerCode", 86, 5},
                         {"TrainerShortName", 91, 8},
                         {"BanusiCode", 99, 6},
                         {"BanusiName", 105, 64},
                         {"SilksText", 169, 60},
                         {"Reserved1", 229, 60},
                         {"Futanjuryou", 289, 3},
                         {"FutanjuryouBefore", 292, 3},
                         {"BlinkerCode", 295, 1},
                         {"Reserved2", 296, 1},
                         {"KishuCode", 297, 5},
                         {"KishuCodeBefore", 302, 5},
                         {"KishuShortName", 307, 8},
                         {"KishuShortNameBefore", 315, 8},
                         {"ApprenticeCode", 323, 1},
                         {"ApprenticeCodeBefore", 324, 1},
                         {"Bataijuu", 325, 3},
                         {"WeightChangeSign", 328, 1},
                         {"WeightChange", 329, 3},
                         {"AbnormalityCode", 332, 1},
                         {"ArrivalOrder", 333, 2},
                         {"FinishOrder", 335, 2},
                         {"DeadHeatKind", 337, 1},
                         {"DeadHeatCount", 338, 1},
                         {"SohaTime", 339, 4},
                         {"MarginCode", 343, 3},
                         {"MarginCodePlus", 346, 3},
                         {"MarginCodePlusPlus", 349, 3},
                         {"CornerOrder", 352, 2, 4},
                         {"TanshoOdds", 360, 4},
                         {"TanshoNinki", 364, 2},
                         {"MainPrize", 366, 8},
                         {"AddedPrize", 374, 8},
                         {"Reserved3", 382, 3},
                         {"Reserved4", 385, 3},
                         {"Last4F", 388, 3},
                         {"Last3F", 391, 3},
                         {"PlacedHorse", 394, 46, 3, {{"PedigreeNo", 0, 10}, {"HorseName", 10, 36}}},
                         {"TimeDiff", 532, 4},
                         // record-update kind, forecast kind, time, errors and
                         // rank, running-style judgement
                         {"", 536, 18},
                         {"Crlf", 554, 2},
                     }));
}

Layout BuildPayout() {
  // An entry is Kumi, then a 9-byte Haito, then Ninki, so its width is kumiWidth + 9 + ninkiWidth:
  // slot(4, 3) is 16 bytes and slot(6, 4) is 19, the widths the rows below give.
  auto slot = [](int kumiWidth, int ninkiWidth) {
    return std::vector<LayoutMember>{
        {"Kumi", 0, kumiWidth}, {"Haito", kumiWidth, 9}, {"Ninki", kumiWidth + 9, ninkiWidth}};
  };
  // Tansho and Fukusho name their first member Umaban rather than Kumi, so their entries are read
  // by that name; width 2 + 9 + 2 = 13.
  const std::vector<LayoutMember> horseSlot = {{"Umaban", 0, 2}, {"Haito", 2, 9}, {"Ninki", 11, 2}};
  // Pools follow each other without gaps, e.g. Wide 294 + 16 × 7 = 406; Sanrentan element e starts
  // at 604 + 19e, with Haito 6 bytes in and Ninki 15 bytes in.
  return Layout("PayoutRecord", kPayoutSize,
                Join(RaceHeader(),
                     {
                         {"RegisteredCount", 28, 2},
                         {"StarterCount", 30, 2},
                         // per-pool flags and the refunded horses, frames and brackets
                         {"", 32, 71},
                         {"Tansho", 103, 13, 3, horseSlot},
                         {"Fukusho", 142, 13, 5, horseSlot},
                         {"Wakuren", 207, 13, 3, slot(2, 2)},
                         {"Umaren", 246, 16, 3, slot(4, 3)},
                         {"Wide", 294, 16, 7, slot(4, 3)},
                         {"Reserved", 406, 16, 3, slot(4, 3)},
                         {"Umatan", 454, 16, 6, slot(4, 3)},
                         {"Sanrenpuku", 550, 18, 3, slot(6, 3)},
                         {"Sanrentan", 604, 19, 6, slot(6, 4)},
                         {"Crlf", 718, 2},
                     }));
}

// Not built on the race header: the record has its own type, kind and date, then PedigreeNo at
// 12-21. Pedigree holds 14 elements of 46 bytes, 205 + 644 = 849, each a 10-byte BreedingNo and a
// 36-byte Name.
Layout BuildHorseMaster() {
  return Layout("HorseMasterRecord", kHorseMasterSize,
                {
                    {"RecordType", 1, 2},
                    {"DataKind", 3, 1},
                    {"CreatedDate", 4, 8, 1, DateMembers()},
                    {"PedigreeNo", 12, 10},
                    {"", 22, 17},  // deregistration flag, registration and deregistration dates
                    {"BirthDate", 39, 8},
                    {"", 47, 158},  // names, in-training flag, reserved, symbol, sex, breed, coat
                    {"Pedigree", 205, 46, 14, {{"BreedingNo", 0, 10}, {"Name", 10, 36}}},
                    {"", 849, 14},  // affiliation, trainer code and short name
                    {"InvitedRegion", 863, 20},
                    {"BreederCode", 883, 8},
                    {"BreederName", 891, 72},
                    {"Birthplace", 963, 20},
                    {"", 983, 625},  // owner, prize totals, finish-count tables, registered races
                    {"Crlf", 1608, 2},
                });
}

// KS: the delivered and the stored record differ only in the width of the
// twelve prize totals (10 delivered, 9 stored).
Layout BuildJockeyMaster(std::string name, int size, int prizeWidth) {
  // With p = 10 a statistics element is 44 + 1008 = 1052 bytes and Crlf lands at 1016 + 3 × 1052 =
  // 4172; with p = 9 it is 1048 and 4160, twelve bytes less, one per prize total.
  const int p = prizeWidth;
  const int counts = 4 + 4 * p;  // first finish count inside one statistics element
  // The four finish-count blocks of 36, 36, 720 and 216 bytes follow the Year and four prizes; the
  // member offsets below add them up in that order.
  const int element = counts + 36 + 36 + 720 + 216;
  return Layout(std::move(name), size,
                {
                    {"RecordType", 1, 2},
                    {"DataKind", 3, 1},
                    {"CreatedDate", 4, 8, 1, DateMembers()},
                    {"KishuCode", 12, 5},
                    {"", 17, 17},  // deregistration flag, licence dates
                    {"BirthDate", 34, 8},
                    {"", 42, 186},  // names
                    {"SexCode", 228, 1},
                    {"QualificationCode", 229, 1},
                    {"", 230, 2},  // apprentice code, affiliation
                    {"InvitedRegion", 232, 20},
                    {"", 252, 764},  // stable, first rides and wins, recent graded wins
                    {"YearStats",
                     1016,
                     element,
                     3,
                     {{"Year", 0, 4},
                      {"MainPrizeFlat", 4, p},
                      {"MainPrizeHurdle", 4 + p, p},
                      {"AddedPrizeFlat", 4 + 2 * p, p},
                      {"AddedPrizeHurdle", 4 + 3 * p, p},
                      {"FlatFinishCounts", counts, 36},
                      {"HurdleFinishCounts", counts + 36, 36},
                      {"CourseFinishCounts", counts + 72, 720},
                      {"DistanceFinishCounts", counts + 792, 216}}},
                    {"Crlf", 1016 + 3 * element, 2},
                });
}

// Positions 1-39 of every odds record.
std::vector<LayoutRow> OddsHeader() {
  // Adds AnnouncedTime at 28-35 and the two counts at 36-39 to the race header, so every odds body
  // starts at 40.
  return Join(RaceHeader(), {{"AnnouncedTime", 28, 8}, {"RegisteredCount", 36, 2}, {"StarterCount", 38, 2}});
}

// TanshoOdds has 28 elements of Umaban, Odds and Ninki; FukushoOdds and WakurenOdds are given no
// members. Spans chain: 44 + 8 × 28 = 268, 268 + 12 × 28 = 604, 604 + 9 × 36 = 928.
Layout BuildWinPlaceOdds() {
  return Layout("WinPlaceOddsRecord", kWinPlaceOddsSize,
                Join(OddsHeader(),
                     {
                         {"", 40, 4},  // sale flags, places paid
                         {"TanshoOdds", 44, 8, 28, {{"Umaban", 0, 2}, {"Odds", 2, 4}, {"Ninki", 6, 2}}},
                         {"FukushoOdds", 268, 12, 28},
                         {"WakurenOdds", 604, 9, 36},
                         {"", 928, 33},  // vote totals
                         {"Crlf", 961, 2},
                     }));
}

// O2, O4, O5, O6: header, sale flag, the combination entries, vote total, CR LF.
Layout BuildCombinationOdds(std::string name, int size, std::string entryName, int entries, int kumiWidth,
                            int oddsWidth, int ninkiWidth) {
  // For the exacta layout, entrySize is 4 + 6 + 3 = 13 and voteAt 41 + 306 × 13 = 4019, so the
  // 11-byte vote total ends at 4029 and Crlf sits at 4030.
  const int entrySize = kumiWidth + oddsWidth + ninkiWidth;
  const int voteAt = 41 + entries * entrySize;
  return Layout(std::move(name), size,
                Join(OddsHeader(),
                     {
                         {"", 40, 1},  // sale flag
                         {std::move(entryName),
                          41,
                          entrySize,
                          entries,
                          {{"Kumi", 0, kumiWidth}, {"Odds", kumiWidth, oddsWidth}, {"Ninki", kumiWidth + oddsWidth, ninkiWidth}}},
                         {"", voteAt, 11},  // vote total
                         {"Crlf", voteAt + 11, 2},
                     }));
}

}  // namespace

// A function-local static: built on the first call under the language's thread-safe
// initialisation; the returned reference stays valid for the rest of the program.
const Layout& RaceDetailLayout() {
  static const Layout layout = BuildRaceDetail();
  return layout;
}

const Layout& RaceRunnerLayout() {
  static const Layout layout = BuildRaceRunner();
  return layout;
}

const Layout& PayoutLayout() {
  static const Layout layout = BuildPayout();
  return layout;
}

const Layout& HorseMasterLayout() {
  static const Layout layout = BuildHorseMaster();
  return layout;
}

// The delivered KS form with 10-byte prize totals; JockeyMasterLayout below is the stored form
// with 9.
const Layout& JockeyMasterDeliveredLayout() {
  static const Layout layout = BuildJockeyMaster("JockeyMasterRecord (delivered)", kJockeyMasterDeliveredSize, 10);
  return layout;
}

const Layout& JockeyMasterLayout() {
  static const Layout layout = BuildJockeyMaster("JockeyMasterRecord", kJockeyMasterSize, 9);
  return layout;
}

const Layout& WinPlaceOddsLayout() {
  static const Layout layout = BuildWinPlaceOdds();
  return layout;
}

const Layout& QuinellaOddsLayout() {
  // 153 entries of 13 bytes put the vote total at 2030 and Crlf at 2041.
  static const Layout layout =
      BuildCombinationOdds("QuinellaOddsRecord", kQuinellaOddsSize, "UmarenOdds", 153, 4, 6, 3);
  return layout;
}

const Layout& ExactaOddsLayout() {
  static const Layout layout = BuildCombinationOdds("ExactaOddsRecord", kExactaOddsSize, "UmatanOdds", 306, 4, 6, 3);
  return layout;
}

const Layout& TrioOddsLayout() {
  static const Layout layout = BuildCombinationOdds("TrioOddsRecord", kTrioOddsSize, "SanrenpukuOdds", 816, 6, 6, 3);
  return layout;
}

const Layout& TrifectaOddsLayout() {
  // 4896 entries of 6 + 7 + 4 = 17 bytes put the vote total at 41 + 83232 = 83273.
  static const Layout layout =
      BuildCombinationOdds("TrifectaOddsRecord", kTrifectaOddsSize, "SanrentanOdds", 4896, 6, 7, 4);
  return layout;
}

// Exact, case-sensitive match on the two letters; KS yields the delivered jockey layout, not the
// stored one, and any other type yields nullptr, which callers must check.
const Layout* LayoutForRecordType(std::string_view twoLetters) {
  if (twoLetters == "RA") return &RaceDetailLayout();
  if (twoLetters == "SE") return &RaceRunnerLayout();
  if (twoLetters == "HR") return &PayoutLayout();
  if (twoLetters == "UM") return &HorseMasterLayout();
  if (twoLetters == "KS") return &JockeyMasterDeliveredLayout();
  if (twoLetters == "O1") return &WinPlaceOddsLayout();
  if (twoLetters == "O2") return &QuinellaOddsLayout();
  if (twoLetters == "O4") return &ExactaOddsLayout();
  if (twoLetters == "O5") return &TrioOddsLayout();
  if (twoLetters == "O6") return &TrifectaOddsLayout();
  return nullptr;
}

// Uses Year, MonthDay, VenueCode and RaceNo from RaceId and leaves out MeetingNo and Nichiji; r
// must come from a layout that has the race header.
std::string RaceKeyOf(const Record& r) {
  return MakeRaceKey(r.View("RaceId.Year"), r.View("RaceId.MonthDay"), r.View("RaceId.VenueCode"),
                     r.View("RaceId.RaceNo"));
}

// The whole 16-byte RaceId as one string, its members not split.
std::string JvRaceIdOf(const Record& r) { return r.Get("RaceId"); }

// Walks from the last kind backwards, skipping every "9", and answers whether the first other kind
// met is "7": {"1", "7", "9"} gives true, {"7", "2"} false, and an empty list or one of only "9"
// gives false.
bool ResultsAreFinal(const std::vector<std::string>& dataKindsInFileOrder) {
  for (auto it = dataKindsInFileOrder.rbegin(); it != dataKindsInFileOrder.rend(); ++it)
    if (*it != "9") return *it == "7";
  return false;
}

}  // namespace konshu

