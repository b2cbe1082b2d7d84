#pragma once
// The venue-day tallies: the hits and payouts of the bet groups (HitTally)
// and of the eleven kinds of the bet plan (BetKindTotals), gathered race by
// race over one venue-day, and the rates made from them for the venue-day
// tables.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "prediction/bet_groups.h"

namespace konshu {

// The tally of one bet type. Sums in yen per 100-yen stake.
struct GroupTally {
  int64_t honsenHits = 0;     // hits of a bet of 本線
  int64_t junhonsenHits = 0;  // 準本線
  int64_t fukuheiHits = 0;    // 伏兵
  int64_t hitCounter = 0;     // payout combinations matched by any listed bet, in a group or not
  int64_t honsenPay = 0;
  int64_t junhonsenPay = 0;
  int64_t fukuheiPay = 0;

  int64_t Hits(BetGroup group) const;
  int64_t Pay(BetGroup group) const;
};

struct HitTally {
  GroupTally umaren;       // 馬連
  GroupTally wide;         // ワイド
  GroupTally umatanOmote;  // 馬単表: exacta pairs as listed, better-rated horse first
  GroupTally umatanUra;    // 馬単裏: the same pairs reversed
  GroupTally sanrenpuku;   // 3連複
  GroupTally sanrentan;    // 3連単, all six orders
};

// The eleven kinds of the bet plan, in the order of the tables.
enum class BetKindId {
  Tansho1,      // 単勝1
  Fukusho1,     // 複勝1
  Tansho2,      // 単勝2
  Fukusho2,     // 複勝2
  UmarenF,      // 馬連F
  UmarenB,      // 馬連B
  UmatanF,      // 馬単F
  SanrenpukuB,  // 3連複B
  Sanrentan12,  // 3連単12
  Sanrentan23,  // 3連単23
  Sanrentan13,  // 3連単13
};
inline constexpr int kBetKindCount = 11;

// The kinds from 馬連F on buy points; the four win and place kinds one
// ticket a race.
inline bool BetKindHasPoints(BetKindId kind) { return kind >= BetKindId::UmarenF; }

struct BetKindTotal {
  std::string hitText;     // this race's hit combination; empty when none
  std::string payText;     // this race's payout; empty when none
  int64_t hitCount = 0;    // venue-day: races in which the kind hit
  int64_t paySum = 0;      // venue-day: yen paid per 100-yen stake
  int64_t racePoints = 0;  // this race's points (point kinds only)
  int64_t dayPoints = 0;   // venue-day points (point kinds only)
  int64_t hitRate = 0;     // tenths of a percent, set with the tables
  int64_t payRate = 0;     // tenths of a percent, set with the tables
};

struct BetKindTotals {
  std::array<BetKindTotal, kBetKindCount> kinds;
  BetKindTotal& operator[](BetKindId kind) { return kinds[static_cast<size_t>(kind)]; }
  const BetKindTotal& operator[](BetKindId kind) const { return kinds[static_cast<size_t>(kind)]; }
};

// The rates of one bet type's groups 本線, 準本線, 伏兵, in tenths of a
// percent.
struct GroupRates {
  std::array<int64_t, 3> payRate{};
  std::array<int64_t, 3> hitRate{};
};

// The rows of the group table, in its order: 馬連, 馬単表, 馬単裏, ３連複,
// ３連単, ワイド.
inline constexpr int kGroupRateRows = 6;

// Everything one venue-day gathers.
struct VenueDayTally {
  HitTally hitTally;
  BetKindTotals betKindTotals;
  int64_t raceCount = 0;  // R: the number of the venue-day's last race with results
  std::array<GroupRates, kGroupRateRows> kaitekiRates{};

  // The start of a venue-day: every count and sum of HitTally, HitCount and
  // PaySum of the eleven kinds and DayPoints of the point kinds set to 0
  // (texts, race points and rates stay).
  void ResetCounts();
};

// The tallies of the run, one per venue-day key. A key starts at zero the
// first time it comes in the run and again at a payout record of race "01";
// a day that comes back later keeps its own counts, and no day takes
// another day's.
class VenueDayTallies {
 public:
  // At the start of each race, once its payout record is read: makes the
  // race's venue-day current and resets it when `payoutRaceNo` (the payout
  // record's race number) is "01".
  VenueDayTally& StartRace(std::string_view venueDayKey, std::string_view payoutRaceNo);
  // The current race's venue-day (an empty one before the first race).
  VenueDayTally& Current();
  const std::string& CurrentKey() const { return current_; }
  // The tally of a venue-day (zero when it has not come yet).
  VenueDayTally& ForKey(std::string_view venueDayKey);
  // Every venue-day of the run, by key.
  const std::map<std::string, VenueDayTally, std::less<>>& Days() const { return days_; }

 private:
  std::map<std::string, VenueDayTally, std::less<>> days_;
  std::string current_;
};

}  // namespace konshu
