/*
 * Writes the race's block of the twi sheet. Its hit lines come from walking the listed bets
 * against the payout record with ForEachPayoutMatch for five pair and trio passes, each named in
 * words by KindName.
 */
#include "exports/twi_sheet.h"

#include <string>

#include "common/codec.h"
#include "common/numtext.h"
#include "sheets/bet_text.h"
#include "sheets/day_sheet.h"
#include "sheets/hit_evaluation.h"
#include "sheets/sheet_lines.h"

namespace konshu {
namespace {

const char* KindName(HitPass pass) {
  switch (pass) {
    case HitPass::Umaren: return "馬連";
    case HitPass::Wide: return "ワイド";
    case HitPass::Umatan: return "馬単";
    case HitPass::Sanrenpuku: return "3連複";
    case HitPass::Sanrentan: return "3連単";
  }
  // A pass outside the five gets an empty name.
  return "";
}

}  // namespace

void WriteTwiHitLines(const PredictionsState& state, const LineSink& out) {
  const Record& hr = state.HrRecordBuf;
  int64_t hitNo = 0;
  ForEachPayoutMatch(state.bets, hr,
                     {HitPass::Umaren, HitPass::Wide, HitPass::Umatan, HitPass::Sanrenpuku, HitPass::Sanrentan},
                     [&](const PayoutMatch& m) {
                       // Counted before the label check, so an unlabelled match still uses up a
                       // number: if matches 1 and 3 have labels and 2 has none, the lines are
                       // numbered 1 and 3.
                       ++hitNo;
                       const std::string label = MatchLabel(m);
                       if (label.empty()) return;
                       out(TextLine({"AT", WholeText(hitNo), Utf8ToCp932(KindName(m.pass)), Utf8ToCp932(label),
                                     MatchCombination(hr, m), FormatPayout(PayoutSlotField(hr, m, "Haito"))}));
                     });
}

void WriteTwiSheet(PredictionsState& state, const std::filesystem::path& appFolder) {
  const std::string key = SheetDayKey(state);
  const bool final = state.ResultsFinal == 1;
  DayFile sheet(state, appFolder, "TEKICHU/" + key + (final ? "twiRCM.txt" : "twi.txt"));
  const LineSink out = [&](std::string_view line) { sheet.Line(line); };
  SheetHeadIfNew(sheet, state);
  out(RaceLineA(state));
  out(HorseColumnLine(kWordColumns, final, IsJumpTrack(state)));
  ForHorsesInPredictedOrder(state, [&](int r, int h) { out(RankedHorseLine(state, r, h, final, true)); });
  // Hit and payout lines appear only when the payout record is the race's own, so another race's
  // payouts never show here.
  if (PayoutIsRacesOwn(state)) {
    WriteTwiHitLines(state, out);
    WritePayoutLines(state, out);
  }
}

}  // namespace konshu
