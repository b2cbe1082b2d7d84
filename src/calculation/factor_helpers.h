#pragma once
// Helpers shared by the factor items: the logarithm bands, the character
// cuts, calendar days and weeks between runs, and the previous run of a
// horse. Int (floor), the text of a whole number and Right are those of
// common/numtext.h (WholePart, WholeText, RightChars).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/exrecord.h"
#include "common/layout.h"
#include "common/stats.h"

namespace konshu {

// Ten times the decimal logarithm cut down to a whole number:
// Int(10 * ln x / ln 10), evaluated in double from left to right and not
// rounded, so an exact power of ten can come out one below (Tenlog(1000)
// is 29). nullopt when x is not above 0.
std::optional<int64_t> Tenlog(double x);

// Mid(t, i, n): n characters of t from 1-based position i; fewer when t
// ends first, empty when i lies past its end.
std::string Mid(std::string_view t, size_t i, size_t n);

// The day number (days from 1970-01-01, proleptic Gregorian) of a date;
// nullopt when year, month and day form no calendar date (years 1 to 9999).
std::optional<int64_t> DayNumber(int64_t year, int64_t month, int64_t day);

// A date given as three texts (year, month, day), each of which must be a
// whole number; nullopt when a text holds no number or the date is impossible.
std::optional<int64_t> DateOfTexts(std::string_view year, std::string_view month, std::string_view day);

// Days(a, b): calendar days from day number a to day number b, kept to its
// last four digits: (b - a) modulo 10000, so always 0 to 9999.
int64_t Days(int64_t a, int64_t b);

// Weeks from day number a to day number b: Int(Days(a, b) / 7 + 0.5).
int64_t WeeksBetween(int64_t a, int64_t b);

// The race date of an extended-structure record (RaceId.Year and
// RaceId.MonthDay); nullopt when it is no calendar date.
std::optional<int64_t> RaceDateOf(const Record& run);

// The horse's birth date in an extended-structure record (BirthDate.*).
std::optional<int64_t> BirthDateOf(const Record& run);

// Weeks(r1, r2): the whole weeks from run r1 to run r2 by their race dates,
// rounded half up; nullopt when either date is impossible.
std::optional<int64_t> Weeks(const Record& r1, const Record& r2);

// PreviousRun(k), k >= 2, records numbered from 1 in file order: record
// k - 1 when its AbnormalityCode is "0", otherwise record k - 2 (record 1
// when k = 2). Returns the record number.
int PreviousRun(const std::vector<Record>& runs, int k);

// Thrown by a factor item whose rule must read a field as a whole number
// (or a date) that holds none; the item then gives no code.
struct UnreadableField {
  std::string field;
};

// The whole number of a field of a run ("05" is 5); throws UnreadableField
// when the field holds no whole number.
int64_t WholeOf(const Record& run, Field field);

// The track code of a run read as a whole number (throws like WholeOf).
inline int64_t TrackOf(const Record& run) { return WholeOf(run, ExFields().trackCode); }

// The first statistics record of `key` in an index, or nullptr when there
// is none (or no index: a file without records).
inline const std::string* FindStats(const StatsIndex* index, std::string_view key) {
  return index ? index->FindBytes(key) : nullptr;
}

// The number a field of a statistics record gives (leading digits, blanks 0).
double NumberIn(const std::string& stats, Field field);

// Items 7 and 19: a person's value from the jockey or trainer statistics for
// the run's track, in bands of 4000: "1" and the band, or "10" when the code
// is "00000" or blank or has no record. Turf is tracks 0 to 22, dirt 23 to
// `dirtUpTo`, the hurdle value above.
std::string PersonValueBand(const StatsIndex* index, std::string_view personCode, const Record& run,
                            int64_t dirtUpTo);

// Record k (from 1) of a horse's runs.
inline const Record& RunAt(const std::vector<Record>& runs, int k) { return runs[static_cast<size_t>(k - 1)]; }

}  // namespace konshu
