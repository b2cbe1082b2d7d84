#include "sheets/hit_evaluation.h"

#include <algorithm>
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
  const std::string text = Trim(field);
  if (text.empty()) return 0;
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    throw BetTextError("popularity is not a number: " + text);
  return std::stoll(text);
}

int64_t PayoutValue(const std::string& payoutText) { return payoutText.empty() ? 0 : std::stoll(payoutText); }

// The word of a group in the summary labels: 準本線 is shortened to 準本.
std::string SummaryWord(BetGroup group) {
  return group == BetGroup::Junhonsen ? std::string("準本") : std::string(BetGroupName(group));
}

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
  std::string lineSuffix;           // after G and k in the AT label (UTF-8)
  std::string summarySuffix;        // after g and k in the summary label (UTF-8)
  bool honsenOwnLabel = false;      // 3連単 orders 3-6 of 本線: "本線k第o順的中 "
  std::string honsenLineSuffix;
  int outsideBlanks = 10;           // summary label of a hit outside the groups
  int64_t point = 0;
  std::string combination;          // already formatted
  std::string_view payoutField;
  std::string_view popularityField;
  HitSummaryCell* cell = nullptr;   // nullptr: the summary is not touched
  GroupTally* entry = nullptr;
  bool countGroupHit = true;        // false for a group hit at wide count 5 or more
};

class Evaluator {
 public:
  Evaluator(const Record& payout, const LineSink& out) : payout_(payout), out_(out) {}

  std::string_view Slot(std::string_view kind, int slot, std::string_view member) const {
    return payout_.View(PayoutLayout().At(kind, slot, member));
  }

  void Handle(const Match& m) {
    ++hitCount_;
    const std::string payoutText = FormatPayout(m.payoutField);
    const int64_t popularity = Popularity(m.popularityField);
    const BetGroup group = BetGroupOfPlace(m.shape, m.rank);
    const int k = m.rank - BetGroupPlaces(m.shape, group).first + 1;
    const std::string pick = std::to_string(m.point) + " " + std::to_string(popularity);
    std::string summaryLabel;
    if (group != BetGroup::None) {
      const std::string label = (m.honsenOwnLabel && group == BetGroup::Honsen)
                                    ? std::string(BetGroupName(group)) + std::to_string(k) + m.honsenLineSuffix
                                    : std::string(BetGroupName(group)) + std::to_string(k) + m.lineSuffix;
      out_(QuotedLine({{"AT"},
                          {std::to_string(hitCount_)},
                          {m.code},
                          {Utf8ToCp932(label)},
                          {m.combination},
                          {payoutText}}));
      summaryLabel = Utf8ToCp932(SummaryWord(group) + std::to_string(k) + m.summarySuffix);
      if (m.countGroupHit && m.entry) {
        ++GroupHits(*m.entry, group);
        ++m.entry->hitCounter;
        GroupPay(*m.entry, group) += PayoutValue(payoutText);
      }
    } else {
      summaryLabel = std::string(static_cast<size_t>(m.outsideBlanks), ' ');
      if (m.entry) ++m.entry->hitCounter;
    }
    if (m.cell) *m.cell = HitSummaryCell{summaryLabel, m.combination, payoutText, pick};
  }

  int16_t hitCount_ = 0;
  const Record& payout_;
  const LineSink& out_;
};

const std::string& LabelAt(const std::vector<std::string>& list, int n) {
  static const std::string kEmpty;
  return n >= 0 && static_cast<size_t>(n) < list.size() ? list[static_cast<size_t>(n)] : kEmpty;
}

}  // namespace

void EvaluateHits(const RaceBets& bets, const Record& payout, const LineSink& out, HitSummary& summary,
                  HitTally& tally) {
  summary.Reset();
  Evaluator ev(payout, out);

  // 馬連
  for (int n = 1; n <= bets.umarenBetCount; ++n) {
    const std::string& label = LabelAt(bets.umarenBets, n);
    if (label.empty()) continue;
    for (int s = 0; s < 3; ++s) {
      const std::string_view kumi = ev.Slot("Umaren", s, "Kumi");
      if (label != kumi) continue;
      Match m;
      m.rank = n;
      m.code = "1";
      m.lineSuffix = "点目 的中";
      m.summarySuffix = "点目";
      m.point = n;
      m.combination = FormatPair(kumi);
      m.payoutField = ev.Slot("Umaren", s, "Haito");
      m.popularityField = ev.Slot("Umaren", s, "Ninki");
      m.cell = &summary.umaren;
      m.entry = &tally.umaren;
      ev.Handle(m);
    }
  }

  // ワイド: the wide count is 2 at the race's first wide hit.
  int16_t wideCount = 1;
  for (int n = 1; n <= bets.umarenBetCount; ++n) {
    const std::string& label = LabelAt(bets.umarenBets, n);
    if (label.empty()) continue;
    for (int s = 0; s < 7; ++s) {
      const std::string_view kumi = ev.Slot("Wide", s, "Kumi");
      if (label != kumi) continue;
      ++wideCount;
      const bool inSummary = wideCount >= 2 && wideCount <= 4;
      HitSummaryCell* cell = wideCount == 2 ? &summary.wide1 : wideCount == 3 ? &summary.wide2
                           : wideCount == 4 ? &summary.wide3 : nullptr;
      // The code stops at "4": the past-results readers file "5" and "6"
      // under 馬単 and 3連複.
      Match m;
      m.rank = n;
      m.code = std::to_string(std::min<int>(wideCount, 4));
      m.lineSuffix = "点目 的中";
      m.summarySuffix = "点目";
      m.point = n;
      m.combination = FormatPair(kumi);
      m.payoutField = ev.Slot("Wide", s, "Haito");
      m.popularityField = ev.Slot("Wide", s, "Ninki");
      m.cell = cell;
      m.entry = &tally.wide;
      m.countGroupHit = inSummary;
      ev.Handle(m);
    }
  }

  // 馬単: per slot 正順 (as listed), then 逆順 (reversed).
  for (int n = 1; n <= bets.umarenBetCount; ++n) {
    const std::string& label = LabelAt(bets.umatanBets, n);
    if (label.empty()) continue;
    for (int s = 0; s < 6; ++s) {
      const std::string_view kumi = ev.Slot("Umatan", s, "Kumi");
      const std::string reversed = std::string(kumi.substr(2, 2)) + std::string(kumi.substr(0, 2));
      for (int reverse = 0; reverse < 2; ++reverse) {
        if (label != (reverse ? std::string_view(reversed) : kumi)) continue;
        Match m;
        m.rank = n;
        m.code = "5";
        m.lineSuffix = reverse ? "逆順 的中" : "正順 的中";
        m.summarySuffix = reverse ? "点目裏" : "点目表";
        m.outsideBlanks = reverse ? 10 : 11;
        m.point = reverse ? 2 * n : 2 * n - 1;
        m.combination = FormatPairOrdered(kumi);
        m.payoutField = ev.Slot("Umatan", s, "Haito");
        m.popularityField = ev.Slot("Umatan", s, "Ninki");
        m.cell = &summary.umatan;
        m.entry = reverse ? &tally.umatanUra : &tally.umatanOmote;
        ev.Handle(m);
      }
    }
  }

  // 3連複
  for (int n = 1; n <= bets.sanrenpukuBetCount; ++n) {
    const std::string& label = LabelAt(bets.sanrenpukuBets, n);
    if (label.empty()) continue;
    for (int s = 0; s < 3; ++s) {
      const std::string_view kumi = ev.Slot("Sanrenpuku", s, "Kumi");
      if (label != kumi) continue;
      Match m;
      m.rank = n;
      m.shape = BetShape::Trio;
      m.code = "6";
      m.lineSuffix = "点目 的中";
      m.summarySuffix = "点目";
      m.point = n;
      m.combination = FormatTrio(kumi);
      m.payoutField = ev.Slot("Sanrenpuku", s, "Haito");
      m.popularityField = ev.Slot("Sanrenpuku", s, "Ninki");
      m.cell = &summary.sanrenpuku;
      m.entry = &tally.sanrenpuku;
      ev.Handle(m);
    }
  }

  // 3連単: the six orders of every trio; a "000000" slot ends the bet's scan.
  for (int n = 1; n <= bets.sanrenpukuBetCount; ++n) {
    const std::string& label = LabelAt(bets.sanrentanBets, n);
    if (label.size() < 6) continue;
    for (int s = 0; s < 6; ++s) {
      const std::string_view kumi = ev.Slot("Sanrentan", s, "Kumi");
      if (kumi == "000000") break;
      for (int o = 1; o <= 6; ++o) {
        const auto horses = TrifectaOrderHorses(label, kTrifectaOrders[static_cast<size_t>(o - 1)]);
        if (horses[0] + horses[1] + horses[2] != kumi) continue;
        const std::string order = "第" + std::to_string(o) + "順";
        Match m;
        m.rank = n;
        m.shape = BetShape::Trio;
        m.code = "7";
        m.lineSuffix = order + " 的中";
        m.summarySuffix = order + "目";
        m.honsenOwnLabel = o >= 3;
        m.honsenLineSuffix = order + "的中 ";
        m.point = 6 * (n - 1) + o;
        m.combination = FormatTrioOrdered(kumi);
        m.payoutField = ev.Slot("Sanrentan", s, "Haito");
        m.popularityField = ev.Slot("Sanrentan", s, "Ninki");
        m.cell = &summary.sanrentan;
        m.entry = &tally.sanrentan;
        ev.Handle(m);
      }
    }
  }
}

}  // namespace konshu
