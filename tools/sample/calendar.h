#pragma once
// Calendar days of the sample week: whole days counted from 1970-01-01.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace konshu::sample {

struct Ymd {
  int year = 1970;
  int month = 1;
  int day = 1;
};

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
int DaysFromCivil(Ymd d);
Ymd CivilFromDays(int days);
// 0 Sunday ... 6 Saturday.
int WeekdayOf(int days);
// "yyyymmdd".
std::string DateText(int days);
// A date written "yyyymmdd" that names a real day; nullopt otherwise.
std::optional<int> ParseDateText(std::string_view text);

}  // namespace konshu::sample
