#pragma once
// The inputs of a step, declared in one table: each file, how it is read and
// whether the step can do without it. What a damaged input does to the step
// follows from its row: the step checks its table before it writes
// anything, and an input the check names stops it, with every file as it
// was.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/fileresult.h"

namespace konshu {

// How a step reads an input.
enum class InputReader : uint8_t {
  kRecords,  // fixed-length records, each ending in CR LF
  kLines,    // lines of text, the last one ended too
  kBytes,    // its bytes as they are
};

// Whether a step can do without an input.
enum class InputNeed : uint8_t {
  kRequired,    // absent or empty, it stops the step
  kMayBeEmpty,  // absent, it stops the step; empty, it holds nothing
  kOptional,    // absent or empty, it holds nothing
};

// A row of records whose layout carries no mark to check: why it has none,
// said where the row is made. Its records are text, checked for a NUL byte.
struct Unmarked {
  const char* why;
};

// One row of a step's table. A row is made by one of its kind's functions:
// a row of records names the marks every record carries (or says why its
// layout has none), so a table cannot hand on records unchecked.
struct StepInput {
  std::string file;  // under the application folder, as the notes name it
  InputReader reader = InputReader::kLines;
  size_t recordLength = 0;  // the record length of kRecords
  InputNeed need = InputNeed::kRequired;
  RecordMarks marks = {};  // what every record of kRecords (or line of kLines) carries; only text for Unmarked

  // Records of `recordLength` bytes, each ending in CR LF and carrying
  // `marks` (at least their kind).
  static StepInput Records(std::string file, size_t recordLength, InputNeed need, RecordMarks marks);
  static StepInput Records(std::string file, size_t recordLength, InputNeed need, Unmarked why);
  // Lines of CP932 text, the last one ended, no NUL byte.
  static StepInput Lines(std::string file, InputNeed need);
  // The same, each line a record as it was delivered (of whatever length)
  // carrying `marks` (at least their kind).
  static StepInput Lines(std::string file, InputNeed need, RecordMarks marks);
  // Bytes as they are.
  static StepInput Bytes(std::string file, InputNeed need);

 private:
  StepInput(std::string f, InputReader r, size_t length, InputNeed n)
      : file(std::move(f)), reader(r), recordLength(length), need(n) {}
};

class Layout;
// A row of records of `layout` whose every record carries `kind` in the
// layout's record-kind bytes (its field "RecordType").
StepInput LayoutRecords(std::string file, const Layout& layout, std::string_view kind, InputNeed need);

using InputTable = std::vector<StepInput>;

// What became of an input the step cannot go on with.
struct InputProblem {
  std::string file;
  ReadResult read;  // not whole, or whole and empty
  InputReader reader = InputReader::kLines;  // how the step reads it

  // Absent, or there and empty: the two a step that needs the input tells
  // alike.
  bool missing() const { return read.absent() || empty(); }
  // Read whole, and so stopping the step for holding nothing.
  bool empty() const { return read.whole(); }
  // "<file>（<why>）".
  std::string Named() const;
};

// The words that say an input is there but empty.
inline constexpr const char* kEmptyInputReason = "ファイルが空です";

// Whether `input` read as `read` (holding `bytes` bytes when whole) stops
// the step, as its need says. An input that is there but not read whole
// stops it whatever its need.
bool StopsStep(const StepInput& input, const ReadResult& read, size_t bytes);

// `input` read as `read`, as a problem (once StopsStep said it stops the
// step).
InputProblem ProblemOf(const StepInput& input, const ReadResult& read);

// An input the step reads itself, once, for its work (mapped whole, say):
// what its reader's check makes of `opened` (what became of opening it) and
// `bytes` (all it holds, when opened). The step's own read stands for the
// table's, so a large input is never read a second time to check it.
ReadResult CheckAsDeclared(const StepInput& input, const ReadResult& opened, std::string_view bytes);

// The problem `input` is to the step, read by the step itself as `read`
// (already checked as its reader checks it) holding `bytes` bytes when
// whole; none when the step goes on with it.
std::optional<InputProblem> ProblemOfRead(const StepInput& input, const ReadResult& read, size_t bytes);

// An input read once, as its row declares, for the step's work: what
// became of it (checked as its reader checks it) and, when read whole, all
// it holds. A step that works from these never opens the input again.
struct DeclaredRead {
  ReadResult read = ReadResult::Absent();
  std::string bytes;  // empty unless read whole
};
DeclaredRead ReadDeclared(const StepInput& input, const std::filesystem::path& folder);

// Each input of `table` under `folder` read once and kept in `reads` (in
// the table's order): those the step cannot go on with, in the table's
// order, each as ProblemOfRead tells it.
std::vector<InputProblem> ReadInputs(const InputTable& table, const std::filesystem::path& folder,
                                     std::vector<DeclaredRead>& reads);

// The problems' names, each "<file>（<why>）".
std::vector<std::string> NamedInputs(const std::vector<InputProblem>& problems);

}  // namespace konshu
