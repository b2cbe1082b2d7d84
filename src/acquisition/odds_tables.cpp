#include "acquisition/odds_tables.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <unordered_map>
#include <system_error>

#include "acquisition/odds_files.h"
#include "common/fileresult.h"
#include "common/jvrecords.h"
#include "common/keys.h"
#include "common/notes.h"
#include "common/numtext.h"
#include "common/oddsentries.h"
#include "common/appfolder.h"
#include "common/folderlistings.h"
#include "common/recordfile.h"
#include "common/replacefile.h"
#include "common/textlines.h"

namespace konshu {
namespace {

constexpr int kIndexes = 19;  // horse numbers 0 to 18

struct PassInfo {
  const Layout& (*layout)();
  const char* kind;  // the record kind of its source's lines
  const char* suffix;
  const char* betName;
};

const PassInfo& Info(OddsPass pass) {
  static const PassInfo infos[kOddsPassCount] = {
      {TrifectaOddsLayout, "O6", "SANRENTANODDS.dat", "3連単"},
      {TrioOddsLayout, "O5", "SANRENODDS.dat", "3連複"},
      {ExactaOddsLayout, "O4", "UMATANODDS.dat", "馬単"},
      {QuinellaOddsLayout, "O2", "UMARENODDS.dat", "馬連"},
  };
  return infos[pass];
}

// A horse number of a combination: two characters read as a number; a
// blank pair gives 0.
int HorseNumber(std::string_view two) {
  if (two.size() == 2 && two[0] >= '0' && two[0] <= '9' && two[1] >= '0' && two[1] <= '9')
    return (two[0] - '0') * 10 + (two[1] - '0');
  return static_cast<int>(LeadingNumber(two));
}

// The table of one pass as file text: every value of the table, one a line,
// the first index outermost. A table holds thousands of values, most of them
// 0: each line goes in whole, with its length, in one append.
void TableText(const std::vector<float>& table, std::string& out) {
  constexpr std::string_view kLineEnd = "\r\n";
  constexpr std::string_view kZeroLine = "0\r\n";
  out.clear();
  out.reserve(table.size() * 4);
  char buf[64];
  for (float v : table) {
    if (v == 0.0f) {
      out.append(kZeroLine);
      continue;
    }
    // The shortest text that gives back the same single, in fixed form,
    // with the line end after it.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf - kLineEnd.size(), v, std::chars_format::fixed);
    if (ec != std::errc()) {
      out += SingleText(v);
      out.append(kLineEnd);
    } else {
      end = std::copy(kLineEnd.begin(), kLineEnd.end(), end);
      out.append(buf, end);
    }
  }
}

void RunPass(OddsPass pass, int16_t oddsSource, const std::string& text, const FolderIndex& folder,
             OddsTablesResult& result) {
  const std::string sourceName = OddsSourceFileName(pass, oddsSource);
  const Layout& layout = Info(pass).layout();
  const OddsEntryFields& entries = OddsEntriesOf(layout);
  const Field year = layout["RaceId.Year"], monthDay = layout["RaceId.MonthDay"];
  const Field venue = layout["RaceId.VenueCode"], raceNo = layout["RaceId.RaceNo"];
  const bool three = entries.horses == 3;
  std::vector<float> table(three ? kIndexes * kIndexes * kIndexes : kIndexes * kIndexes, 0.0f);
  std::string out;
  // A race on several lines has one table: the one its last line gave, or,
  // when that could not be written, the one before, and the file is named.
  std::vector<std::string> races;                 // in the order they first came
  std::unordered_map<std::string, WriteResult> lastWritten;  // race key -> how its last write went

  int64_t lineNo = 0;
  const std::string_view all(text);
  for (size_t start = 0; start < all.size();) {
    // One line: up to its LF, without the CR LF (or LF) that ends it.
    size_t end = all.find('\n', start);
    const size_t next = end == std::string_view::npos ? all.size() : end + 1;
    if (end == std::string_view::npos) end = all.size();
    if (end > start && all[end - 1] == '\r') --end;
    const std::string_view line = all.substr(start, end - start);
    start = next;
    ++lineNo;
    ++result.lines[pass];
    const std::string raceKey = ExtractField(line, year) + ExtractField(line, monthDay) + ExtractField(line, venue) +
                                ExtractField(line, raceNo);
    if (!IsRaceKey(raceKey)) {
      result.skippedLines.push_back(sourceName + " " + std::to_string(lineNo));
      continue;
    }
    // Each record's table starts empty: what a record does not name is 0.
    std::fill(table.begin(), table.end(), 0.0f);
    const std::string_view view = line;
    for (int k = 0; k < entries.entries; ++k) {
      const Field kumi = entries.Kumi(k);
      if (kumi.end() - 1 > static_cast<int>(view.size())) break;  // a short line: the rest stays 0
      const std::string_view kumiText = view.substr(static_cast<size_t>(kumi.pos - 1), static_cast<size_t>(kumi.width));
      const int a = HorseNumber(kumiText.substr(0, 2));
      const int b = HorseNumber(kumiText.substr(2, 2));
      const int c = three ? HorseNumber(kumiText.substr(4, 2)) : 1;
      if (a < 1 || a > 18 || b < 1 || b > 18 || c < 1 || c > 18) continue;
      const Field odds = entries.Odds(k);
      // Past the end of a short line the odds read as blanks: 0.
      const float value = odds.end() - 1 <= static_cast<int>(view.size())
                              ? OddsTextValue(view.substr(static_cast<size_t>(odds.pos - 1), static_cast<size_t>(odds.width)))
                              : 0.0f;
      const size_t at = three ? static_cast<size_t>((a * kIndexes + b) * kIndexes + c)
                              : static_cast<size_t>(a * kIndexes + b);
      table[at] = value;
    }
    TableText(table, out);
    const std::string name = raceKey + Info(pass).suffix;
    // Replaced whole: a failed write leaves the race's previous table.
    const WriteResult written = ReplaceFileWhole(folder.Resolve(name), out);
    const auto [at, first] = lastWritten.try_emplace(raceKey, written);
    if (first) races.push_back(raceKey);
    at->second = written;
  }
  for (const std::string& raceKey : races) {
    const WriteResult& written = lastWritten[raceKey];
    if (written) {
      ++result.tables[pass];
    } else {
      const std::string name = raceKey + Info(pass).suffix;
      result.failedFiles.push_back(std::string(oddsfiles::kTablesFolder) + "/" + name + written.Note());
    }
  }
}

}  // namespace

OddsTablesWindowTexts OddsTablesWindowInitialTexts() { return {"2024.6.29Z", "オッズセット終了"}; }

std::string OddsTableFileName(OddsPass pass, std::string_view raceKey) {
  return std::string(oddsfiles::kTablesFolder) + "/" + std::string(raceKey) + Info(pass).suffix;
}

const char* OddsSourceFileName(OddsPass pass, int16_t oddsSource) {
  static const char* const week[kOddsPassCount] = {oddsfiles::kWeekTrifecta, oddsfiles::kWeekTrio,
                                                   oddsfiles::kWeekExacta, oddsfiles::kWeekQuinella};
  static const char* const realTime[kOddsPassCount] = {oddsfiles::kRealTimeTrifecta, oddsfiles::kRealTimeTrio,
                                                       oddsfiles::kRealTimeExacta, oddsfiles::kRealTimeQuinella};
  return oddsSource == kOddsSourceRealTime ? realTime[pass] : week[pass];
}

InputTable OddsTablesInputs(int16_t oddsSource) {
  InputTable table;
  for (int p = 0; p < kOddsPassCount; ++p) {
    // Each line is one odds record as the client delivered it, its kind in
    // its first two bytes; a line may be shorter than its record.
    const PassInfo& pass = Info(static_cast<OddsPass>(p));
    table.push_back(StepInput::Lines(
        OddsSourceFileName(static_cast<OddsPass>(p), oddsSource), InputNeed::kOptional,
        RecordMarks{.kindPos = pass.layout()["RecordType"].pos, .kind = pass.kind, .keyPos = 1, .key = {}}));
  }
  return table;
}

OddsTablesResult OddsTableBuilder(int16_t oddsSource) {
  OddsTablesResult result;
  // Every source file is read once, whole, and checked before any table is
  // written: one not there gives no tables; one that is not whole (a line
  // of another kind among them) is named, and no table of any pass is
  // written. The passes work from what was read.
  std::vector<DeclaredRead> sources;
  const Note unread{.rank = 3, .label = "読めないオッズファイル"};
  for (const InputProblem& problem : ReadInputs(OddsTablesInputs(oddsSource), AppFolder::Get(), sources))
    result.unreadSources.push_back(problem.Named());
  if (!result.unreadSources.empty()) {
    for (const std::string& name : result.unreadSources) result.closing.notes.Add(unread, name);
    result.closing.notes.Add(Note{.rank = 4, .label = "表は何も書いていません"});
    return result;
  }
  std::error_code ec;
  const std::filesystem::path folder = AppFile(oddsfiles::kTablesFolder);
  std::filesystem::create_directories(folder, ec);
  // One listing of the folder for the whole job.
  const FolderIndex index(folder);
  for (int p = 0; p < kOddsPassCount; ++p) {
    DeclaredRead& source = sources[static_cast<size_t>(p)];
    if (source.read.absent()) continue;
    RunPass(static_cast<OddsPass>(p), oddsSource, source.bytes, index, result);
    source = DeclaredRead();  // done with
  }
  const Note skipped{.rank = 1, .label = "レース番号が12桁の数字でない行", .counter = " 件を飛ばしました"};
  for (const std::string& line : result.skippedLines) result.closing.notes.Add(skipped, line);
  const Note failed{.rank = 2, .label = "書き込めなかったファイル", .counter = " 件"};
  for (const std::string& f : result.failedFiles) result.closing.notes.Add(failed, f);
  return result;
}

OddsTablesJobTexts OddsTablesJobTextsFor(int16_t oddsSource) {
  if (oddsSource == kOddsSourceRealTime)
    return {"Text3", "速報オッズ処理を開始しました。しばらくお待ちください。。。。。。", "速報オッズ処理終了"};
  return {"Text2", "今週のオッズ処理を開始しました。しばらくお待ちください。。。。。。。。", "今週のオッズ処理終了"};
}

std::optional<OddsTablesResult> RunOddsTablesJob(Reporter& reporter, int16_t oddsSource, bool windowOpen) {
  const OddsTablesJobTexts texts = OddsTablesJobTextsFor(oddsSource);
  reporter.Status(texts.box, texts.start);
  reporter.Pump();
  std::optional<OddsTablesResult> result;
  if (!windowOpen) result = OddsTableBuilder(oddsSource);
  ClosingText closing{std::string(texts.end), {}};
  if (result) {
    result->closing.text = closing.text;
    closing = result->closing;
  }
  reporter.Closing(texts.box, closing);
  return result;
}

std::vector<std::string> OddsTablesSummaryLines(const OddsTablesResult& result) {
  std::vector<std::string> out;
  for (int p = 0; p < kOddsPassCount; ++p) {
    out.push_back(std::string("odds tables ") + Info(static_cast<OddsPass>(p)).betName + ": " +
                  std::to_string(result.tables[p]) + " (source lines " + std::to_string(result.lines[p]) + ")");
  }
  out.push_back("odds tables folder: " + AppFile(oddsfiles::kTablesFolder).string());
  return out;
}

}  // namespace konshu
