#pragma once
// The calendar walk over the archived venue-days of TEKICHU. Dates run
// newest first over the fixed years 2028 to 2024 (months 12 to 1, day
// numbers 31 to 1 in every month, whether the date exists or not); inside a
// date the venue-day keys run by racecourse code 1-10, meeting 1-7 and day of
// the meeting 1-12, ascending. The folder is listed once; the walk then visits
// only the keys whose file the listing holds, in walk order, and still gives
// one progress text for every calendar day.
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/folderlistings.h"

namespace konshu {

inline constexpr int kWalkNewestYear = 2028;
inline constexpr int kWalkOldestYear = 2024;
inline constexpr int kWalkDays = (kWalkNewestYear - kWalkOldestYear + 1) * 12 * 31;

// The status box of the archive jobs in the main window.
inline constexpr const char* kArchiveStatusBox = "Text6";

// "2028年12月31日検索中": the progress text of one calendar day.
std::string WalkDayText(int year, int month, int day);

class ArchiveWalk {
 public:
  // The files of `tekichu` named <VenueDayKey><suffix> without regard to
  // case (`suffix` given in lower case) whose key lies inside the walk's ranges.
  ArchiveWalk(const FolderIndex& tekichu, std::string_view suffix);

  // Calls onDay with each calendar day's progress text, then onFile for each
  // of that day's keys with its file.
  void Run(const std::function<void(const std::string& dayText)>& onDay,
           const std::function<void(const std::string& key, const std::filesystem::path& file)>& onFile) const;

 private:
  const FolderIndex& tekichu_;
  std::string suffix_;
  std::map<int, std::vector<std::string>> keysByDate_;  // yyyymmdd -> keys in walk order
};

}  // namespace konshu
