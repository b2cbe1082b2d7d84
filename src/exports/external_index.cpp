#include "exports/external_index.h"

#include "common/numtext.h"
#include "common/textlines.h"

namespace konshu {

std::string ExternalIndexLine(std::string_view jvRaceId, const std::vector<IndexHorse>& horses) {
  std::string line(jvRaceId);
  for (const IndexHorse& horse : horses) {
    line += ',';
    line += WholeText(horse.speed);
    line += ',';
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

bool AddExternalIndexLine(const std::filesystem::path& appFolder, StartedFiles& started, std::string_view raceDate,
                          const std::optional<std::string>& line) {
  const auto file = ExternalIndexFile(appFolder, raceDate);
  if (!file) return false;
  const auto mode = started.Start(*file) ? LineWriter::Mode::Truncate : LineWriter::Mode::Append;
  std::vector<std::string> lines;
  if (line) lines.push_back(*line);
  return WriteLineFile(*file, lines, mode);
}

}  // namespace konshu
