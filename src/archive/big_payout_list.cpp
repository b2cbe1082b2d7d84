/*
 * Fills the big-payout grid and rebuilds the hit list in TEKICHU from the archived venue-day files
 * (…luprcm.txt), which it visits through ArchiveWalk. For each venue-day, HitListReader sets the
 * date and venue fields from the key. It then reads the file's lines: RC lines set the race
 * fields, AT lines write a 19-field hit line, and KK lines that follow a quinella hit write
 * 22-field payout lines. Hits paid above kBigPayoutYen also go into the next grid row. The whole
 * list is kept in memory and replaces the file only when every input was read. The closing text
 * and summary lines are then built from the result.
 */
#include "archive/big_payout_list.h"

#include <array>
#include <optional>

#include "archive/archive_walk.h"
#include "common/codec.h"
#include "common/codetable.h"
#include "common/fileresult.h"
#include "common/notes.h"
#include "common/numtext.h"
#include "common/folderlistings.h"
#include "common/recordfile.h"
#include "common/replacefile.h"
#include "common/step_inputs.h"
#include "common/textlines.h"

namespace konshu {
namespace {

// Column headings and widths (0: as the window lays it out).
struct HitColumn {
  const char* heading;
  int width;
};
constexpr std::array<HitColumn, kHitGridColumns> kColumns = {{
    {"年  本数", 1700}, {"月", 600},       {"日", 600},       {"場所", 600},     {"回次", 600},
    {"日次", 600},      {"R", 600},        {"レース名", 2200}, {"券種", 0},       {"配当(円)", 0},
    {"的中状況", 1700}, {"当たり目", 1700}, {"馬齢条件", 1700}, {"収得条件", 1700}, {"G", 600},
    {"芝ダ", 600},      {"距離(m)", 0},    {"SD", 600},       {"天場", 600},     {"本数", 0},
}};

// The 22 fields of a hit-list line, CP932; fields 1-19 make the hit line.
using HitFields = std::array<std::string, 22>;

std::string Cp(const char* utf8) { return Utf8ToCp932(utf8); }

// Bet codes "1" to "7" pick the name at index code minus 1, so "5" gives 馬単. Any other code gives
// an empty name.
std::string BetTypeName(std::string_view code) {
  static const std::array<const char*, 7> names = {"馬連", "ワイド1", "ワイド2", "ワイド3", "馬単", "３連複", "３連単"};
  if (code.size() == 1 && code[0] >= '1' && code[0] <= '7') return Cp(names[static_cast<size_t>(code[0] - '1')]);
  return {};
}

// Fields are numbered from 1. A number of 0, or one past the end of the line, gives an empty field
// instead of failing.
std::string Field(const std::vector<std::string>& values, size_t n) {
  return n >= 1 && n <= values.size() ? values[n - 1] : std::string();
}

std::string QuotedFields(const HitFields& f, size_t count) {
  std::vector<LineField> line;
  for (size_t i = 0; i < count; ++i) line.push_back(LineField::Text(f[i]));
  return QuotedLine(line);
}

class HitListReader {
 public:
  HitListReader(BigPayoutList& out, LineWriter& file) : out_(out), file_(file) {}

  // The key's first six fields stay for the whole venue-day. The flag is reset so that payout
  // lines never carry over from the previous file.
  void StartVenueDay(const std::string& key, const CodeTable& codes) {
    f_[0] = key.substr(0, 4) + Cp("年");
    f_[1] = key.substr(4, 2) + Cp("月");
    f_[2] = key.substr(6, 2) + Cp("日");
    f_[3] = LookupCodeText(codes, "2001", key.substr(8, 2), 4);
    f_[4] = key.substr(10, 2) + Cp("回");
    f_[5] = key.substr(12, 2) + Cp("日");
    payoutLineFlag_ = false;
  }

  void Line(const std::vector<std::string>& v) {
    const std::string code = Field(v, 1);
    if (code == "RC") {
      f_[6] = Field(v, 4) + "R";
      // The race name comes from field 5, or from field 6 when field 5 is empty.
      f_[7] = Field(v, 5).empty() ? Field(v, 6) : Field(v, 5);
      f_[8] = Field(v, 7);  // the race-type and condition names joined
      f_[9].clear();        // the record keeps no earnings condition apart
      // Fields 8 to 12 go to f_[10] to f_[14].
      for (size_t n = 8; n <= 12; ++n) f_[n + 2] = Field(v, n);
    } else if (code == "AT") {
      f_[15] = BetTypeName(Field(v, 3));
      // Fields 4 to 6 go to f_[16] to f_[18]. Field 6 is the payout that is tested below.
      for (size_t n = 4; n <= 6; ++n) f_[n + 12] = Field(v, n);
      if (Field(v, 3) == "1") payoutLineFlag_ = true;
      // The hit line carries the first 19 fields only. The three payout fields f_[19] to f_[21] go
      // out only on KK lines.
      file_.WriteLine(QuotedFields(f_, 19));
      ++out_.hitLines;
      const std::optional<int64_t> payout = WholeNumber(Field(v, 6));
      // A payout that is not a whole number gives no value, so it is never listed.
      if (payout && *payout > kBigPayoutYen) List();
    } else if (code == "KK" && payoutLineFlag_) {
      const std::string kind = Field(v, 2);
      // A bracket payout (kind "3") ends the run of payout lines. After it, KK lines are skipped
      // until the next quinella hit sets the flag again.
      if (kind == "1") f_[19] = Cp("単勝");
      else if (kind == "2") f_[19] = Cp("複勝");
      else if (kind == "3") f_[19] = Cp("枠連"), payoutLineFlag_ = false;
      else return;  // only the win, place and bracket payouts follow a quinella hit
      f_[20] = Field(v, 3);
      f_[21] = Field(v, 4);
      file_.WriteLine(QuotedFields(f_, 22));
      ++out_.payoutLines;
    }
  }

 private:
  void List() {
    // The count rises for every big hit, even past the grid. Row n is used directly because row 0
    // holds the headings, so only hits 1 to kHitGridRows-1 are shown.
    const int64_t n = ++out_.listed;
    if (n >= kHitGridRows) return;  // past the grid's last row
    GridModel& g = out_.tekichuFG;
    const int row = static_cast<int>(n);
    const std::string number = std::to_string(n);
    // u takes the 1-based field number. Column 8 shows field 16 (bet type), column 9 shows field
    // 19 (payout), and columns 14 to 18 show fields 11 to 15.
    auto u = [&](size_t field) { return Cp932ToUtf8(f_[field - 1]); };
    g.SetText(row, 0, " " + u(1) + " " + number);
    for (int c = 1; c <= 7; ++c) g.SetText(row, c, u(static_cast<size_t>(c) + 1));
    g.SetText(row, 8, u(16));
    g.SetText(row, 9, u(19));
    g.SetText(row, 10, u(17));
    g.SetText(row, 11, " " + u(18));
    g.SetText(row, 12, u(9));
    g.SetText(row, 13, u(10));
    for (int c = 14; c <= 18; ++c) g.SetText(row, c, u(static_cast<size_t>(c) - 3));
    g.SetText(row, 19, number);
  }

  BigPayoutList& out_;
  LineWriter& file_;
  HitFields f_;
  bool payoutLineFlag_ = false;
};

}  // namespace

const InputTable& BigPayoutListInputs() {
  static const InputTable table = {CodeTableInput()};
  return table;
}

BigPayoutList LoadBigPayoutList(const std::filesystem::path& appFolder, Reporter& reporter) {
  BigPayoutList out;
  GridModel& g = out.tekichuFG;
  // The headings are set before any input is read, so every early return still leaves a grid with
  // its heading row.
  g.Resize(kHitGridRows, kHitGridColumns);
  g.SetFixed(1, 1);
  for (int c = 0; c < kHitGridColumns; ++c) {
    g.SetText(0, c, kColumns[static_cast<size_t>(c)].heading);
    // A width of 0 keeps the width the window gives the column.
    if (kColumns[static_cast<size_t>(c)].width > 0) g.SetColumnWidth(c, kColumns[static_cast<size_t>(c)].width);
  }

  const FolderIndex tekichu(ResolveInFolder(appFolder, "TEKICHU"));
  // A folder that is there but cannot be listed holds results that are not
  // known: the hit list stays as it was.
  if (const ReadResult listed = tekichu.listing(); !listed.whole() && !listed.absent()) {
    out.unreadFiles.push_back("TEKICHU" + listed.Note());
    return out;
  }
  // Every line names its racecourse from the code table: without the whole
  // table no line is made and the hit list stays as it was.
  const StepInput& codeTable = BigPayoutListInputs().front();
  const DeclaredRead codeTableRead = ReadDeclared(codeTable, appFolder);
  if (const std::optional<InputProblem> problem =
          ProblemOfRead(codeTable, codeTableRead.read, codeTableRead.bytes.size())) {
    out.unreadFiles.push_back(problem->Named());
    // Marked as written so that the closing text names only the code table problem, not a refused
    // write of the list.
    out.listWritten = true;
    return out;
  }
  const std::string& codeTableText = codeTableRead.bytes;
  // The list is made in memory and replaces the old one only once every
  // venue-day was read whole: a load that keeps it makes no file.
  std::string listText;
  LineWriter file(listText);
  const CodeTable codes = ParseCodeTable(codeTableText);
  out.codeTableUtf8 = codes.savedAsUtf8;
  HitListReader reader(out, file);
  ArchiveWalk(tekichu, "luprcm.txt")
      .Run(
          [&](const std::string& dayText) {
            reporter.Status(kArchiveStatusBox, dayText);
            // Called once after each of the 1860 day texts.
            reporter.Pump();
          },
          [&](const std::string& key, const std::filesystem::path& path) {
            reader.StartVenueDay(key, codes);
            std::string bytes;
            const ReadResult read = ReadTextInput(path, bytes);
            // An absent file adds no note. A file that was only partly read is noted, and its
            // bytes still feed the reader, but the note stops the write below.
            if (!read.whole() && !read.absent())
              out.unreadFiles.push_back("TEKICHU/" + path.filename().string() + read.Note());
            for (const std::string& line : SplitLines(bytes)) reader.Line(SplitLine(line));
          });
  // A list without a venue-day that could not be read does not replace the
  // list there is.
  if (!out.unreadFiles.empty()) return out;
  WriteResult written = file.Close();
  // The replacement is tried only when closing the in-memory writer succeeded. Its refusal note
  // becomes listRefusal.
  if (written) written = ReplaceFileWhole(tekichu.Resolve(kHitListFile), listText);
  out.listWritten = static_cast<bool>(written);
  out.listRefusal = written.Note();
  return out;
}

ClosingText BigPayoutClosingText(const BigPayoutList& list) {
  ClosingText closing{kBigPayoutEndText, {}};
  if (!list.listWritten)
    closing.notes.Add(Note{.rank = 1, .label = "書き込めなかったファイル"}, "TEKICHU/" + std::string(kHitListFile) + list.listRefusal);
  if (!list.unreadFiles.empty()) {
    const Note unread = UnreadFilesNote(2);
    for (const std::string& f : list.unreadFiles) closing.notes.Add(unread, f);
    closing.notes.Add(Note{.rank = 3, .label = "ファイルは前のままです"}, "TEKICHU/" + std::string(kHitListFile));
  }
  if (list.codeTableUtf8)
    closing.notes.Add(Note{.rank = 4, .label = "CP932でなくUTF-8で保存されたため名前が化けるコード表"}, kCodeTableFile);
  return closing;
}

bool BigPayoutList::Failed() const { return BigPayoutClosingText(*this).Failed(); }

std::vector<std::string> BigPayoutSummaryLines(const BigPayoutList& list, int rows) {
  std::vector<std::string> lines;
  // The counts show as 0 unless the file was really replaced. The "not written" line below still
  // gives the counts that would have gone into it.
  const bool written = list.listWritten && list.unreadFiles.empty();
  const int64_t hitLines = written ? list.hitLines : 0;
  const int64_t payoutLines = written ? list.payoutLines : 0;
  lines.push_back("hits written to TEKICHU/" + std::string(kHitListFile) + ": " + std::to_string(hitLines) +
                  " hit lines (19 fields), " + std::to_string(payoutLines) + " payout lines (22 fields)");
  lines.push_back("hits listed (above " + std::to_string(kBigPayoutYen) + " yen): " + std::to_string(list.listed));
  const GridModel& g = list.tekichuFG;
  // Rows stop at whichever comes first: the rows asked for, the hits listed, or the grid's last
  // row.
  for (int row = 1; row <= rows && row <= list.listed && row < g.rows(); ++row) {
    std::string cells;
    for (int c = 0; c < g.columns(); ++c) cells += (c ? "|" : "") + g.Text(row, c);
    lines.push_back("listed row " + std::to_string(row) + ": " + cells);
  }
  for (const std::string& f : list.unreadFiles) lines.push_back("not read: " + f);
  if (!list.unreadFiles.empty()) lines.push_back("kept as it was: TEKICHU/" + std::string(kHitListFile));
  if (!list.listWritten)
    lines.push_back("not written: TEKICHU/" + std::string(kHitListFile) + " (" + std::to_string(list.hitLines) +
                    " hit lines, " + std::to_string(list.payoutLines) + " payout lines)");
  return lines;
}

}  // namespace konshu
