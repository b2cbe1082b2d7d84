/*
 * GroupTally maps a bet group to its hit count or payout sum, and VenueDayTally::ResetCounts
 * zeroes one day's counts. VenueDayTallies keeps one tally per venue-day key in a map and
 * remembers the key of the current race. StartRace sets that key and resets the day on race "01",
 * and Current and ForKey find or create the entry.
 */
#include "prediction/tallies.h"

namespace konshu {

int64_t GroupTally::Hits(BetGroup group) const {
  switch (group) {
    case BetGroup::Honsen: return honsenHits;
    case BetGroup::Junhonsen: return junhonsenHits;
    case BetGroup::Fukuhei: return fukuheiHits;
    // None has no counter of its own, so both getters fall through to 0.
    case BetGroup::None: break;
  }
  return 0;
}

int64_t GroupTally::Pay(BetGroup group) const {
  switch (group) {
    case BetGroup::Honsen: return honsenPay;
    case BetGroup::Junhonsen: return junhonsenPay;
    case BetGroup::Fukuhei: return fukuheiPay;
    case BetGroup::None: break;
  }
  return 0;
}

void VenueDayTally::ResetCounts() {
  hitTally = HitTally{};
  for (size_t k = 0; k < betKindTotals.kinds.size(); ++k) {
    BetKindTotal& kind = betKindTotals.kinds[k];
    kind.hitCount = 0;
    kind.paySum = 0;
    // Only point kinds keep a day point total, so the four win and place kinds leave dayPoints as
    // it was.
    if (BetKindHasPoints(static_cast<BetKindId>(k))) kind.dayPoints = 0;
  }
}

VenueDayTally& VenueDayTallies::StartRace(std::string_view venueDayKey, std::string_view payoutRaceNo) {
  // The key is stored before the lookup, so any later Current() call finds this same day.
  current_ = std::string(venueDayKey);
  VenueDayTally& day = ForKey(venueDayKey);
  if (payoutRaceNo == "01") day.ResetCounts();
  return day;
}

VenueDayTally& VenueDayTallies::Current() { return ForKey(current_); }

VenueDayTally& VenueDayTallies::ForKey(std::string_view venueDayKey) {
  auto it = days_.find(venueDayKey);
  // The first lookup of a key inserts a zeroed tally, so this never fails. A Current() call before
  // any StartRace does this under the empty key.
  if (it == days_.end()) it = days_.emplace(std::string(venueDayKey), VenueDayTally{}).first;
  return it->second;
}

}  // namespace konshu
