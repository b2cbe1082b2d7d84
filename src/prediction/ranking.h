#pragma once
// The ranking routines and the per-horse texts made from an index: the
// descending sort that decides every predicted order, the order of a trio's
// horses, the spread of a race's indexes and its level text, the reliability
// marks and the estimated run time.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "prediction/state.h"

namespace konshu {

// Sorts keys[lo..hi] into descending order and makes every exchange in
// labels too. The partition is kept exactly (pivot at (lo + hi) / 2, strict
// scans, equal keys exchanged), since the order of equal keys decides ranks;
// it is not stable. A range of one element, lo > hi, or bounds outside the
// lists change nothing.
template <typename Label>
void QuickSortDown(std::vector<float>& keys, std::vector<Label>& labels, int lo, int hi) {
  if (lo >= hi || lo < 0 || static_cast<size_t>(hi) >= keys.size() || static_cast<size_t>(hi) >= labels.size()) return;
  const float pivot = keys[static_cast<size_t>((lo + hi) / 2)];
  int i = lo, j = hi;
  for (;;) {
    while (keys[static_cast<size_t>(i)] > pivot) ++i;
    while (keys[static_cast<size_t>(j)] < pivot) --j;
    if (i >= j) break;
    std::swap(keys[static_cast<size_t>(i)], keys[static_cast<size_t>(j)]);
    std::swap(labels[static_cast<size_t>(i)], labels[static_cast<size_t>(j)]);
    ++i;
    --j;
  }
  if (lo < i - 1) QuickSortDown(keys, labels, lo, i - 1);
  if (hi > j + 1) QuickSortDown(keys, labels, j + 1, hi);
}

// The three horses of a trio label (three two-digit numbers) in predicted
// order: largest total index first, equal indexes keep the label's order.
// nullopt when the label is not six digits or a number lies outside
// `totalIndex`.
std::optional<std::array<std::string, 3>> OrderTrioByTotal(std::string_view trioLabel,
                                                           const std::vector<float>& totalIndex);

// Population standard deviation of values[1..n]: single-precision sums,
// squares and mean; a variance below 0 (rounding) counts as 0. nullopt when
// n < 1 or the list is shorter.
std::optional<double> IndexStdDev(const std::vector<float>& values, int n);

// The race level from the deviation: Int(deviation x 16.666), kept in
// single precision, and its text, the last two characters of a blank and
// the number (7 gives " 7", 116 gives "16"). No deviation counts as 0.
float RaceLevelOf(std::optional<double> deviation);
std::string RaceLevelText(float level);

// The mark of a sample count: by band, "A" (most samples, above the kind's
// limit) to "F" (none); nullopt for a count in no band (negative, or a
// fraction between two bands). `kind` 0 jockey, 1 trainer, 2 sire's sire,
// 3 dam's sire, 4 breeder; `flat` for track codes "00" to "49".
std::optional<std::string> ReliabilityMark(double count, int kind, bool flat);

// Sets ReliabilityMarks(h, 0..4) from the sample counts of the record in
// HorseRecordBuf; a count in no band leaves its mark as it was.
void MarkReliability(PredictionsState& state, int h);

// The time of `distance` metres at `speed` km/h as minutes, ".", seconds
// (two digits), ".", hundredths (two digits); every stage truncates. Empty
// when the speed is 0 or the distance is not a whole number.
std::string SpeedToTimeText(float speed, std::string_view distance);

// A whole number right-aligned in two characters (" 1", "12").
std::string RightAligned2(int64_t v);

}  // namespace konshu
