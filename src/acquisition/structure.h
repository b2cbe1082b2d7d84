#pragma once
// Step ②: the week's race, runner and horse-master records sorted and freed
// of duplicates, the lists of this week's horses and dams, and one file of
// runner records per horse.
//
//   RATHISWEEKN.dat  -> RATHISWEEKNNEW.dat, RATHISWEEKNNEWd.dat
//   SETHISWEEKN.dat  -> (without entries lists) SETHISWEEKNNEW.dat, SETHISWEEKNNEWd.dat
//   UMTHISWEEKN.dat  -> UMTHISWEEKNNEW.dat, KETTONUMTHISWEEKN.dat, HAHAHANNUMTHISWEEKN.dat
//   SETHISWEEKNNEW.dat + KETTONUMTHISWEEKN.dat -> UMAGOTOTHISWEEKN/<pedigree no>.dat
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/layout.h"
#include "common/replacefile.h"
#include "common/reporter.h"
#include "common/step_inputs.h"

namespace konshu {

// The structure window's own texts.
struct StructureWindowTexts {
  std::string caption;      // window caption
  std::string closeButton;  // caption of the button that closes the window
  std::string note;         // the note box before the load step
};
StructureWindowTexts StructureWindowInitialTexts();

// A key of a record: the named fields joined in order, their places looked
// up once.
class KeyMaker {
 public:
  KeyMaker(const Layout& layout, std::initializer_list<std::string_view> names) {
    for (std::string_view n : names) {
      fields_.push_back(layout[n]);
      width_ += fields_.back().width;
    }
  }
  std::string operator()(std::string_view record) const {
    std::string key;
    Into(record, key);
    return key;
  }
  // The key put into `key`, which keeps its memory from one record to the next.
  void Into(std::string_view record, std::string& key) const {
    key.clear();
    key.reserve(static_cast<size_t>(width_));
    for (const Field& f : fields_)
      key.append(record.substr(static_cast<size_t>(f.pos - 1), static_cast<size_t>(f.width)));
  }

 private:
  std::vector<Field> fields_;
  int width_ = 0;
};

// Sorts keys[lo..hi] ascending by byte value and applies every exchange to
// index[lo..hi] as well. The exact partition scheme matters: the order in
// which it leaves equal keys decides which duplicate the merge keeps.
// Both vectors need elements up to hi; element 0 is never touched when lo >= 1.
void QuickSortUp(std::vector<std::string>& keys, std::vector<int64_t>& index, int64_t lo, int64_t hi);

// The record numbers MergeSortedRecords puts out, in order: one per key,
// the one the sort left last of a group of duplicates. `newKeys`, when
// given, receives each distinct key in order.
std::vector<int64_t> MergeOrder(const std::vector<std::string>& keys, const std::vector<int64_t>& index,
                                std::vector<std::string>* newKeys = nullptr);

// One record per key: walks the sorted keys[1..n] with their record numbers
// index[1..n] into `source` (records of `recordLength` bytes back to back)
// and gives the output file's bytes. A new key starts the next output
// record; a repeated key overwrites it, so of a group of duplicates the one
// the sort left last remains. `newKeys`, when given, receives each distinct
// key in order.
std::string MergeSortedRecords(const std::vector<std::string>& keys, const std::vector<int64_t>& index,
                               std::string_view source, int recordLength,
                               std::vector<std::string>* newKeys = nullptr);

// What the per-horse step did.
struct HorseFilesResult {
  bool listMissing = false;                  // KETTONUMTHISWEEKN.dat could not be read: nothing touched
  int64_t horses = 0;                        // per-horse files rebuilt
  std::vector<std::string> badNumbers;       // list entries that are no 10-digit pedigree number
  std::vector<std::string> failedFiles;      // per-horse files that could not be written

  // None for a clean run; otherwise the notes naming what was skipped,
  // for a closing status text.
  Notes SkipNotes() const;
};

// Rebuilds the per-horse file of every horse of `list`, the values of
// KETTONUMTHISWEEKN.dat as the caller read them (none when it is absent:
// then no file is rebuilt), from
// `runners`, the records of SETHISWEEKNNEW.dat as the caller has just
// written them, taken in `order` (record numbers from 1; never read back: a
// file that could not be read would empty every per-horse file). Each file
// is replaced whole through `replacements`, a chain the caller's other
// replacements go through too: a record of the same race and horse number
// takes the place of the first stored one whose make date is not later than
// its own, any other record is added at the end. The windows repaint once
// per runner record.
HorseFilesResult RebuildHorseFiles(Reporter& reporter, FileReplacementChain& replacements,
                                   std::optional<std::vector<std::string>> list, std::string_view runners,
                                   const std::vector<int64_t>& order);

// Replaces `target` whole through `replacements` with the records of
// `source` (records of `recordLength` bytes back to back) numbered in
// `order` (from 1), in that order; a number outside the source stands for a
// blank record. The records stream to the temporary in large pieces, so the
// new file is never held whole. `old` as FileReplacementChain::Open takes
// it: kMayBeRead when `source` maps the target's old file.
WriteResult WriteRecordsInOrder(FileReplacementChain& replacements, const std::filesystem::path& target,
                                std::string_view source, int recordLength, const std::vector<int64_t>& order,
                                OldFile old);

// What the load step leaves behind.
struct StructureResult {
  // The main window's Text4 at the end. Where a week file cannot be worked
  // from (missing, empty, unreadable, a folder, not whole records of its
  // kind ended by CR LF) its notes name it, with why where it could not be
  // read or holds a record of another kind: the step stopped before it
  // wrote anything.
  ClosingText closing;
  std::string note;         // the structure window's own note box at the end
  std::vector<std::string> failedFiles;  // rebuilt files that kept their previous contents
  HorseFilesResult horseFiles;

  // The closing text names a failure.
  bool Failed() const { return closing.Failed(); }
};

// The load step of the structure window: the whole of step ②. Writes the
// factor-weight state into the main window's Label1 and the start and
// closing texts into its Text4. A race, runner or horse-master file that is
// missing, empty, unreadable, a folder or not whole records of its kind
// each ended by CR LF leaves no week to sort: the step then writes nothing,
// and its closing text names the file. Each file is opened and read once.
// The inputs the whole step is built from: the week's race, runner and
// horse-master records, none of which it can do without (absent or empty,
// there is nothing to sort and every file it rebuilds would come out empty).
const InputTable& StructureInputs();

// The words the step's closing text in Text4 starts with.
inline constexpr std::string_view kStructureEndText = "構造体処理終了";

StructureResult RunStructureProcessing(Reporter& reporter);

}  // namespace konshu
