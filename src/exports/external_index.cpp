/*
 * SpeedLineHorses turns each horse's total index times a factor, and its predicted rank, into
 * whole numbers. ExternalIndexLine joins them after the race id, and AddExternalIndexLine appends
 * the line to its date's file through the run's StartedFiles. WriteExternalIndexLine runs these
 * steps for the current race with factor 1000 and takes the date from the first eight digits of
 * the race id.
 */
#include "exports/external_index.h"

#include <stdexcept>

#include "common/keys.h"
#include "common/numtext.h"
#include "common/textlines.h"

namespace konshu {

std::string ExternalIndexLine(std::string_view jvRaceId, const std::vector<IndexHorse>& horses) {
  std::string line(jvRaceId);
  for (const IndexHorse& horse : horses) {
    line += ',';
    line += WholeText(horse.speed);
    line += ',';
    // Example: rank 3 gives "103" and so "03"; rank 12 gives "112" and so "12".
    line += RightChars(WholeText(horse.rank + 100), 2);
  }
  return line;
}

std::optional<std::filesystem::path> ExternalIndexFile(const std::filesystem::path& appFolder,
                                                       std::string_view raceDate) {
  if (raceDate.size() != 8) return std::nullopt;
  for (char c : raceDate)
    if (c < '0' || c > '9') return std::nullopt;
  return appFolder / "SOKUDO" / ("HR" + std::string(raceDate) + ".csv");
}

WriteResult AddExternalIndexLine(const std::filesystem::path& appFolder, StartedFiles& started, std::string_view raceDate,
                          const std::optional<std::string>& line) {
  const auto file = ExternalIndexFile(appFolder, raceDate);
  if (!file) return WriteResult::Failed(EINVAL);
  // A nullopt line appends the empty text, which still starts the file, and so empties it, the
  // first time it is named.
  return started.Append(*file, line ? *line + "\r\n" : std::string());
}

}  // namespace konshu

namespace konshu {

std::vector<IndexHorse> SpeedLineHorses(const PredictionsState& state, float factor) {
  std::vector<IndexHorse> horses;
  for (int h = 1; h <= state.HorseCount; ++h) {
    const size_t i = static_cast<size_t>(h);
    // A horse without a rank entry gets the empty text, which is no number, so the call throws; a
    // horse past the end of TotalIndex gets speed 0.
    const std::optional<int64_t> rank = WholeNumber(i < state.PredictedRank.size() ? state.PredictedRank[i] : "");
    if (!rank) throw std::runtime_error("predicted rank of horse " + std::to_string(h) + " is not a number");
    // The product is a single-precision value before its whole part is taken.
    const float speed = (i < state.TotalIndex.size() ? state.TotalIndex[i] : 0.0f) * factor;
    const std::optional<int64_t> whole = CheckedWholePart(static_cast<double>(speed));
    if (!whole) throw std::runtime_error("the speed of horse " + std::to_string(h) + " is beyond a whole number");
    horses.push_back({*whole, *rank});
  }
  return horses;
}

void WriteExternalIndexLine(PredictionsState& state, const std::filesystem::path& appFolder) {
  const std::string& id = state.CurrentRaceId();
  if (!IsAsciiDigits(id, 16)) throw std::runtime_error("the race id is not 16 digits: " + id);
  const std::string date = id.substr(0, 8);
  std::optional<std::string> line;
  if (state.HorseCount > 0) line = ExternalIndexLine(id, SpeedLineHorses(state, 1000.0f));
  if (!AddExternalIndexLine(appFolder, state.startedFiles, date, line)) {
    // The date came from an id already checked to be 16 digits, so it always names a file and the
    // dereference holds.
    const std::filesystem::path file = *ExternalIndexFile(appFolder, date);
    throw FileWriteError("cannot write", file, state.startedFiles.Result(file).error());
  }
}

}  // namespace konshu
