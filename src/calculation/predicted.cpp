/*
 * Turns a run's category indices into predicted speeds. ComputePredictedSpeeds fills item 1's
 * empty categories in the set, then looks up each item's last-3F, pace and whole-run weights for
 * the run's category, stores all of them, and sums them into three predicted speeds written as
 * text into SpeedText(3..5). The sums, the actual speeds and their differences go into
 * SpeedValue(0..12), and starter counts of five items into SpeedText(6..10).
 */
#include "calculation/predicted.h"

#include <cmath>

#include "calculation/factor_helpers.h"
#include "common/exrecord.h"
#include "common/numtext.h"

namespace konshu {
namespace {

// The items whose categories' starter counts go to SpeedText(6..10).
constexpr int kCountedItems[] = {6, 18, 19, 20, 21};

// The value of an actual-speed text in km/h: its decimal value (blanks and
// zero bytes count 0) divided by 100000, in single precision.
float ActualSpeed(const Record& run, int i) {
  // A text of "5712345" gives 57.12345.
  const double digits = LeadingNumber(run.View(ExFields().speedText.Element(i)));
  return static_cast<float>(digits) / 100000.0f;
}

// Item 1 is always added; for other items a weight of -25, say, is stored but not summed.
bool Counted(int k, float w) { return k == 1 || std::fabs(w) <= kWeightLimit; }

}  // namespace

void FillItemOneEmptyCategories(FactorWeightSet& set) {
  const size_t item = 1;
  const int total = set.Total(1);
  const float a1 = set.Agari(1, 1), p1 = set.Pace(1, 1), s1 = set.Soha(1, 1);
  auto fill = [&](int j) {
    const size_t c = static_cast<size_t>(j);
    // Each slot is written only if the array has it; slot 0 always takes category 1's weights.
    if (c < set.agari[item].size()) set.agari[item][c] = a1;
    if (c < set.pace[item].size()) set.pace[item][c] = p1;
    if (c < set.soha[item].size()) set.soha[item][c] = s1;
  };
  fill(0);
  for (int m = 1; m <= total; ++m) {
    if (set.Count(1, m) == 0) fill(m);
  }
}

std::string PredictedSpeedText(float s) {
  const int64_t whole = WholePart(static_cast<double>(s) * 1000000.0);
  return Mid(WholeText(100000000 + whole), 2, 7);
}

std::string StarterCountText(int64_t count) { return Mid(WholeText(10000000 + count), 2, 7); }

void ComputePredictedSpeeds(Record& run, FactorWeightSet& set) {
  // On a set LoadedSurfaceSet already filled, this changes nothing.
  FillItemOneEmptyCategories(set);

  int category[kFactorItemCount + 1];
  for (int k = 1; k <= kFactorItemCount; ++k) category[k] = GetCategoryIndex(run, k);

  // Slots 6 to 10 get the starter counts of items 6, 18, 19, 20 and 21 in that order.
  int slot = 6;
  for (int k : kCountedItems) {
    SetSpeedText(run, slot++, StarterCountText(set.Count(k, category[k])));
  }

  const ExtendedStructureFields& f = ExFields();
  float sA = 0.0f, sP = 0.0f, sS = 0.0f;
  for (int k = 1; k <= kFactorItemCount; ++k) {
    const int c = category[k];
    const float a = set.Agari(k, c);
    const float p = set.Pace(k, c);
    const float s = set.Soha(k, c);
    if (Counted(k, a)) sA = sA + a;
    if (Counted(k, p)) sP = sP + p;
    if (Counted(k, s)) sS = sS + s;
    // The weights are kept whether or not they were added.
    SetSingle(run, f.agariWeight.Element(k), a);
    SetSingle(run, f.paceWeight.Element(k), p);
    SetSingle(run, f.sohaWeight.Element(k), s);
  }

  SetSpeedText(run, 3, PredictedSpeedText(sA));
  SetSpeedText(run, 4, PredictedSpeedText(sP));
  SetSpeedText(run, 5, PredictedSpeedText(sS));

  float v[13];
  v[0] = ActualSpeed(run, 0);
  v[1] = ActualSpeed(run, 1);
  v[2] = ActualSpeed(run, 2);
  v[3] = sA;
  v[4] = sP;
  v[5] = sS;
  v[6] = v[5];
  v[7] = v[2] - v[6];
  v[8] = v[5] - v[6];
  v[9] = v[0] - v[3];
  v[10] = v[1] - v[4];
  v[11] = v[2] - v[5];
  // One expression, rounded to single once; the zero test on the single difference.
  const float spread = v[4] - v[3];
  // A zero spread sets 0 instead of dividing; e.g. v2 = 60, v3 = 58, v4 = 62 gives 2 x 100 / 4 =
  // 50.
  if (spread == 0.0f) {
    v[12] = 0.0f;
  } else {
    const double d2 = v[2], d3 = v[3], d4 = v[4];
    v[12] = static_cast<float>((d2 - d3) * 100.0 / (d4 - d3));
  }
  for (int s = 0; s <= 12; ++s) SetSingle(run, f.speedValue.Element(s), v[s]);
}

}  // namespace konshu
