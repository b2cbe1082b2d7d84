/*
 * Converts between proleptic Gregorian dates and whole days counted from 1970-01-01, using
 * 400-year eras and years that start in March. It also formats day counts as yyyymmdd and parses
 * that form back, checking that the date is real.
 */
#include "sample/calendar.h"

#include <cstdio>

#include "common/keys.h"

namespace konshu::sample {

int DaysFromCivil(Ymd d) {
  // With years beginning in March, the leap day falls at the end of the year, so January and
  // February count toward the previous year.
  const int y = d.year - (d.month <= 2 ? 1 : 0);
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int mp = (d.month + 9) % 12;
  const int doy = (153 * mp + 2) / 5 + d.day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the number of days from 0000-03-01 to 1970-01-01, which puts day 0 at 1970-01-01.
  return era * 146097 + doe - 719468;
}

Ymd CivilFromDays(int z) {
  z += 719468;
  const int era = (z >= 0 ? z : z - 146096) / 146097;
  const int doe = z - era * 146097;
  const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int y = yoe + era * 400;
  const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int mp = (5 * doy + 2) / 153;
  const int d = doy - (153 * mp + 2) / 5 + 1;
  const int m = mp < 10 ? mp + 3 : mp - 9;
  return {m <= 2 ? y + 1 : y, m, d};
}

// The +11 keeps negative remainders in range: day 0 gives 11 % 7 = 4 (Thursday), and day -1 gives
// (-1 + 11) % 7 = 3 (Wednesday).
int WeekdayOf(int days) { return ((days % 7) + 11) % 7; }  // 1970-01-01 was a Thursday

std::string DateText(int days) {
  const Ymd d = CivilFromDays(days);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.year, d.month, d.day);
  return buf;
}

std::optional<int> ParseDateText(std::string_view text) {
  if (!IsAsciiDigits(text, 8)) return std::nullopt;
  auto num = [&](size_t at, size_t n) {
    int v = 0;
    for (size_t i = at; i < at + n; ++i) v = v * 10 + (text[i] - '0');
    return v;
  };
  const Ymd d{num(0, 4), num(4, 2), num(6, 2)};
  if (d.year < 1900 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31) return std::nullopt;
  const int days = DaysFromCivil(d);
  const Ymd back = CivilFromDays(days);
  // The round trip rejects days the month lacks: 20230230 maps to a day count that converts back
  // to March 2, so it does not match.
  if (back.year != d.year || back.month != d.month || back.day != d.day) return std::nullopt;
  return days;
}

}  // namespace konshu::sample
