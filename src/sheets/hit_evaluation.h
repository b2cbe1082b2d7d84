#pragma once
// Scoring of a race's bet groups against its payout record: every listed
// bet that matches a payout combination is a hit. Hits of 本線, 準本線 and
// 伏兵 give an "AT" line of the hit record; every hit fills the bet type's
// cell of the hit summary and counts in the venue-day tally.

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "common/layout.h"
#include "prediction/bet_groups.h"
#include "prediction/bets.h"
#include "prediction/hit_summary.h"
#include "prediction/tallies.h"
#include "sheets/line_sink.h"

namespace konshu {

// One listed bet that matches a payout combination.
enum class HitPass { Umaren, Wide, Umatan, Sanrenpuku, Sanrentan };
struct PayoutMatch {
  HitPass pass;
  std::string_view kind;  // the payout record's group: "Umaren", "Wide", ...
  int rank;               // the bet's place in its ranked list (1-based)
  int slot;               // the payout slot (0-based)
  bool reverse;           // 馬単: the slot holds the pair reversed (逆順)
  int order;              // 3連単: the trifecta order 1..6 that matched
};

// Calls `onMatch` for every match of the given passes, in this order: pass,
// bet rank, payout slot; 正順 before 逆順 within a slot; orders 1..6. The
// 馬単 and 3連単 passes run over UmarenBetCount and SanrenpukuBetCount
// bets; a "000000" trifecta slot ends that trio's slot scan.
void ForEachPayoutMatch(const RaceBets& bets, const Record& payout, std::initializer_list<HitPass> passes,
                        const std::function<void(const PayoutMatch&)>& onMatch);
// A field ("Kumi", "Haito", "Ninki") of the matched slot.
std::string_view PayoutSlotField(const Record& payout, const PayoutMatch& m, std::string_view member);

inline BetShape MatchShape(const PayoutMatch& m) {
  return m.pass == HitPass::Sanrenpuku || m.pass == HitPass::Sanrentan ? BetShape::Trio : BetShape::Pair;
}
// The hit line label of a match (UTF-8): the group word, the place in the
// group and the suffix ("本線3点目 的中", "準本線1逆順 的中", "本線2第4順的中 ",
// "伏兵1第4順 的中"); empty for a bet beyond the groups.
std::string MatchLabel(const PayoutMatch& m);
// The matched slot's combination through its bet type's formatter.
std::string MatchCombination(const Record& payout, const PayoutMatch& m);

// Checks the five bet types in the order 馬連, ワイド, 馬単, 3連複, 3連単 (bets
// in rank order, payout slots from 0), writes one whole AT line to `out` per
// group hit, resets and fills `summary`, and adds to `tally`. `payout` must
// be the race's own payout record. A payout field that is not a number
// throws BetTextError; lines written before stay.
void EvaluateHits(const RaceBets& bets, const Record& payout, const LineSink& out, HitSummary& summary,
                  HitTally& tally);

// The week's hits of 本線, 準本線 and 伏兵 per bet type (馬連, ワイド, 馬単表,
// 馬単裏, 3連複, 3連単), summed over the venue-days: one UTF-8 line each.
std::vector<std::string> WeekGroupHitLines(const VenueDayTallies& tallies);

}  // namespace konshu
