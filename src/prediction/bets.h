#pragma once
// The bets of one race, after its horses are ranked: quinella and wide
// (馬連, ワイド), exacta (馬単), trio (3連複) and trifecta (3連単). Pairs and
// trios are valued by the sum of their horses' indexes and ranked, best
// first; the ranked lists stay in RaceBets for the race's writers and go to
// the sorted lists (KAIME), the value file and the bet-ticket files.
//
// The four stages run in this order for every race, each on what the one
// before left: QuinellaAndWideBets, ExactaBets, TrioBets, TrifectaBets.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/reporter.h"
#include "prediction/started_files.h"

namespace konshu {

// What the bet stages read of the race. Per-horse values are indexed by
// horse number (entry 0 unused); a missing entry counts as 0.
struct BetRaceInput {
  std::string raceKey;                    // 12 digits: yyyymmdd, racecourse code, race number
  std::optional<std::string> courseName;  // racecourse name from the code table (CP932); nullopt when none
  int horseCount = 0;                     // n
  std::vector<float> baseIndex;           // BaseIndex(h)
  std::vector<float> indexCorrection;     // IndexCorrection(h)
  std::vector<float> totalIndex;          // TotalIndex(h) = BaseIndex(h) + IndexCorrection(h)
  std::vector<std::string> predictedRank; // PredictedRank(h), two characters right-aligned (" 1" .. "18")
  std::filesystem::path appFolder;        // the application folder
  // When given: the files that could not be written are added here (once
  // each), as "KAIME\<name>", "UMAREN\<name>" and so on.
  std::vector<std::string>* unwrittenFiles = nullptr;
  // When given: the run's files gathered over several steps; the race's
  // value file is appended to its temporary there. Without it the value file
  // is appended to in place.
  StartedFiles* startedFiles = nullptr;
};

// The race's bet lists. Index 0 is never filled; entries 1 to the count
// hold the ranked bets, best first. The pair lists have room for n(n-1)+1
// entries and the trio lists for n(n-1)(n-2)+1; entries past the count are
// empty.
struct RaceBets {
  // Pairs: labels of two two-digit horse numbers.
  std::vector<std::string> umatanBets;  // ranked; after ExactaBets the better-rated horse first
  std::vector<std::string> umarenBets;  // ranked, lower number first
  std::vector<float> pairTotals;        // values in ranked order
  std::vector<float> pairBaseSums;      // formation order
  std::vector<float> pairCorrectionSums;
  int32_t umarenBetCount = 0;           // n(n-1)/2
  // Trios: labels of three two-digit horse numbers.
  std::vector<std::string> sanrentanBets;   // ranked; after TrifectaBets in predicted order
  std::vector<std::string> sanrenpukuBets;  // ranked, ascending numbers
  std::vector<float> trioTotals;            // values in ranked order
  std::vector<float> trioBaseSums;          // formation order
  std::vector<float> trioCorrectionSums;
  int32_t sanrenpukuBetCount = 0;           // n(n-1)(n-2)/6
  // The values as the files write them, in ranked order (kept so that every
  // list of the race writes a value once).
  std::vector<std::string> pairTotalTexts;
  std::vector<std::string> trioTotalTexts;

  // Sizes and empties every list for a race of n horses; both counts 0.
  void Reset(int n);
  void ResetPairs(int n);
  void ResetTrios(int n);
};

// Entry r: the two-digit number of the horse at predicted rank r (0 unused).
// Kept for the run; a race overwrites entries 1 to n only.
using HorseNoAtRank = std::array<std::string, 19>;

// The racecourse-name part of a file name: the name as UTF-8 without path
// separators; the racecourse code (characters 9-10 of `raceKey`) when the
// code table gives no name, so that the files of different courses never
// share a name.
std::string CourseNameForFile(const std::optional<std::string>& courseName, std::string_view raceKey);
// A race's ticket file name: yymmdd, the course name (CourseNameForFile),
// the race number and "R.csv".
std::string TicketFileName(std::string_view raceKey, const std::optional<std::string>& courseName);

// The files the bet stages make for the race alone: its four sorted lists
// in KAIME and its ticket files in UMAREN, WIDE, UMATAN and SANRENTAN (not
// the value file, nor the day's formation files).
std::vector<std::filesystem::path> BetFilesOfRace(const BetRaceInput& race);

// The race's status text in the main window: yyyymmdd, the course name, the
// race number and "R予想中" (UTF-8).
std::string RaceStatusText(std::string_view raceKey, const std::optional<std::string>& courseName);

// Pairs: forms every pair (1,2), (1,3) ... (n-1,n), values it, appends its
// line to KAIME\<RaceKey>.dat, ranks the pairs and writes
// KAIME\<RaceKey>UMARENSORT.dat; then lets the windows repaint and shows the
// race's status text in Text5; then writes the quinella tickets (the seven
// best pairs, code "04") to UMAREN\ and the wide tickets (the three best,
// "05") to WIDE\. Fills the pair lists of `bets` (sized anew).
void QuinellaAndWideBets(const BetRaceInput& race, RaceBets& bets, Reporter& reporter);

// Exacta: puts the better-rated horse of every ranked pair first (the lower
// number when both are equal), writes KAIME\<RaceKey>UMATANSORT.dat and the
// exacta tickets (the seven best pairs, each forward and reversed, code
// "06") to UMATAN\. Rewrites `bets.umatanBets`.
void ExactaBets(const BetRaceInput& race, RaceBets& bets);

// Trios: forms every trio in lexicographic order, values it, appends its
// line to KAIME\<RaceKey>.dat, ranks the trios, writes
// KAIME\<RaceKey>SANRENSORT.dat, fills `horseNoAtRank` for ranks 1 to n and
// appends the race's lines to the four formation files of its day in
// SANRENPUKU\ (started empty in `started` the first time the run writes
// them; they take their place when `started` is committed). Fills the
// trio lists of `bets` (sized anew).
void TrioBets(const BetRaceInput& race, RaceBets& bets, HorseNoAtRank& horseNoAtRank, StartedFiles& started);

// Trifecta: puts the horses of every ranked trio in predicted order, writes
// KAIME\<RaceKey>SANRENTANSORT.dat and the trifecta tickets (the ten best
// trios in their six orders, code "08") to SANRENTAN\. Rewrites
// `bets.sanrentanBets`.
void TrifectaBets(const BetRaceInput& race, RaceBets& bets);

// The predicted ranks of the trio formation files: entries 1 to NN go to the
// file ending in NN.csv (NN = 02, 10, 12, 20).
inline constexpr std::array<std::array<int, 3>, 20> kTrioFormationRanks = {{
    {1, 2, 3}, {1, 2, 4}, {1, 2, 6}, {1, 4, 6}, {2, 3, 9}, {2, 4, 6}, {2, 5, 6}, {3, 4, 5}, {3, 5, 6}, {4, 5, 6},
    {1, 3, 4}, {2, 3, 7}, {1, 2, 5}, {1, 2, 7}, {1, 3, 5}, {1, 3, 7}, {1, 3, 8}, {1, 4, 5}, {2, 3, 4}, {2, 3, 5},
}};
inline constexpr std::array<int, 4> kTrioFormationFiles = {2, 10, 12, 20};

}  // namespace konshu
