#include "archive/venue_day_view.h"

#include <optional>
#include <vector>

#include "common/codec.h"
#include "common/numtext.h"
#include "common/fileresult.h"
#include "common/folderlistings.h"
#include "common/recordfile.h"
#include "common/textlines.h"

namespace konshu {

const std::string_view kRatesExplanation =
    "回収率・的中率は一場の全レース（通常12レース）を計算対象としています。馬連・ 馬単表（正順）・馬単裏（逆順）・"
    "ワイドは本線・準本線・伏兵ともに6点均等買い、3連複は7点均等買い、3連単は42点(7点ｘ6順）均等買いを想定して"
    "回収率を求めています。的中率は通常一日一場の全12レースを分母として計算しています。例えば4レース的中していれば"
    "4/12で的中率は 33.3％となります。なお、ワイドの的中率は一レースにつき最大3点を計数しますので、的中率が100％を"
    "超える事が有りますのでご注意下さい。なお、2008年2月9日と11日の京都2回3日は続行競馬となりましたので計算が"
    "不成立となり正確な値ではありません。また、1日12レースでない日は計算が少し正しくない場合があります。";

namespace {

namespace fs = std::filesystem;

// Designed sizes: rows, columns, fixed rows, fixed columns.
GridModel Grid(int rows, int columns, int fixedRows, int fixedColumns) {
  GridModel g(rows, columns);
  g.SetFixed(fixedRows, fixedColumns);
  return g;
}

// The first `n` characters of a UTF-8 text.
std::string LeftChars(std::string_view s, size_t n) {
  size_t at = 0;
  for (size_t chars = 0; at < s.size() && chars < n; ++chars) {
    ++at;
    while (at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) ++at;
  }
  return std::string(s.substr(0, at));
}

// One of the venue-day's files in TEKICHU as UTF-8 text; nullopt when the
// key names no file or the file is not there, or cannot be read whole (a
// folder, refused, cut mid-line, a NUL byte), which is added to `unread`
// with the reason.
std::optional<std::string> ReadDayFile(const fs::path& app, const std::string& key, std::string_view name,
                                       std::vector<std::string>& unread) {
  if (key.empty()) return std::nullopt;
  std::string bytes;
  const std::string file = "TEKICHU/" + key + std::string(name);
  if (const ReadResult read = ReadTextInput(ResolveInFolder(app, file), bytes); !read) {
    if (!read.absent()) unread.push_back(file + read.Note());
    return std::nullopt;
  }
  return Cp932ToUtf8(bytes);
}

// A file's lines, each as its values.
std::vector<std::vector<std::string>> LineValues(const std::optional<std::string>& text) {
  std::vector<std::vector<std::string>> out;
  if (!text) return out;
  for (const std::string& line : SplitLines(*text)) out.push_back(SplitInputValues(line));
  return out;
}

// Field n (from 1) of a line's values; "" past its end.
const std::string& Field(const std::vector<std::string>& values, size_t n) {
  static const std::string kEmpty;
  return n >= 1 && n <= values.size() ? values[n - 1] : kEmpty;
}

// A file's values one after the other, across lines; "" once it is used up
// (or when the file is missing), so a short file empties the rest of a range.
class RangeValues {
 public:
  explicit RangeValues(const std::optional<std::string>& text) {
    if (text) values_ = SplitInputValues(*text);
  }
  std::string Next() { return next_ < values_.size() ? std::move(values_[next_++]) : std::string(); }
  void Skip(size_t n) {
    for (size_t i = 0; i < n; ++i) Next();
  }
  // Rows first..last, columns 0..lastColumn, row by row.
  void Fill(GridModel& g, int firstRow, int lastRow, int lastColumn) {
    for (int r = firstRow; r <= lastRow; ++r)
      for (int c = 0; c <= lastColumn; ++c) g.SetText(r, c, Next());
  }

 private:
  std::vector<std::string> values_;
  size_t next_ = 0;
};

// ---- Hit summary --------------------------------------------------------------

// The bet group colour of a pick cell in column 1..7 ("7 3": point 7, then
// the popularity): the point number is the text before the first blank
// among the first ten characters.
std::optional<Rgb> PickColour(int column, std::string_view pick) {
  const std::string head = LeftChars(pick, 10);
  const size_t blank = head.find(' ');
  if (blank == std::string::npos || blank == 0) return std::nullopt;
  const std::optional<int64_t> point = WholeNumber(head.substr(0, blank));
  if (!point) return std::nullopt;
  // Points per group: pairs 6, exacta orders 12, trios 7, trifecta orders 42.
  const int64_t group = column == 2 ? 12 : column == 3 ? 7 : column == 4 ? 42 : 6;
  if (*point < 1 || *point > 3 * group) return std::nullopt;
  if (*point <= group) return cell::kLightYellow;
  if (*point <= 2 * group) return cell::kLightCyan;
  return cell::kLightRed;
}

void ShowHitSummary(GridModel& g, const std::optional<std::string>& text) {
  g.SetColumnWidth(2, 1100);
  g.SetColumnWidth(4, 1200);
  for (int r = 2; r <= 46; r += 4)
    for (int c = 1; c <= 7; ++c) g.SetBack(r, c, cell::kWhite);
  for (int r = 0; r < g.rows(); ++r)
    for (int c = 0; c < g.columns(); ++c) g.SetText(r, c, std::string());
  // Line n into row n - 1; lines past the grid's 50 rows are not shown.
  const auto lines = LineValues(text);
  for (size_t n = 0; n < lines.size() && n < static_cast<size_t>(g.rows()); ++n)
    for (size_t m = 0; m < lines[n].size(); ++m) g.SetText(static_cast<int>(n), static_cast<int>(m), lines[n][m]);
  for (int r = 5; r <= 49; r += 4)
    for (int c = 1; c <= 7; ++c)
      if (std::optional<Rgb> colour = PickColour(c, g.Text(r, c))) g.SetBack(r - 3, c, *colour);
}

// ---- Rates --------------------------------------------------------------------

// Hit rates above 30 in blue, payback rates above 100 in light red.
void ColourRate(GridModel& g, int row, int column, bool payback) {
  const double rate = LeadingNumber(g.Text(row, column));
  if (payback ? rate > 100 : rate > 30)
    g.SetFore(row, column, payback ? cell::kLightRed : cell::kBlue);
  else
    g.ResetFore(row, column);
}

void ShowGroupRates(GridModel& g, const std::optional<std::string>& text) {
  RangeValues values(text);
  values.Fill(g, 0, 0, 5);
  values.Fill(g, 1, 8, 6);
  for (int r = 3; r <= 8; ++r) {
    for (int c = 4; c <= 6; ++c) ColourRate(g, r, c, false);
    for (int c = 1; c <= 3; ++c) ColourRate(g, r, c, true);
  }
}

void SetPlanWidths(GridModel& g) {
  for (int c = 1; c <= 7; ++c) g.SetColumnWidth(c, 600);
  for (int c = 9; c <= 11; ++c) g.SetColumnWidth(c, 950);
}

void ShowPlanHits(GridModel& g, const std::optional<std::string>& text) {
  SetPlanWidths(g);
  RangeValues values(text);
  values.Fill(g, 0, 0, 5);
  values.Fill(g, 1, 37, 11);
  for (int r = 4; r <= 37; r += 3) {
    for (int c = 1; c <= 11; ++c) {
      const double payout = LeadingNumber(g.Text(r, c));
      for (int k = r - 2; k <= r; ++k) {
        if (payout > 0)
          g.SetBack(k, c, cell::kLightYellow);
        else
          g.ResetBack(k, c);
      }
      if (payout <= 0) continue;
      if (payout > 10000)
        g.SetFore(r, c, cell::kLightRed);
      else
        g.ResetFore(r, c);
    }
  }
}

void ShowKindRates(GridModel& g, const std::optional<std::string>& text) {
  SetPlanWidths(g);
  RangeValues values(text);
  values.Skip(6);
  values.Fill(g, 0, 6, 11);
  for (int c = 1; c <= 11; ++c) {
    ColourRate(g, 3, c, false);
    ColourRate(g, 6, c, true);
  }
}

// ---- Race tabs ----------------------------------------------------------------

constexpr std::array<const char*, 14> kRunnerHeadings{"枠・馬番", "予想順位", "単勝人気", "入線順位", "性別",
                                                      "馬齢",     "馬名",     "ハンデKg", "騎手名",   "調教師名",
                                                      "推定タイム", "実タイム", "推定上3F", "実上3F"};
constexpr std::array<int, 14> kRunnerWidths{500, 500, 500, 500, 500, 500, 1700, 500, 1000, 1000, 1000, 1000, 1000, 1000};
constexpr std::array<const char*, 4> kHitHeadings{"券種", "的中順位", "当たり目", "配当（円）"};
constexpr std::array<const char*, 7> kHitRows{"馬連", "ワイド1", "ワイド2", "ワイド3", "馬単", "３連複", "３連単"};

// A field shown as two digits: its whole number plus 100, last two
// characters (1 gives "01", 0 "00"); nothing when it is not a number.
std::optional<std::string> TwoDigits(std::string_view field) {
  const std::optional<int64_t> n = WholeNumber(field);
  if (!n) return std::nullopt;
  return RightChars(WholeText(*n + 100), 2);
}

Rgb PlaceColour(std::string_view twoDigits) {
  static constexpr std::array<Rgb, 5> kColours{cell::kLightYellow, cell::kLightCyan, cell::kLightGreen, cell::kLightBlue, cell::kLightMagenta};
  for (size_t i = 0; i < kColours.size(); ++i)
    if (twoDigits == "0" + std::to_string(i + 1)) return kColours[i];
  return cell::kWhite;
}

void PrepareRaceTab(RaceTab& tab) {
  tab.text2.clear();
  GridModel& hits = tab.hits;
  hits.SetColumnWidth(1, 1700);
  hits.SetColumnWidth(2, 1700);
  for (int c = 0; c < 4; ++c) hits.SetText(0, c, kHitHeadings[static_cast<size_t>(c)]);
  for (int r = 1; r <= 7; ++r) hits.SetText(r, 0, kHitRows[static_cast<size_t>(r - 1)]);
  GridModel& runners = tab.runners;
  for (int c = 0; c < 14; ++c) runners.SetText(0, c, kRunnerHeadings[static_cast<size_t>(c)]);
  for (int r = 1; r <= 18; ++r)
    for (int c = 0; c < 14; ++c) {
      runners.SetBack(r, c, cell::kWhite);
      runners.SetText(r, c, std::string());
    }
  for (int r = 1; r <= 7; ++r)
    for (int c = 1; c <= 3; ++c) hits.SetText(r, c, std::string());
  runners.SetRowHeight(0, 500);
  for (int c = 0; c < 14; ++c) runners.SetColumnWidth(c, kRunnerWidths[static_cast<size_t>(c)]);
}

// The race line's description after the day label: "01R ", the title,
// the type and condition (once when the title is that text), grade,
// surface, distance, "m ", " SD=", the race level, " ", weather and going.
std::string RaceDescription(const std::vector<std::string>& rc) {
  std::string s = Field(rc, 4) + "R " + Field(rc, 5) + Field(rc, 6);
  if (Field(rc, 7) != Field(rc, 6)) s += Field(rc, 7);
  s += Field(rc, 8) + Field(rc, 9) + Field(rc, 10) + "m " + " SD=" + Field(rc, 11) + " " + Field(rc, 12);
  return s;
}

void ShowRunner(GridModel& g, const std::vector<std::string>& hs) {
  const std::optional<int64_t> rank = WholeNumber(Field(hs, 2));
  if (!rank || *rank < 1 || *rank > 18) return;
  const int row = static_cast<int>(*rank);
  const std::optional<std::string> horse = TwoDigits(Field(hs, 4));
  g.SetText(row, 0, horse ? Field(hs, 3) + "  " + *horse : std::string());
  for (int c = 1; c <= 3; ++c) {
    const std::optional<std::string> two = TwoDigits(Field(hs, static_cast<size_t>(c + 4)));
    g.SetText(row, c, two.value_or(std::string()));
    g.SetBack(row, c, two ? PlaceColour(*two) : cell::kWhite);
  }
  for (int c = 4; c <= 13; ++c) g.SetText(row, c, Field(hs, static_cast<size_t>(c + 4)));
}

void ShowHit(GridModel& g, const std::vector<std::string>& at) {
  if (Field(at, 2).empty()) return;
  const std::optional<int64_t> code = WholeNumber(Field(at, 3));
  if (!code || *code < 1 || *code > 7) return;
  const int row = static_cast<int>(*code);
  g.SetText(row, 1, Field(at, 2));
  g.SetText(row, 2, Field(at, 5));
  g.SetText(row, 3, Field(at, 6));
}

}  // namespace

std::string RaceTabCaption(int tab) { return std::to_string(tab + 1) + "　R"; }

VenueDayView StartVenueDayView() {
  VenueDayView v;
  v.kakoSei = Grid(50, 8, 2, 1);
  v.tekiKai = Grid(9, 7, 2, 1);
  v.tanFuku = Grid(38, 12, 2, 1);
  v.tfTekiKai = Grid(7, 12, 1, 1);
  for (RaceTab& tab : v.races) {
    tab.runners = Grid(19, 14, 1, 1);
    tab.hits = Grid(8, 4, 1, 1);
  }
  return v;
}

void ShowVenueDayResults(VenueDayView& view, const fs::path& appFolder, std::string_view entry) {
  const std::string key = EntryKey(entry);
  view.unreadFiles.clear();
  ShowHitSummary(view.kakoSei, ReadDayFile(appFolder, key, "tekichu.txt", view.unreadFiles));
  ShowGroupRates(view.tekiKai, ReadDayFile(appFolder, key, "kaiteki.txt", view.unreadFiles));
  view.text1 = std::string(kRatesExplanation);
  ShowPlanHits(view.tanFuku, ReadDayFile(appFolder, key, "tekichuPC.txt", view.unreadFiles));
  ShowKindRates(view.tfTekiKai, ReadDayFile(appFolder, key, "kaitekiPC.txt", view.unreadFiles));
  ShowVenueDayRaces(view.races, appFolder, entry, view.unreadFiles);
}

ClosingText VenueDayProblems(const VenueDayView& view) {
  ClosingText problems;
  for (const std::string& f : view.unreadFiles) problems.notes.Add(UnreadFilesNote(1), f);
  return problems;
}

void ShowVenueDayRaces(std::array<RaceTab, kRaceTabs>& tabs, const fs::path& appFolder, std::string_view entry,
                       std::vector<std::string>& unread) {
  for (RaceTab& tab : tabs) PrepareRaceTab(tab);
  const auto lines = LineValues(ReadDayFile(appFolder, EntryKey(entry), "lupRCM.txt", unread));
  const std::string dayLabel = LeftChars(entry, 20);

  // Race lines: race k of the file describes tab k - 1.
  size_t at = 0;
  for (RaceTab& tab : tabs) {
    while (at < lines.size() && Field(lines[at], 1) != "RC") ++at;
    tab.text2 = dayLabel;
    if (at >= lines.size()) continue;
    if (!Field(lines[at], 4).empty()) tab.text2 += RaceDescription(lines[at]);
    ++at;
  }

  // Runner lines, then hit lines; each column line starts the next race.
  for (const std::string_view kind : {"HS", "AT"}) {
    int race = 0;
    for (const std::vector<std::string>& line : lines) {
      const std::string& code = Field(line, 1);
      if (code == "RR") {
        ++race;
      } else if (code == kind && race >= 1 && race <= kRaceTabs) {
        RaceTab& tab = tabs[static_cast<size_t>(race - 1)];
        if (kind == "HS")
          ShowRunner(tab.runners, line);
        else
          ShowHit(tab.hits, line);
      }
    }
  }
}

}  // namespace konshu
