/*
 * Adapts a LineWriter that the caller holds open to the LineSink taken by the shared line writers,
 * and passes the word labels for bets and the group names for ranks. A failed write ends the call
 * with an exception.
 */
#include "exports/labelled_lines.h"

#include <stdexcept>
#include <string>

#include "sheets/hit_record.h"

namespace konshu {
namespace {

// The caller's sheet as a line sink; a failed write throws.
LineSink SinkOf(LineWriter& out) {
  return [&out](std::string_view line) {
    out.WriteLine(line);
    // Checked after each line, so the first failed write stops the block.
    if (!out.Ok()) throw std::runtime_error("cannot write the sheet");
  };
}

}  // namespace

void WritePermutedBetLinesLabelled(const PredictionsState& state, LineWriter& out) {
  WritePermutedBetListLines(state, SinkOf(out), BetLineLabels::Words);
}

void WriteBetLinesLabelled(const PredictionsState& state, LineWriter& out) {
  WriteBetListLines(state, SinkOf(out), BetLineLabels::Words);
}

void WriteRankGroups(const PredictionsState& state, LineWriter& out) {
  static const RankRowLabels kGroups{{"上位5頭", "中位5頭", "下位5頭", "最下位"},
                                     {"上位結果", "中位結果", "下位結果", "最下結果"}};
  WriteRankRows(state, SinkOf(out), kGroups);
}

}  // namespace konshu
