#include "common/weekfiles.h"

#include "common/jvrecords.h"
#include "common/keys.h"
#include "common/paths.h"
#include "common/recordfile.h"
#include "common/textlines.h"

namespace konshu::weekfiles {

std::string HorseFileName(std::string_view pedigreeNo) {
  return std::string(kHorseFolder) + "/" + std::string(pedigreeNo) + ".dat";
}

std::optional<std::string> ForeignHorseFileText(std::string_view pedigreeNo, std::string_view runnerRecord) {
  const std::string owner = ExtractField(runnerRecord, RaceRunnerLayout()["PedigreeNo"]);
  if (owner == pedigreeNo) return std::nullopt;
  // A record of zero bytes or blanks names no horse.
  const std::string whose = IsPedigreeNo(owner) ? "他の馬 " + owner + " の" : "この馬のものでない";
  return HorseFileName(pedigreeNo) + "（" + whose + "レコードがあります）";
}

std::optional<std::vector<std::string>> ReadNumberList(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::string text;
  if (!ReadWholeFile(path, text)) return std::nullopt;
  return SplitInputValues(text);
}

bool SortedFilesNameHorses(const std::filesystem::path& folder) {
  const RecordFile masters(ResolveInFolder(folder, kSortedHorseMasters), kHorseMasterSize, RecordFile::Mode::ReadOnly);
  return masters.Count() > 0;
}

}  // namespace konshu::weekfiles
