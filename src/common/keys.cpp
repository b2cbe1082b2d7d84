/*
 * Checks that keys are exact runs of ASCII digits and builds race keys: FromText accepts only 16
 * digits, and RaceKey joins four slices of a JvRaceId into a 12-character key.
 */
#include "common/keys.h"

namespace konshu {

bool IsAsciiDigits(std::string_view s, size_t n) {
  if (s.size() != n) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::optional<JvRaceId> JvRaceId::FromText(std::string_view s) {
  if (!IsAsciiDigits(s, 16)) return std::nullopt;
  return JvRaceId{std::string(s)};
}

std::string JvRaceId::RaceKey() const { return MakeRaceKey(Year(), MonthDay(), VenueCode(), RaceNo()); }

// The parts are not checked; 4 + 4 + 2 + 2 characters give the usual 12.
std::string MakeRaceKey(std::string_view year, std::string_view monthDay, std::string_view venue, std::string_view raceNo) {
  std::string k;
  k.reserve(12);
  k.append(year).append(monthDay).append(venue).append(raceNo);
  return k;
}

}  // namespace konshu
