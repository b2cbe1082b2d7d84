/*
 * Runs the three web writers on hand-built races in a temporary folder and checks the files they
 * leave. Each race gets a page in miroz_tandel_yosou, and each day and course gets a block file
 * and a print page in miroz_tandel_wp. State carries over between Run calls within a test, so
 * later races add to the day's files, a race page already written is not written again, and the
 * counts in state.webFiles grow. FinishDayPrintPages closes print pages that never saw race 12,
 * and WebSummaryLine reports the counts.
 */
#include "web/web_writers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "common/recordfile.h"
#include "common/textlines.h"
#include "support/tempdir.h"
#include "web/web_fixture.h"

namespace konshu {
namespace {

using testing::J;
namespace fs = std::filesystem;

class WebWriters : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(dir / "miroz_tandel_yosou");
    fs::create_directory(dir / "miroz_tandel_wp");
  }
  // Sets race `no` (1..12) of day `dayKey` (14 digits) with `horses` runners
  // and runs the three web writers in the run's order.
  void Run(const std::string& dayKey, int no, int horses = 3) {
    // The race number is padded to two digits, so kDayA with 5 gives 2024010606050805.
    testing::SetWebRace(state, dayKey + (no < 10 ? "0" : "") + std::to_string(no), horses);
    WriteRacePage(state, dir.path());
    WriteDayBlocks(state, dir.path());
    WriteDayPrintPage(state, dir.path());
  }
  std::vector<std::string> FileLines(const std::string& relative) {
    return SplitLines(ReadFileBytes(state.startedFiles.Current(dir / relative)).value_or(""));  // as the run has it so far
  }
  size_t Count(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
  }

  testing::TempDir dir;
  PredictionsState state;
};

constexpr const char* kDayA = "20240106060508";  // Nakayama
// Both days share date, meeting and day; only the course code differs (06 and 09), so each writes
// its own files.
constexpr const char* kDayB = "20240106090508";  // Hanshin

TEST_F(WebWriters, RacePageNameAndSize) {
  for (int horses : {16, 1}) {
    // State is fresh on each pass, since a race page already written in the run is not written
    // again.
    state = PredictionsState{};
    Run("20241222090512", 11, horses);
    const std::string bytes = ReadFileBytes(dir / "miroz_tandel_yosou/20241222_hanshin_r11.txt").value_or("");
    size_t crlf = 0;
    for (size_t p = bytes.find("\r\n"); p != std::string::npos; p = bytes.find("\r\n", p + 2)) ++crlf;
    // 188 fixed lines plus ten per race-card row: 348 CR LF for 16 runners and 198 for one.
    EXPECT_EQ(crlf, 188u + 10u * static_cast<size_t>(horses));
    // The first LF sits right after the first CR, so there is no bare LF before the first line
    // end.
    EXPECT_EQ(bytes.find('\n'), bytes.find("\r\n") + 1);
    EXPECT_TRUE(bytes.ends_with("</body>\r\n</html>\r\n"));
  }
  // State from the last pass is kept, so race 1 joins that run as a new race.
  Run("20241222090512", 1);
  EXPECT_TRUE(fs::exists(dir / "miroz_tandel_yosou/20241222_hanshin_r1.txt"));
  // Both race-link tables mark race 1.
  const auto lines = FileLines("miroz_tandel_yosou/20241222_hanshin_r1.txt");
  // The page holds two race-link tables, and both must mark race 1 green.
  EXPECT_EQ(Count(lines, "        <td class=\"bgnabygreen\"><a "
                         "href=\"https://www.example.com/expectation/20241222_hanshin_r1.html\" title=\"1R\">1R</a></td>"),
            2u);
}

TEST_F(WebWriters, RacePageOncePerRaceInARun) {
  Run(kDayA, 5);
  const fs::path page = dir / "miroz_tandel_yosou/20240106_nakayama_r5.txt";
  const std::string first = ReadFileBytes(page).value_or("");
  state.HorseName[1] = J("ベツノウマ");
  // The page keeps its first bytes despite the new name, because this race's page was already
  // written in this run.
  WriteRacePage(state, dir.path());
  EXPECT_EQ(ReadFileBytes(page).value_or(""), first);
  // The strings are computed anyway.
  state.bets.umatanBets[1] = "0908";
  WriteRacePage(state, dir.path());
  // 0908 splits into 9 and 8 although the page is not rewritten.
  EXPECT_EQ(state.webPageStrings.WebPairNos[1][1], "9");
}

TEST_F(WebWriters, MissingCourseAndBadIds) {
  Run("20241222080512", 11);
  // Racecourse 08 has no name in the code table: its code stands in.
  EXPECT_TRUE(fs::exists(dir / "miroz_tandel_yosou/20241222_08_r11.txt"));
  // The block file joins date and course with a hyphen; the print page uses an underscore and adds
  // _pdf.
  EXPECT_TRUE(fs::exists(state.startedFiles.Current(dir / "miroz_tandel_wp/20241222-08.txt")));
  EXPECT_TRUE(fs::exists(state.startedFiles.Current(dir / "miroz_tandel_wp/20241222_08_pdf.txt")));
  // Each bad id gets a fresh state: one is too short, one has a slash among the digits, and one is
  // a path with parent steps.
  for (const char* bad : {"2024122209051", "20241222/9051211", "../../../x/0511"}) {
    PredictionsState s;
    testing::SetWebRace(s, bad, 3);
    EXPECT_THROW(WriteRacePage(s, dir.path()), std::runtime_error) << bad;
    EXPECT_THROW(WriteDayBlocks(s, dir.path()), std::runtime_error) << bad;
    EXPECT_THROW(WriteDayPrintPage(s, dir.path()), std::runtime_error) << bad;
  }
  // Only the first Run's page is in the folder, so no bad id left a file there.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "miroz_tandel_yosou"), fs::directory_iterator()), 1);
}

TEST_F(WebWriters, MissingFolderThrows) {
  fs::remove(dir / "miroz_tandel_wp");
  testing::SetWebRace(state, "2024010606050801", 3);
  // The race page goes to miroz_tandel_yosou, which still exists, so only the two writers that
  // need miroz_tandel_wp throw.
  EXPECT_NO_THROW(WriteRacePage(state, dir.path()));
  EXPECT_THROW(WriteDayBlocks(state, dir.path()), std::runtime_error);
  EXPECT_THROW(WriteDayPrintPage(state, dir.path()), std::runtime_error);
}

TEST_F(WebWriters, DayBlockOfARace) {
  // With two runners the block has 23 + 2 = 25 lines; frame cells carry strong tags instead of
  // colour classes.
  Run(kDayA, 5, 2);
  EXPECT_EQ(FileLines("miroz_tandel_wp/20240106-nakayama.txt"),
            (std::vector<std::string>{
                "<!-- wp:heading -->", J("<h2><strong>5R 芝 1600m 発走 15：40</strong></h2>"), "<!-- /wp:heading -->",
                "<!-- wp:table -->", "<figure class=\"wp-block-Table\">", "<table class=\"\">", "<tbody>",
                J("<tr><th>単勝・複勝</th><td>出馬表の予想順位を参考にして下さい</td></tr>"),
                J("<tr><th>馬連・馬単</th><td>1-2・1-3・2-1・3-12・11-3・2-4</td></tr>"),
                J("<tr><th>3連複・3連単</th><td>1-2-7・1-12-7・2-3-1・--・--・--・--</td></tr>"), "</tbody>",
                "</table>", "</figure>", "<!-- /wp:table -->", "<!-- wp:table -->",
                "<figure class=\"wp-block-Table\">", "<table class=\"\">", "<tbody>",
                J("<tr><th>枠</th><th>馬番</th><th>予想</th><th>馬名</th><th>性齢</th><th>負担重量</th><th>騎手</th>"
                  "<th>調教師</th></tr>"),
                J("<tr><td><strong>1</strong></td><td>1</td><td>1</td><td>ウマ1      </td><td>牡4</td><td>55.0kg</td>"
                  "<td>騎手  </td><td>調教師 </td></tr>"),
                J("<tr><td><strong>1</strong></td><td>2</td><td>2</td><td>ウマ2      </td><td>牡4</td><td>55.0kg</td>"
                  "<td>騎手  </td><td>調教師 </td></tr>"),
                "</tbody>", "</table>", "</figure>", "<!-- /wp:table -->"}));
}

TEST_F(WebWriters, TwelveRacesOfADay) {
  {
    // An earlier run's file is already there; the first line expected below shows that the run
    // started the day's file anew.
    LineWriter old(dir / "miroz_tandel_wp/20240106-nakayama.txt", LineWriter::Mode::Truncate);
    old.WriteLine("an earlier run");
  }
  for (int no = 1; no <= 12; ++no) Run(kDayA, no);
  const auto blocks = FileLines("miroz_tandel_wp/20240106-nakayama.txt");
  EXPECT_EQ(blocks.front(), "<!-- wp:heading -->");
  // Three runners make blocks of 26 lines, and the Finish line follows race 12's block.
  EXPECT_EQ(blocks.size(), 12u * 26u + 1u);  // 23 lines and one per horse
  EXPECT_EQ(blocks.back(), "Finish");
  // Race k's block starts at 26 × (k − 1) with its heading one line later, so index 287 is race
  // 12's h2.
  EXPECT_EQ(blocks[26 * 11 + 1], J("<h2><strong>12R 芝 1600m 発走 15：40</strong></h2>"));
  const auto page = FileLines("miroz_tandel_wp/20240106_nakayama_pdf.txt");
  EXPECT_EQ(Count(page, "<!DOCTYPE html>"), 1u);
  EXPECT_EQ(Count(page, "<table class=\"raceList\">"), 12u);
  EXPECT_EQ(Count(page, "</div><!--// wraptop-->"), 1u);
  EXPECT_EQ(page.back(), "</html>");
  EXPECT_EQ(Count(page, J("  <h1>無料競馬予想｜中山｜5回中山8日｜1R</h1>")), 1u);  // the starting race's heading
  // Section 5 marks race 5 and shows its own number.
  const auto fifth = std::find(page.begin(), page.end(), "<b>5R<br />");
  ASSERT_NE(fifth, page.end());
  // Before the 5R line come the paragraph opening, a blank line, </table> and </tr>, then the
  // cells for races 12 down to 1, so race 5's cell is 12 lines back and race 4's is 13.
  EXPECT_EQ(*(fifth - 13), "        <td class=\"bgnabyblue\"><a href=\"https://www.example.com/expectation/"
                           "20240106_nakayama_r4.html\" title=\"4R\">4R</a></td>");
  EXPECT_EQ(*(fifth - 12), "        <td class=\"bgnabygreen\"><a href=\"https://www.example.com/expectation/"
                           "20240106_nakayama_r5.html\" title=\"5R\">5R</a></td>");
  // Race 12 closed the day's print page, so no page is left open.
  EXPECT_TRUE(state.webFiles.unclosedPrintPages.empty());
  EXPECT_EQ(WebSummaryLine(state.webFiles), "web pages: race pages 12, block files 1, print pages 1, first race page " +
                                                (dir / "miroz_tandel_yosou/20240106_nakayama_r1.txt").string());
}

TEST_F(WebWriters, DaysComingBackKeepTheirFirstRaces) {
  Run(kDayA, 1);
  Run(kDayB, 1);
  Run(kDayA, 2);
  // Going back to kDayA adds race 2 to its existing files instead of starting them again: two
  // headings, one DOCTYPE and two race-link tables.
  EXPECT_EQ(Count(FileLines("miroz_tandel_wp/20240106-nakayama.txt"), "<!-- wp:heading -->"), 2u);
  EXPECT_EQ(Count(FileLines("miroz_tandel_wp/20240106-hanshin.txt"), "<!-- wp:heading -->"), 1u);
  const auto page = FileLines("miroz_tandel_wp/20240106_nakayama_pdf.txt");
  EXPECT_EQ(Count(page, "<!DOCTYPE html>"), 1u);
  EXPECT_EQ(Count(page, "<table class=\"raceList\">"), 2u);
  // Only the first 56 characters are compared, which stops before the first race page's path.
  EXPECT_EQ(WebSummaryLine(state.webFiles).substr(0, 56), "web pages: race pages 3, block files 2, print pages 2, f");
}

TEST_F(WebWriters, RaceTwelveStartingItsDay) {
  // Race 12 as the first race of its day: the block file gets no Finish line, yet the print page
  // is opened and closed in the same call.
  Run(kDayA, 12);
  const auto blocks = FileLines("miroz_tandel_wp/20240106-nakayama.txt");
  EXPECT_EQ(Count(blocks, "<!-- wp:heading -->"), 1u);
  EXPECT_EQ(Count(blocks, "Finish"), 0u);
  const auto page = FileLines("miroz_tandel_wp/20240106_nakayama_pdf.txt");
  EXPECT_EQ(page.back(), "</html>");
  EXPECT_EQ(Count(page, "</div><!--// wraptop-->"), 1u);
}

TEST_F(WebWriters, RacesWithoutRunners) {
  Run(kDayA, 11, 0);
  // FileLines gives an empty list whether the file is empty or unreadable; the print page gets its
  // head but no race section.
  EXPECT_TRUE(FileLines("miroz_tandel_wp/20240106-nakayama.txt").empty());
  const auto head = FileLines("miroz_tandel_wp/20240106_nakayama_pdf.txt");
  EXPECT_EQ(Count(head, "<!DOCTYPE html>"), 1u);
  EXPECT_EQ(Count(head, "<table class=\"raceList\">"), 0u);
  Run(kDayA, 12, 0);
  // Race 12 without runners still adds the Finish line and closes the print page.
  EXPECT_EQ(FileLines("miroz_tandel_wp/20240106-nakayama.txt"), std::vector<std::string>{"Finish"});
  EXPECT_EQ(FileLines("miroz_tandel_wp/20240106_nakayama_pdf.txt").back(), "</html>");
}

TEST_F(WebWriters, RunEndClosesPagesWithoutRaceTwelve) {
  for (int no = 1; no <= 11; ++no) Run(kDayA, no);
  Run(kDayB, 12);
  // kDayB's race 12 closes only its own print page, so kDayA's stays open.
  EXPECT_NE(FileLines("miroz_tandel_wp/20240106_nakayama_pdf.txt").back(), "</html>");
  FinishDayPrintPages(state, dir.path());
  for (const char* name : {"miroz_tandel_wp/20240106_nakayama_pdf.txt", "miroz_tandel_wp/20240106_hanshin_pdf.txt"}) {
    const auto page = FileLines(name);
    EXPECT_EQ(page.back(), "</html>") << name;
    EXPECT_EQ(Count(page, "</div><!--// wraptop-->"), 1u) << name;
  }
  // Closing pages at run end adds no Finish line to the block file.
  EXPECT_NE(FileLines("miroz_tandel_wp/20240106-nakayama.txt").back(), "Finish");
  // A second call has nothing left to close.
  FinishDayPrintPages(state, dir.path());
  EXPECT_EQ(Count(FileLines("miroz_tandel_wp/20240106_nakayama_pdf.txt"), "</html>"), 1u);
}

}  // namespace
}  // namespace konshu
