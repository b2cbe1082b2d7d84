#include "archive/past_results.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "archive/archive_fixture.h"
#include "common/folderlistings.h"
#include "common/recordfile.h"
#include "common/replacefile.h"
#include "support/descriptor_limit.h"
#include "support/exchange_call.h"
#include "support/file_size_limit.h"
#include "support/io_faults.h"
#include "support/open_error.h"
#include "support/recording_reporter.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

using testing::ArchivedHorse;
using testing::Quoted;
using testing::RaceBlock;
using testing::WriteCp932Lines;

class PastResultsTest : public ::testing::Test {
 protected:
  PastResultsTest() {
    std::filesystem::create_directories(dir / "TEKICHU");
    std::filesystem::create_directories(dir / "SOKUDO");
  }
  std::filesystem::path Tekichu(const std::string& name) const { return dir / "TEKICHU" / name; }
  void Summary(const std::string& key, const std::vector<std::string>& head, const std::string& suffix = "tekichu.txt") {
    WriteCp932Lines(Tekichu(key + suffix), {Quoted(head), Quoted({"R番号", "馬連"})});
  }
  void Record(const std::string& key, const std::vector<std::vector<std::string>>& blocks) {
    std::vector<std::string> lines = {Quoted({"DY", "2026年"}), Quoted({"PL", "東京"})};
    for (const auto& b : blocks) lines.insert(lines.end(), b.begin(), b.end());
    WriteCp932Lines(Tekichu(key + "lupRCM.txt"), lines);
  }
  std::string Bytes(const std::filesystem::path& p) const { return ReadFileBytes(p).value_or("<missing>"); }

  testing::TempDir dir;
  testing::RecordingReporter reporter;
};

const std::vector<std::string> kTokyo = {"2026年", "05月", "11日", "2回", "東京", "8日目"};
const std::string kBlanks(18, ' ');

TEST_F(PastResultsTest, ListsVenueDaysNewestFirstByCourseMeetingAndDay) {
  Summary("20260511090101", {"2026年", "05月", "11日", "1回", "阪神", "1日目"});
  Summary("20260511050208", kTokyo);
  Summary("20260511050207", {"2026年", "05月", "11日", "2回", "東京", "7日目"});
  Summary("20260510050207", {"2026年", "05月", "10日", "2回", "東京", "7日目"});
  // A date that does not exist is probed like any other.
  Summary("20260231050101", {"2026年", "02月", "31日", "1回", "東京", "1日目"});
  // Names without regard to case.
  Summary("20241231010101", {"2024年", "12月", "31日", "5回", "札幌", "1日目"}, "TEKICHU.TXT");
  // A short file: listed with the fields it has.
  WriteCp932Lines(Tekichu("20260101060101tekichu.txt"), {Quoted({"2026年", "01月"})});
  // Outside the walk: years, course, meeting, day of the meeting.
  for (const char* key : {"20230511050208", "20290511050208", "20260511110208", "20260511050808",
                          "20260511050213", "20260511000208"})
    Summary(key, kTokyo);
  // An empty file and an empty first field list nothing.
  WriteCp932Lines(Tekichu("20260509050101tekichu.txt"), {});
  Summary("20260509050102", {"", "05月", "09日", "2回", "東京", "2日目"});
  // Other files of the folder and a key that is not all digits.
  Summary("20260511050209", kTokyo, "lupRCM.txt");
  Summary("2026051105020x", kTokyo);

  const PastResults r = LoadPastResults(dir.path(), reporter);
  const std::vector<std::string> expected = {
      "2026年05月11日2回東京7日目" + kBlanks + "20260511050207",
      "2026年05月11日2回東京8日目" + kBlanks + "20260511050208",
      "2026年05月11日1回阪神1日目" + kBlanks + "20260511090101",
      "2026年05月10日2回東京7日目" + kBlanks + "20260510050207",
      "2026年02月31日1回東京1日目" + kBlanks + "20260231050101",
      "2026年01月" + kBlanks + "20260101060101",
      "2024年12月31日5回札幌1日目" + kBlanks + "20241231010101",
  };
  EXPECT_EQ(r.entries, expected);
  EXPECT_TRUE(r.listWritten);
  EXPECT_EQ(Bytes(Tekichu("RACEIDYMDLKN.txt")),
            "20260511050207\r\n20260511050208\r\n20260511090101\r\n20260510050207\r\n20260231050101\r\n"
            "20260101060101\r\n20241231010101\r\n");
  for (const std::string& e : r.entries) EXPECT_EQ(EntryKey(e), e.substr(e.size() - 14));
}

TEST_F(PastResultsTest, OneProgressTextPerCalendarDayNewestFirst) {
  Summary("20260231050101", kTokyo);
  LoadPastResults(dir.path(), reporter);
  const std::vector<std::string> texts = reporter.StatusTexts("Text6");
  const auto start = std::find(texts.begin(), texts.end(), "ZEZの外部指数作成開始");
  ASSERT_NE(start, texts.end());
  ASSERT_EQ(start - texts.begin(), 5 * 12 * 31);
  EXPECT_EQ(texts.front(), "2028年12月31日検索中");
  EXPECT_EQ(texts[30], "2028年12月01日検索中");
  EXPECT_EQ(texts[31], "2028年11月31日検索中");
  EXPECT_EQ(*(start - 1), "2024年01月01日検索中");
  EXPECT_NE(std::find(texts.begin(), start, "2026年02月31日検索中"), start);
  EXPECT_EQ(std::count_if(reporter.calls.begin(), reporter.calls.end(), [](const auto& c) { return c.kind == "pump"; }),
            0)
      << "the past-results load does not pump events";
}

TEST_F(PastResultsTest, EmptyArchiveGivesEmptyListAndFiles) {
  ASSERT_TRUE(WriteLineFile(Tekichu("RACEIDYMDLKN.txt"), {"20260511050208"}, LineWriter::Mode::Truncate));
  ASSERT_TRUE(WriteLineFile(dir / "SOKUDO" / "RACEID.txt", {"x"}, LineWriter::Mode::Truncate));
  const PastResults r = LoadPastResults(dir.path(), reporter);
  EXPECT_TRUE(r.entries.empty());
  EXPECT_EQ(Bytes(Tekichu("RACEIDYMDLKN.txt")), "");
  EXPECT_EQ(Bytes(dir / "SOKUDO" / "RACEID.txt"), "");
  EXPECT_EQ(r.index.races, 0);
}

TEST_F(PastResultsTest, MissingTekichuFolderListsNothing) {
  std::filesystem::remove_all(dir / "TEKICHU");
  const PastResults r = LoadPastResults(dir.path(), reporter);
  EXPECT_TRUE(r.entries.empty());
  EXPECT_FALSE(r.listWritten);
  EXPECT_EQ(reporter.StatusTexts("Text6").size(), 5u * 12 * 31 + 1);
}

// A file that cannot be written (its folder missing, or a folder in its
// place) is named in the closing text; the others are written, and the
// summary counts only what was written.
TEST_F(PastResultsTest, FilesThatCannotBeWrittenAreNamedInTheClosingText) {
  struct Case {
    const char* name;
    std::vector<std::string> blocked;  // folders made in the place of these files
    bool sokudoMissing;
    std::string closing;
    std::vector<std::string> summary;  // the lines after "venue-days listed"
  };
  const std::string end = "過去の予想成績終了";
  // Each with the system's reason: its folder missing, or a folder in its place.
  const std::string missing = "（そのようなファイルやディレクトリはありません）", folder = "（ディレクトリです）";
  const std::vector<Case> cases = {
      {"clean", {}, false, end,
       {"races in SOKUDO/RACEID.txt: 3", "index files written: 2 (3 race lines)"}},
      {"no SOKUDO folder", {}, true,
       end + "（書き込めなかったファイル: SOKUDO/RACEID.txt" + missing + " SOKUDO/HR20260510.csv" + missing +
           " SOKUDO/HR20260511.csv" + missing + "）",
       {"races in SOKUDO/RACEID.txt: 0", "index files written: 0 (0 race lines)",
        "not written: SOKUDO/RACEID.txt" + missing, "not written: SOKUDO/HR20260510.csv" + missing,
        "not written: SOKUDO/HR20260511.csv" + missing}},
      {"venue-day list", {"TEKICHU/RACEIDYMDLKN.txt"}, false,
       end + "（書き込めなかったファイル: TEKICHU/RACEIDYMDLKN.txt" + folder + "）",
       {"races in SOKUDO/RACEID.txt: 3", "index files written: 2 (3 race lines)",
        "not written: TEKICHU/RACEIDYMDLKN.txt"}},
      {"race ids", {"SOKUDO/RACEID.txt"}, false, end + "（書き込めなかったファイル: SOKUDO/RACEID.txt" + folder + "）",
       {"races in SOKUDO/RACEID.txt: 0", "index files written: 2 (3 race lines)",
        "not written: SOKUDO/RACEID.txt" + folder}},
      {"one date's index", {"SOKUDO/HR20260511.csv"}, false,
       end + "（書き込めなかったファイル: SOKUDO/HR20260511.csv" + folder + "）",
       {"races in SOKUDO/RACEID.txt: 3", "index files written: 1 (1 race lines)",
        "not written: SOKUDO/HR20260511.csv" + folder}},
  };
  const std::vector<std::filesystem::path> files = {Tekichu("RACEIDYMDLKN.txt"), dir / "SOKUDO" / "RACEID.txt",
                                                    dir / "SOKUDO" / "HR20260510.csv",
                                                    dir / "SOKUDO" / "HR20260511.csv"};
  const std::vector<std::string> written = {"20260511050208\r\n20260510050207\r\n",
                                            "2026051105020801\r\n2026051105020802\r\n2026051005020701\r\n",
                                            "2026051005020701,61714,01\r\n",
                                            "2026051105020801,61714,01\r\n2026051105020802,61714,01\r\n"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir / "TEKICHU");
    std::filesystem::remove_all(dir / "SOKUDO");
    if (!c.sokudoMissing) std::filesystem::create_directories(dir / "SOKUDO");
    Summary("20260511050208", kTokyo);
    Summary("20260510050207", kTokyo);
    // 3600 x 1200 / 70 = 61714.3
    Record("20260511050208", {RaceBlock("01", "1200", {{" 1", " 1", "1.10.00"}}),
                              RaceBlock("02", "1200", {{" 1", " 1", "1.10.00"}})});
    Record("20260510050207", {RaceBlock("01", "1200", {{" 1", " 1", "1.10.00"}})});
    for (const std::string& b : c.blocked) std::filesystem::create_directories(dir / b / "kept");

    const PastResults r = LoadPastResults(dir.path(), reporter);

    EXPECT_EQ(PastResultsClosingText(r).Text(), c.closing);
    EXPECT_EQ(r.Failed(), c.closing != end);
    std::vector<std::string> summary = PastResultsSummaryLines(r);
    EXPECT_EQ(summary.at(0), "venue-days listed: 2 (first: " + r.entries.at(0) + ", last: " + r.entries.at(1) + ")");
    summary.erase(summary.begin());
    EXPECT_EQ(summary, c.summary);
    // Each file: written as built, or, where it could not be, as it was.
    for (size_t f = 0; f < files.size(); ++f) {
      const std::string name = files[f].lexically_relative(dir.path()).generic_string();
      const bool blocked = std::find(c.blocked.begin(), c.blocked.end(), name) != c.blocked.end();
      if (blocked)
        EXPECT_TRUE(std::filesystem::is_directory(files[f] / "kept")) << name;
      else if (c.sokudoMissing && f > 0)
        EXPECT_FALSE(std::filesystem::exists(files[f])) << name;
      else
        EXPECT_EQ(Bytes(files[f]), written[f]) << name;
    }
  }
}

int RefusedExchange(const char*, const char*) {
  errno = EPERM;
  return -1;
}

// A second load whose exchanges the system refuses: each file is named with
// the reason and keeps what the first load wrote.
TEST_F(PastResultsTest, AFileWhoseExchangeWasRefusedIsNamedWithTheReason) {
  std::filesystem::create_directories(dir / "SOKUDO");
  Summary("20260511050208", kTokyo);
  Record("20260511050208", {RaceBlock("01", "1200", {{" 1", " 1", "1.10.00"}})});
  ASSERT_FALSE(LoadPastResults(dir.path(), reporter).Failed());
  const std::string index = Bytes(dir / "SOKUDO" / "HR20260511.csv");
  const PastResults r = [&] {
    const testing::ExchangeCallForTest refused(RefusedExchange);
    return LoadPastResults(dir.path(), reporter);
  }();
  const std::string refused = "（許可されていない操作です）";
  EXPECT_EQ(PastResultsClosingText(r).Text(), "過去の予想成績終了（書き込めなかったファイル: TEKICHU/RACEIDYMDLKN.txt" + refused +
                                           " SOKUDO/RACEID.txt" + refused + " SOKUDO/HR20260511.csv" + refused + "）");
  EXPECT_EQ(Bytes(dir / "SOKUDO" / "HR20260511.csv"), index);
}

// On a full disk every file the job rebuilds keeps its old contents whole.
TEST_F(PastResultsTest, AFullDiskKeepsEveryOldFile) {
  Summary("20260511050208", kTokyo);
  Record("20260511050208", {RaceBlock("01", "1200", {{" 1", " 1", "1.10.00"}})});
  const std::filesystem::path files[] = {Tekichu("RACEIDYMDLKN.txt"), dir / "SOKUDO" / "RACEID.txt",
                                         dir / "SOKUDO" / "HR20260511.csv"};
  for (const auto& f : files) ASSERT_TRUE(WriteFileBytes(f, "old\r\n"));
  PastResults r;
  {
    testing::FileSizeLimit disk(2);
    r = LoadPastResults(dir.path(), reporter);
  }
  EXPECT_FALSE(r.listWritten);
  // A limit on the file's size stands in for the full disk.
  const std::string full = "（ファイルが大きすぎます）";
  EXPECT_EQ(r.index.failedFiles,
            (std::vector<std::string>{"SOKUDO/RACEID.txt" + full, "SOKUDO/HR20260511.csv" + full}));
  EXPECT_EQ(PastResultsClosingText(r).Text(), "過去の予想成績終了（書き込めなかったファイル: TEKICHU/RACEIDYMDLKN.txt" + full +
                                           " SOKUDO/RACEID.txt" + full + " SOKUDO/HR20260511.csv" + full + "）");
  for (const auto& f : files) EXPECT_EQ(Bytes(f), "old\r\n") << f;
  for (const char* folder : {"TEKICHU", "SOKUDO"})
    for (const auto& e : std::filesystem::directory_iterator(dir / folder))
      EXPECT_NE(e.path().extension(), ".tmp") << e.path();
}

TEST(EntryKey, LastFourteenDigitsOrNothing) {
  EXPECT_EQ(EntryKey("2026年05月11日2回東京8日目" + kBlanks + "20260511050208"), "20260511050208");
  EXPECT_EQ(EntryKey("x2026051105020"), "");
  EXPECT_EQ(EntryKey("2026051105020"), "");
  EXPECT_EQ(EntryKey("abc/../../etc/pass"), "");
}

// The rebuilt index: speeds from distance and estimated time.
TEST_F(PastResultsTest, RebuildsRaceIdsAndIndexLinesPerDate) {
  Summary("20260511050208", kTokyo);
  Summary("20260511090101", kTokyo);
  Summary("20260510050207", kTokyo);
  Summary("20260509050206", kTokyo);  // listed, but without a results hit record
  Record("20260511090101", {RaceBlock("01", "2000", {{" 1", " 2", "2.01.50"}, {" 2", " 1", "1.10.00"}})});
  Record("20260511050208",
         {RaceBlock("01", "1600", {{" 1", " 1", "1.34.56"}}),
          // Single seconds: 92.16 is a hair above, so 62500 is not reached.
          RaceBlock("02", "1600", {{" 2", "12", "1.32.16"}, {" 1", " 3", "1.34.56"}}),
          // An empty time and one that is not a time give speed 0; the line goes on.
          RaceBlock("03", "1200", {{" 1", " 2", ""}, {" 2", " 1", "abc"}, {" 3", " 3", "1.10.00"}})});
  Record("20260510050207", {RaceBlock("11", "1200", {})});
  ASSERT_TRUE(WriteLineFile(dir / "SOKUDO" / "HR20260511.csv", {"old"}, LineWriter::Mode::Truncate));
  ASSERT_TRUE(WriteLineFile(dir / "SOKUDO" / "HR20260509.csv", {"kept"}, LineWriter::Mode::Truncate));

  const PastResults r = LoadPastResults(dir.path(), reporter);
  EXPECT_EQ(Bytes(dir / "SOKUDO" / "RACEID.txt"),
            "2026051105020801\r\n2026051105020802\r\n2026051105020803\r\n2026051109010101\r\n"
            "2026051005020711\r\n");
  // 3600 x 1600 / 94.56 = 60913.7; 7200000 / 121.5 = 59259.3; 4320000 / 70 = 61714.3;
  // 7200000 / 70 = 102857.1
  EXPECT_EQ(Bytes(dir / "SOKUDO" / "HR20260511.csv"),
            "2026051105020801,60913,01\r\n"
            "2026051105020802,60913,03,62499,12\r\n"
            "2026051105020803,0,02,0,01,61714,03\r\n"
            "2026051109010101,59259,02,102857,01\r\n");
  // A race without horses still starts its date's file.
  EXPECT_EQ(Bytes(dir / "SOKUDO" / "HR20260510.csv"), "");
  EXPECT_EQ(Bytes(dir / "SOKUDO" / "HR20260509.csv"), "kept\r\n");
  EXPECT_EQ(r.index.races, 5);
  EXPECT_EQ(r.index.indexFiles, 2);
  EXPECT_EQ(r.index.indexLines, 4);

  const std::vector<std::string> texts = reporter.StatusTexts("Text6");
  const std::vector<std::string> tail(texts.end() - 6, texts.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"ZEZの外部指数作成開始", "2026051105020801ZEZの外部指数作成中",
                                            "2026051105020802ZEZの外部指数作成中",
                                            "2026051105020803ZEZの外部指数作成中",
                                            "2026051109010101ZEZの外部指数作成中",
                                            "2026051005020711ZEZの外部指数作成中"}));

  // A second load gives the same files.
  const std::string index = Bytes(dir / "SOKUDO" / "HR20260511.csv");
  const std::string ids = Bytes(dir / "SOKUDO" / "RACEID.txt");
  LoadPastResults(dir.path(), reporter);
  EXPECT_EQ(Bytes(dir / "SOKUDO" / "HR20260511.csv"), index);
  EXPECT_EQ(Bytes(dir / "SOKUDO" / "RACEID.txt"), ids);
}

// Keys given with a date's venue-days apart: the date is made from all of
// them at its first. Its second venue-day's record is a folder, so the
// date's index file stays as it was (none of its lines is written, not even
// the first venue-day's), while the other date's is written.
TEST_F(PastResultsTest, ADateIsMadeFromAllItsVenueDaysWhereverTheyStand) {
  Record("20260511050208", {RaceBlock("01", "1600", {{" 1", " 1", "1.34.56"}})});
  Record("20260510050207", {RaceBlock("11", "1200", {{" 1", " 1", "1.10.00"}})});
  std::filesystem::create_directory(Tekichu("20260511090101lupRCM.txt"));
  ASSERT_TRUE(WriteLineFile(dir / "SOKUDO" / "HR20260511.csv", {"old"}, LineWriter::Mode::Truncate));

  const ExternalIndexRebuild r = ExportExternalIndex(
      dir.path(), FolderIndex(dir / "TEKICHU"), {"20260511050208", "20260510050207", "20260511090101"}, reporter);
  EXPECT_EQ(r.unreadFiles, std::vector<std::string>{"TEKICHU/20260511090101lupRCM.txt（フォルダです）"});
  EXPECT_EQ(Bytes(dir / "SOKUDO" / "HR20260511.csv"), "old\r\n");
  // 4320000 / 70 = 61714.3
  EXPECT_EQ(Bytes(dir / "SOKUDO" / "HR20260510.csv"), "2026051005020711,61714,01\r\n");
  EXPECT_EQ(r.indexFiles, 1);
}

TEST_F(PastResultsTest, LineStopsAtTheFirstHorseWithoutASlot) {
  Summary("20260511050208", kTokyo);
  std::vector<ArchivedHorse> sixteen;
  for (int n = 1; n <= 16; ++n)
    if (n != 9) sixteen.push_back({(n < 10 ? " " : "") + std::to_string(n), " 1", "1.10.00"});
  // A horse whose number or rank does not read, or a number above 19.
  const std::vector<ArchivedHorse> badRank = {{" 1", " 1", "1.10.00"}, {" 2", "x", "1.10.00"},
                                              {" 3", " 2", "1.10.00"}};
  const std::vector<ArchivedHorse> badNumber = {{"20", " 1", "1.10.00"}, {" 1", " 2", "1.10.00"}};
  Record("20260511050208",
         {RaceBlock("01", "1200", sixteen), RaceBlock("02", "1200", badRank), RaceBlock("03", "1200", badNumber)});
  LoadPastResults(dir.path(), reporter);
  std::string eight = "2026051105020801";
  for (int n = 1; n <= 8; ++n) eight += ",61714,01";
  EXPECT_EQ(Bytes(dir / "SOKUDO" / "HR20260511.csv"),
            eight + "\r\n2026051105020802,61714,01\r\n2026051105020803,61714,02\r\n");
}

TEST_F(PastResultsTest, RaceWithoutQ1EndsAtTheNextRaceLine) {
  Summary("20260511050208", kTokyo);
  Record("20260511050208", {RaceBlock("01", "1200", {{" 1", " 1", "1.10.00"}}, false),
                            RaceBlock("02", "1600", {{" 1", " 2", "1.34.56"}, {" 2", " 1", "1.10.00"}})});
  LoadPastResults(dir.path(), reporter);
  EXPECT_EQ(Bytes(dir / "SOKUDO" / "RACEID.txt"), "2026051105020801\r\n2026051105020802\r\n");
  // 5760000 / 70 = 82285.7
  EXPECT_EQ(Bytes(dir / "SOKUDO" / "HR20260511.csv"),
            "2026051105020801,61714,01\r\n2026051105020802,60913,02,82285,01\r\n");
}

TEST_F(PastResultsTest, UnlistedVenueDaysAreNotExported) {
  // A results hit record without a listed hit summary, and one whose summary is empty.
  Record("20260511050208", {RaceBlock("01", "1200", {{" 1", " 1", "1.10.00"}})});
  WriteCp932Lines(Tekichu("20260511050207tekichu.txt"), {});
  Record("20260511050207", {RaceBlock("01", "1200", {{" 1", " 1", "1.10.00"}})});
  const PastResults r = LoadPastResults(dir.path(), reporter);
  EXPECT_EQ(Bytes(dir / "SOKUDO" / "RACEID.txt"), "");
  EXPECT_FALSE(std::filesystem::exists(dir / "SOKUDO" / "HR20260511.csv"));
  EXPECT_EQ(r.index.races, 0);
}

}  // namespace
}  // namespace konshu

namespace konshu {
namespace {

// A hit summary or results hit record that is there but cannot be read
// whole (a folder in its place, cut mid-line, a line of NUL bytes), or a results hit record with
// values no speed can be computed from, is named, and the files it
// belongs in stay as they were: a hit summary keeps the venue-day list,
// RACEID.txt and the index file of its date; a results hit record keeps
// RACEID.txt and the index file of its date. The index file of another
// date is written, and the load counts as failed.
TEST_F(PastResultsTest, AVenueDayThatCannotBeReadWholeKeepsTheFilesItBelongsIn) {
  struct Case {
    const char* what;
    std::string file;  // in TEKICHU
    enum { kFolder, kCut, kNulLine, kValues } damage;
    bool listKept;
    std::string closing;
  };
  const std::string kept = "（読めないファイルがあるため前のままにしたファイル:";
  const Case cases[] = {
      {"hit summary a folder", "20260511050208tekichu.txt", Case::kFolder, true,
       "過去の予想成績終了（読めないファイル 1件: TEKICHU/20260511050208tekichu.txt（フォルダです））" + kept +
           " TEKICHU/RACEIDYMDLKN.txt SOKUDO/RACEID.txt SOKUDO/HR20260511.csv）"},
      {"hit summary cut", "20260511050208tekichu.txt", Case::kCut, true,
       "過去の予想成績終了（読めないファイル 1件: TEKICHU/20260511050208tekichu.txt（最後の行に行末がありません））" +
           kept + " TEKICHU/RACEIDYMDLKN.txt SOKUDO/RACEID.txt SOKUDO/HR20260511.csv）"},
      {"hit summary with a line of NUL bytes", "20260511050208tekichu.txt", Case::kNulLine, true,
       "過去の予想成績終了（読めないファイル 1件: TEKICHU/20260511050208tekichu.txt（NULバイトがあります））" + kept +
           " TEKICHU/RACEIDYMDLKN.txt SOKUDO/RACEID.txt SOKUDO/HR20260511.csv）"},
      {"results hit record a folder", "20260511050208lupRCM.txt", Case::kFolder, false,
       "過去の予想成績終了（読めないファイル 1件: TEKICHU/20260511050208lupRCM.txt（フォルダです））" + kept +
           " SOKUDO/RACEID.txt SOKUDO/HR20260511.csv）"},
      {"results hit record cut", "20260511050208lupRCM.txt", Case::kCut, false,
       "過去の予想成績終了（読めないファイル 1件: TEKICHU/20260511050208lupRCM.txt（最後の行に行末がありません））" +
           kept + " SOKUDO/RACEID.txt SOKUDO/HR20260511.csv）"},
      {"results hit record with a line of NUL bytes", "20260511050208lupRCM.txt", Case::kNulLine, false,
       "過去の予想成績終了（読めないファイル 1件: TEKICHU/20260511050208lupRCM.txt（NULバイトがあります））" + kept +
           " SOKUDO/RACEID.txt SOKUDO/HR20260511.csv）"},
      // 3600 x 999999999999999999 m / 0.01 s is beyond a 64-bit whole number.
      {"results hit record with a speed beyond a whole number", "20260511050208lupRCM.txt", Case::kValues, false,
       "過去の予想成績終了（読めないファイル 1件: TEKICHU/20260511050208lupRCM.txt（速度を求められない値です: 距離 "
       "999999999999999999 タイム 0.00.01））" +
           kept + " SOKUDO/RACEID.txt SOKUDO/HR20260511.csv）"},
  };
  const std::vector<ArchivedHorse> horses = {{" 1", " 1", "1.34.56"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir / "TEKICHU");
    std::filesystem::remove_all(dir / "SOKUDO");
    std::filesystem::create_directories(dir / "TEKICHU");
    std::filesystem::create_directories(dir / "SOKUDO");
    // Two venue-days of 11 May and one of 10 May.
    for (const char* key : {"20260511050208", "20260511090101", "20260510050207"}) {
      Summary(key, kTokyo);
      Record(key, {RaceBlock("01", "1600", horses)});
    }
    const std::string oldList = "old list\r\n", oldIds = "old ids\r\n", oldIndex = "old index\r\n";
    ASSERT_TRUE(WriteFileBytes(Tekichu("RACEIDYMDLKN.txt"), oldList));
    ASSERT_TRUE(WriteFileBytes(dir / "SOKUDO" / "RACEID.txt", oldIds));
    ASSERT_TRUE(WriteFileBytes(dir / "SOKUDO" / "HR20260511.csv", oldIndex));
    ASSERT_TRUE(WriteFileBytes(dir / "SOKUDO" / "HR20260510.csv", oldIndex));
    if (c.damage == Case::kFolder) {
      std::filesystem::remove(Tekichu(c.file));
      std::filesystem::create_directories(Tekichu(c.file) / "x");
    } else if (c.damage == Case::kNulLine) {
      std::string bytes = Bytes(Tekichu(c.file));
      bytes.insert(bytes.find('\n') + 1, std::string(8, '\0') + "\r\n");
      ASSERT_TRUE(WriteFileBytes(Tekichu(c.file), bytes));
    } else if (c.damage == Case::kValues) {
      Record("20260511050208",
             {RaceBlock("01", "1600", horses), RaceBlock("02", "999999999999999999", {{" 1", " 1", "0.00.01"}})});
    } else {
      const std::string bytes = Bytes(Tekichu(c.file));
      ASSERT_TRUE(WriteFileBytes(Tekichu(c.file), bytes.substr(0, bytes.size() - 5)));
    }

    const PastResults r = LoadPastResults(dir.path(), reporter);
    EXPECT_EQ(PastResultsClosingText(r).Text(), c.closing);
    EXPECT_TRUE(r.Failed());
    EXPECT_EQ(Bytes(Tekichu("RACEIDYMDLKN.txt")),
              c.listKept ? oldList : "20260511050208\r\n20260511090101\r\n20260510050207\r\n");
    EXPECT_EQ(Bytes(dir / "SOKUDO" / "RACEID.txt"), oldIds);
    EXPECT_EQ(Bytes(dir / "SOKUDO" / "HR20260511.csv"), oldIndex);
    // 3600 x 1600 / 94.56 s = 60913.7 m/h.
    EXPECT_EQ(Bytes(dir / "SOKUDO" / "HR20260510.csv"), "2026051005020701,60913,01\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "SOKUDO" / "RACEID.txt.tmp"));
    EXPECT_FALSE(std::filesystem::exists(dir / "SOKUDO" / "HR20260511.csv.tmp"));
  }
}

// A load opens each archived file once: every hit summary, every results
// hit record of the listed venue-days.
TEST_F(PastResultsTest, ALoadOpensEachArchivedFileOnce) {
  const std::vector<ArchivedHorse> horses = {{" 1", " 1", "1.34.56"}};
  const std::vector<std::string> keys = {"20260511050208", "20260511090101", "20260510050207"};
  for (const std::string& key : keys) {
    Summary(key, kTokyo);
    Record(key, {RaceBlock("01", "1600", horses), RaceBlock("02", "1600", horses)});
  }
  const testing::OpenCounter opens;
  ASSERT_FALSE(LoadPastResults(dir.path(), reporter).Failed());
  for (const std::string& key : keys)
    for (const char* suffix : {"tekichu.txt", "lupRCM.txt"}) EXPECT_EQ(opens.Count(Tekichu(key + suffix)), 1) << key << suffix;
}

// An archive folder that is there but cannot be listed holds venue-days
// that are not known: it is named, and the list and the external index stay
// as they were (a folder without descriptors to spare, in the process or in
// the system, one the user may not read, which is never taken for a missing
// one, or a file in the folder's place).
TEST_F(PastResultsTest, AnArchiveThatCannotBeListedKeepsEveryFile) {
  const std::vector<ArchivedHorse> horses = {{" 1", " 1", "1.34.56"}};
  const std::string oldList = "old list\r\n", oldIds = "old ids\r\n", oldIndex = "old index\r\n";
  const std::string kept = "（読めないファイルがあるため前のままにしたファイル: TEKICHU/RACEIDYMDLKN.txt SOKUDO/RACEID.txt）";
  enum How { kNoDescriptor, kOpenError, kFileInItsPlace };
  const struct {
    const char* what;
    How how;
    std::string reason;
    int openError = 0;  // the error its listing fails with, as the system would fail it
  } cases[] = {
      {"no descriptor to spare", kNoDescriptor, "（ファイルを開きすぎです）"},
      {"no descriptor left in the system", kOpenError, "（システム中のファイルを開きすぎです）", ENFILE},
      {"refused", kOpenError, "（許可がありません）", EACCES},
      {"a file in the folder's place", kFileInItsPlace, "（ディレクトリではありません）"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir / "TEKICHU");
    std::filesystem::create_directories(dir / "TEKICHU");
    Summary("20260511050208", kTokyo);
    Record("20260511050208", {RaceBlock("01", "1600", horses)});
    ASSERT_TRUE(WriteFileBytes(Tekichu("RACEIDYMDLKN.txt"), oldList));
    if (c.how == kFileInItsPlace) {
      std::filesystem::remove_all(dir / "TEKICHU");
      ASSERT_TRUE(WriteFileBytes(dir / "TEKICHU", "not a folder\r\n"));
    }
    ASSERT_TRUE(WriteFileBytes(dir / "SOKUDO" / "RACEID.txt", oldIds));
    ASSERT_TRUE(WriteFileBytes(dir / "SOKUDO" / "HR20260511.csv", oldIndex));
    std::optional<PastResults> r;
    if (c.how == kNoDescriptor) {
      const testing::DescriptorLimit none(0);
      r = LoadPastResults(dir.path(), reporter);
    } else {
      const testing::OpenError planted(c.openError, "TEKICHU");
      r = LoadPastResults(dir.path(), reporter);
    }
    EXPECT_EQ(PastResultsClosingText(*r).Text(), "過去の予想成績終了（読めないファイル 1件: TEKICHU" + c.reason + "）" + kept);
    EXPECT_TRUE(r->Failed());
    EXPECT_TRUE(r->entries.empty());
    if (c.how != kFileInItsPlace) {
      EXPECT_EQ(Bytes(Tekichu("RACEIDYMDLKN.txt")), oldList);
    }
    EXPECT_EQ(Bytes(dir / "SOKUDO" / "RACEID.txt"), oldIds);
    EXPECT_EQ(Bytes(dir / "SOKUDO" / "HR20260511.csv"), oldIndex);
  }
}

}  // namespace
}  // namespace konshu
