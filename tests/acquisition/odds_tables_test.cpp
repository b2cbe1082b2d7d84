#include "acquisition/odds_tables.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "common/jvrecords.h"
#include "common/oddsentries.h"
#include "common/appfolder.h"
#include "common/recordfile.h"
#include "common/replacefile.h"
#include "common/textlines.h"
#include "support/exchange_call.h"
#include "support/file_size_limit.h"
#include "support/io_faults.h"
#include "support/record_builder.h"
#include "support/recording_reporter.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

using testing::RecordBuilder;
using testing::RecordingReporter;
using testing::TempDir;

constexpr const char* kRaceA = "2026121306050211";  // race key 202612130611
constexpr const char* kRaceB = "2026121209050101";  // race key 202612120901

// An odds record with the given entries: (entry index, kumi, odds text).
struct Entry {
  int k;
  std::string kumi;
  std::string odds;
};
std::string OddsRecord(const char* type, const std::string& raceId, const std::vector<Entry>& entries) {
  RecordBuilder b = RecordBuilder::Of(type, '4');
  b.Raw("RaceId", raceId);
  const OddsEntryFields& f = OddsEntriesOf(b.record().layout());
  std::string bytes = b.bytes();
  for (const Entry& e : entries) {
    PutField(bytes, f.Kumi(e.k), e.kumi);
    PutField(bytes, f.Odds(e.k), e.odds);
  }
  return bytes;
}

class OddsTablesTest : public ::testing::Test {
 protected:
  void SetUp() override { AppFolder::Set(dir.path()); }
  void Write(const char* name, const std::vector<std::string>& records) {
    std::string all;
    for (const std::string& r : records) all += r;
    ASSERT_TRUE(WriteFileBytes(dir / name, all));
  }
  std::vector<std::string> Table(OddsPass pass, const std::string& raceKey) {
    std::vector<std::string> lines;
    (void)ReadLines(AppFile(OddsTableFileName(pass, raceKey)), lines);  // none when not made
    return lines;
  }
  TempDir dir;
};

TEST(OddsTextValue, DigitsInTenthsAndTheSpecialForms) {
  struct Case {
    std::string text;
    float value;
  };
  const std::vector<Case> cases = {
      {"001234", 123.4f}, {"0001234", 123.4f}, {"000056", 5.6f},    {"000120", 12.0f},
      {"000000", 0.0f},   {"0000000", 0.0f},   {"------", 0.0f},    {"-------", 0.0f},
      {"******", 0.0f},   {"*******", 0.0f},   {"      ", 0.0f},    {"       ", 0.0f},
      {"  1234", 123.4f}, {"9999999", 999999.9f},
      // Texts longer than a 64-bit whole number holds.
      {"00000000000000001234", 123.4f}, {"9999999999999999999", 1e18f}, {"99999999999999999999", 1e19f},
  };
  for (const Case& c : cases) EXPECT_EQ(OddsTextValue(c.text), c.value) << '"' << c.text << '"';
}

TEST(OddsEntries, LastTrifectaEntryAndPairWidths) {
  const OddsEntryFields& tri = OddsEntriesOf(TrifectaOddsLayout());
  EXPECT_EQ(tri.entries, 4896);
  EXPECT_EQ(tri.horses, 3);
  EXPECT_EQ(tri.Kumi(4895).pos, 83256);
  EXPECT_EQ(tri.Kumi(4895).width, 6);
  EXPECT_EQ(tri.Odds(4895).pos, 83262);
  EXPECT_EQ(tri.Odds(4895).width, 7);
  const OddsEntryFields& q = OddsEntriesOf(QuinellaOddsLayout());
  EXPECT_EQ(q.entries, 153);
  EXPECT_EQ(q.horses, 2);
  EXPECT_EQ(q.Odds(0).pos, 45);
  EXPECT_EQ(q.Odds(0).width, 6);
}

TEST_F(OddsTablesTest, ValuesStandOnTheirLinesAndEveryFileHasItsFullLength) {
  Write("O6THISWEEKN.dat", {OddsRecord("O6", kRaceA, {{4895, "181716", "0001234"}, {0, "010203", "-------"}})});
  Write("O5THISWEEKN.dat", {OddsRecord("O5", kRaceA, {{0, "010203", "******"}, {1, "010204", "000075"}})});
  Write("O4THISWEEKN.dat", {OddsRecord("O4", kRaceA, {{0, "0703", "000120"}})});
  Write("O2THISWEEKN.dat", {OddsRecord("O2", kRaceA, {{0, "0102", "000056"}, {1, "0103", "      "}})});
  const OddsTablesResult r = OddsTableBuilder(kOddsSourceWeek);
  EXPECT_EQ(r.closing.Text(), "");
  for (int p = 0; p < kOddsPassCount; ++p) EXPECT_EQ(r.tables[p], 1);

  const std::vector<std::string> tri = Table(kPassTrifecta, "202612130611");
  ASSERT_EQ(tri.size(), 6859u);
  EXPECT_EQ(tri[6837], "123.4");  // 361*18 + 19*17 + 16
  EXPECT_EQ(tri[361 + 38 + 3], "0");  // dashes
  const std::vector<std::string> trio = Table(kPassTrio, "202612130611");
  ASSERT_EQ(trio.size(), 6859u);
  EXPECT_EQ(trio[361 + 38 + 3], "0");  // asterisks
  EXPECT_EQ(trio[361 + 38 + 4], "7.5");
  const std::vector<std::string> exacta = Table(kPassExacta, "202612130611");
  ASSERT_EQ(exacta.size(), 361u);
  EXPECT_EQ(exacta[136], "12");  // 19*7 + 3
  const std::vector<std::string> quinella = Table(kPassQuinella, "202612130611");
  ASSERT_EQ(quinella.size(), 361u);
  EXPECT_EQ(quinella[21], "5.6");  // 19*1 + 2
  EXPECT_EQ(quinella[22], "0");    // blanks
  int nonZero = 0;
  for (const std::string& v : quinella) nonZero += v != "0";
  EXPECT_EQ(nonZero, 1);

  // Each line ends in CR LF, a value's as a 0's.
  const std::string bytes = ReadFileBytes(AppFile(OddsTableFileName(kPassQuinella, "202612130611"))).value();
  std::string expected;
  for (int i = 0; i < 361; ++i) expected += i == 21 ? "5.6\r\n" : "0\r\n";
  EXPECT_EQ(bytes, expected);
}

TEST_F(OddsTablesTest, LastLineOfARaceWinsAndAShortLineLeavesZeros) {
  const std::string first = OddsRecord("O2", kRaceA, {{0, "0102", "000056"}, {5, "0107", "000300"}});
  const std::string second = OddsRecord("O2", kRaceA, {{0, "0102", "000061"}});
  // Another race's line, then a line of race B cut short after its header.
  const std::string other = OddsRecord("O2", kRaceB, {{0, "0102", "000099"}, {152, "1718", "000250"}});
  const std::string shortB = OddsRecord("O2", kRaceB, {}).substr(0, 60) + "\r\n";
  Write("O2RIALTIME.dat", {first, second, other, shortB});
  const OddsTablesResult r = OddsTableBuilder(kOddsSourceRealTime);
  EXPECT_EQ(r.tables[kPassQuinella], 2);
  EXPECT_EQ(r.lines[kPassQuinella], 4);

  const std::vector<std::string> a = Table(kPassQuinella, "202612130611");
  ASSERT_EQ(a.size(), 361u);
  EXPECT_EQ(a[21], "6.1");
  EXPECT_EQ(a[26], "0");  // only the first line named 1-7
  const std::vector<std::string> b = Table(kPassQuinella, "202612120901");
  ASSERT_EQ(b.size(), 361u);
  for (const std::string& v : b) EXPECT_EQ(v, "0");
}

TEST_F(OddsTablesTest, BadKeysAndHorseNumbersArePassedOverAndMissingSourcesCreateNothing) {
  const std::string bad = OddsRecord("O2", "20261213060502O1", {{0, "0102", "000056"}});
  const std::string outside = OddsRecord("O2", kRaceA, {{0, "0019", "000056"}, {1, "  02", "000070"}, {2, "0203", "000080"}});
  Write("O2THISWEEKN.dat", {bad, outside});
  RecordingReporter reporter;
  const auto r = RunOddsTablesJob(reporter, kOddsSourceWeek, false);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->tables[kPassQuinella], 1);
  EXPECT_EQ(reporter.StatusTexts("Text2"),
            (std::vector<std::string>{"今週のオッズ処理を開始しました。しばらくお待ちください。。。。。。。。",
                                      "今週のオッズ処理終了（レース番号が12桁の数字でない行 1 件を飛ばしました: O2THISWEEKN.dat 1）"}));
  const std::vector<std::string> q = Table(kPassQuinella, "202612130611");
  ASSERT_EQ(q.size(), 361u);
  EXPECT_EQ(q[19 * 2 + 3], "8");
  int nonZero = 0;
  for (const std::string& v : q) nonZero += v != "0";
  EXPECT_EQ(nonZero, 1);
  for (const char* name : {"O4THISWEEKN.dat", "O5THISWEEKN.dat", "O6THISWEEKN.dat"})
    EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "KAIME"), std::filesystem::directory_iterator()), 1);
}

// Each line of a source is an odds record of its pass's kind: a line of
// another kind in the middle (another kind's record, a record whose kind
// bytes were garbled, an empty line), or a line of NUL bytes, names the
// file with why, and no table of any pass is written.
TEST_F(OddsTablesTest, ALineOfAnotherKindOrOfNulBytesNamesTheSourceAndWritesNoTable) {
  const struct {
    const char* file;
    int16_t source;
    const char* kind;
  } files[] = {
      {"O6THISWEEKN.dat", kOddsSourceWeek, "O6"}, {"O5THISWEEKN.dat", kOddsSourceWeek, "O5"},
      {"O4THISWEEKN.dat", kOddsSourceWeek, "O4"}, {"O2THISWEEKN.dat", kOddsSourceWeek, "O2"},
      {"O6RIALTIME.dat", kOddsSourceRealTime, "O6"}, {"O2RIALTIME.dat", kOddsSourceRealTime, "O2"},
  };
  const std::string kind = "（種別の違うレコードがあります）", nul = "（NULバイトがあります）";
  for (const auto& f : files) {
    std::string garbled = OddsRecord(f.kind, kRaceB, {});
    garbled.replace(0, 2, "Q2");
    const struct {
      const char* what;
      std::string middle;
      std::string reason;
    } cases[] = {
        {"another kind's record", OddsRecord(std::string_view(f.kind) == "O2" ? "O4" : "O2", kRaceB, {}), kind},
        {"its kind garbled", garbled, kind},
        {"an empty line", "\r\n", kind},
        {"NUL bytes", std::string(60, '\0') + "\r\n", nul},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(f.file) + ", " + c.what);
      std::filesystem::remove_all(dir.path());
      std::filesystem::create_directories(dir.path());
      // The other passes' sources are whole: no table of theirs is written either.
      const char* kinds[kOddsPassCount] = {"O6", "O5", "O4", "O2"};  // in the passes' order
      for (int p = 0; p < kOddsPassCount; ++p)
        Write(OddsSourceFileName(static_cast<OddsPass>(p), f.source), {OddsRecord(kinds[p], kRaceA, {})});
      Write(f.file, {OddsRecord(f.kind, kRaceA, {}), c.middle, OddsRecord(f.kind, kRaceB, {})});
      RecordingReporter reporter;
      const auto r = RunOddsTablesJob(reporter, f.source, false);
      ASSERT_TRUE(r);
      EXPECT_TRUE(r->Failed());
      EXPECT_EQ(r->unreadSources, std::vector<std::string>{f.file + c.reason});
      const OddsTablesJobTexts texts = OddsTablesJobTextsFor(f.source);
      EXPECT_EQ(reporter.LastStatus(texts.box), std::string(texts.end) + "（読めないオッズファイル: " + f.file +
                                                    c.reason + "）（表は何も書いていません）");
      EXPECT_FALSE(std::filesystem::exists(dir / "KAIME"));
    }
  }
}

// Each source is opened once: the read the check makes is the one the
// passes work from.
TEST_F(OddsTablesTest, EachSourceIsOpenedOnce) {
  Write("O6RIALTIME.dat", {OddsRecord("O6", kRaceA, {{0, "010203", "0001234"}})});
  Write("O2RIALTIME.dat", {OddsRecord("O2", kRaceA, {{0, "0102", "000056"}})});
  const testing::OpenCounter opens;
  const OddsTablesResult r = OddsTableBuilder(kOddsSourceRealTime);
  EXPECT_EQ(r.tables[kPassTrifecta], 1);
  EXPECT_EQ(r.tables[kPassQuinella], 1);
  for (int p = 0; p < kOddsPassCount; ++p) {
    const char* name = OddsSourceFileName(static_cast<OddsPass>(p), kOddsSourceRealTime);
    EXPECT_EQ(opens.Count(name), 1) << name;
  }
}

TEST_F(OddsTablesTest, AnOpenWindowWritesTheTextsAndBuildsNothing) {
  Write("O2RIALTIME.dat", {OddsRecord("O2", kRaceA, {{0, "0102", "000056"}})});
  RecordingReporter reporter;
  EXPECT_FALSE(RunOddsTablesJob(reporter, kOddsSourceRealTime, true));
  EXPECT_EQ(reporter.StatusTexts("Text3"),
            (std::vector<std::string>{"速報オッズ処理を開始しました。しばらくお待ちください。。。。。。", "速報オッズ処理終了"}));
  EXPECT_FALSE(std::filesystem::exists(AppFile(OddsTableFileName(kPassQuinella, "202612130611"))));
}

// A table that cannot be written keeps the race's previous table whole and
// is named after the end text.
TEST_F(OddsTablesTest, TableThatCannotBeWrittenKeepsThePreviousOne) {
  Write("O2THISWEEKN.dat", {OddsRecord("O2", kRaceA, {{0, "0102", "000056"}})});
  const std::string table = OddsTableFileName(kPassQuinella, "202612130611");
  std::filesystem::create_directories(dir / "KAIME");
  ASSERT_TRUE(WriteFileBytes(dir / table, "previous table"));
  // A folder in the place of the table's temporary name keeps it from being written.
  std::filesystem::create_directories(dir / (table + ".tmp") / "x");

  const OddsTablesResult r = OddsTableBuilder(kOddsSourceWeek);

  EXPECT_EQ(r.tables[kPassQuinella], 0);
  EXPECT_EQ(ReadFileBytes(dir / table).value_or("<missing>"), "previous table");
  EXPECT_EQ(r.closing.Text(), "（書き込めなかったファイル 1 件: KAIME/202612130611UMARENODDS.dat（ファイルが存在します））");
}

// On a full disk every table fails: the note names each file once, the
// first few of them, and counts them all; so does the note on skipped lines.
TEST_F(OddsTablesTest, ManyFailuresAreCountedAndOnlyTheFirstFewNamed) {
  std::vector<std::string> lines;
  for (int race = 1; race <= 7; ++race) {
    const std::string id = "20261213060502" + std::string(race < 10 ? "0" : "") + std::to_string(race);
    // Each race on two lines: its table is written twice and fails twice.
    lines.push_back(OddsRecord("O2", id, {{0, "0102", "000056"}}));
    lines.push_back(OddsRecord("O2", id, {{0, "0102", "000061"}}));
  }
  for (int bad = 0; bad < 6; ++bad) lines.push_back(OddsRecord("O2", "2026121306050XX" + std::to_string(bad), {}));
  Write("O2THISWEEKN.dat", lines);
  std::filesystem::create_directories(dir / "KAIME");

  OddsTablesResult r;
  {
    testing::FileSizeLimit disk(100);  // no table fits
    r = OddsTableBuilder(kOddsSourceWeek);
  }

  EXPECT_EQ(r.tables[kPassQuinella], 0);
  EXPECT_EQ(r.failedFiles.size(), 7u);
  // A limit on the file's size stands in for the full disk.
  const std::string full = "（ファイルが大きすぎます）";
  EXPECT_EQ(r.closing.Text(),
            "（レース番号が12桁の数字でない行 6 件を飛ばしました: O2THISWEEKN.dat 15 O2THISWEEKN.dat 16 "
            "O2THISWEEKN.dat 17 O2THISWEEKN.dat 18 O2THISWEEKN.dat 19 … ほか 1件）"
            "（書き込めなかったファイル 7 件: KAIME/202612130601UMARENODDS.dat" + full +
                " KAIME/202612130602UMARENODDS.dat" + full + " KAIME/202612130603UMARENODDS.dat" + full +
                " KAIME/202612130604UMARENODDS.dat" + full + " KAIME/202612130605UMARENODDS.dat" + full +
                " … ほか 2件）");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "KAIME"), std::filesystem::directory_iterator()), 0);
}

// A race on two lines has the table of its last line. When that one could
// not be written the race keeps the table before it and is named; when only
// an earlier one failed, the race's table is complete and is not named.
int RefusedExchange(const char*, const char*) {
  errno = EPERM;
  return -1;
}

// Tables made again whose exchange the system refuses are named with the reason.
TEST_F(OddsTablesTest, ATableWhoseExchangeWasRefusedIsNamedWithTheReason) {
  Write("O2THISWEEKN.dat", {OddsRecord("O2", kRaceA, {{0, "0102", "000056"}})});
  ASSERT_TRUE(OddsTableBuilder(kOddsSourceWeek).failedFiles.empty());
  const OddsTablesResult r = [&] {
    const testing::ExchangeCallForTest refused(RefusedExchange);
    return OddsTableBuilder(kOddsSourceWeek);
  }();
  EXPECT_EQ(r.failedFiles, std::vector<std::string>{OddsTableFileName(kPassQuinella, "202612130611") +
                                                    "（許可されていない操作です）"});
}

TEST_F(OddsTablesTest, ARaceIsNamedOnlyWhenItsLastTableCouldNotBeWritten) {
  // One value: 360 lines "0" and one "5.6", 1085 bytes. Every pair valued:
  // 153 lines "123.4" and 208 lines "0", 1695 bytes.
  const std::string small = OddsRecord("O2", kRaceA, {{0, "0102", "000056"}});
  std::vector<Entry> all;
  for (int a = 1, k = 0; a <= 17; ++a)
    for (int b = a + 1; b <= 18; ++b, ++k) {
      char kumi[5];
      std::snprintf(kumi, sizeof kumi, "%02d%02d", a, b);
      all.push_back({k, kumi, "001234"});
    }
  const std::string big = OddsRecord("O2", kRaceA, all);
  const std::string table = OddsTableFileName(kPassQuinella, "202612130611");
  for (bool lastFails : {true, false}) {
    SCOPED_TRACE(lastFails);
    std::filesystem::remove_all(dir / "KAIME");
    Write("O2THISWEEKN.dat", lastFails ? std::vector<std::string>{small, big} : std::vector<std::string>{big, small});
    OddsTablesResult r;
    {
      testing::FileSizeLimit disk(1100);  // the small table fits, the big one does not
      r = OddsTableBuilder(kOddsSourceWeek);
    }
    EXPECT_EQ(r.tables[kPassQuinella], lastFails ? 0 : 1);
    EXPECT_EQ(r.failedFiles, lastFails ? std::vector<std::string>{table + "（ファイルが大きすぎます）"} : std::vector<std::string>{});
    const std::vector<std::string> lines = Table(kPassQuinella, "202612130611");
    ASSERT_EQ(lines.size(), 361u);
    EXPECT_EQ(lines[21], "5.6");
    EXPECT_EQ(lines[22], "0");
  }
}

}  // namespace
}  // namespace konshu
