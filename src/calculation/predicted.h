#pragma once
// Predicted speeds of one run: the last-3F, pace and whole-run weights of the
// run's 30 categories are summed in single precision, item by item, into the
// three predicted speeds; the run's SpeedValues set them beside the actual
// speeds. Slot 6 of this week's entry is the index the prediction run ranks by.
#include <string>

#include "common/factorweights.h"
#include "common/layout.h"

namespace konshu {

// A weight whose absolute value is above this (km/h) is left out of the sums,
// except for item 1, whose weights are the base speeds.
inline constexpr float kWeightLimit = 20.0f;

// Item 1's empty categories take the weights of its category 1: category 0,
// and every category 1..Total(1) whose starter count is 0. Changes `set`;
// applying it twice changes nothing. Call it on the calculation's own copy.
void FillItemOneEmptyCategories(FactorWeightSet& set);

// The predicted-speed text of a sum: characters 2 to 8 of the decimal digits
// of 100000000 + the whole part of (s x 1000000), in double precision
// (57.123456 gives "5712345"; 123.4 loses its leading digit: "2340000").
std::string PredictedSpeedText(float s);

// The starter-count text: characters 2 to 8 of the decimal digits of
// 10000000 + count (seven digits with leading zeros).
std::string StarterCountText(int64_t count);

// Fills the run's AgariFW/PaceFW/SohaFW(1..30), SpeedText(3..10) and
// SpeedValue(0..12) from its category indices FC(1..30), its actual speed
// texts SpeedText(0..2) and `set`, the surface's weights. Applies
// FillItemOneEmptyCategories to `set` first. The caller writes the record.
void ComputePredictedSpeeds(Record& run, FactorWeightSet& set);

}  // namespace konshu
