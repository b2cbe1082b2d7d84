#include "acquisition/structure.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "acquisition/main_controls.h"
#include "acquisition/piece_file.h"
#include "common/jvrecords.h"
#include "common/keys.h"
#include "common/layout.h"
#include "common/notes.h"
#include "common/numtext.h"
#include "common/appfolder.h"
#include "common/fileresult.h"
#include "common/folderlistings.h"
#include "common/recordfile.h"
#include "common/replacefile.h"
#include "common/step_inputs.h"
#include "common/textlines.h"
#include "common/weekfiles.h"

namespace konshu {
namespace {

// The rows of StructureInputs().
enum InputRow : size_t { kRacesRow, kRunnersRow, kMastersRow };

// The week's files step ② works from, each checked, as its row of
// StructureInputs() says, before anything is written: a file the step
// cannot work from would leave every file it rebuilds empty or misaligned.
// Each file is opened and read once: the mapping the check reads is the one
// the step works from. The race and horse-master files are let go of once
// their sorts are written; the runner file, read from its sort to the last
// horse file, stays mapped to the end.
class WeekInputs {
 public:
  WeekInputs() {
    const InputTable& table = StructureInputs();
    for (size_t row = 0; row < table.size(); ++row) {
      MappedFile& map = maps_[row];
      map = MappedFile(AppFile(table[row].file));
      const ReadResult read = CheckAsDeclared(table[row], map.result(), map.view());
      if (const std::optional<InputProblem> problem = ProblemOfRead(table[row], read, map.view().size()))
        problems_.push_back(*problem);
    }
  }

  std::string_view races() const { return maps_[kRacesRow].view(); }
  std::string_view runners() const { return maps_[kRunnersRow].view(); }
  std::string_view masters() const { return maps_[kMastersRow].view(); }
  // Lets go of a file the step is done with.
  void Release(InputRow row) { maps_[row] = MappedFile(); }

  // None when every file holds whole records of its kind; otherwise one
  // note per fault, naming the files that have it.
  konshu::Notes Faults() const {
    konshu::Notes notes;
    int rank = 0;
    for (const Fault fault : {Fault::kEmpty, Fault::kCut, Fault::kRecordEnds, Fault::kUnreadable, Fault::kFolder}) {
      const Note kind{.rank = ++rank, .label = std::string(FaultText(fault))};
      for (const InputProblem& problem : problems_)
        if (FaultOf(problem) == fault) notes.Add(kind, fault == Fault::kUnreadable ? problem.Named() : problem.file);
    }
    return notes;
  }

 private:
  enum class Fault { kEmpty, kCut, kRecordEnds, kUnreadable, kFolder };

  static const char* FaultText(Fault fault) {
    switch (fault) {
      case Fault::kEmpty: return "空の週ファイル";
      case Fault::kCut: return "長さがレコードの倍数でない週ファイル";
      case Fault::kRecordEnds: return "レコードの終わりがCR LFでない週ファイル";
      case Fault::kUnreadable: return "読めない週ファイル";
      case Fault::kFolder: return "フォルダになっている週ファイル";
    }
    return "";
  }

  // The notes tell a missing file as an empty one. Records cut or shifted
  // (line ends of LF alone, say) show at their ends. A file that cannot be
  // read, or holds a record of another kind (zero bytes are of none), is
  // named with why.
  static Fault FaultOf(const InputProblem& problem) {
    if (problem.missing()) return Fault::kEmpty;
    if (problem.read.notWhole()) {
      if (problem.read.cut() == ReadResult::Cut::kPartialRecord) return Fault::kCut;
      if (problem.read.cut() == ReadResult::Cut::kRecordEnds) return Fault::kRecordEnds;
      return Fault::kUnreadable;
    }
    return problem.read.error() == EISDIR ? Fault::kFolder : Fault::kUnreadable;
  }

  std::vector<InputProblem> problems_;
  std::array<MappedFile, 3> maps_;  // in the order of InputRow
};

int64_t RecordCount(std::string_view bytes, int recordLength) {
  return static_cast<int64_t>(bytes.size() / static_cast<size_t>(recordLength));
}

std::string_view RecordAt(std::string_view bytes, int recordLength, int64_t n) {
  return bytes.substr(static_cast<size_t>(n - 1) * static_cast<size_t>(recordLength), static_cast<size_t>(recordLength));
}

std::string_view Cut(std::string_view record, Field f) {
  return record.substr(static_cast<size_t>(f.pos - 1), static_cast<size_t>(f.width));
}

// Key and index arrays 0..N for the records of `bytes`: element 0 stays
// empty, element i holds record i's key and the record number i.
void FillKeys(std::string_view bytes, int recordLength, const KeyMaker& makeKey, std::vector<std::string>& keys,
              std::vector<int64_t>& index) {
  const int64_t n = RecordCount(bytes, recordLength);
  keys.assign(static_cast<size_t>(n) + 1, std::string());
  index.assign(static_cast<size_t>(n) + 1, 0);
  for (int64_t i = 1; i <= n; ++i) {
    keys[static_cast<size_t>(i)] = makeKey(RecordAt(bytes, recordLength, i));
    index[static_cast<size_t>(i)] = i;
  }
}

// The same for the records of `bytes` numbered in `numbers` only: element
// i holds the key of record numbers[i - 1] and that number.
void FillKeysOf(std::string_view bytes, int recordLength, const std::vector<int64_t>& numbers,
                const KeyMaker& makeKey, std::vector<std::string>& keys, std::vector<int64_t>& index) {
  keys.assign(numbers.size() + 1, std::string());
  index.assign(numbers.size() + 1, 0);
  for (size_t i = 1; i <= numbers.size(); ++i) {
    keys[i] = makeKey(RecordAt(bytes, recordLength, numbers[i - 1]));
    index[i] = numbers[i - 1];
  }
}

void SortKeys(std::vector<std::string>& keys, std::vector<int64_t>& index) {
  const int64_t n = static_cast<int64_t>(keys.size()) - 1;
  if (n >= 1) QuickSortUp(keys, index, 1, n);
}

// What the step writes goes through one chain of replacements: each old
// file taken out is written over as the next file's new one, so the step
// frees the space of about one old file, not of every file it replaces.
// The names of the files that could not be written are kept beside it.
struct Outputs {
  FileReplacementChain replacements;
  std::vector<std::string> failed;
};

// Notes a file that could not be written by its name, with the system's
// reason (`error`, of the step that failed).
void NoteFailed(Outputs& out, std::string_view name, int error) {
  out.failed.push_back(std::string(name) + FailureNote(error));
}

// Replaces a rebuilt file whole; a failure is noted by the file's name and
// leaves the previous file as it was. Nothing reads its old contents.
void WriteOutput(Outputs& out, std::string_view name, std::string_view bytes) {
  const std::filesystem::path target = AppFile(name);
  if (const WriteResult written = out.replacements.Replace(target, bytes, OldFile::kFree); !written)
    NoteFailed(out, name, written.error());
}

// Replaces the rebuilt files `names` whole, one after another, each with the
// records of `source` numbered in `order`, in that order (a number outside
// the source stands for a blank record). The records stream to the files'
// temporaries in large pieces; a failure is noted by the file's name and
// leaves the previous file as it was. `old` says whether the old files may
// be written over: not when one of them is `source` itself, still read.
void WriteInOrder(Outputs& out, std::initializer_list<std::string_view> names, std::string_view source,
                  int recordLength, const std::vector<int64_t>& order, OldFile old) {
  for (std::string_view name : names) {
    if (const WriteResult put = WriteRecordsInOrder(out.replacements, AppFile(name), source, recordLength, order, old);
        !put)
      NoteFailed(out, name, put.error());
  }
}

// A list file of quoted ten-character values, one a line.
void WriteList(Outputs& out, std::string_view name, const std::vector<std::string>& values) {
  std::string text;
  text.reserve(values.size() * 14);
  for (const std::string& v : values) {
    text += QuotedLine({LineField::Text(v)});
    text += "\r\n";
  }
  WriteOutput(out, name, text);
}

void ShowFactorWeightState(Reporter& reporter) {
  const std::filesystem::path kyosoba = AppFile("OPTION1N/KYOSOBA.dat");
  std::error_code ec;
  const bool present = std::filesystem::is_regular_file(kyosoba, ec);
  const auto modified = present ? std::filesystem::last_write_time(kyosoba, ec) : std::filesystem::file_time_type();
  if (present && !ec) {
    reporter.Colour("Label1", kWeightsPresentColour);
    reporter.Status("Label1", "予想因子ウエイトは展開されています。作成日は " + LocalDateTimeText(modified) +
                                  " です。これより新しい日付の予想因子ウエイトがあれば展開して上書きして下さい。"
                                  "無ければそのまま続行して下さい。");
  } else {
    // The self-extracting package of the factor weights is not started from
    // here; the message tells the user what to do and the job goes on.
    reporter.Message(AppFolder::Get() +
                     "に参照場所(展開フォルダ）に合わせてOKをクリックして初回予想因子パラメータをセットして下さい。");
  }
}

void SortRaces(Outputs& out, std::string_view races) {
  const Layout& ra = RaceDetailLayout();
  const int len = ra.size();
  KeyMaker key(ra, {"RaceId.Year", "RaceId.MonthDay", "DataKind", "RaceId.VenueCode", "RaceId.RaceNo"});
  std::vector<std::string> keys;
  std::vector<int64_t> index;
  FillKeys(races, len, key, keys, index);
  SortKeys(keys, index);
  WriteInOrder(out, {weekfiles::kSortedRaces, weekfiles::kSortedRacesCopy}, races, len, MergeOrder(keys, index),
               OldFile::kFree);
}

// The sorted runner records: record numbers into `runners`, the week's
// runner file as it was read.
std::vector<int64_t> SortRunners(Outputs& out, std::string_view runners) {
  const Layout& se = RaceRunnerLayout();
  const int len = se.size();
  const Field kind = se["DataKind"];

  // The entries lists leave the week's runner file for good; the file is
  // replaced whole, so it is never half written.
  std::vector<int64_t> kept;
  kept.reserve(static_cast<size_t>(RecordCount(runners, len)));
  for (int64_t i = 1, n = RecordCount(runners, len); i <= n; ++i) {
    if (Cut(RecordAt(runners, len, i), kind) != "1") kept.push_back(i);
  }
  RemoveFileQuietly(AppFile(weekfiles::kScratch));  // whatever another step left there
  if (runners.size() != kept.size() * static_cast<size_t>(len)) {  // else nothing to take out: the file stays
    // Its old file is the one `runners` maps: never written over.
    WriteInOrder(out, {weekfiles::kRunners}, runners, len, kept, OldFile::kMayBeRead);
  }

  KeyMaker key(se, {"RaceId.Year", "RaceId.MonthDay", "DataKind", "RaceId.VenueCode", "RaceId.RaceNo", "Umaban",
                    "PedigreeNo"});
  std::vector<std::string> keys;
  std::vector<int64_t> index;
  FillKeysOf(runners, len, kept, key, keys, index);
  kept = std::vector<int64_t>();
  SortKeys(keys, index);
  std::vector<int64_t> order = MergeOrder(keys, index);
  WriteInOrder(out, {weekfiles::kSortedRunners, weekfiles::kSortedRunnersCopy}, runners, len, order, OldFile::kFree);
  return order;
}

// Returns the number of horse-master records.
int64_t SortMasters(Outputs& out, std::string_view bytes) {
  const Layout& um = HorseMasterLayout();
  const int len = um.size();

  std::vector<std::string> keys;
  std::vector<int64_t> index;
  FillKeys(bytes, len, KeyMaker(um, {"PedigreeNo"}), keys, index);
  std::vector<std::string> dams;
  std::vector<int64_t> damIndex;
  FillKeys(bytes, len, KeyMaker(um, {"Pedigree[1].BreedingNo"}), dams, damIndex);

  SortKeys(keys, index);
  std::vector<std::string> horses;
  const std::vector<int64_t> order = MergeOrder(keys, index, &horses);
  WriteList(out, weekfiles::kPedigreeList, horses);
  WriteInOrder(out, {weekfiles::kSortedHorseMasters}, bytes, len, order, OldFile::kFree);

  SortKeys(dams, damIndex);
  std::vector<std::string> damList;
  for (size_t p = 1; p < dams.size(); ++p) {
    if (p == 1 || dams[p] != dams[p - 1]) damList.push_back(dams[p]);
  }
  WriteList(out, weekfiles::kDamList, damList);
  return RecordCount(bytes, len);
}

// The per-horse key of a runner record: make date (8), then the race and
// horse part (22): year, month-day, race number, horse number, pedigree number.
// The make date is read as a whole number; one that is none compares with
// nothing, so such a record never takes another's place nor loses its own.
struct HorseKey {
  std::optional<int64_t> madeOn;
  std::string raceAndHorse;

  // A stored record `this` that a later record `k` of the same race and
  // horse replaces: its make date is not later than k's.
  bool GivesWayTo(const HorseKey& k) const {
    return raceAndHorse == k.raceAndHorse && madeOn && k.madeOn && *madeOn <= *k.madeOn;
  }
};

class HorseKeyMaker {
 public:
  HorseKeyMaker()
      : date_(RaceRunnerLayout()["CreatedDate"]),
        rest_(RaceRunnerLayout(), {"RaceId.Year", "RaceId.MonthDay", "RaceId.RaceNo", "Umaban", "PedigreeNo"}) {}
  HorseKey operator()(std::string_view record) const {
    return {WholeNumber(Cut(record, date_)), rest_(record)};
  }

 private:
  Field date_;
  KeyMaker rest_;
};

struct HorseFile {
  std::string number;
  std::vector<HorseKey> keys;
  std::vector<std::string_view> records;  // into the runner records, which outlive it
};

}  // namespace

StructureWindowTexts StructureWindowInitialTexts() {
  return {"Ver.2024.8.12A　構造体", "構造体処理終了", "Text1"};
}

void QuickSortUp(std::vector<std::string>& keys, std::vector<int64_t>& index, int64_t lo, int64_t hi) {
  // The two halves left by a partition are disjoint, so sorting the smaller
  // one first (by recursion) and the larger one in this loop gives exactly
  // the arrangement of sorting the left half first, with a stack depth that
  // stays logarithmic.
  while (lo < hi) {
    const std::string pivot = keys[static_cast<size_t>((lo + hi) / 2)];
    int64_t i = lo;
    int64_t j = hi;
    for (;;) {
      while (keys[static_cast<size_t>(i)] < pivot) ++i;
      while (keys[static_cast<size_t>(j)] > pivot) --j;
      if (i >= j) break;
      std::swap(keys[static_cast<size_t>(i)], keys[static_cast<size_t>(j)]);
      std::swap(index[static_cast<size_t>(i)], index[static_cast<size_t>(j)]);
      ++i;
      --j;
    }
    const int64_t leftLo = lo, leftHi = i - 1;
    const int64_t rightLo = j + 1, rightHi = hi;
    const bool sortLeft = lo < i - 1;
    const bool sortRight = hi > j + 1;
    if (sortLeft && sortRight) {
      if (leftHi - leftLo < rightHi - rightLo) {
        QuickSortUp(keys, index, leftLo, leftHi);
        lo = rightLo;
        hi = rightHi;
      } else {
        QuickSortUp(keys, index, rightLo, rightHi);
        lo = leftLo;
        hi = leftHi;
      }
    } else if (sortLeft) {
      lo = leftLo;
      hi = leftHi;
    } else if (sortRight) {
      lo = rightLo;
      hi = rightHi;
    } else {
      return;
    }
  }
}

std::vector<int64_t> MergeOrder(const std::vector<std::string>& keys, const std::vector<int64_t>& index,
                                std::vector<std::string>* newKeys) {
  std::vector<int64_t> order;
  const size_t n = std::min(keys.size(), index.size());
  order.reserve(n > 0 ? n - 1 : 0);
  for (size_t p = 1; p < n; ++p) {
    const bool isNew = p == 1 || keys[p] != keys[p - 1];
    if (isNew) {
      if (newKeys) newKeys->push_back(keys[p]);
      order.push_back(index[p]);
    } else {
      order.back() = index[p];
    }
  }
  return order;
}

std::string MergeSortedRecords(const std::vector<std::string>& keys, const std::vector<int64_t>& index,
                               std::string_view source, int recordLength, std::vector<std::string>* newKeys) {
  const std::vector<int64_t> order = MergeOrder(keys, index, newKeys);
  const int64_t sourceCount = RecordCount(source, recordLength);
  const std::string blank(static_cast<size_t>(recordLength), ' ');
  std::string out;
  out.reserve(order.size() * blank.size());
  for (const int64_t x : order) out.append(x >= 1 && x <= sourceCount ? RecordAt(source, recordLength, x) : blank);
  return out;
}

Notes HorseFilesResult::SkipNotes() const {
  Notes notes;
  if (listMissing) notes.Add(Note{.rank = 100, .label = std::string(weekfiles::kPedigreeList) + "が読めないため個別ファイルは作成していません"});
  const Note bad{.rank = 101, .label = "血統登録番号が10桁の数字でない", .counter = " 件を飛ばしました", .quoted = true};
  for (const std::string& n : badNumbers) notes.Add(bad, n);
  const Note failed{.rank = 102, .label = "書き込めなかった個別ファイル", .counter = " 件"};
  for (const std::string& f : failedFiles) notes.Add(failed, f);
  return notes;
}

namespace {

// The per-horse step over the sorted runner records: the records of
// `runners` numbered in `order`, in that order (a number outside them
// stands for a blank record). The horse files are replaced through
// `replacements`.
HorseFilesResult RebuildHorseFilesFrom(Reporter& reporter, std::optional<std::vector<std::string>> list,
                                       std::string_view runners, const std::vector<int64_t>& order,
                                       FileReplacementChain& replacements) {
  HorseFilesResult result;
  if (!list) {
    result.listMissing = true;
    return result;
  }

  // The horses of the list; a number is a file name only in its exact form.
  std::vector<HorseFile> horses;
  std::unordered_map<std::string, size_t> byNumber;
  for (std::string& entry : *list) {
    if (!IsPedigreeNo(entry)) {
      result.badNumbers.push_back(entry);
      continue;
    }
    if (byNumber.count(entry)) continue;  // the same file: the same records again change nothing
    byNumber.emplace(entry, horses.size());
    horses.push_back({std::move(entry), {}, {}});
  }

  const Layout& se = RaceRunnerLayout();
  const int len = se.size();
  const Field pedigree = se["PedigreeNo"];
  const HorseKeyMaker makeKey;
  const int64_t count = RecordCount(runners, len);
  const std::string blank(static_cast<size_t>(len), ' ');
  for (const int64_t x : order) {
    const std::string_view r = x >= 1 && x <= count ? RecordAt(runners, len, x) : std::string_view(blank);
    reporter.Pump();
    auto it = byNumber.find(std::string(Cut(r, pedigree)));
    if (it == byNumber.end()) continue;
    HorseFile& horse = horses[it->second];
    HorseKey k = makeKey(r);
    size_t t = 0;
    for (; t < horse.keys.size(); ++t) {
      if (horse.keys[t].GivesWayTo(k)) break;
    }
    if (t < horse.keys.size()) {
      horse.records[t] = r;
      horse.keys[t] = std::move(k);
    } else {
      horse.records.push_back(r);
      horse.keys.push_back(std::move(k));
    }
  }

  std::error_code ec;
  const std::filesystem::path folder = AppFile(weekfiles::kHorseFolder);
  std::filesystem::create_directories(folder, ec);
  // One listing of the folder: a new horse's name looked up on its own would
  // list the growing folder once per horse.
  const FolderIndex existing(folder);
  std::string bytes;
  for (const HorseFile& horse : horses) {
    const std::string name = weekfiles::HorseFileName(horse.number);
    const std::filesystem::path path = existing.Resolve(horse.number + ".dat");
    bytes.clear();
    for (const std::string_view r : horse.records) bytes.append(r);
    if (const WriteResult written = replacements.Replace(path, bytes, OldFile::kFree)) {
      ++result.horses;
    } else {
      result.failedFiles.push_back(name + written.Note());
    }
  }
  return result;
}

}  // namespace

HorseFilesResult RebuildHorseFiles(Reporter& reporter, FileReplacementChain& replacements,
                                   std::optional<std::vector<std::string>> list, std::string_view runners,
                                   const std::vector<int64_t>& order) {
  return RebuildHorseFilesFrom(reporter, std::move(list), runners, order, replacements);
}

WriteResult WriteRecordsInOrder(FileReplacementChain& replacements, const std::filesystem::path& target,
                                std::string_view source, int recordLength, const std::vector<int64_t>& order,
                                OldFile old) {
  const int fd = replacements.Open(target, order.size() * static_cast<uint64_t>(recordLength), old);
  if (fd < 0) return replacements.result();  // why the temporary could not be made
  const int64_t count = RecordCount(source, recordLength);
  const std::string blank(static_cast<size_t>(recordLength), ' ');
  PieceFile file(fd);
  for (const int64_t x : order) file.Append(x >= 1 && x <= count ? RecordAt(source, recordLength, x) : blank);
  return replacements.Put(target, file.Close());
}

const InputTable& StructureInputs() {
  // In the order of InputRow.
  static const InputTable table = {
      LayoutRecords(weekfiles::kRaces, RaceDetailLayout(), "RA", InputNeed::kRequired),
      LayoutRecords(weekfiles::kRunners, RaceRunnerLayout(), "SE", InputNeed::kRequired),
      LayoutRecords(weekfiles::kHorseMasters, HorseMasterLayout(), "UM", InputNeed::kRequired),
  };
  return table;
}

StructureResult RunStructureProcessing(Reporter& reporter) {
  StructureResult result;
  ShowFactorWeightState(reporter);
  reporter.Status("Text4", "構造体処理を開始しました。しばらくお待ちください。。。。。。。");
  reporter.Pump();
  result.note = "中止処理を選択した場合、中止処理終了が出ますので暫くお待ち下さい。";

  // A week file the step cannot work from leaves the previous files as they are.
  WeekInputs inputs;
  result.closing = ClosingText{std::string(kStructureEndText), inputs.Faults()};
  if (!result.closing.notes.empty()) {
    result.closing.notes.Add(Note{.rank = 50, .label = "構造体処理をせずファイルは前回のままです"});
    reporter.Closing("Text4", result.closing);
    return result;
  }

  Outputs out;
  SortRaces(out, inputs.races());
  inputs.Release(kRacesRow);
  const std::vector<int64_t> runnerOrder = SortRunners(out, inputs.runners());
  const int64_t masters = SortMasters(out, inputs.masters());
  inputs.Release(kMastersRow);
  // The per-horse step reads the sorted runner records; they are at hand.
  // The list is the one just written.
  result.horseFiles = RebuildHorseFilesFrom(reporter, weekfiles::ReadNumberList(AppFile(weekfiles::kPedigreeList)),
                                            inputs.runners(), runnerOrder, out.replacements);
  out.replacements.Finish();
  const std::vector<std::string>& failed = out.failed;

  result.closing.text = std::string(kStructureEndText) + " " + BlankSignedText(masters);
  const Note failedFiles{.rank = 60, .label = "書き込めなかったファイル"};
  for (const std::string& f : failed) result.closing.notes.Add(failedFiles, f);
  result.failedFiles = failed;
  result.closing.notes.Take(result.horseFiles.SkipNotes());
  reporter.Closing("Text4", result.closing);
  return result;
}

}  // namespace konshu
