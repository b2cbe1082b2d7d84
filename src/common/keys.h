#pragma once
// Race and day keys, and the checks on keys that become parts of file names.
#include <optional>
#include <string>
#include <string_view>

namespace konshu {

// True when `s` is exactly `n` ASCII digits.
bool IsAsciiDigits(std::string_view s, size_t n);

// JvRaceId: year (4), month-day (4), racecourse (2), meeting (2), day of the
// meeting (2), race number (2): 16 characters.
struct JvRaceId {
  std::string text;  // 16 bytes

  static std::optional<JvRaceId> FromText(std::string_view s);  // exactly 16 ASCII digits
  std::string_view Year() const { return std::string_view(text).substr(0, 4); }
  std::string_view MonthDay() const { return std::string_view(text).substr(4, 4); }
  std::string_view VenueCode() const { return std::string_view(text).substr(8, 2); }
  std::string_view MeetingNo() const { return std::string_view(text).substr(10, 2); }
  std::string_view Nichiji() const { return std::string_view(text).substr(12, 2); }
  std::string_view RaceNo() const { return std::string_view(text).substr(14, 2); }
  // RaceKey: year, month-day, racecourse code, race number (12).
  std::string RaceKey() const;
  // VenueDayKey: the race id without the race number (14).
  std::string VenueDayKey() const { return text.substr(0, 14); }
};

// A race key made of its four parts (12 characters).
std::string MakeRaceKey(std::string_view year, std::string_view monthDay, std::string_view venue, std::string_view raceNo);

// Keys used in file names, accepted only in their exact form.
inline bool IsPedigreeNo(std::string_view s) { return IsAsciiDigits(s, 10); }
inline bool IsRaceKey(std::string_view s) { return IsAsciiDigits(s, 12); }
inline bool IsVenueDayKey(std::string_view s) { return IsAsciiDigits(s, 14); }

}  // namespace konshu
