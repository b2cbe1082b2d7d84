#pragma once
// The state of the predictions window YOSOKEKKATHISWEEKNWKT, grouped by how
// long each value lives. The prediction run fills it race by race; the
// window owns it and keeps it after the run for the race display. Texts that
// come from records or files stay CP932 bytes.
//
// Loop counters are locals or parameters of the operations that use them;
// per-race lists are indexed from 1 (entry 0 is never filled).
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/codetable.h"
#include "common/horserecord.h"
#include "common/jvrecords.h"
#include "common/layout.h"
#include "common/step_inputs.h"
#include "prediction/bets.h"
#include "prediction/hit_summary.h"
#include "prediction/started_files.h"
#include "prediction/tallies.h"
#include "prediction/web_page_strings.h"

namespace konshu {

inline constexpr int kRaceInfoColumns = 13;     // columns 0..12 (12 is never written)
inline constexpr int kMaxHorseNumber = 18;      // per-horse-number tables hold 0..18
inline constexpr int kReliabilityKinds = 5;     // jockey, trainer, sire's sire, dam's sire, breeder

using RaceInfoRow = std::array<std::string, kRaceInfoColumns>;
using HorseNumberTable = std::array<std::string, kMaxHorseNumber + 1>;

// RaceInfo columns.
enum RaceInfoColumn {
  kInfoRaceKey = 0,
  kInfoRaceNumber = 1,     // without a leading zero
  kInfoStartTime = 2,
  kInfoRaceNo = 3,         // two digits
  kInfoRaceTitle = 4,
  kInfoRaceType = 5,
  kInfoCondition = 6,
  kInfoGrade = 7,
  kInfoSurface = 8,
  kInfoDistance = 9,
  kInfoRaceLevel = 10,     // "SD" until the race is ranked
  kInfoWeatherGoing = 11,
};

struct PredictionsState {
  // ---- The run: set once, kept for the life of the window -----------------
  CodeTable codeTable;
  int16_t ResultsFinal = 0;  // 1 when the week's results are final
  int RaceCount = 0;
  // Entry i (1..RaceCount) belongs to race i, in list order; entry 0 is unused.
  std::vector<std::string> RaceKeys = {""};
  std::vector<RaceInfoRow> RaceInfo = {RaceInfoRow{}};
  // The identity of race i: the JvRaceId of the record that listed it (race
  // record before the results, payout record with them).
  std::vector<std::string> RaceIds = {""};
  // The payout record (of HRTHISWEEKN.dat) read at the start of race i.
  std::vector<int64_t> PayoutRecordNos = {0};
  // The items of the window's race list (List1), item i - 1 for race i.
  std::vector<std::string> List1Items;
  // The writers' optional inputs (WriterSlots::OptionalInputs) as the run
  // read them, once, before it wrote anything, by name: what became of
  // each and, read whole, its bytes. A writer takes its input from here; it
  // reads the file itself only when no run read it (a writer on its own).
  std::map<std::string, DeclaredRead, std::less<>> writerInputs;

  // ---- The current race ----------------------------------------------------
  int CurrentRace = 0;  // 1..RaceCount while a race is worked on
  int HorseCount = 0;   // horses of the current race (race file length / 24022)
  Record RaRecordBuf{RaceDetailLayout()};    // the race record last read by the race list
  Record HrRecordBuf{PayoutLayout()};        // the payout record of the current race
  Record SeRecordBuf{RaceRunnerLayout()};    // the runner record last written to a race file
  Record HorseRecordBuf{HorseRaceRecordLayout()};  // the race's last horse once it is ranked
  float RaceLevelValue = 0.0f;

  // Per-race lists, sized 0..HorseCount at each race start.
  std::vector<float> BaseIndex, IndexCorrection, TotalIndex;
  std::vector<float> SortTotals;               // entry r: the total of the horse at rank r
  std::vector<std::string> SortedHorseLabels;  // entry r: the two-digit number of the horse at rank r
  std::vector<std::array<std::string, kReliabilityKinds>> ReliabilityMarks;
  std::vector<std::string> HorseFrameNo, HorseName, HorseCarriedWeight, HorseJockey, HorseTrainer, HorseSex,
      HorseAge, HorseEstTime, HorseActualTime, HorseActualLast3F, HorseEstLast3F;
  std::vector<float> HorseActualSoha;

  // Per-horse-number tables (entries 1..18), emptied at each race start.
  HorseNumberTable PredictedRank{}, HorseArrival{}, HorsePopularity{}, HorseFinishTop5{};
  HorseNumberTable HorseNoAtRank{};  // entry r: the two-digit number of the horse at rank r

  // The current race's ranked pairs and trios (sized anew for every race).
  RaceBets bets;

  // ---- Venue-day tallies: per venue-day key, zero at a payout record of race "01"
  VenueDayTallies tallies;

  // ---- Files the run has started: a file is made anew the first time a run
  // writes it, later races append.
  StartedFiles startedFiles;

  // ---- What one writer hands to the next ------------------------------------
  // The seven trio labels of the last trio line of the race-card sheet
  // (entries 1..7; six blanks each at the start of every race's block),
  // read by the race page.
  std::array<std::string, 8> SheetTrioLine{};
  // The latest hit of each bet type in the race, for the hit summary.
  HitSummary hitSummary;
  std::string TanshoPay1, TanshoPay2, FukushoPay1, FukushoPay2;
  // The race's web texts, computed by the race page writer (and the day
  // blocks) and printed by the day print page.
  WebPageStrings webPageStrings;
  WebRunFiles webFiles;

  // ---- The ticket and speed-file writers' last race: a call for the same race writes nothing ----
  // (The day files start anew through startedFiles, the race pages through webFiles.)
  std::string TanshoLastKey, FukushoLastKey, SokudoRaceLastKey;
  // The win/place sheets' view of HRTHISWEEKN.dat as the run read it: the
  // last whole payout record of each race key (none before the results).
  std::map<std::string, std::string> winPlacePayouts;

  // The current race's key, identity, venue-day key and race number.
  const std::string& CurrentRaceKey() const { return RaceKeys.at(static_cast<size_t>(CurrentRace)); }
  const std::string& CurrentRaceId() const { return RaceIds.at(static_cast<size_t>(CurrentRace)); }
  std::string CurrentVenueDayKey() const { return CurrentRaceId().substr(0, 14); }
  std::string CurrentRaceNo() const { return CurrentRaceId().substr(14, 2); }
};

// Sizes and empties the per-race lists for `horses` horses and empties the
// per-horse-number tables.
void StartRace(PredictionsState& state, int horses);

}  // namespace konshu
