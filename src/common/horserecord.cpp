/*
 * Lays out the 24022-byte horse race record as contiguous rows of name, position, width and, for
 * repeated fields, an element count, built once into the Layout that HorseRaceRecordLayout shares.
 * The three table accessors take their first element from that layout once and reach every other
 * slot by arithmetic.
 */
#include "common/horserecord.h"

namespace konshu {
namespace {

constexpr int kRuns = kHorseRaceRuns;
// 70 runs × 24 slots × 4 bytes = 6720 bytes, so AgariFW at 4977 ends exactly where PaceFW starts,
// at 11697.
constexpr int kWeightCells = kHorseRaceTableRuns * kHorseRaceWeightSlots;
constexpr int kSpeedCells = kHorseRaceTableRuns * kHorseRaceSpeedSlots;

// Each row starts where the one before ends: RunRaceId 1 + 16 × 65 = 1041, where RunFrameNo
// starts; Crlf at 24021 with width 2 ends at byte 24022, the record length.
std::vector<LayoutRow> Rows() {
  return {
      {"RunRaceId", 1, 16, kRuns,
       {{"Year", 0, 4}, {"MonthDay", 4, 4}, {"VenueCode", 8, 2}, {"MeetingNo", 10, 2}, {"Nichiji", 12, 2}, {"RaceNo", 14, 2}}},
      {"RunFrameNo", 1041, 1, kRuns},
      {"RunUmaban", 1106, 2, kRuns},
      {"RunPedigreeNo", 1236, 10, kRuns},
      {"HorseName", 1886, 36},
      {"RunKishuShortName", 1922, 8, kRuns},
      {"RunDistance", 2442, 4, kRuns},
      {"RunTrackCode", 2702, 2, kRuns},
      {"RunRegisteredCount", 2832, 2, kRuns},
      {"RunArrivalOrder", 2962, 2, kRuns},
      {"RunFinishOrder", 3092, 2, kRuns},
      {"RunSohaTime", 3222, 4, kRuns},
      {"RunTanshoNinki", 3482, 2, kRuns},
      {"RunTanshoOdds", 3612, 4, kRuns},
      {"RunLast3F", 3872, 3, kRuns},
      {"RunTrainerShortName", 4067, 8, kRuns},
      {"SireName", 4587, 36},
      {"BreederName", 4623, 70},
      {"DamSireName", 4693, 36},
      {"Barei", 4729, 2},
      {"SexCode", 4731, 1},
      {"StartTime", 4732, 4},
      {"RunGoing", 4736, 3, kRuns, {{"TenkoCode", 0, 1}, {"TurfBabaCode", 1, 1}, {"DirtBabaCode", 2, 1}}},
      {"Futanjuryou", 4931, 3},
      {"Bataijuu", 4934, 3},
      {"WeightChangeSign", 4937, 1},
      {"WeightChange", 4938, 3},
      {"AbnormalityCode", 4941, 1},
      {"KishuSamples", 4942, 7},
      {"TrainerSamples", 4949, 7},
      {"SireSireSamples", 4956, 7},
      {"DamSireSamples", 4963, 7},
      {"BreederSamples", 4970, 7},
      {"AgariFW", 4977, 4, kWeightCells},
      {"PaceFW", 11697, 4, kWeightCells},
      {"SpeedValue", 18417, 4, kSpeedCells},
      {"Correction", 24017, 4},
      {"Crlf", 24021, 2},
  };
}

}  // namespace

const Layout& HorseRaceRecordLayout() {
  static const Layout layout("HorseRaceRecord", kHorseRaceRecordLength, Rows());
  return layout;
}

// Slots run d-fastest: (k, d) is element 24k + d, so (1, 2) lies 4 × 26 = 104 bytes after the
// first; the first element is looked up only on the first call.
Field HorseAgariWeightField(int k, int d) {
  static const Field first = HorseRaceRecordLayout().At("AgariFW", 0);
  return Field{first.pos + 4 * (kHorseRaceWeightSlots * k + d), 4};
}

Field HorsePaceWeightField(int k, int d) {
  static const Field first = HorseRaceRecordLayout().At("PaceFW", 0);
  return Field{first.pos + 4 * (kHorseRaceWeightSlots * k + d), 4};
}

Field HorseSpeedValueField(int k, int d) {
  static const Field first = HorseRaceRecordLayout().At("SpeedValue", 0);
  return Field{first.pos + 4 * (kHorseRaceSpeedSlots * k + d), 4};
}

// Joins with '/' and passes raceKey through unchanged.
std::string RaceFileName(std::string_view raceKey) { return "RACE/" + std::string(raceKey) + ".dat"; }

}  // namespace konshu
