#include "common/weekfiles.h"

#include "common/jvrecords.h"
#include "common/keys.h"
#include "common/folderlistings.h"
#include "common/recordfile.h"
#include "common/textlines.h"

namespace konshu::weekfiles {

std::string HorseFileName(std::string_view pedigreeNo) {
  return std::string(kHorseFolder) + "/" + std::string(pedigreeNo) + ".dat";
}

RecordMarks HorseFileMarks(std::string_view pedigreeNo) {
  static const int kind = RaceRunnerLayout()["RecordType"].pos;
  static const int at = RaceRunnerLayout()["PedigreeNo"].pos;
  return RecordMarks{.kindPos = kind, .kind = "SE", .keyPos = at, .key = pedigreeNo};
}

std::optional<std::string> ForeignHorseFileText(std::string_view pedigreeNo, std::string_view runnerRecord) {
  // The horse's own record, the usual case, is told without a copy.
  const ReadResult marks = CheckRecordMarks(runnerRecord, HorseFileMarks(pedigreeNo));
  if (marks) return std::nullopt;
  const std::string owner = ExtractField(runnerRecord, RaceRunnerLayout()["PedigreeNo"]);
  // The horse's number in a record of another kind: a runner record is what
  // the file holds.
  if (owner == pedigreeNo) return HorseFileName(pedigreeNo) + marks.Note();
  // A record of zero bytes or blanks names no horse.
  const std::string whose = IsPedigreeNo(owner) ? "他の馬 " + owner + " の" : "この馬のものでない";
  return HorseFileName(pedigreeNo) + "（" + whose + "レコードがあります）";
}

std::optional<std::vector<std::string>> ReadNumberList(const std::filesystem::path& path) {
  std::vector<std::string> values;
  if (!ReadNumberListInput(path, values)) return std::nullopt;
  return values;
}

ReadResult ReadNumberListInput(const std::filesystem::path& path, std::vector<std::string>& values) {
  values.clear();
  std::string text;
  const ReadResult read = ReadTextInput(path, text);
  if (read) values = SplitInputValues(text);
  return read;
}

bool SortedFilesNameHorses(const std::filesystem::path& folder) {
  const RecordFile masters(ResolveInFolder(folder, kSortedHorseMasters), kHorseMasterSize, RecordFile::Mode::ReadOnly);
  return masters.Count() > 0;
}

}  // namespace konshu::weekfiles
