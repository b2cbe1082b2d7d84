/*
 * Builds a CodeTable from the file's values eight at a time and indexes the last row of each kind
 * and code. LookupCode can then go straight to that row. It falls back to scanning the rows
 * backwards when there is no index, or when the index points at a row that does not match.
 */
#include "common/codetable.h"

#include "common/codec.h"
#include "common/appfolder.h"
#include "common/recordfile.h"
#include "common/textlines.h"

namespace konshu {
namespace {

// The key of a code kind and code in CodeTable::lastRowOf.
std::string RowKey(std::string_view kind, std::string_view code) {
  std::string key(kind);
  // The NUL between the parts keeps kind "AB" with code "C" apart from kind "A" with code "BC".
  key += '\0';
  key += code;
  return key;
}

}  // namespace

CodeTable ParseCodeTable(std::string_view text) {
  CodeTable table;
  table.savedAsUtf8 = LooksLikeUtf8Text(text);
  const std::vector<std::string> values = SplitInputValues(text);
  size_t v = 0;
  for (int row = 0; row < kCodeTableRows && v < values.size(); ++row) {
    for (int col = 0; col < kCodeTableColumns && v < values.size(); ++col) {
      table.rows[row][col] = values[v++];
    }
  }
  // Later rows overwrite earlier ones, so each key ends on its last row. All 501 rows are indexed,
  // empty ones included, so a parsed table's index is never empty.
  for (int row = 0; row < kCodeTableRows; ++row)
    table.lastRowOf[RowKey(table.rows[static_cast<size_t>(row)][0], table.rows[static_cast<size_t>(row)][1])] = row;
  return table;
}

ReadResult LoadCodeTable(const std::filesystem::path& file, CodeTable& table) {
  std::string bytes;
  ReadResult read = ReadWholeFile(file, bytes);
  // A file holding a NUL byte counts as unread, and leaves the table empty like any failed read.
  if (read) read = CheckNoNulByte(bytes);
  table = read ? ParseCodeTable(bytes) : CodeTable{};
  return read;
}

ReadResult LoadCodeTable(CodeTable& table) { return LoadCodeTable(AppFile(kCodeTableFile), table); }

std::optional<std::string> LookupCode(const CodeTable& table, std::string_view kind,
                                      std::string_view code, int column) {
  if (column < 0 || column >= kCodeTableColumns) return std::nullopt;
  if (!table.lastRowOf.empty()) {
    const auto it = table.lastRowOf.find(RowKey(kind, code));
    if (it == table.lastRowOf.end()) return std::nullopt;
    const auto& row = table.rows[static_cast<size_t>(it->second)];
    if (row[0] == kind && row[1] == code) return row[static_cast<size_t>(column)];
    // A key with a NUL of its own that met another: the rows tell.
  }
  // Reached for a hand-filled table or for a key with its own NUL that matched another row in the
  // index.
  for (auto row = table.rows.rbegin(); row != table.rows.rend(); ++row)  // the last match counts
    if ((*row)[0] == kind && (*row)[1] == code) return (*row)[static_cast<size_t>(column)];
  return std::nullopt;
}

std::string LookupCodeText(const CodeTable& table, std::string_view kind, std::string_view code,
                           int column) {
  return LookupCode(table, kind, code, column).value_or(std::string());
}

}  // namespace konshu
