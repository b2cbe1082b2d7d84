#pragma once
// Sheet lines labelled in words: the bet groups as "本線1", "準本線2" ...
// with the list place, and the predicted order in groups of five ranks as
// "上位5頭" ... with, for final results, the places as "上位結果" .... Each
// appends whole lines to a sheet that its caller holds open. Nothing calls
// them: they are operations of the predictions window that its run does not
// use (the hit record writes the unlabelled bet lines instead), and no sheet
// of the run has a place for them.
#include "common/textlines.h"
#include "prediction/state.h"

namespace konshu {

// Pairs with both exacta orders, then trios with their six trifecta orders
// (races "01".."12"; other race numbers the ascending trio alone).
void WritePermutedBetLinesLabelled(const PredictionsState& state, LineWriter& out);
// Pairs better-rated horse first, then trios: in predicted order for
// 本線 and 準本線 in races "01".."12" and for 伏兵 in "09".."12", ascending
// otherwise.
void WriteBetLinesLabelled(const PredictionsState& state, LineWriter& out);
// "上位5頭", "中位5頭", "下位5頭", "最下位" with the horse numbers of ranks 1-5,
// 6-10, 11-15, 16-18 up to the registered count (ranks 1-4 for counts 1 to
// 4) and the ranks the race has; with final results then "上位結果",
// "中位結果", "下位結果", "最下結果" with the same horses' places.
void WriteRankGroups(const PredictionsState& state, LineWriter& out);

}  // namespace konshu
