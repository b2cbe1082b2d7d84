#include "common/step_inputs.h"

#include <stdexcept>
#include <utility>

#include "common/folderlistings.h"
#include "common/layout.h"
#include "common/recordfile.h"

namespace konshu {
namespace {

// Whether every line of a whole text carries `marks`: the first line that
// does not tells how (an empty line carries none).
ReadResult CheckLineMarks(std::string_view text, const RecordMarks& marks) {
  // Each piece passed on keeps its trailing LF, and any CR before it. A last line without an LF
  // runs to the end of the text. Empty text has no pieces and yields the default result.
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find('\n', start);
    const size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (const ReadResult marked = CheckRecordMarks(text.substr(start, next - start), marks); !marked) return marked;
    start = next;
  }
  return {};
}

}  // namespace

StepInput StepInput::Records(std::string file, size_t recordLength, InputNeed need, RecordMarks marks) {
  // A table is made once, at the step's start: a row of records without
  // its kind would hand on whatever the file holds.
  if (marks.kind.empty()) throw std::logic_error("a row of records without its kind: " + file);
  StepInput row(std::move(file), InputReader::kRecords, recordLength, need);
  row.marks = marks;
  return row;
}

// The reason is only checked to be present and non-empty; it is never kept. The row's marks hold
// nothing but text = true, so its records get only the text check.
StepInput StepInput::Records(std::string file, size_t recordLength, InputNeed need, Unmarked why) {
  if (why.why == nullptr || *why.why == '\0') throw std::logic_error("a row of records without marks says why: " + file);
  StepInput row(std::move(file), InputReader::kRecords, recordLength, need);
  row.marks.text = true;
  return row;
}

StepInput StepInput::Lines(std::string file, InputNeed need) {
  return StepInput(std::move(file), InputReader::kLines, 0, need);
}

StepInput StepInput::Lines(std::string file, InputNeed need, RecordMarks marks) {
  if (marks.kind.empty()) throw std::logic_error("a row of lines that are records without their kind: " + file);
  StepInput row(std::move(file), InputReader::kLines, 0, need);
  row.marks = marks;
  return row;
}

StepInput StepInput::Bytes(std::string file, InputNeed need) {
  return StepInput(std::move(file), InputReader::kBytes, 0, need);
}

// The record length is the layout's full size, and the kind is checked at the position of the
// layout's RecordType field.
StepInput LayoutRecords(std::string file, const Layout& layout, std::string_view kind, InputNeed need) {
  return StepInput::Records(std::move(file), static_cast<size_t>(layout.size()), need,
                            RecordMarks{.kindPos = layout["RecordType"].pos, .kind = kind, .keyPos = 1, .key = {}});
}

// A read that was whole can only be a problem for holding nothing (see StopsStep), so it gets the
// empty-input words; any other read gives its own note.
std::string InputProblem::Named() const { return file + (empty() ? "（" + std::string(kEmptyInputReason) + "）" : read.Note()); }

// Worked cases: an absent kMayBeEmpty file stops the step, while an absent kOptional one does not.
// A file that is there but not whole stops every row. A whole file of 0 bytes stops only a
// kRequired row.
bool StopsStep(const StepInput& input, const ReadResult& read, size_t bytes) {
  if (read.absent()) return input.need != InputNeed::kOptional;
  if (!read.whole()) return true;
  return bytes == 0 && input.need == InputNeed::kRequired;
}

InputProblem ProblemOf(const StepInput& input, const ReadResult& read) {
  return InputProblem{input.file, read, input.reader};
}

ReadResult CheckAsDeclared(const StepInput& input, const ReadResult& opened, std::string_view bytes) {
  // A file that could not be opened or read whole keeps that result, so the reader's check only
  // ever sees bytes that were read whole.
  if (!opened.whole()) return opened;
  if (input.reader == InputReader::kRecords) return CheckRecords(bytes, input.recordLength, true, input.marks);
  if (input.reader == InputReader::kLines) {
    const ReadResult text = CheckText(bytes);
    // Marks are checked line by line only after the text check passes, and only for a row made
    // with marks.
    return text && !input.marks.empty() ? CheckLineMarks(bytes, input.marks) : text;
  }
  return opened;
}

std::optional<InputProblem> ProblemOfRead(const StepInput& input, const ReadResult& read, size_t bytes) {
  if (!StopsStep(input, read, bytes)) return std::nullopt;
  return ProblemOf(input, read);
}

DeclaredRead ReadDeclared(const StepInput& input, const std::filesystem::path& folder) {
  DeclaredRead got;
  got.read = ReadWholeFile(ResolveInFolder(folder, input.file), got.bytes);
  got.read = CheckAsDeclared(input, got.read, got.bytes);
  // Clearing on any failed read keeps DeclaredRead's rule that bytes are empty unless read whole,
  // so no step works from a file that failed its check.
  if (!got.read) got.bytes.clear();
  return got;
}

std::vector<InputProblem> ReadInputs(const InputTable& table, const std::filesystem::path& folder,
                                     std::vector<DeclaredRead>& reads) {
  std::vector<InputProblem> problems;
  // Each call empties reads and then gives it exactly one entry per row, so reads[i] always
  // belongs to table[i], whatever problems are found.
  reads.clear();
  reads.reserve(table.size());
  for (const StepInput& input : table) {
    reads.push_back(ReadDeclared(input, folder));
    if (auto problem = ProblemOfRead(input, reads.back().read, reads.back().bytes.size()))
      problems.push_back(std::move(*problem));
  }
  return problems;
}

std::vector<std::string> NamedInputs(const std::vector<InputProblem>& problems) {
  std::vector<std::string> names;
  names.reserve(problems.size());
  for (const InputProblem& p : problems) names.push_back(p.Named());
  return names;
}

}  // namespace konshu
