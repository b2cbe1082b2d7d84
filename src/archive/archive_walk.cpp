/*
 * Builds and runs the calendar walk over the archived venue-day files. The constructor scans the
 * folder listing once, keeps each name that is a valid 14-digit key plus the suffix, and files the
 * keys by their yyyymmdd date. Run then counts every calendar slot down from newest to oldest,
 * 1860 of them whether the date exists or not. For each slot it gives one progress text, then
 * visits the keys held for that date.
 */
#include "archive/archive_walk.h"

#include <algorithm>

#include "common/folderlistings.h"

namespace konshu {
namespace {

// Reads n characters from pos as a decimal number with no checks, so callers must first make sure
// they are digits. For example, Digits("20240105050302", 0, 8) gives 20240105.
int Digits(std::string_view s, size_t pos, size_t n) {
  int v = 0;
  for (size_t i = pos; i < pos + n; ++i) v = v * 10 + (s[i] - '0');
  return v;
}

// Expects 0 to 99 and always gives two characters, so a month of 1 becomes "01".
std::string TwoDigits(int v) { return std::string(1, static_cast<char>('0' + v / 10)) + static_cast<char>('0' + v % 10); }

// A key the walk forms: 14 digits, every part inside the walk's ranges.
bool WalkedKey(std::string_view key) {
  // Every character is checked to be a digit before Digits runs, so the conversions below never
  // see other characters.
  if (key.size() != 14 || !std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  const int year = Digits(key, 0, 4), month = Digits(key, 4, 2), day = Digits(key, 6, 2);
  const int course = Digits(key, 8, 2), meeting = Digits(key, 10, 2), nichiji = Digits(key, 12, 2);
  return year >= kWalkOldestYear && year <= kWalkNewestYear && month >= 1 && month <= 12 && day >= 1 && day <= 31 &&
         course >= 1 && course <= 10 && meeting >= 1 && meeting <= 7 && nichiji >= 1 && nichiji <= 12;
}

}  // namespace

// For example, (2024, 1, 5) gives "2024年01月05日検索中".
std::string WalkDayText(int year, int month, int day) {
  return std::to_string(year) + "年" + TwoDigits(month) + "月" + TwoDigits(day) + "日検索中";
}

ArchiveWalk::ArchiveWalk(const FolderIndex& tekichu, std::string_view suffix)
    : tekichu_(tekichu), suffix_(suffix) {
  for (const std::string& name : tekichu.LowerNames()) {
    // The listing names are in lower case, so the suffix matches whatever its case on disk. A name
    // must be exactly 14 characters of key followed by the suffix.
    if (name.size() != 14 + suffix.size() || name.compare(14, std::string::npos, suffix) != 0) continue;
    const std::string key = name.substr(0, 14);
    // The date key Digits(key, 0, 8) has the same yyyymmdd form that Run builds as
    // (year*100+month)*100+day.
    if (WalkedKey(key)) keysByDate_[Digits(key, 0, 8)].push_back(key);
  }
  // Every key in a date shares its first 8 digits, and each part has a fixed width. Sorting the
  // strings therefore orders them by course, then meeting, then day of the meeting.
  for (auto& [date, keys] : keysByDate_) std::sort(keys.begin(), keys.end());
}

void ArchiveWalk::Run(
    const std::function<void(const std::string& dayText)>& onDay,
    const std::function<void(const std::string& key, const std::filesystem::path& file)>& onFile) const {
  for (int year = kWalkNewestYear; year >= kWalkOldestYear; --year)
    for (int month = 12; month >= 1; --month)
      for (int day = 31; day >= 1; --day) {
        // The progress text goes out for every slot, including dates that have no files or do not
        // exist, such as 2月31日.
        onDay(WalkDayText(year, month, day));
        auto it = keysByDate_.find((year * 100 + month) * 100 + day);
        if (it == keysByDate_.end()) continue;
        // The index is asked for the path of the file listed under the lower-case name.
        for (const std::string& key : it->second) onFile(key, tekichu_.Resolve(key + suffix_));
      }
}

}  // namespace konshu
