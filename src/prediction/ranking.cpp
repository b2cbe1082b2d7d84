/*
 * Numeric helpers for the ranking: ordering a trio by total index, the deviation of indexes and
 * the race level taken from it, reliability marks from sample counts, and speed turned into time
 * text. Intermediate values are rounded to float at each stage through Single, so results follow
 * single-precision rounding. MarkReliability reads state.HorseRecordBuf, so the horse's record
 * must already be loaded there when it is called.
 */
#include "prediction/ranking.h"

#include <cmath>
#include <utility>

#include "common/numtext.h"

namespace konshu {
namespace {

// The single-precision value of a double, as each stage of the time text
// keeps it.
float Single(double v) { return static_cast<float>(v); }

}  // namespace

// Three compare-and-swap steps sort the trio by total, highest first; ties keep their order
// because the comparison is strict. Totals 03→50, 07→70, 11→60: the first step leaves them, the
// second gives 07,03,11, and the third gives 07,11,03.
std::optional<std::array<std::string, 3>> OrderTrioByTotal(std::string_view trioLabel,
                                                           const std::vector<float>& totalIndex) {
  if (trioLabel.size() != 6) return std::nullopt;
  std::array<std::string, 3> t = {std::string(trioLabel.substr(0, 2)), std::string(trioLabel.substr(2, 2)),
                                  std::string(trioLabel.substr(4, 2))};
  std::array<float, 3> v{};
  for (size_t k = 0; k < 3; ++k) {
    const std::optional<int64_t> n = WholeNumber(t[k]);
    // Each part must be two digits that index totalIndex, or there is no order at all.
    if (!n || t[k].size() != 2 || *n < 0 || static_cast<size_t>(*n) >= totalIndex.size()) return std::nullopt;
    v[k] = totalIndex[static_cast<size_t>(*n)];
  }
  auto step = [&](size_t a, size_t b) {
    if (v[a] < v[b]) {
      std::swap(v[a], v[b]);
      std::swap(t[a], t[b]);
    }
  };
  step(1, 2);
  step(0, 1);
  step(1, 2);
  return t;
}

// Uses values[1..n]; index 0 is never read. The variance is mean of squares minus square of mean,
// clamped at 0 against float rounding: 4 and 6 give 52/2 - 25 = 1, so the result is 1.
std::optional<double> IndexStdDev(const std::vector<float>& values, int n) {
  if (n < 1 || values.size() < static_cast<size_t>(n) + 1) return std::nullopt;
  float sum = 0.0f, squares = 0.0f;
  int count = 0;
  for (int i = 1; i <= n; ++i) {
    const float x = values[static_cast<size_t>(i)];
    sum = sum + x;
    const float square = x * x;
    squares = squares + square;
    ++count;
  }
  const float mean = Single(static_cast<double>(sum) / count);
  const float meanSquare = mean * mean;
  double variance = static_cast<double>(squares) / count - static_cast<double>(meanSquare);
  if (variance < 0) variance = 0;
  return std::sqrt(variance);
}

float RaceLevelOf(std::optional<double> deviation) {
  const float v = Single(deviation.value_or(0.0));
  // The whole part of deviation times 16.666: a deviation of 3 gives 49.998, which becomes 49; no
  // deviation gives 0.
  return static_cast<float>(CheckedWholePart(static_cast<double>(v) * 16.666).value_or(0));
}

std::string RaceLevelText(float level) {
  // The last two characters of a blank plus the number: 5 gives " 5" and 24 gives "24".
  return RightChars(" " + WholeText(CheckedWholePart(level).value_or(0)), 2);
}

// Bands: 0 gives F, 1-5 gives E, 6-10 gives D, 11-20 gives C, 21 up to the limit gives B, and
// above the limit gives A. A flat count of 80 for kind 0 (limit 73) gives "A". A fractional count
// between bands, such as 5.5, or a negative count gives no mark.
std::optional<std::string> ReliabilityMark(double count, int kind, bool flat) {
  static constexpr double kFlatLimits[kReliabilityKinds] = {73, 176, 73, 75, 77};
  static constexpr double kJumpLimits[kReliabilityKinds] = {88, 86, 69, 60, 45};
  if (kind < 0 || kind >= kReliabilityKinds) return std::nullopt;
  const double limit = (flat ? kFlatLimits : kJumpLimits)[kind];
  // The flat trainer has wider middle bands.
  const bool wide = flat && kind == 1;
  const double band4Top = wide ? 50 : 10, band3Top = wide ? 100 : 20;
  if (count == 0) return "F";
  if (count >= 1 && count <= 5) return "E";
  if (count >= 6 && count <= band4Top) return "D";
  if (count >= band4Top + 1 && count <= band3Top) return "C";
  if (count >= band3Top + 1 && count <= limit) return "B";
  if (count > limit) return "A";
  return std::nullopt;
}

void MarkReliability(PredictionsState& state, int h) {
  if (h < 0 || static_cast<size_t>(h) >= state.ReliabilityMarks.size()) return;
  static const Layout& layout = HorseRaceRecordLayout();
  static const char* const kSampleFields[kReliabilityKinds] = {"KishuSamples", "TrainerSamples", "SireSireSamples",
                                                               "DamSireSamples", "BreederSamples"};
  const Record& r = state.HorseRecordBuf;
  const std::string_view track = r.View(layout.At("RunTrackCode", 0));
  // A run-0 track code from "00" to "49", compared as text, counts as flat.
  const bool flat = track >= "00" && track <= "49";
  for (int k = 0; k < kReliabilityKinds; ++k) {
    const std::optional<std::string> mark = ReliabilityMark(LeadingNumber(r.View(kSampleFields[k])), k, flat);
    // When a count falls in no band, the mark already stored is left unchanged.
    if (mark) state.ReliabilityMarks[static_cast<size_t>(h)][static_cast<size_t>(k)] = *mark;
  }
}

// Distance "1200" at speed 60: 20 × 60 / 1000 gives 1.2, so 1 minute; 0.2 × 60 gives 12 seconds;
// the rest is about 0 hundredths, giving "1.12.00". A zero speed or a distance that is not a whole
// number gives "".
std::string SpeedToTimeText(float speed, std::string_view distance) {
  const std::optional<int64_t> metres = WholeNumber(distance);
  if (speed == 0.0f || !metres) return "";
  float t = Single(static_cast<double>(*metres) / static_cast<double>(speed));
  t = Single(static_cast<double>(t) * 60 / 1000);
  // A time that is no number (or beyond any whole number) has no text.
  const std::optional<int64_t> minutes = CheckedWholePart(t);
  if (!minutes) return "";
  t = Single((static_cast<double>(t) - static_cast<double>(*minutes)) * 60);
  const std::optional<int64_t> seconds = CheckedWholePart(t);
  if (!seconds) return "";
  t = Single((static_cast<double>(t) - static_cast<double>(*seconds)) * 100);
  const std::optional<int64_t> hundredths = CheckedWholePart(t);
  if (!hundredths) return "";
  // Adding 100 before taking two characters zero-pads: 7 becomes "107", which gives "07".
  return WholeText(*minutes) + "." + RightChars(WholeText(*seconds + 100), 2) + "." +
         RightChars(WholeText(*hundredths + 100), 2);
}

// Pads to width 2 with leading blanks; longer text such as "-5" or "123" is left as it is.
std::string RightAligned2(int64_t v) {
  std::string s = WholeText(v);
  if (s.size() < 2) s.insert(0, 2 - s.size(), ' ');
  return s;
}

}  // namespace konshu
