#pragma once
// Scoring of a race's bet groups against its payout record: every listed
// bet that matches a payout combination is a hit. Hits of 本線, 準本線 and
// 伏兵 give an "AT" line of the hit record; every hit fills the bet type's
// cell of the hit summary and counts in the venue-day tally.

#include "common/layout.h"
#include "prediction/bets.h"
#include "prediction/hit_summary.h"
#include "prediction/tallies.h"
#include "sheets/line_sink.h"

namespace konshu {

// Checks the five bet types in the order 馬連, ワイド, 馬単, 3連複, 3連単 (bets
// in rank order, payout slots from 0), writes one whole AT line to `out` per
// group hit, resets and fills `summary`, and adds to `tally`. `payout` must
// be the race's own payout record. A payout field that is not a number
// throws BetTextError; lines written before stay.
void EvaluateHits(const RaceBets& bets, const Record& payout, const LineSink& out, HitSummary& summary,
                  HitTally& tally);

}  // namespace konshu
