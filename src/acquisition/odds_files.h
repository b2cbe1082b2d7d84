#pragma once
// The raw odds files and the real-time record files in the application
// folder, and the appending of delivered records to a raw odds file.
//
// A raw odds file holds odds records as lines, each exactly as the client
// delivered it: the record's own CR LF ends the line, nothing is added.
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "common/fileresult.h"

namespace konshu::oddsfiles {

// This week's odds (the week odds window).
inline constexpr const char* kWeekQuinella = "O2THISWEEKN.dat";
inline constexpr const char* kWeekExacta = "O4THISWEEKN.dat";
inline constexpr const char* kWeekTrio = "O5THISWEEKN.dat";
inline constexpr const char* kWeekTrifecta = "O6THISWEEKN.dat";

// The real-time odds of the race days.
inline constexpr const char* kRealTimeWin = "O1RIALTIME.dat";
inline constexpr const char* kRealTimeQuinella = "O2RIALTIME.dat";
inline constexpr const char* kRealTimeExacta = "O4RIALTIME.dat";
inline constexpr const char* kRealTimeTrio = "O5RIALTIME.dat";
inline constexpr const char* kRealTimeTrifecta = "O6RIALTIME.dat";

// The real-time race, runner and payout records (random access).
inline constexpr const char* kRealTimeRaces = "RARIALTIME.dat";
inline constexpr const char* kRealTimeRunners = "SERIALTIME.dat";
inline constexpr const char* kRealTimePayouts = "HRRIALTIME.dat";

// The odds tables of a race, in the folder KAIME.
inline constexpr const char* kTablesFolder = "KAIME";

// Raw odds files kept open for appending while a job routes records into
// them; a file is made anew (CreateNewFile) when the router is made. Each
// record is written as it comes; one that cannot be written counts as a
// failure.
class RawOddsAppender {
 public:
  explicit RawOddsAppender(const std::filesystem::path& path);
  ~RawOddsAppender();
  RawOddsAppender(const RawOddsAppender&) = delete;
  RawOddsAppender& operator=(const RawOddsAppender&) = delete;
  // The making of the file or its close when it failed, with the system's
  // error; written while neither did.
  WriteResult result() const { return result_; }
  // Appends the record's bytes as they are: failed, with the system's
  // error, when they could not all be written or the file is not open.
  WriteResult Append(std::string_view record);
  // Closes the file: failed when it was not open or the close failed.
  WriteResult Close();
  int64_t lines() const { return lines_; }

 private:
  int fd_ = -1;
  WriteResult result_;
  int64_t lines_ = 0;
};

}  // namespace konshu::oddsfiles
