/*
 * Writes one race's block of the day race-card sheet. The block holds the race line, the pair
 * group lines K1 to K3, the payouts and hits when the payout record is the race's own, one line
 * per horse, and the trio group lines S1 to S3. Writing the trio lines also fills
 * state.SheetTrioLine with the trios shown, and WriteRaceCardSheet clears that line first.
 * WriteSanrentanHitLines, which can also be called on its own, writes the 3連単 CM lines after the
 * AT lines of the other bet types.
 */
#include "sheets/race_card_sheet.h"

#include <string>
#include <vector>

#include "common/codec.h"
#include "common/jvrecords.h"
#include "common/numtext.h"
#include "common/textlines.h"
#include "prediction/bet_groups.h"
#include "prediction/speed_index.h"
#include "sheets/bet_text.h"
#include "sheets/day_sheet.h"
#include "sheets/hit_evaluation.h"
#include "sheets/sheet_lines.h"

namespace konshu {
namespace {

// Written in place of an empty or hidden group entry.
const std::string kPairPlaceholder = "  -  ";
const std::string kTrioPlaceholder = "  -  -  ";
const std::string kNoTrio(6, ' ');

// Entries 1..7 back to six blanks each.
void ClearTrioLine(PredictionsState& state) {
  // Entry 0 stays empty; entries 1 and up hold the trios shown.
  state.SheetTrioLine.fill(kNoTrio);
  state.SheetTrioLine[0].clear();
}

// How many groups of pairs and trios the registered count (compared as
// text) fills, and how many trios the first trio group shows.
struct SheetGroups {
  int pairGroups;
  int trioGroups;
  int firstTrios;
};
// Compared as text: "05" fills one group of each kind with seven first trios, "06" fills two
// groups, and any other text past "04" fills three.
SheetGroups GroupsFor(const std::string& c) {
  if (c >= "00" && c <= "04") return {1, 1, 4};
  if (c == "05") return {1, 1, 7};
  if (c == "06") return {2, 2, 7};
  return {3, 3, 7};
}

void WriteGroupLines(PredictionsState& state, const LineSink& out, BetShape shape) {
  const SheetGroups g = GroupsFor(state.HorseRecordBuf.Get(HorseRaceRecordLayout().At("RunRegisteredCount", 0)));
  const bool pairs = shape == BetShape::Pair;
  const RaceBets& b = state.bets;
  const std::vector<std::string>& list =
      pairs ? b.umatanBets : state.ResultsFinal == 1 ? b.sanrenpukuBets : b.sanrentanBets;
  const int count = pairs ? b.umarenBetCount : b.sanrenpukuBetCount;
  const int size = BetGroupSize(shape);
  const std::string& placeholder = pairs ? kPairPlaceholder : kTrioPlaceholder;
  const BetGroup groups[] = {BetGroup::Honsen, BetGroup::Junhonsen, BetGroup::Fukuhei};
  for (int line = 0; line < 3; ++line) {
    std::vector<std::string> f = {std::string(pairs ? "K" : "S") + std::to_string(line + 1), "1"};
    // Lines past the filled groups hold only placeholders; with "05", K2, K3, S2 and S3 do.
    const bool filled = line < (pairs ? g.pairGroups : g.trioGroups);
    // Only S1 is cut short: with counts "00" to "04" it shows four trios and placeholders after
    // them.
    const int shown = !pairs && line == 0 ? g.firstTrios : size;
    const int first = BetGroupPlaces(shape, groups[line]).first;
    // Each filled trio line clears and refills the trio line, so afterwards it holds the last
    // filled group's trios.
    if (filled && !pairs) ClearTrioLine(state);
    for (int i = 0; i < size; ++i) {
      const int rank = first + i;
      const std::string& label = ListEntry(list, rank);
      // A rank past the bet count, or an empty label, also gets the placeholder.
      if (!filled || i >= shown || rank > count || label.empty()) {
        f.push_back(placeholder);
        continue;
      }
      if (!pairs) state.SheetTrioLine[static_cast<size_t>(i + 1)] = label;
      f.push_back(pairs ? FormatPair(label) : FormatTrio(label));
    }
    out(TextLine(f));
  }
}

float Speed(const std::vector<float>& list, int h) {
  return static_cast<size_t>(h) < list.size() ? list[static_cast<size_t>(h)] : 0.0f;
}

std::string SheetHorseLine(const PredictionsState& state, int h) {
  const size_t i = static_cast<size_t>(h);
  const bool final = state.ResultsFinal != 0;
  // An age that is not a whole number (a scratched horse's empty record) is
  // written as 0, as the hit record and the sorted lists write it.
  const int64_t age = WholeNumber(ListEntry(state.HorseAge, h)).value_or(0);
  // Fields: HS, horse number, frame, number right-aligned, predicted rank; with final results the
  // arrival follows.
  std::vector<std::string> f = {"HS", WholeText(h), ListEntry(state.HorseFrameNo, h), RightAligned2(h), state.PredictedRank[i]};
  if (final) f.push_back(state.HorseArrival[i]);
  f.insert(f.end(), {ListEntry(state.HorseSex, h), RightAligned2(age), Cp932Left(ListEntry(state.HorseName, h), 9),
                     ListEntry(state.HorseCarriedWeight, h)});
  // Four marks per horse; a horse without a marks entry gets four empty fields.
  for (size_t m = 0; m < 4; ++m) f.push_back(i < state.ReliabilityMarks.size() ? state.ReliabilityMarks[i][m] : "");
  f.insert(f.end(), {Cp932Left(ListEntry(state.HorseJockey, h), 4), ListEntry(state.HorseEstTime, h)});
  // With final results the actual time follows the estimated time, and the actual index follows
  // the total index.
  if (final) f.push_back(ListEntry(state.HorseActualTime, h));
  f.push_back(IndexDisplay(Speed(state.TotalIndex, h)));
  if (final) f.push_back(IndexDisplay(Speed(state.HorseActualSoha, h)));
  return TextLine(f);
}

// Each slot gives two fields, the formatted member and then its payout, so n slots make 2n fields.
std::vector<std::string> SlotTexts(const Record& hr, std::string_view kind, std::string_view member, int slots,
                                   std::string (*format)(std::string_view)) {
  std::vector<std::string> out;
  for (int s = 0; s < slots; ++s) {
    out.push_back(format(hr.View(PayoutLayout().At(kind, s, member))));
    out.push_back(FormatPayout(hr.View(PayoutLayout().At(kind, s, "Haito"))));
  }
  return out;
}

// The group word of these lines: 準本線 is written 準本.
std::string ShortWord(BetGroup group) {
  return group == BetGroup::Junhonsen ? "準本" : std::string(BetGroupName(group));
}

void WriteResultLines(const PredictionsState& state, const LineSink& out) {
  const Record& hr = state.HrRecordBuf;
  std::vector<std::string> kk = {"KK", "1"};
  // KK holds 2 Tansho, 4 Fukusho, 2 Wakuren, 2 Umaren and 5 Wide slots: 15 slots, or 30 fields
  // after "KK" and "1".
  for (const auto& part : {SlotTexts(hr, "Tansho", "Umaban", 2, FormatHorseNo),
                           SlotTexts(hr, "Fukusho", "Umaban", 4, FormatHorseNo),
                           SlotTexts(hr, "Wakuren", "Kumi", 2, FormatFramePair),
                           SlotTexts(hr, "Umaren", "Kumi", 2, FormatPair), SlotTexts(hr, "Wide", "Kumi", 5, FormatPair)})
    kk.insert(kk.end(), part.begin(), part.end());
  out(TextLine(kk));
  std::vector<std::string> ks = {"KS", "1"};
  // KS holds 6 Umatan and 3 Sanrenpuku slots, or 18 fields.
  for (const auto& part :
       {SlotTexts(hr, "Umatan", "Kumi", 6, FormatPair), SlotTexts(hr, "Sanrenpuku", "Kumi", 3, FormatTrio)})
    ks.insert(ks.end(), part.begin(), part.end());
  out(TextLine(ks));

  int16_t hitNo = 0;
  int16_t wideCode = 1;
  ForEachPayoutMatch(state.bets, hr, {HitPass::Umaren, HitPass::Wide, HitPass::Umatan, HitPass::Sanrenpuku},
                     [&](const PayoutMatch& m) {
                       // Every match takes a hit number, even one beyond the groups that writes no
                       // line, so the written numbers can skip.
                       ++hitNo;
                       // Counted before the group check, as in EvaluateHits: the first ワイド match
                       // gives code "2".
                       if (m.pass == HitPass::Wide) ++wideCode;
                       const BetShape shape = m.pass == HitPass::Sanrenpuku ? BetShape::Trio : BetShape::Pair;
                       const BetGroup group = BetGroupOfPlace(shape, m.rank);
                       if (group == BetGroup::None) return;
                       const int k = m.rank - BetGroupPlaces(shape, group).first + 1;
                       std::string code = "1", label = ShortWord(group) + std::to_string(k) + " 的中";
                       const std::string_view kumi = PayoutSlotField(hr, m, "Kumi");
                       // Pairs, 馬単 included, use the unordered pair format here; 3連複 switches to
                       // the trio format below.
                       std::string combination = FormatPair(kumi);
                       switch (m.pass) {
                         case HitPass::Wide:
                           // The code stops at "4", as in the hit record.
                           code = std::to_string(std::min<int>(wideCode, 4));
                           break;
                         case HitPass::Umatan:
                           code = "5";
                           label = ShortWord(group) + (m.reverse ? "逆順的中" : "正順的中");
                           break;
                         case HitPass::Sanrenpuku:
                           code = "6";
                           combination = FormatTrio(kumi);
                           break;
                         default: break;
                       }
                       out(TextLine({"AT", std::to_string(hitNo), code, Utf8ToCp932(label), combination,
                                     FormatPayout(PayoutSlotField(hr, m, "Haito"))}));
                     });
  // 3連単 comes last, as its own CM lines.
  WriteSanrentanHitLines(state, out);
}

}  // namespace

void WriteSanrentanHitLines(const PredictionsState& state, const LineSink& out) {
  const Record& hr = state.HrRecordBuf;
  const Layout& layout = PayoutLayout();
  // No 3連単 lines are written when the first slot holds "000000".
  if (hr.View(layout.At("Sanrentan", 0, "Kumi")) == "000000") return;
  auto text = [](std::string_view kumi, std::string_view haito) {
    return FormatTrio(kumi) + " " + FormatPayout(haito) + Utf8ToCp932("円");
  };
  bool matched = false;
  ForEachPayoutMatch(state.bets, hr, {HitPass::Sanrentan}, [&](const PayoutMatch& m) {
    // Set by any match, even one beyond the groups, so such a match writes no CM line and also
    // keeps the fallback line from being written.
    matched = true;
    const BetGroup group = BetGroupOfPlace(BetShape::Trio, m.rank);
    if (group == BetGroup::None) return;
    const int k = m.rank - BetGroupPlaces(BetShape::Trio, group).first + 1;
    const std::string order = "第" + std::to_string(m.order) + "順";
    // Spacing depends on group and order: 本線 never has a blank, and the other groups have a
    // trailing blank at order 1, none at order 2, and a leading blank at orders 3 to 6.
    const std::string orderText = group == BetGroup::Honsen ? order + "的中"
                                  : m.order == 1            ? order + "的中 "
                                  : m.order == 2            ? order + "的中"
                                                            : order + " 的中";
    out(TextLine({"CM", "1",
                  Utf8ToCp932(std::string(BetGroupName(group)) + std::to_string(k) + orderText) +
                      text(PayoutSlotField(hr, m, "Kumi"), PayoutSlotField(hr, m, "Haito"))}));
  });
  // With no match at all, one CM line gives the first slot's combination and payout without a
  // label.
  if (!matched)
    out(TextLine({"CM", "1", text(hr.View(layout.At("Sanrentan", 0, "Kumi")), hr.View(layout.At("Sanrentan", 0, "Haito")))}));
}

void WriteRaceCardSheet(PredictionsState& state, const std::filesystem::path& appFolder) {
  // A failed block never hands an earlier race's trios to the race page.
  ClearTrioLine(state);
  const std::string key = SheetDayKey(state);
  DayFile sheet(state, appFolder, "SHUTSUBAHYO/" + key + (state.ResultsFinal == 1 ? "mmkRCM.txt" : "mmk.txt"));
  const LineSink out = [&](std::string_view line) { sheet.Line(line); };
  SheetHeadIfNew(sheet, state);
  out(RaceLineB(state));
  WriteGroupLines(state, out, BetShape::Pair);
  // The result and hit lines sit between the pair lines and the horse lines.
  if (PayoutIsRacesOwn(state)) WriteResultLines(state, out);
  // The check runs only after the race line, K lines and result lines have gone to the sheet.
  if (state.HorseCount > kMaxHorseNumber) throw DaySheetError("more than 18 horses");
  // Horses go out by number from 1 to HorseCount, not in predicted order.
  for (int h = 1; h <= state.HorseCount; ++h) out(SheetHorseLine(state, h));
  // The trio lines come last, and they leave SheetTrioLine filled for the race.
  WriteGroupLines(state, out, BetShape::Trio);
}

}  // namespace konshu
