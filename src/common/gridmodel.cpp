#include "common/gridmodel.h"

#include <cmath>

namespace konshu {
namespace {

// One sRGB channel as linear light, 0 to 1.
double Linear(uint8_t channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

Rgb ContrastText(Rgb back) {
  const double luminance = 0.2126 * Linear(back.r) + 0.7152 * Linear(back.g) + 0.0722 * Linear(back.b);
  // Contrast with black (L + 0.05) / 0.05 against white 1.05 / (L + 0.05).
  const bool black = (luminance + 0.05) * (luminance + 0.05) >= 0.05 * 1.05;
  return black ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
}

}  // namespace konshu
