/*
 * Matches a race's ranked bet lists against the payout record's combinations and turns each match
 * into hit-record output. ForEachPayoutMatch walks the passes, ranks and slots and reports each
 * match as a PayoutMatch. EvaluateHits turns each PayoutMatch into a Match with its code, label,
 * point, summary cell and tally, and the Evaluator writes the AT line and updates those targets.
 * MatchLabel and MatchCombination build labels and formatted combinations that other writers
 * share. WeekGroupHitLines sums the group hits of every venue-day into one line per bet type.
 */
#include "sheets/hit_evaluation.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "common/codec.h"
#include "common/numtext.h"
#include "common/jvrecords.h"
#include "common/textlines.h"
#include "prediction/bet_groups.h"
#include "sheets/bet_text.h"

namespace konshu {
namespace {

// The popularity of a matched slot as decimal text; a blank field reads as 0.
int64_t Popularity(std::string_view field) {
  // Only ASCII digits pass after Trim, so a sign or an inner blank throws here instead of being
  // read by stoll.
  const std::string text = Trim(field);
  if (text.empty()) return 0;
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    throw BetTextError("popularity is not a number: " + text);
  return std::stoll(text);
}

// Reads the text that FormatPayout produced; an empty text adds 0 to the group's pay.
int64_t PayoutValue(const std::string& payoutText) { return payoutText.empty() ? 0 : std::stoll(payoutText); }

// The word of a group in the summary labels: 準本線 is shortened to 準本.
std::string SummaryWord(BetGroup group) {
  return group == BetGroup::Junhonsen ? std::string("準本") : std::string(BetGroupName(group));
}

// Any group other than 本線 and 準本線 lands on the 伏兵 counters, so only matches inside the groups may
// reach these two helpers, as Handle ensures.
int64_t& GroupHits(GroupTally& t, BetGroup g) {
  return g == BetGroup::Honsen ? t.honsenHits : g == BetGroup::Junhonsen ? t.junhonsenHits : t.fukuheiHits;
}
int64_t& GroupPay(GroupTally& t, BetGroup g) {
  return g == BetGroup::Honsen ? t.honsenPay : g == BetGroup::Junhonsen ? t.junhonsenPay : t.fukuheiPay;
}

// One match, as the pass describes it.
struct Match {
  int rank = 0;                     // n
  BetShape shape = BetShape::Pair;
  std::string code;                 // bet-type code of the AT line
  std::string label;                // the AT label (UTF-8)
  std::string summarySuffix;        // after g and k in the summary label (UTF-8)
  int outsideBlanks = 10;           // summary label of a hit outside the groups
  // The pick number shown in the summary's last line, followed by the popularity.
  int64_t point = 0;
  std::string combination;          // already formatted
  std::string_view payoutField;
  std::string_view popularityField;
  HitSummaryCell* cell = nullptr;   // nullptr: the summary is not touched
  GroupTally* entry = nullptr;
  bool countGroupHit = true;        // false for a group hit at wide count 5 or more
};

// Keeps the running hit number over all passes of one EvaluateHits call, so AT numbers run across
// bet types in match order; hits outside the groups take a number too.
class Evaluator {
 public:
  explicit Evaluator(const LineSink& out) : out_(out) {}

  void Handle(const Match& m) {
    ++hitCount_;
    const std::string payoutText = FormatPayout(m.payoutField);
    const int64_t popularity = Popularity(m.popularityField);
    const BetGroup group = BetGroupOfPlace(m.shape, m.rank);
    // k is the place inside the group: if the group's places start at 4, rank 5 gives k 2.
    const int k = m.rank - BetGroupPlaces(m.shape, group).first + 1;
    const std::string pick = std::to_string(m.point) + " " + std::to_string(popularity);
    std::string summaryLabel;
    // Only hits in 本線, 準本線 or 伏兵 make an AT line and add to the group hits and pay; a hit beyond
    // them gets a blank label and only bumps hitCounter.
    if (group != BetGroup::None) {
      out_(QuotedLine({{"AT"},
                          {std::to_string(hitCount_)},
                          {m.code},
                          {Utf8ToCp932(m.label)},
                          {m.combination},
                          {payoutText}}));
      summaryLabel = Utf8ToCp932(SummaryWord(group) + std::to_string(k) + m.summarySuffix);
      // A ワイド group hit past the third (countGroupHit false) still writes its AT line but adds to
      // neither the group counts, the pay nor hitCounter.
      if (m.countGroupHit && m.entry) {
        ++GroupHits(*m.entry, group);
        ++m.entry->hitCounter;
        GroupPay(*m.entry, group) += PayoutValue(payoutText);
      }
    } else {
      summaryLabel = std::string(static_cast<size_t>(m.outsideBlanks), ' ');
      if (m.entry) ++m.entry->hitCounter;
    }
    // Every match overwrites the cell, so with several matches of one bet type the summary keeps
    // the last; a null cell leaves the summary as it is.
    if (m.cell) *m.cell = HitSummaryCell{summaryLabel, m.combination, payoutText, pick};
  }

  int16_t hitCount_ = 0;
  const LineSink& out_;
};

}  // namespace

// The member is read from the matched bet type's matched slot, so "Haito" gives the payout of the
// very slot whose Kumi matched.
std::string_view PayoutSlotField(const Record& payout, const PayoutMatch& m, std::string_view member) {
  return payout.View(PayoutLayout().At(m.kind, m.slot, member));
}

std::string MatchLabel(const PayoutMatch& m) {
  const BetShape shape = MatchShape(m);
  const BetGroup group = BetGroupOfPlace(shape, m.rank);
  if (group == BetGroup::None) return "";
  std::string label = std::string(BetGroupName(group)) + std::to_string(m.rank - BetGroupPlaces(shape, group).first + 1);
  switch (m.pass) {
    // 正順 when the bet equals the slot as listed, 逆順 when it equals the slot reversed.
    case HitPass::Umatan: return label + (m.reverse ? "逆順 的中" : "正順 的中");
    case HitPass::Sanrentan: {
      const std::string order = "第" + std::to_string(m.order) + "順";
      // 本線's orders 3 to 6 carry the blank after the label.
      return label + order + (group == BetGroup::Honsen && m.order >= 3 ? "的中 " : " 的中");
    }
    // 馬連, ワイド and 3連複 end in 点目 的中, as in 本線3点目 的中.
    default: return label + "点目 的中";
  }
}

std::string MatchCombination(const Record& payout, const PayoutMatch& m) {
  const std::string_view kumi = PayoutSlotField(payout, m, "Kumi");
  // 馬単 keeps the order of its horses; 馬連 and ワイド share the plain pair format.
  switch (m.pass) {
    case HitPass::Umatan: return FormatPairOrdered(kumi);
    case HitPass::Sanrenpuku: return FormatTrio(kumi);
    case HitPass::Sanrentan: return FormatTrioOrdered(kumi);
    default: return FormatPair(kumi);
  }
}

void ForEachPayoutMatch(const RaceBets& bets, const Record& payout, std::initializer_list<HitPass> passes,
                        const std::function<void(const PayoutMatch&)>& onMatch) {
  // Lists are read from entry 1, so entry n is rank n; a rank past the list's end reads as empty
  // and is skipped.
  auto label = [](const std::vector<std::string>& list, int n) -> std::string_view {
    return static_cast<size_t>(n) < list.size() ? std::string_view(list[static_cast<size_t>(n)]) : std::string_view();
  };
  // The combinations of a bet type's slots, looked up once per pass.
  auto combinations = [&](std::string_view kind, int slots) {
    std::vector<std::string_view> out;
    for (int s = 0; s < slots; ++s) out.push_back(payout.View(PayoutLayout().At(kind, s, "Kumi")));
    return out;
  };
  // Pairs and trios compared with the slots of one bet type as listed.
  auto plain = [&](HitPass pass, const std::vector<std::string>& list, int count, std::string_view kind, int slots) {
    const std::vector<std::string_view> kumi = combinations(kind, slots);
    for (int n = 1; n <= count; ++n) {
      const std::string_view bet = label(list, n);
      if (bet.empty()) continue;
      for (int s = 0; s < slots; ++s)
        if (bet == kumi[static_cast<size_t>(s)]) onMatch({pass, kind, n, s, false, 0});
    }
  };
  // Passes run in the order given, and each bet is compared with every slot, so one bet can match
  // several slots and yield several callbacks.
  for (const HitPass pass : passes) {
    switch (pass) {
      // 馬連 and ワイド both compare the 馬連 list, against 3 馬連 slots and 7 ワイド slots.
      case HitPass::Umaren: plain(pass, bets.umarenBets, bets.umarenBetCount, "Umaren", 3); break;
      case HitPass::Wide: plain(pass, bets.umarenBets, bets.umarenBetCount, "Wide", 7); break;
      case HitPass::Sanrenpuku: plain(pass, bets.sanrenpukuBets, bets.sanrenpukuBetCount, "Sanrenpuku", 3); break;
      case HitPass::Umatan: {
        // Per slot 正順 (as listed), then 逆順 (reversed).
        const std::vector<std::string_view> kumi = combinations("Umatan", 6);
        std::vector<std::string> reversed;
        // Swaps the two 2-digit horse numbers: slot "0307" gives "0703".
        for (std::string_view c : kumi) reversed.push_back(std::string(c.substr(2, 2)) + std::string(c.substr(0, 2)));
        for (int n = 1; n <= bets.umarenBetCount; ++n) {
          const std::string_view bet = label(bets.umatanBets, n);
          if (bet.empty()) continue;
          for (size_t s = 0; s < kumi.size(); ++s) {
            if (bet == kumi[s]) onMatch({pass, "Umatan", n, static_cast<int>(s), false, 0});
            if (bet == reversed[s]) onMatch({pass, "Umatan", n, static_cast<int>(s), true, 0});
          }
        }
        break;
      }
      case HitPass::Sanrentan: {
        // The six orders of every trio; a "000000" slot ends the trio's scan,
        // so only the slots before the first such slot are compared.
        std::vector<std::string_view> kumi = combinations("Sanrentan", 6);
        const auto end = std::find(kumi.begin(), kumi.end(), std::string_view("000000"));
        // With slots "010203", "000000", "040506", only "010203" is compared.
        kumi.erase(end, kumi.end());
        // Each slot's combination as a trio label reads it in each order:
        // the order puts the slot's k-th horse where the label has horse
        // take[k]. A combination shorter than six characters matches none.
        std::vector<std::array<char, 6>> ordered(kumi.size() * 6);
        std::vector<bool> full(kumi.size());
        for (size_t s = 0; s < kumi.size(); ++s) {
          full[s] = kumi[s].size() >= 6;
          if (!full[s]) continue;
          for (size_t o = 0; o < 6; ++o)
            for (size_t k = 0; k < 3; ++k) {
              // take[k] names the position in the label that gets the slot's k-th horse; each
              // horse is two characters, hence the doubling.
              const size_t at = static_cast<size_t>(kTrifectaOrders[o].take[k]) * 2;
              ordered[s * 6 + o][at] = kumi[s][2 * k];
              ordered[s * 6 + o][at + 1] = kumi[s][2 * k + 1];
            }
        }
        for (int n = 1; n <= bets.sanrenpukuBetCount; ++n) {
          const std::string_view bet = label(bets.sanrentanBets, n);
          // A label shorter than six characters cannot be compared with the 6-character orders and
          // is skipped.
          if (bet.size() < 6) continue;
          for (size_t s = 0; s < kumi.size(); ++s) {
            if (!full[s]) continue;
            // Orders are reported from 1, as the order field and the 第n順 labels use them.
            for (int o = 1; o <= 6; ++o)
              if (std::equal(bet.begin(), bet.begin() + 6, ordered[s * 6 + static_cast<size_t>(o - 1)].begin()))
                onMatch({pass, "Sanrentan", n, static_cast<int>(s), false, o});
          }
        }
        break;
      }
    }
  }
}

void EvaluateHits(const RaceBets& bets, const Record& payout, const LineSink& out, HitSummary& summary,
                  HitTally& tally) {
  // The summary is reset before matching, so the cell of a bet type without any match keeps its
  // reset value.
  summary.Reset();
  Evaluator ev(out);
  int16_t wideCount = 1;  // 2 at the race's first wide hit
  auto onMatch = [&](const PayoutMatch& pm) {
    // Starts as a pair with point equal to rank and suffix 点目; each case below then sets its code,
    // summary cell and tally.
    Match m;
    m.rank = pm.rank;
    m.payoutField = PayoutSlotField(payout, pm, "Haito");
    m.popularityField = PayoutSlotField(payout, pm, "Ninki");
    m.label = MatchLabel(pm);
    m.combination = MatchCombination(payout, pm);
    m.summarySuffix = "点目";
    m.point = pm.rank;
    switch (pm.pass) {
      case HitPass::Umaren:
        m.code = "1";
        m.cell = &summary.umaren;
        m.entry = &tally.umaren;
        break;
      case HitPass::Wide: {
        ++wideCount;
        // The code stops at "4": the past-results readers file "5" and "6"
        // under 馬単 and 3連複.
        m.code = std::to_string(std::min<int>(wideCount, 4));
        // Only the race's first three ワイド matches have a cell: wideCount 2, 3 and 4 fill wide1,
        // wide2 and wide3.
        m.cell = wideCount == 2 ? &summary.wide1 : wideCount == 3 ? &summary.wide2
               : wideCount == 4 ? &summary.wide3 : nullptr;
        m.entry = &tally.wide;
        m.countGroupHit = wideCount <= 4;
        break;
      }
      case HitPass::Umatan:
        m.code = "5";
        m.summarySuffix = pm.reverse ? "点目裏" : "点目表";
        m.outsideBlanks = pm.reverse ? 10 : 11;
        // Each 馬単 rank covers two points, 正順 first: rank 3 is point 5 in 正順 and 6 in 逆順.
        m.point = pm.reverse ? 2 * pm.rank : 2 * pm.rank - 1;
        m.cell = &summary.umatan;
        // 正順 and 逆順 are tallied apart, and appear as 馬単表 and 馬単裏 in the week lines.
        m.entry = pm.reverse ? &tally.umatanUra : &tally.umatanOmote;
        break;
      case HitPass::Sanrenpuku:
        m.shape = BetShape::Trio;
        m.code = "6";
        m.cell = &summary.sanrenpuku;
        m.entry = &tally.sanrenpuku;
        break;
      case HitPass::Sanrentan: {
        const std::string order = "第" + std::to_string(pm.order) + "順";
        m.shape = BetShape::Trio;
        m.code = "7";
        m.summarySuffix = order + "目";
        // Each trio rank covers six points: rank 2 with order 4 gives 6 × 1 + 4 = 10.
        m.point = 6 * (pm.rank - 1) + pm.order;
        m.cell = &summary.sanrentan;
        m.entry = &tally.sanrentan;
        break;
      }
    }
    ev.Handle(m);
  };
  // The pass order fixes the AT numbering: every 馬連 match is numbered before any ワイド match, and so
  // on.
  ForEachPayoutMatch(bets, payout,
                     {HitPass::Umaren, HitPass::Wide, HitPass::Umatan, HitPass::Sanrenpuku, HitPass::Sanrentan},
                     onMatch);
}

std::vector<std::string> WeekGroupHitLines(const VenueDayTallies& tallies) {
  struct Row {
    const char* name;
    // A pointer to the HitTally member, so one loop serves every bet type.
    GroupTally HitTally::*entry;
  };
  const Row rows[] = {{"馬連", &HitTally::umaren},          {"ワイド", &HitTally::wide},
                      {"馬単表", &HitTally::umatanOmote},   {"馬単裏", &HitTally::umatanUra},
                      {"3連複", &HitTally::sanrenpuku},     {"3連単", &HitTally::sanrentan}};
  std::vector<std::string> lines;
  for (const Row& row : rows) {
    int64_t hits[3] = {0, 0, 0};
    // Sums only the three group counts over every venue-day; hitCounter and pay stay out of these
    // lines.
    for (const auto& [key, day] : tallies.Days()) {
      const GroupTally& t = day.hitTally.*row.entry;
      hits[0] += t.honsenHits;
      hits[1] += t.junhonsenHits;
      hits[2] += t.fukuheiHits;
    }
    // For example "hits 馬連: 本線 2, 準本線 0, 伏兵 1".
    lines.push_back(std::string("hits ") + row.name + ": 本線 " + std::to_string(hits[0]) + ", 準本線 " +
                    std::to_string(hits[1]) + ", 伏兵 " + std::to_string(hits[2]));
  }
  return lines;
}

}  // namespace konshu
