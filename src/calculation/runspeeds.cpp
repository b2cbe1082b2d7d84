/*
 * Turns the fixed-width time, distance and track-code fields of one run into speed texts. Each
 * time is read as a float in tenths of a second, and the track code picks the segment length in
 * metres. Metres per tenth of a second times 36 gives km/h, which RunSpeedText then formats. The
 * three Compute functions only pick fields from an extended-structure record and pass them on.
 */
#include "calculation/runspeeds.h"

#include <cmath>

#include "common/exrecord.h"
#include "common/numtext.h"

namespace konshu {
namespace {

// What Agari and Pace return for a blank last-3-furlong field, kept apart from the zero speed
// text.
const std::string kSevenBlanks(7, ' ');

bool AllBlank(std::string_view s) {
  for (char c : s)
    if (c != ' ') return false;
  return true;
}

float Number(std::string_view s) { return static_cast<float>(LeadingNumber(s)); }

// Run time in tenths of a second: minutes x 600 + seconds-and-tenths, each
// step in single precision.
float RunTimeTenths(std::string_view sohaTime) {
  // For "1345", minutes "1" and "345" give 600 + 345 = 945 tenths, that is 94.5 seconds.
  const float minutes = Number(sohaTime.substr(0, 1));
  const float secondsTenths = Number(sohaTime.size() > 1 ? sohaTime.substr(1, 3) : std::string_view());
  const float a = minutes * 600.0f;
  return a + secondsTenths;
}

}  // namespace

TrackClass RunTrackClass(std::string_view trackCode) {
  if (trackCode >= "01" && trackCode <= "29") return TrackClass::Flat;
  if (trackCode >= "51" && trackCode <= "59") return TrackClass::Jumps;
  return TrackClass::Neither;
}

std::string RunSpeedText(float v) { return SpeedDigits(v); }

std::string AgariSpeedText(std::string_view last3F, std::string_view trackCode) {
  if (AllBlank(last3F)) return kSevenBlanks;
  const float t = Number(last3F);
  float v = 0.0f;
  switch (RunTrackClass(trackCode)) {
    case TrackClass::Flat:
      // 600 m over t tenths is 6000/t m/s, and times 3.6 that is 21600/t km/h, so t = 350 gives
      // about 61.7.
      v = t == 0.0f ? 0.0f : 21600.0f / t;
      break;
    case TrackClass::Jumps:
      v = t == 0.0f ? 0.0f : 7200.0f / t;
      break;
    case TrackClass::Neither:
      break;
  }
  return RunSpeedText(v);
}

std::string PaceSpeedText(std::string_view last3F, std::string_view sohaTime, std::string_view distance,
                          std::string_view trackCode) {
  if (AllBlank(last3F)) return kSevenBlanks;
  const float t3 = Number(last3F);
  float d = 0.0f;
  switch (RunTrackClass(trackCode)) {
    case TrackClass::Flat:
      d = 600.0f;
      break;
    case TrackClass::Jumps:
      d = 200.0f;
      break;
    case TrackClass::Neither:
      return RunSpeedText(0.0f);
  }
  if (t3 == 0.0f) return RunSpeedText(0.0f);
  const float T = RunTimeTenths(sohaTime);
  // No run time, or no time left for the distance before the last 3
  // furlongs: no speed, as for t3 = 0 (never a division by zero, never a
  // negative speed made from a missing time).
  if (T == 0.0f) return RunSpeedText(0.0f);
  // Time spent before the last segment: with T = 945, t3 = 350 and distance 1600 on the flat, N =
  // 1000 and D = 595, so v is about 60.5 km/h.
  const float D = T - t3;
  if (D == 0.0f) return RunSpeedText(0.0f);
  const float N = Number(distance) - d;
  const float q = N / D;
  const float v = q * 36.0f;
  return RunSpeedText(v);
}

std::string SohaSpeedText(std::string_view sohaTime, std::string_view distance) {
  // Unlike the other two, a blank or zero run time gives the zero speed text, not seven blanks.
  if (AllBlank(sohaTime) || LeadingNumber(sohaTime) == 0.0) return RunSpeedText(0.0f);
  const float T = RunTimeTenths(sohaTime);
  if (T == 0.0f) return RunSpeedText(0.0f);
  const float q = Number(distance) / T;
  const float v = q * 36.0f;
  return RunSpeedText(v);
}

std::string ComputeAgariSpeed(const Record& ex) { return AgariSpeedText(ex.View(ExFields().last3F), ex.View(ExFields().trackCode)); }

std::string ComputePaceSpeed(const Record& ex) {
  return PaceSpeedText(ex.View(ExFields().last3F), ex.View(ExFields().sohaTime), ex.View(ExFields().distance), ex.View(ExFields().trackCode));
}

std::string ComputeSohaSpeed(const Record& ex) { return SohaSpeedText(ex.View(ExFields().sohaTime), ex.View(ExFields().distance)); }

}  // namespace konshu
