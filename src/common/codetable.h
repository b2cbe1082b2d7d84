#pragma once
// The shipped code table JRACODE\CodeTable.csv: rows of 8 text values (code
// kind, code, names), read eight values at a time, and the lookup over it.
// Values stay as the file's CP932 bytes.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/fileresult.h"
#include "common/step_inputs.h"

namespace konshu {

inline constexpr int kCodeTableRows = 501;  // rows 0..500
inline constexpr int kCodeTableColumns = 8;

struct CodeTable {
  // Always kCodeTableRows rows; rows the file does not reach are empty.
  std::vector<std::array<std::string, kCodeTableColumns>> rows =
      std::vector<std::array<std::string, kCodeTableColumns>>(kCodeTableRows);
  // Made by ParseCodeTable: the last row of each code kind and code (the row
  // a lookup takes), so that a lookup need not go through the rows. A table
  // whose rows are filled in by hand has none and is searched row by row;
  // the rows of a parsed table are not changed afterwards.
  std::unordered_map<std::string, int> lastRowOf;
  // The text read was UTF-8 rather than CP932 (LooksLikeUtf8Text): its
  // names come out garbled in file names and sheets, and a job that uses
  // them names the table.
  bool savedAsUtf8 = false;
};

// The code table's name under the application folder, as the notes give it.
inline constexpr const char* kCodeTableFile = "JRACODE/CodeTable.csv";

// The code table as the input of a step that names races and files from
// it: lines, which the step cannot do without (absent or empty, it stops).
inline StepInput CodeTableInput() { return StepInput::Lines(kCodeTableFile, InputNeed::kRequired); }

// Fills a table from the file's text: values as a sequential reader takes
// them (SplitInputValues), eight to a row, starting with row 0. At most 501
// rows are read; a last row with fewer than 8 values keeps what it has.
// A text that looks like UTF-8 is read all the same, and marked.
CodeTable ParseCodeTable(std::string_view text);

// Reads "JRACODE\CodeTable.csv" under the application folder into `table`.
// A file not read whole, or holding a NUL byte (which no CP932 text holds),
// leaves the table empty (every lookup then finds nothing).
ReadResult LoadCodeTable(CodeTable& table);
ReadResult LoadCodeTable(const std::filesystem::path& file, CodeTable& table);

// The text in `column` (0..7) of the last row whose column 0 equals `kind`
// and column 1 equals `code` (exact byte comparison, no trimming); nullopt
// when no row matches or the column is out of range. "Nothing" is kept apart
// from an empty text: a quoted line writes nothing between its commas for it.
std::optional<std::string> LookupCode(const CodeTable& table, std::string_view kind,
                                      std::string_view code, int column);

// LookupCode with nothing read as the empty text.
std::string LookupCodeText(const CodeTable& table, std::string_view kind, std::string_view code,
                           int column);

}  // namespace konshu
