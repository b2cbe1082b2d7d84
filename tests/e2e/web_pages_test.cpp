// The web files of step ⑥ on the sample week, Friday and Monday, as the user
// runs it (`konshu run --steps 1,2,4,5,6`): one race page per listed race of
// 188 + 10 n lines for its n horses; its race card is the race's horses of the
// hit record in horse-number order, its pairs those of the race-card sheet's
// first pair line and its trios those of the sheet's last filled trio line;
// every venue-day has one block file ending in "Finish" and one print page
// ending in "</html>", with one block and one section per race.
// Counts come from the files of the run (the race list), not from constants.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/codec.h"
#include "common/codetable.h"
#include "common/recordfile.h"
#include "common/textlines.h"
#include "support/sample_week_roots.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

constexpr size_t kHorseRecordSize = 24022;

using Root = testing::SampleRootRun;

std::string J(const std::string& utf8) { return Utf8ToCp932(utf8); }

std::vector<std::string> FileLines(const fs::path& file) { return SplitLines(ReadFileBytes(file).value_or("")); }

size_t Count(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

std::string WithoutBlanks(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  return text;
}

std::string Unescaped(std::string text) {
  for (const auto& [entity, c] : std::vector<std::pair<std::string, std::string>>{
           {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}}) {
    for (size_t p = text.find(entity); p != std::string::npos; p = text.find(entity, p + c.size()))
      text.replace(p, entity.size(), c);
  }
  return text;
}

// The parts of `text` between the separators `joiner`.
std::vector<std::string> Split(const std::string& text, const std::string& joiner) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t p = text.find(joiner); p != std::string::npos; p = text.find(joiner, start)) {
    parts.push_back(text.substr(start, p - start));
    start = p + joiner.size();
  }
  parts.push_back(text.substr(start));
  return parts;
}

// The text between `open` and `close` in `line` (empty when either is missing).
std::string Inside(const std::string& line, const std::string& open, const std::string& close) {
  const size_t a = line.find(open);
  if (a == std::string::npos) return {};
  const size_t b = line.find(close, a + open.size());
  return b == std::string::npos ? std::string() : line.substr(a + open.size(), b - a - open.size());
}

// The lines of a day file's block for the race of two-digit number `raceNo`:
// from its "RC" line (field 4 the race number) to the next "RC" line.
std::vector<std::vector<std::string>> RaceBlock(const fs::path& file, const std::string& raceNo) {
  std::vector<std::vector<std::string>> block;
  bool in = false;
  for (const std::string& line : FileLines(file)) {
    std::vector<std::string> f = SplitLine(line);
    if (f.empty()) continue;
    if (f[0] == "RC") {
      if (in) break;
      in = f.size() > 3 && f[3] == raceNo;
    }
    if (in) block.push_back(std::move(f));
  }
  return block;
}

// One race card row of a page as its eight cell texts.
using CardRow = std::vector<std::string>;

// The race card rows of a race page: the rows of ten lines after the
// card's head, up to "</table>".
std::vector<CardRow> PageCard(const std::vector<std::string>& page) {
  std::vector<CardRow> rows;
  auto at = std::find(page.begin(), page.end(), "<table class=\"raceDetail\">");
  if (at == page.end() || page.end() - at < 11) return rows;
  at += 11;  // the table line and the head row of ten lines
  while (page.end() - at >= 10 && *at == "<tr>") {
    CardRow row = {Inside(at[1], "<b>", "</b>")};
    for (int c = 2; c <= 8; ++c) row.push_back(Unescaped(Inside(at[c], "<td>", "</td>")));
    rows.push_back(std::move(row));
    at += 10;
  }
  return rows;
}

// The same cells from the hit record's "HS" lines of the race, in
// horse-number order, cut as the page cuts them. Before the final results
// the hit record keeps three characters of the trainer's name, so the page's
// trainer is cut to three there.
std::vector<CardRow> HitRecordCard(const std::vector<std::vector<std::string>>& block, bool final) {
  std::map<int, CardRow> byNumber;
  const size_t sex = final ? 7 : 5;  // popularity and arrival stand before it once final
  for (const auto& f : block) {
    if (f[0] != "HS" || f.size() < sex + 6) continue;
    std::string frame = f[2];
    while (!frame.empty() && frame.back() == ' ') frame.pop_back();
    byNumber[std::stoi(f[3])] = {frame,       WithoutBlanks(f[3]),           WithoutBlanks(f[4]),
                                 f[sex + 2],  f[sex] + WithoutBlanks(f[sex + 1]), f[sex + 3] + "kg",
                                 f[sex + 4],  f[sex + 5]};
  }
  std::vector<CardRow> rows;
  for (auto& [number, row] : byNumber) rows.push_back(std::move(row));
  return rows;
}

std::string Utf8Row(const CardRow& row) {
  std::string text;
  for (const std::string& cell : row) text += "[" + Cp932ToUtf8(cell) + "]";
  return text;
}

// The recommended bets cell of a page after the row heading `heading`.
std::vector<std::string> PageBets(const std::vector<std::string>& page, const std::string& heading) {
  const auto at = std::find(page.begin(), page.end(), "        <th bgcolor=\"#DCDCDC\">" + heading + "</th>");
  if (at == page.end() || at + 1 == page.end()) return {};
  return Split(Inside(at[1], "<td>", "</td>"), J("&nbsp;・&nbsp;"));
}

// The bets of a race-card sheet line, blanks removed ("  -  " gives "-").
std::vector<std::string> SheetBets(const std::vector<std::string>& fields) {
  std::vector<std::string> bets;
  for (size_t i = 2; i < fields.size(); ++i) bets.push_back(WithoutBlanks(fields[i]));
  return bets;
}

class WebPagesOfTheWeek : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    work_ = new TempDir();
    const testing::SampleWeekRoots roots = testing::RunSampleWeekRoots(work_->path(), "1,2,4,5,6");
    sampleExit_ = roots.sampleExit;
    friday_ = roots.friday;
    monday_ = roots.monday;
  }
  static void TearDownTestSuite() {
    delete work_;
    work_ = nullptr;
  }
  void SetUp() override { ASSERT_EQ(sampleExit_, 0) << "konshu-sample failed"; }

  // `final`: the root of the week's final results (Monday).
  static void CheckRoot(const Root& root, bool final) {
    ASSERT_EQ(root.exitCode, 0);
    const std::vector<std::string> ids = FileLines(root.app / "SOKUDO" / "RACEID.txt");
    ASSERT_FALSE(ids.empty());
    ASSERT_EQ(ids.size(), FileLines(root.app / "RACETHISWEEKN.dat").size());
    CodeTable codes;
    ASSERT_TRUE(LoadCodeTable(root.app / "JRACODE" / "CodeTable.csv", codes));
    const std::string lup = final ? "lupRCM.txt" : "lup.txt";
    const std::string mmk = final ? "mmkRCM.txt" : "mmk.txt";

    std::set<std::string> expectedPages;
    std::map<std::string, std::vector<std::string>> dayRaces;  // "<date>-<word>": race numbers in run order
    std::string firstPage;
    for (const std::string& id : ids) {
      ASSERT_EQ(id.size(), 16u) << id;
      std::string word = LookupCodeText(codes, "2001", id.substr(8, 2), 6);
      std::transform(word.begin(), word.end(), word.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
      });
      ASSERT_FALSE(word.empty()) << id;
      const std::string raceNo = id.substr(14, 2);
      const std::string page = id.substr(0, 8) + "_" + word + "_r" + (raceNo[0] == '0' ? raceNo.substr(1) : raceNo) + ".txt";
      expectedPages.insert(page);
      if (firstPage.empty()) firstPage = page;
      dayRaces[id.substr(0, 8) + "-" + word].push_back(raceNo);
      SCOPED_TRACE(page);

      const size_t n = ReadFileBytes(root.app / "RACE" / (id.substr(0, 10) + raceNo + ".dat")).value_or("").size() /
                       kHorseRecordSize;
      ASSERT_GT(n, 0u);
      const std::string bytes = ReadFileBytes(root.app / "miroz_tandel_yosou" / page).value_or("");
      size_t lineEnds = 0;
      for (size_t p = bytes.find("\r\n"); p != std::string::npos; p = bytes.find("\r\n", p + 2)) ++lineEnds;
      EXPECT_EQ(lineEnds, 188 + 10 * n);
      EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), static_cast<std::ptrdiff_t>(lineEnds));
      EXPECT_TRUE(bytes.ends_with("</html>\r\n"));
      const std::vector<std::string> lines = SplitLines(bytes);

      const std::vector<CardRow> card = PageCard(lines);
      EXPECT_EQ(card.size(), n);
      const std::vector<CardRow> expected = HitRecordCard(RaceBlock(root.app / "TEKICHU" / (id.substr(0, 14) + lup), raceNo), final);
      std::vector<CardRow> shown = card;
      if (!final)
        for (CardRow& row : shown) row[7] = Cp932Left(row[7], 3);
      ASSERT_EQ(shown.size(), expected.size());
      for (size_t r = 0; r < shown.size(); ++r)
        EXPECT_EQ(shown[r], expected[r]) << "horse " << r + 1 << ": " << Utf8Row(shown[r]) << " / " << Utf8Row(expected[r]);

      const std::vector<std::vector<std::string>> sheet = RaceBlock(root.app / "SHUTSUBAHYO" / (id.substr(0, 14) + mmk), raceNo);
      std::vector<std::string> pairs, trios;
      for (const auto& f : sheet) {
        if (f[0] == "K1") pairs = SheetBets(f);
        // The last trio line that holds a trio.
        if (f[0].size() == 2 && f[0][0] == 'S' && f[0][1] >= '1' && f[0][1] <= '3') {
          const std::vector<std::string> t = SheetBets(f);
          if (std::any_of(t.begin(), t.end(), [](const std::string& s) { return s != "--"; })) trios = t;
        }
      }
      EXPECT_EQ(pairs.size(), 6u);
      EXPECT_EQ(trios.size(), 7u);
      EXPECT_EQ(PageBets(lines, J("馬連・馬単")), pairs);
      EXPECT_EQ(PageBets(lines, J("３連複・３連単")), trios);
    }

    std::set<std::string> pages;
    for (const auto& e : fs::directory_iterator(root.app / "miroz_tandel_yosou")) pages.insert(e.path().filename().string());
    EXPECT_EQ(pages, expectedPages);

    std::set<std::string> dayFiles, expectedDayFiles;
    for (const auto& e : fs::directory_iterator(root.app / "miroz_tandel_wp")) dayFiles.insert(e.path().filename().string());
    for (const auto& [day, races] : dayRaces) {
      SCOPED_TRACE(day);
      const std::string date = day.substr(0, 8), word = day.substr(9);
      expectedDayFiles.insert(day + ".txt");
      expectedDayFiles.insert(date + "_" + word + "_pdf.txt");
      ASSERT_GT(races.size(), 1u);
      ASSERT_EQ(races.back(), "12");
      const std::vector<std::string> blocks = FileLines(root.app / "miroz_tandel_wp" / (day + ".txt"));
      EXPECT_EQ(Count(blocks, "<!-- wp:heading -->"), races.size());
      EXPECT_EQ(Count(blocks, "Finish"), 1u);
      ASSERT_FALSE(blocks.empty());
      EXPECT_EQ(blocks.back(), "Finish");
      const std::vector<std::string> print = FileLines(root.app / "miroz_tandel_wp" / (date + "_" + word + "_pdf.txt"));
      EXPECT_EQ(Count(print, "<!DOCTYPE html>"), 1u);
      EXPECT_EQ(Count(print, "<table class=\"raceList\">"), races.size());
      EXPECT_EQ(Count(print, "<table class=\"raceDetail\">"), races.size());
      EXPECT_EQ(Count(print, "</div><!--// wraptop-->"), 1u);
      ASSERT_FALSE(print.empty());
      EXPECT_EQ(print.back(), "</html>");
    }
    EXPECT_EQ(dayFiles, expectedDayFiles);
    EXPECT_TRUE(fs::is_empty(root.app / "miroz_tandel_pdf"));

    const std::string summary = "summary: web pages: race pages " + std::to_string(ids.size()) + ", block files " +
                                std::to_string(dayRaces.size()) + ", print pages " + std::to_string(dayRaces.size()) +
                                ", first race page " + (root.app / "miroz_tandel_yosou" / firstPage).string();
    EXPECT_EQ(Count(root.out, summary), 1u) << summary;
  }

  static TempDir* work_;
  static int sampleExit_;
  static Root friday_, monday_;
};

TempDir* WebPagesOfTheWeek::work_ = nullptr;
int WebPagesOfTheWeek::sampleExit_ = -1;
Root WebPagesOfTheWeek::friday_, WebPagesOfTheWeek::monday_;

TEST_F(WebPagesOfTheWeek, Friday) { CheckRoot(friday_, false); }

TEST_F(WebPagesOfTheWeek, Monday) { CheckRoot(monday_, true); }

}  // namespace
}  // namespace konshu
