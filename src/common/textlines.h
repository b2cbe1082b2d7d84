#pragma once
// Line files. Lines are written with CR LF; readers accept CR LF and LF.
// Two line forms: the quoted form (comma-separated, text fields in double
// quotes, numbers bare) and the plain form (fields joined by commas).
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/fileresult.h"
#include "common/replacefile.h"

namespace konshu {

// One field of a quoted-form line: text is written in double quotes, a
// number bare.
struct LineField {
  std::string value;
  bool quoted = true;
  static LineField Text(std::string v) { return {std::move(v), true}; }
  static LineField Number(std::string v) { return {std::move(v), false}; }
};

std::string QuotedLine(const std::vector<LineField>& fields);

// A field of a line appended in place: the text is only looked at.
struct LineFieldView {
  std::string_view value;
  bool quoted = true;
  static LineFieldView Text(std::string_view v) { return {v, true}; }
  static LineFieldView Number(std::string_view v) { return {v, false}; }
};
// QuotedLine of the fields and its CR LF, appended to `out`: for the long
// lists whose lines are gathered into one text.
void AppendQuotedLine(std::string& out, std::initializer_list<LineFieldView> fields);
std::string PlainLine(const std::vector<std::string>& fields);

// Splits one line of either form at the commas outside double quotes and
// removes the quotes around a quoted field (its inner blanks stay).
std::vector<std::string> SplitLine(std::string_view line);

// Splits a whole text into lines (CR LF or LF; a last line without an end
// counts; no empty line is made from the final line end).
std::vector<std::string> SplitLines(std::string_view text);

// Values as a sequential reader of comma-separated data takes them: values
// are separated by commas or line ends; a quoted value keeps every byte
// inside its quotes; an unquoted value loses its surrounding blanks.
std::vector<std::string> SplitInputValues(std::string_view text);

// The number of CR and LF bytes at the start of `text` (a run of empty
// lines), and when asked, how many of them are LF; fast on long runs.
size_t LeadingLineEnds(std::string_view text, int64_t* lineFeeds = nullptr);

// The lines of a line file read whole (ReadTextInput), as SplitLines gives
// them; empty unless read whole.
ReadResult ReadLineInput(const std::filesystem::path& path, std::vector<std::string>& lines);

// Reads a file's lines, the last one with or without its line end (as
// ReadWholeFile reads; `lines` is empty unless read whole).
ReadResult ReadLines(const std::filesystem::path& path, std::vector<std::string>& lines);

// Writes whole lines, each followed by CR LF. Truncate starts the file anew
// (CreateNewFile): whatever is there under that name is removed first (so
// the new content never waits for the old one to reach the disk) and the new
// file is never written through a link; Append adds to it, creating it when
// missing. Lines are held and written in large pieces.
class LineWriter {
 public:
  enum class Mode { Truncate, Append };
  LineWriter(const std::filesystem::path& path, Mode mode);
  // Lines appended to `into` in memory, for a caller that writes them out
  // itself.
  explicit LineWriter(std::string& into) : into_(&into) {}
  ~LineWriter();
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;
  bool IsOpen() const { return into_ != nullptr || fd_ >= 0; }
  void WriteLine(std::string_view line);
  // No write has failed so far (lines may still wait in the buffer).
  bool Ok() const { return into_ != nullptr || (fd_ >= 0 && error_ == 0); }
  // Flushes and closes the file: written only when every line reached the
  // file and the close succeeded; failed when it was never open or already
  // closed.
  WriteResult Close();
  // The open, write or close that failed, or written while none did.
  WriteResult result() const { return error_ == 0 ? WriteResult() : WriteResult::Failed(error_); }

 private:
  void Flush();
  int fd_ = -1;
  int error_ = 0;
  std::string held_;
  std::string* into_ = nullptr;
};

// Writes whole lines, each followed by CR LF, in one go, as LineWriter does:
// failed when the file cannot be written, flushed or closed.
WriteResult WriteLineFile(const std::filesystem::path& path, const std::vector<std::string>& lines, LineWriter::Mode mode);

// The lines, each followed by CR LF, in one text.
std::string LinesText(const std::vector<std::string>& lines);

// The lines, each followed by CR LF, as the whole new contents of `path`,
// put in place only once complete (ReplaceFileWhole): on failure the old
// file stays as it was.
WriteResult ReplaceLineFile(const std::filesystem::path& path, const std::vector<std::string>& lines);

}  // namespace konshu
