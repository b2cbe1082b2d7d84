#pragma once
// The actual speeds of one run, in km/h, from its own times and distance:
// last 3 furlongs (Agari), the distance before them (Pace) and the whole run
// (Soha). Single-precision arithmetic, one operation at a time; each result is
// a seven-character text (the speed in units of 0.00001 km/h).
#include <string>
#include <string_view>

#include "common/layout.h"

namespace konshu {

enum class TrackClass { Flat, Jumps, Neither };

// "01" to "29" flat, "51" to "59" jumps (compared as text), anything else neither.
TrackClass RunTrackClass(std::string_view trackCode);

// The text form of a speed: the whole part of 100000 x v (in double
// precision) added to 10000000, last seven digits. 0 gives "0000000"; a speed
// of 100 km/h or more loses its leading digit.
std::string RunSpeedText(float v);

// The three speeds from the fields themselves: last3F (3 characters),
// sohaTime (4: minutes, then seconds and tenths), distance (4), trackCode (2).
// Agari and Pace give seven blanks when last3F is blank.
std::string AgariSpeedText(std::string_view last3F, std::string_view trackCode);
std::string PaceSpeedText(std::string_view last3F, std::string_view sohaTime, std::string_view distance,
                          std::string_view trackCode);
std::string SohaSpeedText(std::string_view sohaTime, std::string_view distance);

// The same for an extended-structure record (Last3F, SohaTime, Distance,
// TrackCode); the record is not changed.
std::string ComputeAgariSpeed(const Record& ex);
std::string ComputePaceSpeed(const Record& ex);
std::string ComputeSohaSpeed(const Record& ex);

}  // namespace konshu
