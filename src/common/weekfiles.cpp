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

namespace {

// Why `runnerRecord` of the file of `pedigreeNo` is not the horse's own;
// nullopt when it is.
std::optional<std::string> ForeignRecordNote(std::string_view pedigreeNo, std::string_view runnerRecord) {
  // The horse's own record, the usual case, is told without a copy.
  const ReadResult marks = CheckRecordMarks(runnerRecord, HorseFileMarks(pedigreeNo));
  if (marks) return std::nullopt;
  const std::string owner = ExtractField(runnerRecord, RaceRunnerLayout()["PedigreeNo"]);
  // The horse's number in a record of another kind: a runner record is what
  // the file holds.
  if (owner == pedigreeNo) return marks.Note();
  // A record of zero bytes or blanks names no horse.
  const std::string whose = IsPedigreeNo(owner) ? "他の馬 " + owner + " の" : "この馬のものでない";
  return "（" + whose + "レコードがあります）";
}

}  // namespace

std::optional<std::string> HorseFileProblem(std::string_view pedigreeNo, std::string_view bytes) {
  const size_t length = static_cast<size_t>(RaceRunnerLayout().size());
  const ReadResult whole = CheckRecords(bytes, length, true, HorseFileMarks(pedigreeNo));
  if (whole) return std::nullopt;
  if (whole.cut() == ReadResult::Cut::kRecordKind || whole.cut() == ReadResult::Cut::kRecordOwner) {
    // The first record that is not the horse's own says whose it is.
    for (size_t at = 0; at + length <= bytes.size(); at += length)
      if (std::optional<std::string> foreign = ForeignRecordNote(pedigreeNo, bytes.substr(at, length))) return foreign;
  }
  return whole.Note();
}

std::optional<std::vector<std::string>> ReadNumberList(const std::filesystem::path& path) {
  std::string text;
  if (!ReadTextInput(path, text)) return std::nullopt;
  return NumberListValues(text);
}

std::vector<std::string> NumberListValues(std::string_view text) {
  std::vector<std::string> values;
  // Line by line, so that a line without a value is seen.
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const size_t length = values.size();
    for (std::string& v : SplitInputValues(line)) values.push_back(std::move(v));
    if (values.size() == length) values.emplace_back();  // a line without a value
  }
  return values;
}

bool SortedFilesNameHorses(const std::filesystem::path& folder) {
  const RecordFile masters(ResolveInFolder(folder, kSortedHorseMasters), kHorseMasterSize, RecordFile::Mode::ReadOnly);
  return masters.Count() > 0;
}

}  // namespace konshu::weekfiles
