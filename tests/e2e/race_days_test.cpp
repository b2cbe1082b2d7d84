// The race days on the sample week as the user runs them: this week's odds
// and their tables, then on Sunday morning the scratch processing, the
// real-time odds and their tables, and the real-time results.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/horserecord.h"
#include "common/jvrecords.h"
#include "common/recordfile.h"
#include "common/textlines.h"
#include "support/run_program.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

using testing::ShellQuoted;
using testing::TempDir;

constexpr const char* kCancelledRace = "2026121309050407";
constexpr const char* kScratchedRace = "2026121206050303";
constexpr const char* kScratchedRaceKey = "202612120603";

class RaceDays : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    work_ = new TempDir();
    sampleExit_ = testing::RunBuiltProgram("konshu-sample", "--out " + ShellQuoted(work_->path().string()),
                                           work_->path()).exitCode;
  }
  static void TearDownTestSuite() {
    delete work_;
    work_ = nullptr;
  }
  static testing::ProgramOutcome Run(const std::filesystem::path& app, const std::string& root,
                                     const std::string& steps) {
    if (!std::filesystem::exists(app))
      std::filesystem::copy(work_->path() / "app", app, std::filesystem::copy_options::recursive);
    return testing::RunBuiltProgram("konshu",
                                    "run --folder " + ShellQuoted(app.string()) + " --source " +
                                        ShellQuoted((work_->path() / root).string()) + " --steps " + steps,
                                    work_->path());
  }
  static bool Printed(const testing::ProgramOutcome& o, const std::string& line) {
    for (const std::string& l : o.out)
      if (l == line) return true;
    return false;
  }
  static TempDir* work_;
  static int sampleExit_;
};

TempDir* RaceDays::work_ = nullptr;
int RaceDays::sampleExit_ = -1;

std::vector<std::string> Records(const std::filesystem::path& file, int length) {
  RecordFile f(file, length, RecordFile::Mode::ReadOnly);
  std::vector<std::string> out;
  for (int64_t n = 1; n <= f.Count(); ++n) out.push_back(*f.Read(n));
  return out;
}

std::vector<std::string> LinesOf(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  (void)ReadLines(file, lines);  // none when not written
  return lines;
}

// The race key of a 16-character race id: year, month-day, racecourse, race.
std::string KeyOf(std::string_view raceId) {
  return std::string(raceId.substr(0, 10)) + std::string(raceId.substr(14, 2));
}

// Saturday's race files, by race key.
std::map<std::string, std::string> SaturdayRaceFiles(const std::filesystem::path& app) {
  std::map<std::string, std::string> out;
  for (const auto& entry : std::filesystem::directory_iterator(app / "RACE")) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("20261212", 0) == 0) out[name.substr(0, 12)] = ReadFileBytes(entry.path()).value_or("");
  }
  return out;
}

TEST_F(RaceDays, MondaysOddsGiveATableOfEveryRaceAndBetType) {
  ASSERT_EQ(sampleExit_, 0);
  const std::filesystem::path app = work_->path() / "monday-app";
  const testing::ProgramOutcome o = Run(app, "replay-monday", "1,2,odds,oddstables");
  ASSERT_EQ(o.exitCode, 0) << o.err;
  EXPECT_TRUE(Printed(o, "QELFOTHISWEEKNWKT.Text1: オッズ取得完了"));
  EXPECT_TRUE(Printed(o, "QELFOTHISWEEKNWKT.Text1: 3連単オッズ取得完了"));
  EXPECT_TRUE(Printed(o, "Text2: 今週のオッズ処理終了"));
  // Three races are announced twice: 75 lines, 72 races with tables per bet type.
  EXPECT_TRUE(Printed(o, "summary: odds tables 馬連: 72 (source lines 75)"));
  EXPECT_TRUE(Printed(o, "summary: odds tables 3連単: 72 (source lines 75)"));
  EXPECT_EQ(LinesOf(app / "KAIME" / "202612120601SANRENTANODDS.dat").size(), 6859u);
  EXPECT_EQ(LinesOf(app / "KAIME" / "202612120601UMARENODDS.dat").size(), 361u);
}

TEST_F(RaceDays, SundayScratchRealTimeOddsAndResults) {
  ASSERT_EQ(sampleExit_, 0);
  const std::filesystem::path app = work_->path() / "sunday-app";
  testing::ProgramOutcome o = Run(app, "replay-sunday", "1,2,odds,oddstables");
  ASSERT_EQ(o.exitCode, 0) << o.err;
  // The race that lost a horse on race day, and the cancelled race.
  const std::filesystem::path scratched = app / "KAIME" / "202612120603UMARENODDS.dat";
  const std::filesystem::path cancelled = app / "KAIME" / "202612130907UMARENODDS.dat";
  const std::string weekTable = ReadFileBytes(scratched).value_or("");
  ASSERT_FALSE(weekTable.empty());
  int weekOdds = 0;
  for (const std::string& v : LinesOf(cancelled)) weekOdds += v != "0";
  EXPECT_GT(weekOdds, 0);

  // Before the scratch processing the real-time odds take in every race of
  // the sorted file: the scratched horse's dashes and the cancelled race's
  // asterisks read as 0.
  o = Run(app, "replay-sunday", "II,IV");
  ASSERT_EQ(o.exitCode, 0) << o.err;
  const std::vector<std::string> realTime = LinesOf(scratched);
  ASSERT_EQ(realTime.size(), 361u);
  EXPECT_NE(ReadFileBytes(scratched).value_or(""), weekTable);
  for (int b = 2; b <= 18; ++b) EXPECT_EQ(realTime[static_cast<size_t>(19 + b)], "0") << b;  // pairs of horse 1
  for (const std::string& v : LinesOf(cancelled)) EXPECT_EQ(v, "0");

  o = Run(app, "replay-sunday", "2,scratch,4,5,II,IV,III");
  ASSERT_EQ(o.exitCode, 0) << o.err;
  EXPECT_TRUE(Printed(o, "CHUSIRIALTIME.Text1: 中止処理中。。"));
  EXPECT_TRUE(Printed(o, "CHUSIRIALTIME.Text1: 中止処理終了コマンドボタンはソフトを完全に終了する時まではクリックしないで下さい。"));
  EXPECT_TRUE(Printed(o, "QELP2RIALTIME.Text1: 速報オッズ取得完了"));
  EXPECT_TRUE(Printed(o, "Text3: 速報オッズ処理終了"));
  EXPECT_TRUE(Printed(o, "QELP2RIALTIME.Text1: 速報払戻等取得及び処理完了"));

  // The cancelled race is in no sorted race record; the scratched runner in no sorted runner record.
  const Layout& ra = RaceDetailLayout();
  for (const std::string& r : Records(app / "RATHISWEEKNNEW.dat", kRaceDetailSize)) {
    EXPECT_NE(ExtractField(r, ra["RaceId"]), kCancelledRace);
    EXPECT_NE(ExtractField(r, ra["DataKind"]), "1");
  }
  const Layout& se = RaceRunnerLayout();
  int scratchedRace = 0;
  for (const std::string& r : Records(app / "SETHISWEEKNNEW.dat", kRaceRunnerSize)) {
    EXPECT_NE(ExtractField(r, se["RaceId"]), kCancelledRace);
    if (ExtractField(r, se["RaceId"]) != kScratchedRace) continue;
    ++scratchedRace;
    EXPECT_NE(ExtractField(r, se["Umaban"]), "01");
  }
  EXPECT_GT(scratchedRace, 0);
  // The working copy keeps the cancelled records.
  int cancelledInCopy = 0;
  for (const std::string& r : Records(app / "RATHISWEEKNNEWd.dat", kRaceDetailSize))
    cancelledInCopy += ExtractField(r, ra["DataKind"]) == "9";
  EXPECT_GE(cancelledInCopy, 1);

  // Saturday's 36 payouts per fetch of the run: the scratch's and Ⅲ's.
  const std::vector<std::string> payouts = Records(app / "HRRIALTIME.dat", kPayoutSize);
  EXPECT_EQ(payouts.size(), 72u);
  std::set<std::string> races;
  for (const std::string& p : payouts) races.insert(p.substr(11, 8));
  EXPECT_EQ(races, std::set<std::string>{"20261212"});
  // Every runner record of Saturday's day file is taken.
  const std::string day = ReadFileBytes(work_->path() / "replay-sunday" / "0B12" / "20261212").value_or("");
  int runners = 0;
  for (size_t at = 0; at + 2 <= day.size();) {
    const Layout* layout = LayoutForRecordType(day.substr(at, 2));
    ASSERT_NE(layout, nullptr);
    runners += day.compare(at, 2, "SE") == 0;
    at += static_cast<size_t>(layout->size());
  }
  EXPECT_GT(runners, 36 * 5);
  EXPECT_TRUE(Printed(o, "summary: race day 20261212: races 36, runners " + std::to_string(runners) + ", payouts 36"));
  EXPECT_TRUE(Printed(o, "summary: cancelled races: 092026050407"));
}

// Sunday morning as the main job runs it: the scratch processing before the
// predictions, then the real-time results into the race files ⑥ made.
TEST_F(RaceDays, SundayPredictionsWithoutTheCancelledRaceThenResultsInTheRaceFiles) {
  ASSERT_EQ(sampleExit_, 0);
  const std::filesystem::path app = work_->path() / "sunday-predictions-app";
  testing::ProgramOutcome o = Run(app, "replay-sunday", "1,2,scratch,4,5,6");
  ASSERT_EQ(o.exitCode, 0) << o.err;

  // The cancelled race is not listed: 72 races less one, and no race file.
  const std::vector<std::string> listed = LinesOf(app / "RACETHISWEEKN.dat");
  EXPECT_EQ(listed.size(), 71u);
  for (const std::string& line : listed) EXPECT_NE(line, "\"202612130907\"");
  EXPECT_FALSE(std::filesystem::exists(app / "RACE" / "202612130907.dat"));

  // The scratched runner is in no sorted runner record and not in its horse's file.
  const Layout& se = RaceRunnerLayout();
  std::string pedigree;
  for (const std::string& r : Records(app / "SETHISWEEKNNEWd.dat", kRaceRunnerSize))
    if (ExtractField(r, se["RaceId"]) == kScratchedRace && ExtractField(r, se["Umaban"]) == "01")
      pedigree = ExtractField(r, se["PedigreeNo"]);
  ASSERT_EQ(pedigree.size(), 10u);
  for (const std::string& r : Records(app / "SETHISWEEKNNEW.dat", kRaceRunnerSize))
    EXPECT_FALSE(ExtractField(r, se["RaceId"]) == kScratchedRace && ExtractField(r, se["Umaban"]) == "01");
  const std::filesystem::path horseFile = app / "UMAGOTOTHISWEEKN" / (pedigree + ".dat");
  for (const std::string& r : Records(horseFile, kRaceRunnerSize))
    EXPECT_NE(ExtractField(r, se["RaceId"]), kScratchedRace);

  // Its race file: record 1 a gap of zero bytes, horses 2 to 8 of 8 registered.
  const Layout& horse = HorseRaceRecordLayout();
  const std::map<std::string, std::string> before = SaturdayRaceFiles(app);
  ASSERT_EQ(before.size(), 36u);
  const std::string& scratchedFile = before.at(kScratchedRaceKey);
  ASSERT_EQ(scratchedFile.size(), 8u * kHorseRaceRecordLength);
  EXPECT_EQ(scratchedFile.substr(0, kHorseRaceRecordLength), std::string(kHorseRaceRecordLength, '\0'));
  for (int n = 2; n <= 8; ++n) {
    const std::string r = scratchedFile.substr(static_cast<size_t>((n - 1) * kHorseRaceRecordLength),
                                               kHorseRaceRecordLength);
    EXPECT_EQ(ExtractField(r, horse.At("RunUmaban", 0)), "0" + std::to_string(n));
    EXPECT_EQ(ExtractField(r, horse.At("RunRegisteredCount", 0)), "08") << n;
  }

  o = Run(app, "replay-sunday", "III");
  ASSERT_EQ(o.exitCode, 0) << o.err;
  EXPECT_TRUE(Printed(o, "QELP2RIALTIME.Text1: 速報払戻等取得及び処理完了"));

  // Saturday's 36 payouts of Ⅲ's fetch: the program's start removed the
  // real-time files the scratch processing had filled.
  const std::vector<std::string> payouts = Records(app / "HRRIALTIME.dat", kPayoutSize);
  EXPECT_EQ(payouts.size(), 36u);
  for (const std::string& p : payouts) EXPECT_EQ(p.substr(11, 8), "20261212");

  // Run 0 of every existing record of Saturday's race files: arrival, run
  // time and last 3F of the horse's real-time runner record, popularity and
  // win odds of its real-time win odds where the race has them, else of the
  // runner record; every other byte as ⑥ left it.
  std::map<std::string, std::string> runners;  // race key + horse number -> last runner record
  for (const std::string& r : Records(app / "SERIALTIME.dat", kRaceRunnerSize))
    runners[KeyOf(ExtractField(r, se["RaceId"])) + ExtractField(r, se["Umaban"])] = r;
  std::map<std::string, std::pair<std::string, std::string>> winOdds;  // -> popularity, odds
  const Layout& o1 = WinPlaceOddsLayout();
  for (const std::string& line : LinesOf(app / "O1RIALTIME.dat")) {
    const std::string key = KeyOf(ExtractField(line, o1["RaceId"]));
    for (int k = 0; k < 28; ++k) {
      const std::string umaban = ExtractField(line, o1.At("TanshoOdds", k, "Umaban"));
      if (umaban == "00" || umaban == "  ") continue;
      winOdds[key + umaban] = {ExtractField(line, o1.At("TanshoOdds", k, "Ninki")),
                               ExtractField(line, o1.At("TanshoOdds", k, "Odds"))};
    }
  }
  EXPECT_FALSE(winOdds.empty());
  int updated = 0;
  const std::map<std::string, std::string> after = SaturdayRaceFiles(app);
  ASSERT_EQ(after.size(), before.size());
  for (const auto& [key, bytes] : after) {
    const std::string& old = before.at(key);
    ASSERT_EQ(bytes.size(), old.size()) << key;
    for (size_t at = 0; at < bytes.size(); at += kHorseRaceRecordLength) {
      const std::string record = bytes.substr(at, kHorseRaceRecordLength);
      std::string expected = old.substr(at, kHorseRaceRecordLength);
      if (expected.find_first_not_of('\0') != std::string::npos) {
        const std::string umaban = ExtractField(expected, horse.At("RunUmaban", 0));
        const auto runner = runners.find(key + umaban);
        ASSERT_NE(runner, runners.end()) << key << " " << umaban;
        const std::string& r = runner->second;
        PutField(expected, horse.At("RunArrivalOrder", 0), ExtractField(r, se["ArrivalOrder"]));
        PutField(expected, horse.At("RunSohaTime", 0), ExtractField(r, se["SohaTime"]));
        PutField(expected, horse.At("RunLast3F", 0), ExtractField(r, se["Last3F"]));
        const auto odds = winOdds.find(key + umaban);
        PutField(expected, horse.At("RunTanshoNinki", 0),
                 odds != winOdds.end() ? odds->second.first : ExtractField(r, se["TanshoNinki"]));
        PutField(expected, horse.At("RunTanshoOdds", 0),
                 odds != winOdds.end() ? odds->second.second : ExtractField(r, se["TanshoOdds"]));
        updated += record != old.substr(at, kHorseRaceRecordLength);
      }
      EXPECT_EQ(record, expected) << key << " record " << at / kHorseRaceRecordLength + 1;
    }
  }
  EXPECT_GT(updated, 0);

  // The summary counts the runner records that found their horse's record.
  int matched = 0;
  for (const std::string& r : Records(app / "SERIALTIME.dat", kRaceRunnerSize)) {
    const std::string umaban = ExtractField(r, se["Umaban"]);
    const std::string bytes = ReadFileBytes(app / "RACE" / (KeyOf(ExtractField(r, se["RaceId"])) + ".dat")).value_or("");
    if (umaban.find_first_not_of("0123456789") != std::string::npos) continue;
    const size_t n = static_cast<size_t>(std::stoi(umaban));
    if (n >= 1 && n * kHorseRaceRecordLength <= bytes.size())
      matched += ExtractField(bytes.substr((n - 1) * kHorseRaceRecordLength, kHorseRaceRecordLength),
                              horse.At("RunUmaban", 0)) == umaban;
  }
  bool counted = false;
  for (const std::string& line : o.out)
    counted |= line.rfind("summary: race files: horses updated " + std::to_string(matched) + ",", 0) == 0;
  EXPECT_TRUE(counted) << matched;
  EXPECT_EQ(after.at(kScratchedRaceKey).substr(0, kHorseRaceRecordLength), std::string(kHorseRaceRecordLength, '\0'));
}

// Sunday's first race file at the racecourse with its record 8 taken from
// race 2's file (as the issue found it), with that record's first page lost
// to zero bytes, or with its line end lost: Ⅲ names the file with the
// reason and leaves it byte for byte, exit 1; race 2 and the others take
// their results all the same.
TEST_F(RaceDays, AResultsRunNamesARaceFileWithARecordNotItsRacesAndLeavesItAsItWas) {
  ASSERT_EQ(sampleExit_, 0);
  const std::filesystem::path made = work_->path() / "sunday-race-files-app";
  const testing::ProgramOutcome predictions = Run(made, "replay-sunday", "1,2,scratch,4,5,6");
  ASSERT_EQ(predictions.exitCode, 0) << predictions.err;
  const std::string race1 = ReadFileBytes(made / "RACE" / "202612130601.dat").value_or("");
  const std::string race2 = ReadFileBytes(made / "RACE" / "202612130602.dat").value_or("");
  const size_t length = kHorseRaceRecordLength, at = 7 * length;  // record 8
  ASSERT_GE(race1.size(), at + length);
  ASSERT_GE(race2.size(), at + length);
  std::string pageLost = race1.substr(at, length), endLost = pageLost;
  pageLost.replace(0, 4096, 4096, '\0');
  endLost.replace(length - 2, 2, "  ");
  const struct {
    const char* what;
    std::string record8;
    const char* reason;
  } cases[] = {
      {"race 2's record 8", race2.substr(at, length), "持ち主の違うレコードがあります"},
      {"its first page zero bytes", pageLost, "種別の違うレコードがあります"},
      {"its line end lost", endLost, "レコードの終わりがCR LFではありません"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::filesystem::path app = work_->path() / "sunday-race-files-spoiled";
    std::filesystem::remove_all(app);
    std::filesystem::copy(made, app, std::filesystem::copy_options::recursive);
    std::string spoiled = race1;
    spoiled.replace(at, length, c.record8);
    ASSERT_TRUE(WriteFileBytes(app / "RACE" / "202612130601.dat", spoiled));

    const testing::ProgramOutcome o = Run(app, "replay-sunday", "III");
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_TRUE(Printed(o, "QELP2RIALTIME.Text1: 速報払戻等取得及び処理完了（読めなかったファイル: RACE/202612130601.dat（" +
                               std::string(c.reason) + "））"))
        << ::testing::PrintToString(o.out);
    EXPECT_TRUE(ReadFileBytes(app / "RACE" / "202612130601.dat").value_or("") == spoiled);
    EXPECT_FALSE(ReadFileBytes(app / "RACE" / "202612130602.dat").value_or("") == race2);
  }
}

// A horse of Sunday's first race whose extended-structure file is cut:
// step ⑥ ranks it last and writes its record from its runner record alone,
// without a race id in run 0. That record is still its race's: Ⅲ reads the
// race file whole and writes run 0's results into every horse's record,
// this one's too.
TEST_F(RaceDays, AResultsRunTakesTheRaceFileOfAHorseRankedWithoutItsPastRuns) {
  ASSERT_EQ(sampleExit_, 0);
  const std::filesystem::path app = work_->path() / "sunday-without-past-app";
  testing::ProgramOutcome o = Run(app, "replay-sunday", "1,2,scratch,4,5,6");
  ASSERT_EQ(o.exitCode, 0) << o.err;
  const Layout& horse = HorseRaceRecordLayout();
  const size_t length = kHorseRaceRecordLength, at = 7 * length;  // record 8
  const std::string race1 = ReadFileBytes(app / "RACE" / "202612130601.dat").value_or("");
  ASSERT_GE(race1.size(), at + length);
  const std::string pedigree = ExtractField(race1.substr(at, length), horse.At("RunPedigreeNo", 0));
  const std::filesystem::path ex = app / "UMAGOTOEXTHISWEEKN" / (pedigree + "EX.dat");
  const std::string exBytes = ReadFileBytes(ex).value_or("");
  ASSERT_FALSE(exBytes.empty()) << pedigree;
  ASSERT_TRUE(WriteFileBytes(ex, exBytes.substr(0, exBytes.size() - 1)));

  o = Run(app, "replay-sunday", "6");
  EXPECT_EQ(o.exitCode, 1);
  const std::string ranked = ReadFileBytes(app / "RACE" / "202612130601.dat").value_or("");
  ASSERT_EQ(ranked.size(), race1.size());
  const std::string withoutRuns = ranked.substr(at, length);
  EXPECT_EQ(ExtractField(withoutRuns, horse.At("RunRaceId", 0)), std::string(16, '\0'));
  EXPECT_EQ(ExtractField(withoutRuns, horse.At("RunUmaban", 0)), "08");

  o = Run(app, "replay-sunday", "III");
  EXPECT_EQ(o.exitCode, 0) << ::testing::PrintToString(o.out);
  EXPECT_TRUE(Printed(o, "QELP2RIALTIME.Text1: 速報払戻等取得及び処理完了")) << ::testing::PrintToString(o.out);
  const Layout& se = RaceRunnerLayout();
  std::string runner8;
  for (const std::string& r : Records(app / "SERIALTIME.dat", kRaceRunnerSize))
    if (KeyOf(ExtractField(r, se["RaceId"])) == "202612130601" && ExtractField(r, se["Umaban"]) == "08") runner8 = r;
  ASSERT_FALSE(runner8.empty());
  const std::string after = ReadFileBytes(app / "RACE" / "202612130601.dat").value_or("");
  ASSERT_EQ(after.size(), ranked.size());
  std::string expected = withoutRuns;
  PutField(expected, horse.At("RunArrivalOrder", 0), ExtractField(runner8, se["ArrivalOrder"]));
  PutField(expected, horse.At("RunSohaTime", 0), ExtractField(runner8, se["SohaTime"]));
  PutField(expected, horse.At("RunLast3F", 0), ExtractField(runner8, se["Last3F"]));
  const std::string record8 = after.substr(at, length);
  // Popularity and win odds come from the real-time win odds; the rest as
  // the runner record gives it.
  for (const char* field : {"RunArrivalOrder", "RunSohaTime", "RunLast3F"})
    EXPECT_EQ(ExtractField(record8, horse.At(field, 0)), ExtractField(expected, horse.At(field, 0))) << field;
  EXPECT_NE(record8, withoutRuns);
  EXPECT_NE(after.substr(0, length), ranked.substr(0, length));  // horse 1 too
}

}  // namespace
}  // namespace konshu
