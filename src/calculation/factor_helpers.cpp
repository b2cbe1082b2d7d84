/*
 * Turns the raw fields of a horse's records into the numbers the factor items band: dates become
 * day numbers, day differences become weeks, amounts become logarithm bands, and statistics values
 * become person bands. RaceDateOf and BirthDateOf hand their fields to DateOfTexts, which parses
 * them with WholeNumber and then checks and counts the date in DayNumber. Weeks chains RaceDateOf,
 * Days and WeeksBetween. WholeOf and TrackOf throw UnreadableField, which CategorizeItem catches
 * and turns into an empty code.
 */
#include "calculation/factor_helpers.h"

#include <cmath>

#include "common/numtext.h"
#include "common/stats.h"

namespace konshu {

std::optional<int64_t> Tenlog(double x) {
  // Written as a negated test so that NaN, for which every comparison is false, also gives
  // nullopt.
  if (!(x > 0.0)) return std::nullopt;
  // Left to right, as the program has always computed it: (10 * ln x) / ln 10.
  double tenTimes = 10.0 * std::log(x);
  // Worked example: Tenlog(50) is 39.12 / 2.3026, which is 16.99, cut down to 16.
  return WholePart(tenTimes / std::log(10.0));
}

std::string Mid(std::string_view t, size_t i, size_t n) {
  // Position 0 would underflow i - 1, so it gives empty. Mid("0315", 3, 2) takes substr(2, 2),
  // which is "15".
  if (i == 0 || i > t.size()) return std::string();
  return std::string(t.substr(i - 1, n));
}

std::optional<int64_t> DayNumber(int64_t year, int64_t month, int64_t day) {
  // The month is range-checked here, before it indexes kMonthDays below.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return std::nullopt;
  static constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // For example, 1900 is not a leap year and 2000 is.
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  int64_t last = kMonthDays[month - 1] + (month == 2 && leap ? 1 : 0);
  if (day > last) return std::nullopt;
  // Days from civil (proleptic Gregorian), counted from 1970-01-01.
  int64_t y = month <= 2 ? year - 1 : year;
  // y is never negative here, since year >= 1 makes y >= 0. One era is 146097 days, the length of
  // 400 Gregorian years.
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  // Months are counted from March (March is 0, January 10, February 11), so the leap day falls at
  // the end of the counted year.
  int64_t mp = (month + 9) % 12;
  int64_t doy = (153 * mp + 2) / 5 + day - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // Worked example for 1970-01-01: y = 1969, era = 4, yoe = 369, doy = 306 and doe = 135080. Then
  // 584388 + 135080 - 719468 gives 0.
  return era * 146097 + doe - 719468;
}

std::optional<int64_t> DateOfTexts(std::string_view year, std::string_view month, std::string_view day) {
  auto y = WholeNumber(year);
  auto m = WholeNumber(month);
  auto d = WholeNumber(day);
  // Any text that does not parse gives nullopt before the calendar check.
  if (!y || !m || !d) return std::nullopt;
  return DayNumber(*y, *m, *d);
}

int64_t Days(int64_t a, int64_t b) {
  // C++ % keeps the sign of the dividend, so a negative remainder is moved up. A difference of -3
  // gives 9997, and 10005 gives 5.
  int64_t r = (b - a) % 10000;
  return r < 0 ? r + 10000 : r;
}

int64_t WeeksBetween(int64_t a, int64_t b) {
  // Ten days gives 1.93, so 1 week; eleven days gives 2.07, so 2 weeks.
  return WholePart(static_cast<double>(Days(a, b)) / 7.0 + 0.5);
}

std::optional<int64_t> RaceDateOf(const Record& run) {
  std::string monthDay = run.Get(ExFields().raceMonthDay);
  // MonthDay is split as MMDD: its first two characters are the month and its next two the day.
  return DateOfTexts(run.View(ExFields().raceYear), Mid(monthDay, 1, 2), Mid(monthDay, 3, 2));
}

std::optional<int64_t> BirthDateOf(const Record& run) {
  return DateOfTexts(run.View(ExFields().birthYear), run.View(ExFields().birthMonth), run.View(ExFields().birthDay));
}

std::optional<int64_t> Weeks(const Record& r1, const Record& r2) {
  auto a = RaceDateOf(r1);
  auto b = RaceDateOf(r2);
  if (!a || !b) return std::nullopt;
  return WeeksBetween(*a, *b);
}

int PreviousRun(const std::vector<Record>& runs, int k) {
  // When k is out of range it is clamped: below 2 gives 1, and past the end gives the last record.
  if (k < 2 || k > static_cast<int>(runs.size())) return k < 2 ? 1 : static_cast<int>(runs.size());
  // runs[k - 2] is record k - 1, counted from 1. For k = 5 this gives 4 when that record's code is
  // "0", and 3 otherwise.
  if (runs[static_cast<size_t>(k - 2)].View(ExFields().abnormalityCode) == "0") return k - 1;
  return k == 2 ? 1 : k - 2;
}

int64_t WholeOf(const Record& run, Field field) {
  auto v = WholeNumber(run.View(field));
  // The message carries the field's layout name.
  if (!v) throw UnreadableField{run.layout().NameOf(field)};
  return *v;
}

double NumberIn(const std::string& stats, Field field) { return LeadingNumber(FieldBytes(stats, field)); }

std::string PersonValueBand(const StatsIndex* index, std::string_view personCode, const Record& run,
                            int64_t dirtUpTo) {
  // These codes are handled like a code with no statistics record.
  if (personCode == "00000" || personCode == "     ") return "10";
  const std::string* stats = FindStats(index, personCode);
  if (!stats) return "10";
  const int64_t t = TrackOf(run);
  const StatsFields& f = StatsFieldsOf();
  // A track below 0 or above dirtUpTo reads the hurdle column.
  const Field column = t >= 0 && t <= 22 ? f.personTurfValue : (t >= 23 && t <= dirtUpTo ? f.personDirtValue : f.personHurdleValue);
  // A value of 9000 gives band 2 and code "12". A value of 45000 gives band 11 and code "111".
  return "1" + WholeText(WholePart(NumberIn(*stats, column) / 4000.0));
}

}  // namespace konshu
