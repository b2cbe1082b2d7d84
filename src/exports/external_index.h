#pragma once
// The external index for the outside analysis tool: one line per race (its
// race id, then each horse's speed in metres per hour and predicted rank, in
// horse-number order), one file per race date, SOKUDO/HR<yyyymmdd>.csv.
// The prediction run writes it race by race; the past-results load rebuilds
// it from the archive. Both go through the line and file rules here.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "prediction/started_files.h"
#include "prediction/state.h"

namespace konshu {

struct IndexHorse {
  int64_t speed = 0;  // metres per hour, whole
  int64_t rank = 0;   // predicted rank as a number
};

// "<race id>,<speed 1>,<rank 1>,...,<speed N>,<rank N>" without the line end.
// Speeds are plain digits; a rank is the number plus 100, last two characters
// ("01", "12").
std::string ExternalIndexLine(std::string_view jvRaceId, const std::vector<IndexHorse>& horses);

// SOKUDO/HR<yyyymmdd>.csv in the application folder; nullopt when the date is
// not eight digits (it names no file).
std::optional<std::filesystem::path> ExternalIndexFile(const std::filesystem::path& appFolder,
                                                       std::string_view raceDate);

// Adds a race to its date's file: the first time the file is named in
// `started` it is made anew (emptied) under its temporary name, later calls
// append; the file takes its place when `started` is committed. `line` is the
// race's line, or nullopt for a race without horses, which still starts the
// file but adds no line. Failed when the date names no file or the file
// cannot be written.
WriteResult AddExternalIndexLine(const std::filesystem::path& appFolder, StartedFiles& started,
                                 std::string_view raceDate, const std::optional<std::string>& line);

// The horses 1..HorseCount with their speeds, the whole part of the
// single-precision product TotalIndex x factor, and their predicted ranks.
// Throws when a predicted rank is not a number.
std::vector<IndexHorse> SpeedLineHorses(const PredictionsState& state, float factor);

// The external index line of the race into SOKUDO\HR<yyyymmdd>.csv (speeds
// x 1000); a race without horses adds no line but still starts its date's
// file. Throws when the race id is not 16 digits or the file cannot be
// written.
void WriteExternalIndexLine(PredictionsState& state, const std::filesystem::path& appFolder);

}  // namespace konshu
