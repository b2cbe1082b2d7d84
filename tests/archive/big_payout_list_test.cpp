/*
 * Tests LoadBigPayoutList, which walks the TEKICHU results hit records day by day, writes each hit
 * line and the payout lines that follow it to TEKICHU/ATARILIST.txt in CP932 with CR LF, and fills
 * a 5000-row grid with the hits that pay above 10000 yen. Each test lays out an application
 * folder: the fixture writes a code table and `Record` writes a record named by its 14-digit key.
 * The test then loads once and compares the file, the counts in BigPayoutList and the closing or
 * summary texts. Fault helpers live only in a block around the load. The failure tests expect the
 * old list to stay whole and no ATARILIST.txt.tmp to be left.
 */
#include "archive/big_payout_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "archive/archive_fixture.h"
#include "common/codec.h"
#include "common/recordfile.h"
#include "common/replacefile.h"
#include "support/descriptor_limit.h"
#include "support/exchange_call.h"
#include "support/file_size_limit.h"
#include "support/io_faults.h"
#include "support/recording_reporter.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

using testing::Quoted;
using testing::WriteCp932Lines;

// Each test gets its own `dir`, and every load in that test reports to the same `reporter`.
class BigPayoutListTest : public ::testing::Test {
 protected:
  BigPayoutListTest() {
    std::filesystem::create_directories(dir / "TEKICHU");
    // The code table has rows for courses 05 and 09 and none for 07. That is why the record keyed
    // 20260510070101 later comes out with an empty racecourse field.
    WriteCp932Lines(dir / "JRACODE" / "CodeTable.csv",
                    {Quoted({"2001", "05", "", "", "府中", "", "TOKYO", ""}),
                     Quoted({"2001", "05", "", "", "東京", "", "TOKYO", ""}),  // the last matching row counts
                     Quoted({"2001", "09", "", "", "阪神", "", "HANSHIN", ""})});
  }
  // The file name is the 14-digit key followed by "lupRCM.txt". For 20260511050208 the expected
  // output reads it as 2026年 05月 11日, course 05, 02回, 08日.
  void Record(const std::string& key, const std::vector<std::string>& lines) {
    WriteCp932Lines(dir / "TEKICHU" / (key + "lupRCM.txt"), lines);
  }
  // A missing file gives "<missing>" rather than "", so a list that was never written cannot pass
  // a check that expects an empty file.
  std::string HitList() const { return Cp932ToUtf8(ReadFileBytes(dir / "TEKICHU" / "ATARILIST.txt").value_or("<missing>")); }

  testing::TempDir dir;
  testing::RecordingReporter reporter;
};

std::vector<std::string> Payouts() {
  return {Quoted({"KK", "1", " 3", "560", "", ""}), Quoted({"KK", "2", " 3", "150", " 5", "230", "12", "410"}),
          Quoted({"KK", "3", "2-6", "1230", "", ""}), Quoted({"KK", "4", " 3-12", "12340", "", ""}),
          Quoted({"KK", "5", " 3-12", "3450", " 3- 5", "990"})};
}

TEST_F(BigPayoutListTest, WritesEveryHitAndListsThoseAboveTenThousandYen) {
  // Four hit lines for race 11: two hits are logged, and 10000 is not above the 10000-yen mark, so
  // it is not listed.
  std::vector<std::string> tokyo = {
      Quoted({"DY", "x"}),
      Quoted({"RC", "11", "1540", "11", "", "ＮＨＫマイルＣ", "3歳オープン", "G1", "芝", "1600", "52", "晴良"}),
      Quoted({"AT", "1", "1", "本線3点目 的中", " 3-12", "12340"}),
      Quoted({"AT", "5", "6", "準本線2点目 的中", " 3- 5-12", "10000"})};
  for (const std::string& l : Payouts()) tokyo.push_back(l);
  tokyo.push_back(Quoted({"RC", "12", "1625", "12", "特別", "4歳以上1勝", "4歳以上1勝", "", "ダ", "1400", "40", "曇稍"}));
  tokyo.push_back(Quoted({"AT", "2", "3", "伏兵2点目 的中", " 4- 9", "10010"}));
  tokyo.push_back(Quoted({"AT", "9", "7", "伏兵40点目 的中", " 1→ 2→ 3", "58000"}));
  for (const std::string& l : Payouts()) tokyo.push_back(l);
  // A quinella hit whose bracket payout never comes leaves the switch on.
  tokyo.push_back(Quoted({"AT", "1", "1", "本線1点目 的中", " 1- 2", "900"}));
  Record("20260511050208", tokyo);
  // An older venue-day: the switch is off at the start of its file; no code row for its course.
  Record("20260510070101", {Quoted({"KK", "2", " 1", "110"}),
                            Quoted({"RC", "1", "1000", "01", "", "2歳未勝利", "2歳未勝利", "", "芝", "1200", "30", "晴良"}),
                            Quoted({"AT", "1", "2", "本線1点目 的中", " 1- 2", "300"})});

  const BigPayoutList r = LoadBigPayoutList(dir.path(), reporter);

  // Fifteen race fields end with a comma, and the four hit fields follow, giving the 19 fields of
  // the summary. Race 12 shows the race name taken from the fifth RC field when that field is set
  // (特別); race 11, where it is empty, takes the sixth.
  const std::string race11 =
      R"("2026年","05月","11日","東京","02回","08日","11R","ＮＨＫマイルＣ","3歳オープン","","G1","芝","1600","52","晴良",)";
  const std::string race12 = R"("2026年","05月","11日","東京","02回","08日","12R","特別","4歳以上1勝","","","ダ","1400","40","曇稍",)";
  const std::string trio = R"("３連複","準本線2点目 的中"," 3- 5-12","10000")";
  const std::string older =
      R"("2026年","05月","10日","","01回","01日","01R","2歳未勝利","2歳未勝利","","","芝","1200","30","晴良","ワイド1","本線1点目 的中"," 1- 2","300")";
  EXPECT_EQ(HitList(),
            race11 + R"("馬連","本線3点目 的中"," 3-12","12340")" + "\r\n" +  //
            race11 + trio + "\r\n" +                                             //
            race11 + trio + R"(,"単勝"," 3","560")" + "\r\n" +                  //
            race11 + trio + R"(,"複勝"," 3","150")" + "\r\n" +                  //
            race11 + trio + R"(,"枠連","2-6","1230")" + "\r\n" +                //
            race12 + R"("ワイド2","伏兵2点目 的中"," 4- 9","10010")" + "\r\n" +  //
            race12 + R"("３連単","伏兵40点目 的中"," 1→ 2→ 3","58000")" + "\r\n" +
            race12 + R"("馬連","本線1点目 的中"," 1- 2","900")" + "\r\n" +  //
            older + "\r\n");
  EXPECT_EQ(r.hitLines, 6);
  EXPECT_EQ(r.payoutLines, 3);
  EXPECT_EQ(r.listed, 3);
  EXPECT_TRUE(r.listWritten);

  const GridModel& g = r.tekichuFG;
  // The grid has a fixed size, whatever the number of hits, with one heading row and one heading
  // column.
  EXPECT_EQ(g.rows(), 5000);
  EXPECT_EQ(g.columns(), 20);
  EXPECT_EQ(g.fixedRows(), 1);
  EXPECT_EQ(g.fixedColumns(), 1);
  std::vector<std::string> row1, row2;
  for (int c = 0; c < 20; ++c) row1.push_back(g.Text(1, c)), row2.push_back(g.Text(2, c));
  // Column 0 joins the year and a running count, and column 19 holds the count alone. The winning
  // numbers in column 11 gain one leading space over the record's " 3-12".
  EXPECT_EQ(row1, (std::vector<std::string>{" 2026年 1", "05月", "11日", "東京", "02回", "08日", "11R", "ＮＨＫマイルＣ",
                                            "馬連", "12340", "本線3点目 的中", "  3-12", "3歳オープン", "", "G1", "芝",
                                            "1600", "52", "晴良", "1"}));
  EXPECT_EQ(row2[0], " 2026年 2");
  EXPECT_EQ(row2[8], "ワイド2");
  EXPECT_EQ(row2[9], "10010");
  EXPECT_EQ(g.Text(3, 8), "３連単");
  EXPECT_EQ(g.Text(3, 19), "3");
  // Row 4 stays blank because only three hits are listed.
  EXPECT_EQ(g.Text(4, 0), "");

  // A second load lists the same hits from row 1 and rewrites the file.
  const std::string first = HitList();
  const BigPayoutList again = LoadBigPayoutList(dir.path(), reporter);
  EXPECT_EQ(HitList(), first);
  EXPECT_EQ(again.tekichuFG.Text(1, 0), " 2026年 1");
  EXPECT_EQ(again.listed, 3);
}

// On a full disk the old hit list stays whole.
TEST_F(BigPayoutListTest, AFullDiskKeepsTheOldList) {
  // The one hit line is longer than the 2-byte size limit, so any attempt to write the new list
  // must fail.
  Record("20260510070101", {Quoted({"RC", "1", "1000", "01", "", "2歳未勝利", "2歳未勝利", "", "芝", "1200", "30", "晴良"}),
                            Quoted({"AT", "1", "2", "本線1点目 的中", " 1- 2", "300"})});  // one hit line
  ASSERT_TRUE(WriteFileBytes(dir / "TEKICHU" / "ATARILIST.txt", "old\r\n"));
  BigPayoutList r;
  {
    // The limit is lifted when this block ends, before HitList reads the old file back.
    testing::FileSizeLimit disk(2);
    r = LoadBigPayoutList(dir.path(), reporter);
  }
  EXPECT_FALSE(r.listWritten);
  EXPECT_EQ(BigPayoutClosingText(r).Text(),
            "過去の的中リスト終了（書き込めなかったファイル: TEKICHU/ATARILIST.txt（ファイルが大きすぎます））");
  EXPECT_EQ(HitList(), "old\r\n");
  // No ATARILIST.txt.tmp side file may be left behind after the failed write.
  EXPECT_FALSE(std::filesystem::exists(dir / "TEKICHU" / "ATARILIST.txt.tmp"));
}

// With no records at all, the old list is truncated to empty and the grid holds headings only.
TEST_F(BigPayoutListTest, EmptyArchiveGivesEmptyFileAndHeadingsOnly) {
  WriteCp932Lines(dir / "TEKICHU" / "ATARILIST.txt", {"old"});
  const BigPayoutList r = LoadBigPayoutList(dir.path(), reporter);
  EXPECT_EQ(HitList(), "");
  const GridModel& g = r.tekichuFG;
  // Heading text and column width for each of the 20 columns. Columns 8, 9, 16 and 19 are given
  // width 0.
  const std::vector<std::pair<std::string, int>> expected = {
      {"年  本数", 1700}, {"月", 600},       {"日", 600},        {"場所", 600},      {"回次", 600},
      {"日次", 600},      {"R", 600},        {"レース名", 2200}, {"券種", 0},        {"配当(円)", 0},
      {"的中状況", 1700}, {"当たり目", 1700}, {"馬齢条件", 1700}, {"収得条件", 1700}, {"G", 600},
      {"芝ダ", 600},      {"距離(m)", 0},    {"SD", 600},        {"天場", 600},      {"本数", 0}};
  for (int c = 0; c < 20; ++c) {
    EXPECT_EQ(g.Text(0, c), expected[static_cast<size_t>(c)].first) << c;
    EXPECT_EQ(g.ColumnWidth(c), expected[static_cast<size_t>(c)].second) << c;
    EXPECT_EQ(g.Text(1, c), "") << c;
  }
  EXPECT_EQ(r.label1,
            "的中目はタイム合計法（指数和）で求めています。馬連・馬単は6点区切り、3連複は7点区切り、3連単は42点区切りの3"
            "区分（本・準・伏）です。");

  // One progress text and one pump per calendar day.
  const std::vector<std::string> texts = reporter.StatusTexts("Text6");
  // 1860 = 5 years × 12 months × 31 days. Every month is walked as 31 days, from 2028年12月31日 back
  // to 2024年01月01日.
  ASSERT_EQ(texts.size(), 1860u);
  EXPECT_EQ(texts.front(), "2028年12月31日検索中");
  EXPECT_EQ(texts.back(), "2024年01月01日検索中");
  // Entry 0 is the first day's text and entry 1 its pump, so each text comes before its pump.
  EXPECT_EQ(reporter.calls[1].kind, "pump");
  EXPECT_EQ(std::count_if(reporter.calls.begin(), reporter.calls.end(), [](const auto& c) { return c.kind == "pump"; }),
            1860);
}

// Without the TEKICHU folder, the grid still gets its headings and the list is reported unwritten.
TEST_F(BigPayoutListTest, MissingTekichuFolderStillGivesTheGridAndSaysSo) {
  std::filesystem::remove_all(dir / "TEKICHU");
  const BigPayoutList r = LoadBigPayoutList(dir.path(), reporter);
  EXPECT_FALSE(r.listWritten);
  EXPECT_EQ(r.tekichuFG.Text(0, 19), "本数");
  // The not-written line reports what the load would have written, here nothing.
  EXPECT_EQ(BigPayoutSummaryLines(r).back(), "not written: TEKICHU/ATARILIST.txt (0 hit lines, 0 payout lines)");
  // The bracketed reason is the system's message for a missing file.
  EXPECT_EQ(BigPayoutClosingText(r).Text(), "過去の的中リスト終了（書き込めなかったファイル: TEKICHU/ATARILIST.txt"
                                     "（そのようなファイルやディレクトリはありません））");
}

// A hit list that cannot be written (a folder in its place) is named in the
// closing text, and the summary counts no line as written.
TEST_F(BigPayoutListTest, AListThatCannotBeWrittenIsNamedInTheClosingText) {
  // In a blocked case, a folder with a child named "kept" stands at the list's path. The list
  // cannot replace it, and the folder must survive the load.
  struct Case {
    const char* name;
    bool blocked;
    std::string closing;
    std::vector<std::string> summary;  // without the listed rows
  };
  // When the list is blocked, the written counts drop to 0. The not-written line still gives the 1
  // hit line and 3 payout lines that were built.
  const std::vector<Case> cases = {
      {"clean", false, "過去の的中リスト終了",
       {"hits written to TEKICHU/ATARILIST.txt: 1 hit lines (19 fields), 3 payout lines (22 fields)",
        "hits listed (above 10000 yen): 0"}},
      {"a folder in its place", true,
       "過去の的中リスト終了（書き込めなかったファイル: TEKICHU/ATARILIST.txt（ディレクトリです））",
       {"hits written to TEKICHU/ATARILIST.txt: 0 hit lines (19 fields), 0 payout lines (22 fields)",
        "hits listed (above 10000 yen): 0", "not written: TEKICHU/ATARILIST.txt (1 hit lines, 3 payout lines)"}},
  };
  std::vector<std::string> lines = {
      Quoted({"RC", "1", "1000", "01", "", "2歳未勝利", "2歳未勝利", "", "芝", "1200", "30", "晴良"}),
      Quoted({"AT", "1", "1", "本線1点目 的中", " 1- 2", "300"})};
  for (const std::string& p : Payouts()) lines.push_back(p);
  Record("20260510070101", lines);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder and the reporter carry over between cases, so each case removes the list first.
    std::filesystem::remove_all(dir / "TEKICHU" / "ATARILIST.txt");
    if (c.blocked) std::filesystem::create_directories(dir / "TEKICHU" / "ATARILIST.txt" / "kept");
    const BigPayoutList r = LoadBigPayoutList(dir.path(), reporter);
    EXPECT_EQ(BigPayoutClosingText(r).Text(), c.closing);
    EXPECT_EQ(r.Failed(), c.blocked);
    EXPECT_EQ(BigPayoutSummaryLines(r), c.summary);
    const std::string list = HitList();
    if (c.blocked)
      EXPECT_TRUE(std::filesystem::is_directory(dir / "TEKICHU" / "ATARILIST.txt" / "kept"));
    else
      EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 4);  // the hit line and its three payout lines
  }
}

// Replaces the call that exchanges the new list into place. It fails with EACCES, which the
// closing text gives as 許可がありません.
int RefusedExchange(const char*, const char*) {
  errno = EACCES;
  return -1;
}

// A second load whose exchange the system refuses names the list with the reason.
TEST_F(BigPayoutListTest, AListWhoseExchangeWasRefusedIsNamedWithTheReason) {
  Record("20260510070101", {Quoted({"RC", "1", "1000", "01", "", "2歳未勝利", "2歳未勝利", "", "芝", "1200", "30", "晴良"}),
                            Quoted({"AT", "1", "1", "本線1点目 的中", " 1- 2", "300"})});
  // The first load creates ATARILIST.txt, so the refused second load has a file to exchange with.
  ASSERT_FALSE(LoadBigPayoutList(dir.path(), reporter).Failed());
  const BigPayoutList r = [&] {
    const testing::ExchangeCallForTest refused(RefusedExchange);
    return LoadBigPayoutList(dir.path(), reporter);
  }();
  EXPECT_EQ(BigPayoutClosingText(r).Text(), "過去の的中リスト終了（書き込めなかったファイル: TEKICHU/ATARILIST.txt（許可がありません））");
}

// A code table saved as UTF-8 garbles the racecourse names of the list: the
// closing text names the table and the load counts as failed.
TEST_F(BigPayoutListTest, ACodeTableSavedAsUtf8IsNamed) {
  // The table is written as raw UTF-8 bytes, not through WriteCp932Lines, so its course names are
  // not CP932.
  ASSERT_TRUE(WriteFileBytes(dir / "JRACODE" / "CodeTable.csv", "\"2001\",\"05\",\"\",\"\",\"東京\",\"\",\"TOKYO\",\"\"\r\n"));
  Record("20260510050101", {Quoted({"RC", "1", "1000", "01", "", "2歳未勝利", "2歳未勝利", "", "芝", "1200", "30", "晴良"}),
                            Quoted({"AT", "1", "1", "本線1点目 的中", " 1- 2", "300"})});
  const BigPayoutList r = LoadBigPayoutList(dir.path(), reporter);
  EXPECT_TRUE(r.Failed());
  EXPECT_EQ(BigPayoutClosingText(r).Text(),
            "過去の的中リスト終了（CP932でなくUTF-8で保存されたため名前が化けるコード表: JRACODE/CodeTable.csv）");
}

TEST_F(BigPayoutListTest, HitsPastTheGridsLastRowAreCountedAndWrittenButNotShown) {
  std::vector<std::string> lines = {
      Quoted({"RC", "1", "1000", "01", "", "新馬", "2歳新馬", "", "芝", "1200", "30", "晴良"})};
  // 5001 lines paying 20000 yen in one race are one more than the grid's 4999 data rows.
  for (int i = 0; i < 5001; ++i) lines.push_back(Quoted({"AT", "1", "7", "伏兵1点目 的中", " 1→ 2→ 3", "20000"}));
  // Names without regard to case.
  WriteCp932Lines(dir / "TEKICHU" / "20241231090101LUPRCM.TXT", lines);
  // Keys outside the walk are never read.
  Record("20231231090101", lines);
  Record("20241231110101", lines);
  const BigPayoutList r = LoadBigPayoutList(dir.path(), reporter);
  EXPECT_EQ(r.listed, 5001);
  EXPECT_EQ(r.hitLines, 5001);
  EXPECT_EQ(r.tekichuFG.rows(), 5000);
  // The last shown row is 4999, under course 09's name from the code table.
  EXPECT_EQ(r.tekichuFG.Text(4999, 19), "4999");
  EXPECT_EQ(r.tekichuFG.Text(4999, 3), "阪神");
  const std::string list = HitList();
  EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 5001);
}

}  // namespace
}  // namespace konshu

namespace konshu {
namespace {

// The hit list is built from the code table and every results hit record:
// one that is there but cannot be read whole (a folder in its place, cut
// mid-line, a line of NUL bytes), or a code table that is not there, is named and the hit list
// stays as it was; the load counts as failed.
TEST_F(BigPayoutListTest, AnInputThatCannotBeReadWholeKeepsTheHitList) {
  // `file` is relative to the application folder. `spoil` says how the input is damaged: removed,
  // replaced by a folder, cut, or given a line of NUL bytes.
  struct Case {
    const char* what;
    std::filesystem::path file;  // under the application folder
    enum { kRemoved, kFolder, kCut, kNulLine } spoil;
    std::string note;
  };
  const std::string lup = "TEKICHU/20260511050208lupRCM.txt";
  const Case cases[] = {
      {"results hit record a folder", lup, Case::kFolder, lup + "（フォルダです）"},
      {"results hit record cut", lup, Case::kCut, lup + "（最後の行に行末がありません）"},
      {"results hit record with a line of NUL bytes", lup, Case::kNulLine, lup + "（NULバイトがあります）"},
      {"code table with a line of NUL bytes", "JRACODE/CodeTable.csv", Case::kNulLine,
       "JRACODE/CodeTable.csv（NULバイトがあります）"},
      {"no code table", "JRACODE/CodeTable.csv", Case::kRemoved, "JRACODE/CodeTable.csv（ファイルがありません）"},
      {"code table a folder", "JRACODE/CodeTable.csv", Case::kFolder, "JRACODE/CodeTable.csv（フォルダです）"},
      {"code table cut", "JRACODE/CodeTable.csv", Case::kCut, "JRACODE/CodeTable.csv（最後の行に行末がありません）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> hit = {
        Quoted({"RC", "11", "1540", "11", "", "ＮＨＫマイルＣ", "3歳オープン", "G1", "芝", "1600", "52", "晴良"}),
        Quoted({"AT", "1", "1", "本線3点目 的中", " 3-12", "12340"})};
    // Both records are rewritten in every case, and only one input is spoiled. Even so, the whole
    // list must stay as it was.
    Record("20260511050208", hit);
    Record("20260510090101", hit);
    WriteCp932Lines(dir / "TEKICHU" / "ATARILIST.txt", {"old"});
    const std::filesystem::path file = dir / c.file;
    // The bytes are read before the file is removed, so the end of the case can put them back,
    // even for kRemoved.
    const std::string bytes = ReadFileBytes(file).value_or("");
    std::filesystem::remove_all(file);
    if (c.spoil == Case::kFolder) std::filesystem::create_directories(file / "x");
    if (c.spoil == Case::kCut) {
      // Dropping 4 bytes removes the CR LF and the last two characters, so the final line has no
      // line end.
      ASSERT_TRUE(WriteFileBytes(file, bytes.substr(0, bytes.size() - 4)));
    }
    if (c.spoil == Case::kNulLine) {
      std::string nul = bytes;
      // Eight NUL bytes and a CR LF go in as a new line right after the first line.
      nul.insert(nul.find('\n') + 1, std::string(8, '\0') + "\r\n");
      ASSERT_TRUE(WriteFileBytes(file, nul));
    }

    const BigPayoutList r = LoadBigPayoutList(dir.path(), reporter);
    EXPECT_EQ(BigPayoutClosingText(r).Text(), "過去の的中リスト終了（読めないファイル 1件: " + c.note +
                                           "）（ファイルは前のままです: TEKICHU/ATARILIST.txt）");
    EXPECT_TRUE(r.Failed());
    EXPECT_EQ(HitList(), "old\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "TEKICHU" / "ATARILIST.txt.tmp"));

    // Put back as it was, for the next case.
    std::filesystem::remove_all(file);
    ASSERT_TRUE(WriteFileBytes(file, bytes));
  }
}

// A load opens the code table and each results hit record once.
TEST_F(BigPayoutListTest, ALoadOpensEachInputOnce) {
  const std::vector<std::string> hit = {
      Quoted({"RC", "11", "1540", "11", "", "ＮＨＫマイルＣ", "3歳オープン", "G1", "芝", "1600", "52", "晴良"}),
      Quoted({"AT", "1", "1", "本線3点目 的中", " 3-12", "12340"})};
  Record("20260511050208", hit);
  Record("20260510090101", hit);
  // OpenCounter counts opens by path for as long as it lives. Each input must be opened exactly
  // once.
  const testing::OpenCounter opens;
  ASSERT_FALSE(LoadBigPayoutList(dir.path(), reporter).Failed());
  for (const char* input :
       {"JRACODE/CodeTable.csv", "TEKICHU/20260511050208lupRCM.txt", "TEKICHU/20260510090101lupRCM.txt"})
    EXPECT_EQ(opens.Count(dir / input), 1) << input;
}

// An archive folder that cannot be listed for want of descriptors holds
// results that are not known: it is named and the hit list stays.
TEST_F(BigPayoutListTest, AnArchiveThatCannotBeListedKeepsTheHitList) {
  Record("20260511050208", {Quoted({"RC", "11", "1540", "11", "", "ＮＨＫマイルＣ", "3歳オープン", "G1", "芝", "1600", "52", "晴良"}),
                            Quoted({"AT", "1", "1", "本線3点目 的中", " 3-12", "12340"})});
  WriteCp932Lines(dir / "TEKICHU" / "ATARILIST.txt", {"old"});
  std::optional<BigPayoutList> r;
  {
    // With no descriptors left, listing the TEKICHU folder fails with the too-many-open-files
    // reason. The scope ends before HitList needs a descriptor to read the file.
    const testing::DescriptorLimit none(0);
    r = LoadBigPayoutList(dir.path(), reporter);
  }
  EXPECT_EQ(BigPayoutClosingText(*r).Text(),
            "過去の的中リスト終了（読めないファイル 1件: TEKICHU（ファイルを開きすぎです））（ファイルは前のままです: "
            "TEKICHU/ATARILIST.txt）");
  EXPECT_TRUE(r->Failed());
  EXPECT_EQ(HitList(), "old\r\n");
}

}  // namespace
}  // namespace konshu
