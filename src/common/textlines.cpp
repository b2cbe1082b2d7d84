/*
 * Joins and splits comma-separated text lines, reads text files into lines, and writes lines
 * ending in CR LF. LineWriter holds lines in memory, writes them in one call once 64 KiB wait, and
 * keeps the first error it meets for Close to report. WriteLineFile drives a LineWriter over a
 * whole list. ReplaceLineFile instead builds the full text with LinesText and hands it to
 * ReplaceFileWhole. LeadingLineEnds measures a run of CR and LF bytes eight at a time, using
 * ZeroBytes.
 */
#include "common/textlines.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "common/recordfile.h"
#include "common/replacefile.h"

namespace konshu {

namespace {

// Fields are joined by commas. A quoted field's value is put between double quotes exactly as it
// stands.
template <typename Fields>
void AppendFields(std::string& out, const Fields& fields) {
  bool first = true;
  for (const auto& field : fields) {
    if (!first) out += ',';
    first = false;
    if (field.quoted) {
      out += '"';
      out += field.value;
      out += '"';
    } else {
      out += field.value;
    }
  }
}

}  // namespace

std::string QuotedLine(const std::vector<LineField>& fields) {
  std::string out;
  AppendFields(out, fields);
  return out;
}

void AppendQuotedLine(std::string& out, std::initializer_list<LineFieldView> fields) {
  AppendFields(out, fields);
  out += "\r\n";
}

std::string PlainLine(const std::vector<std::string>& fields) {
  std::string out;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) out += ',';
    out += fields[i];
  }
  return out;
}

// Every double quote is dropped; it only switches whether a comma splits. CR and LF are dropped
// wherever they stand. Example: a,"b,c",d gives a, then b,c, then d. The last field is always
// pushed, so an empty line gives one empty field.
std::vector<std::string> SplitLine(std::string_view line) {
  std::vector<std::string> out;
  std::string cur;
  bool inQuotes = false;
  for (char c : line) {
    if (c == '"') {
      inQuotes = !inQuotes;
    } else if (c == ',' && !inQuotes) {
      out.push_back(std::move(cur));
      cur.clear();
    } else if (c != '\r' && c != '\n') {
      cur += c;
    }
  }
  out.push_back(std::move(cur));
  return out;
}

// Lines split at each LF, and one CR before it is removed. A final LF adds no empty line, but a
// blank line before it is kept: "a\n\n" gives "a" and "". Empty text gives no lines.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    size_t end = nl == std::string_view::npos ? text.size() : nl;
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.emplace_back(line);
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return out;
}

ReadResult ReadLineInput(const std::filesystem::path& path, std::vector<std::string>& lines) {
  lines.clear();
  std::string text;
  const ReadResult read = ReadTextInput(path, text);
  // Lines are split only after a successful read, so a failed read leaves lines empty.
  if (read) lines = SplitLines(text);
  return read;
}

// Commas and line ends both separate values, all into one flat list, and empty lines add none.
// Example: a, b ,\r\n gives "a", "b" and a trailing "".
std::vector<std::string> SplitInputValues(std::string_view text) {
  std::vector<std::string> out;
  size_t i = 0;
  const size_t n = text.size();
  auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
  auto isEnd = [](char c) { return c == '\r' || c == '\n'; };
  while (i < n) {
    while (i < n && isBlank(text[i])) ++i;
    if (i >= n) break;
    if (isEnd(text[i])) {  // an empty line holds no value
      ++i;
      continue;
    }
    std::string value;
    if (text[i] == '"') {
      // A quoted value runs to the next double quote, or to the end of the text when none closes
      // it. Anything after the closing quote, up to the next comma or line end, is dropped.
      size_t close = text.find('"', i + 1);
      if (close == std::string_view::npos) close = n;
      value.assign(text.substr(i + 1, close - i - 1));
      i = close < n ? close + 1 : n;
      while (i < n && isBlank(text[i])) ++i;  // up to the separator
      while (i < n && text[i] != ',' && !isEnd(text[i])) ++i;
    } else {
      size_t start = i;
      while (i < n && text[i] != ',' && !isEnd(text[i])) ++i;
      size_t end = i;
      while (end > start && isBlank(text[end - 1])) --end;
      value.assign(text.substr(start, end - start));
    }
    out.push_back(std::move(value));
    if (i < n && text[i] == ',') {
      ++i;
      // A comma right before a line end or the end of the text leaves one empty value.
      size_t j = i;
      while (j < n && isBlank(text[j])) ++j;
      if (j >= n || isEnd(text[j])) out.emplace_back();
    } else if (i < n && text[i] == '\r') {
      ++i;
      if (i < n && text[i] == '\n') ++i;
    } else if (i < n && text[i] == '\n') {
      ++i;
    }
  }
  return out;
}

namespace {

// 0x80 in each byte of v that is zero, 0 in every other byte.
uint64_t ZeroBytes(uint64_t v) {
  // Adding 0x7F to a byte's low seven bits sets its high bit unless they are all zero, and OR with
  // v covers bytes whose own high bit is set. No sum passes 0xFE, so nothing carries between
  // bytes, and the complement leaves 0x80 exactly in the zero bytes.
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  return ~(((v & kLow7) + kLow7) | v | kLow7);
}

}  // namespace

size_t LeadingLineEnds(std::string_view text, int64_t* lineFeeds) {
  // Eight bytes at a time while all of them are CR or LF, then byte by byte.
  constexpr uint64_t kCr = 0x0D0D0D0D0D0D0D0DULL;
  constexpr uint64_t kLf = 0x0A0A0A0A0A0A0A0AULL;
  constexpr uint64_t kHigh = 0x8080808080808080ULL;
  size_t at = 0;
  int64_t feeds = 0;
  while (at + 8 <= text.size()) {
    uint64_t w;
    std::memcpy(&w, text.data() + at, 8);
    const uint64_t lf = ZeroBytes(w ^ kLf);
    // The OR equals kHigh only when every byte is CR or LF. Any other byte ends the word loop, and
    // the byte loop finishes the run.
    if ((ZeroBytes(w ^ kCr) | lf) != kHigh) break;
    // lf >> 7 leaves a 1 in each LF byte; the multiply sums all eight into the top byte, which is
    // at most 8. Example: four CR LF pairs add 4.
    feeds += static_cast<int64_t>(((lf >> 7) * 0x0101010101010101ULL) >> 56);  // the LF bytes of the eight
    at += 8;
  }
  for (; at < text.size() && (text[at] == '\r' || text[at] == '\n'); ++at) feeds += text[at] == '\n';
  if (lineFeeds != nullptr) *lineFeeds = feeds;
  return at;
}

ReadResult ReadLines(const std::filesystem::path& path, std::vector<std::string>& lines) {
  std::string data;
  const ReadResult read = ReadWholeFile(path, data);
  // Unlike ReadLineInput, this splits whatever data holds, even after a failed read.
  lines = SplitLines(data);
  return read;
}

namespace {

// Lines are held until this many bytes wait, then written with one write.
constexpr size_t kHeldBytes = size_t{1} << 16;

}  // namespace

LineWriter::LineWriter(const std::filesystem::path& path, Mode mode)
    : fd_(mode == Mode::Truncate ? CreateNewFile(path)
                                 : ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644)) {
  // After a failed open, lines are still held but are dropped at each flush and never written.
  if (fd_ < 0) error_ = WriteResult::FromErrno().error();
}

LineWriter::~LineWriter() {
  // This Close's result is dropped, so an owner that must know of a failed write has to call Close
  // itself.
  if (fd_ >= 0) (void)Close();  // a writer not closed by its owner was given up
}

void LineWriter::WriteLine(std::string_view line) {
  // While into_ is set, lines go to that string and are never flushed.
  std::string& to = into_ != nullptr ? *into_ : held_;
  to += line;
  to += "\r\n";
  if (into_ == nullptr && held_.size() >= kHeldBytes) Flush();
}

void LineWriter::Flush() {
  // Only the first error is kept, and nothing more is written after it. held_ is emptied either
  // way, so the bytes of a failed write are dropped, not retried.
  if (fd_ >= 0 && error_ == 0 && WriteAll(fd_, held_) < held_.size()) error_ = WriteResult::FromErrno().error();
  held_.clear();
}

WriteResult LineWriter::Close() {
  if (into_ != nullptr) {
    into_ = nullptr;
    return {};
  }
  // A writer that never opened reports its open error; one already closed cleanly reports EBADF.
  if (fd_ < 0) return WriteResult::Failed(error_ != 0 ? error_ : EBADF);
  Flush();
  if (::close(fd_) != 0 && error_ == 0) error_ = WriteResult::FromErrno().error();
  fd_ = -1;
  held_ = std::string();
  return result();
}

WriteResult WriteLineFile(const std::filesystem::path& path, const std::vector<std::string>& lines,
                          LineWriter::Mode mode) {
  LineWriter out(path, mode);
  if (!out.IsOpen()) return out.result();
  for (const std::string& line : lines) out.WriteLine(line);
  return out.Close();
}

}  // namespace konshu

namespace konshu {

std::string LinesText(const std::vector<std::string>& lines) {
  size_t size = 0;
  // Each line adds 2 bytes for its CR LF, so the reserve equals the final size. The last line is
  // ended too, and an empty list gives empty text.
  for (const std::string& line : lines) size += line.size() + 2;
  std::string text;
  text.reserve(size);
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

WriteResult ReplaceLineFile(const std::filesystem::path& path, const std::vector<std::string>& lines) {
  return ReplaceFileWhole(path, LinesText(lines));
}

}  // namespace konshu
