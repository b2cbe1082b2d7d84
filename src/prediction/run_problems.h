#pragma once
// What a prediction run passed over or could not write: the notes of its
// closing text, each filed under its kind below. The run failed exactly
// when it holds a note. A new kind of note is one more Note below, with a
// rank that places it among the others, filed with problems.notes.Add.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/fileresult.h"
#include "common/notes.h"
#include "prediction/started_files.h"

namespace konshu {

// The kinds of note of a run, in the order the closing text shows them.
// Items are UTF-8; file names are relative to the application folder.
namespace run_notes {
// Race keys that are not 12 digits (their races are not listed).
inline const Note kSkippedRaceKeys{.rank = 10, .label = "レースキーが12桁の数字でないため飛ばしたレース", .shown = kAllItems};
// Race keys of payout records after the first of their race, one per
// record: passed over, the race listed and ranked once at its first.
inline const Note kRepeatedPayouts{.rank = 20, .label = "同じレースの払戻レコードが前にあるため飛ばした払戻レコード", .counter = "件"};
// "<RaceKey>/<horse number>/<pedigree number>" of runners not written.
inline const Note kUnwrittenRunners{.rank = 30,
                                    .label = "馬番が1～18でないか血統登録番号が10桁の数字でないため書かなかった出走馬",
                                    .counter = "頭",
                                    .shown = kAllItems};
// Files that could not be written, each with the reason.
inline const Note kFailedFiles{.rank = 40, .label = "書けないファイル", .shown = kAllItems};
// Writers abandoned on an error: "<RaceKey>/<writer>（<what went wrong>）",
// or the writer alone where it stopped at a file named among the files.
inline const Note kFailedWriters{.rank = 50, .label = "エラーで途中までになった書き出し", .shown = kAllItems};
// A race or runner list that is missing or empty.
inline const Note kEmptyWeekFiles{.rank = 60, .label = "空の週ファイル"};
// Week lists whose length is not a whole number of records.
inline const Note kCutWeekFiles{.rank = 70, .label = "長さがレコードの倍数でない週ファイル"};
// Inputs that could not be read for another reason than their absence,
// each "<name>（<reason>）".
inline const Note kUnreadFiles = UnreadFilesNote(80);
// "<RaceKey>" of listed races that got no runner.
inline const Note kRacesWithoutRunners{.rank = 90, .label = "出走馬のないレース", .counter = "レース"};
// "<RaceKey>/<horse number>": extended-structure file missing, cut, or
// holding values that are no numbers.
inline const Note kRunnersWithoutPast{.rank = 100,
                                      .label = "拡張構造ファイルがないか壊れているため指数0で最下位にした出走馬",
                                      .counter = "頭"};
// Racecourse codes the code table gives no name for.
inline const Note kUnnamedCourses{.rank = 110, .label = "コード表に競馬場名のない競馬場コード"};
// A code table read that was saved as UTF-8, not CP932.
inline const Note kUtf8CodeTables{.rank = 120, .label = "CP932でなくUTF-8で保存されたため名前が化けるコード表"};
// Why the run lists no race although its week list holds records.
inline const Note kNoRaceListed{.rank = 130, .label = "予想するレースがありません", .shown = kAllItems};
// Files of cancelled races made by an earlier run that could not be removed.
inline const Note kUnremovedFiles{.rank = 140, .label = "消せなかった中止レースのファイル", .shown = kAllItems};
// "<RaceKey>" of the race the run stopped at, for an input of that race the
// system could not read (an extended-structure file without a descriptor
// left, say): no file of that race or a later one is written, and the files
// gathered over the races stay as they were; the earlier races' own files
// are written.
inline const Note kStoppedAtRace{.rank = 145, .label = "読めないファイルのため予想を止めたレース"};
// The run stopped before it wrote anything: its inputs leave nothing to
// compute, and the previous run's files stay as they are.
inline const Note kStoppedBeforeWriting{.rank = 150, .label = "ファイルは何も書いていません"};
}  // namespace run_notes

struct RunProblems {
  Notes notes;
  // An input the run cannot do without could not be read, or one could not
  // be opened for want of file descriptors: a run that finds this before it
  // writes stops there (the input is noted among the unread files).
  bool unreadInputStops = false;

  bool Empty() const { return notes.empty(); }
  std::vector<std::string> Items(const Note& kind) const { return notes.Items(kind); }
};

// Notes `name` (a file's name relative to the application folder, CP932,
// with the reason it was not written) among the files that could not be
// written, once.
void NoteFailedFile(RunProblems& problems, std::string_view name);

// Notes the input `name` (UTF-8) read through the shared reader: one not
// read whole is noted with why (a folder as a folder, a cut file as cut);
// an absent one only when `needed` (the run computes nothing without it,
// and then stops). One that could not be opened for want of descriptors
// stops the run as well.
void NoteUnreadInput(RunProblems& problems, std::string_view name, const ReadResult& read, bool needed = false);

// Replaces the file `path` whole with `bytes`; on failure the old file stays,
// `name` is noted and the result is false.
bool WriteRunFile(const std::filesystem::path& path, std::string_view bytes, std::string_view name,
                  RunProblems& problems);
// Appends `bytes` to the new contents of the file `path` gathered in
// `started`, noting `name` on failure.
void AppendRunFile(StartedFiles& started, const std::filesystem::path& path, std::string_view bytes,
                   std::string_view name, RunProblems& problems);

}  // namespace konshu
