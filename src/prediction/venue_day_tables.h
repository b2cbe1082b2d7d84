#pragma once
// The venue-day tables, rewritten after every race once the week's results
// are final: TEKICHU\<VenueDayKey>kaiteki.txt (hit and payback rates of the
// bet groups 本線, 準本線, 伏兵 per bet type) and
// TEKICHU\<VenueDayKey>kaitekiPC.txt (counts and rates of the eleven kinds
// of the bet plan). Both are CP932 text in the quoted form; the past-results
// browser reads them.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "prediction/started_files.h"
#include "prediction/tallies.h"

namespace konshu {

// A rate in tenths of a percent as the tables write it: 333 gives "33.3",
// 500 "50", 5 "0.5", 0 "0".
std::string RateText(int64_t tenths);

// Int(numerator / divisor) for the rates (numerator already scaled to
// tenths); 0 when the divisor is 0.
int64_t RateTenths(int64_t numerator, int64_t divisor);

// Sets R and every rate of the venue-day: each kind's hit rate by R, the
// four win and place kinds' payback rates by R, the point kinds' by their
// DayPoints; the group rates of 馬連, 馬単表, 馬単裏 and ワイド by R, of
// ３連複 and ３連単 by their own match counts.
void ComputeVenueDayRates(VenueDayTally& day, int64_t raceCount);

// The first line of the venue-day tables and hit files (CP932): "2026年",
// "12月", "12日", the meeting ("5回"), the racecourse name (an empty field
// when there is none), the day of the meeting ("3日目").
std::string DayHeadLine(std::string_view jvRaceId, const std::optional<std::string>& courseName);

// The nine lines of kaiteki.txt and the eight of kaitekiPC.txt (CP932),
// from the rates as ComputeVenueDayRates left them.
std::vector<std::string> GroupRateFileLines(const VenueDayTally& day, const std::string& dayHeadLine);
std::vector<std::string> KindRateFileLines(const VenueDayTally& day, const std::string& dayHeadLine);

struct VenueDayTableInput {
  std::string jvRaceId;                   // the current race: 16 digits
  std::optional<std::string> courseName;  // racecourse name from the code table (CP932); nullopt when none
  bool resultsFinal = false;
  std::filesystem::path appFolder;
  // When given: the run's files gathered over several races. Each race then
  // rewrites the tables' temporaries, and the tables of the whole day take
  // their places at the end of the run; without it each race replaces the
  // tables themselves.
  StartedFiles* startedFiles = nullptr;
};

// After the race's writers. With final results: R is the race's number, the
// rates of the race's venue-day are computed and both tables rewritten
// whole. Without final results nothing happens. True when both tables were
// written; a table that could not be written is added to `unwritten` (when
// given) by its name under the application folder ("TEKICHU\...").
bool UpdateVenueDayTables(const VenueDayTableInput& race, VenueDayTallies& tallies,
                          std::vector<std::string>* unwritten = nullptr);

}  // namespace konshu
