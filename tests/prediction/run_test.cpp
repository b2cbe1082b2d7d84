// The whole run on a small week: its status texts, the payout record of
// each race, the closing text, and the window it fills.
#include "prediction/run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/codec.h"
#include "common/exrecord.h"
#include "common/replacefile.h"
#include "common/recordfile.h"
#include "common/textlines.h"
#include "prediction/week_fixture.h"
#include "support/file_bytes.h"
#include "support/exchange_call.h"
#include "support/recording_reporter.h"

namespace konshu {
namespace {

using testing::PayoutRecord;
using testing::PredictionFolder;
using testing::RaceRecord;
using testing::RecordingReporter;
using testing::RunnerRecord;

const std::string kRace1 = "2024052605020201", kRace2 = "2024052606020211";

// An extended-structure file of one record of the horse, blank but for its
// kind and pedigree number: a run too old to be kept.
std::string BlankExFile(const std::string& pedigree) {
  Record r(ExtendedStructureLayout(), std::string(kExtendedStructureLength, ' '));
  r.Set("RecordType", "SE");
  r.Set("PedigreeNo", pedigree);
  return r.bytes();
}

// Two races of one day: two runners in the first, one in the second, each
// with an extended-structure file of one blank record.
void WriteTwoRaceWeek(const PredictionFolder& folder) {
  folder.Write("RATHISWEEKNNEW.dat", {RaceRecord('2', kRace1).bytes(), RaceRecord('2', kRace2).bytes()});
  folder.Write("SETHISWEEKNNEW.dat", {RunnerRecord(kRace1, "01", "2020100001").bytes(),
                                      RunnerRecord(kRace1, "02", "2020100002").bytes(),
                                      RunnerRecord(kRace2, "01", "2020100003").bytes()});
  for (const char* pedigree : {"2020100001", "2020100002", "2020100003"})
    folder.Write(std::string("UMAGOTOEXTHISWEEKN/") + pedigree + "EX.dat", {BlankExFile(pedigree)});
}

class SmallWeek : public ::testing::Test {
 protected:
  void WriteWeek(char kind) {
    folder_.Write("RATHISWEEKNNEW.dat", {RaceRecord(kind, kRace1).bytes(), RaceRecord(kind, kRace2).bytes()});
    folder_.Write("SETHISWEEKNNEW.dat", {RunnerRecord(kRace1, "01", "2020100001").bytes(),
                                         RunnerRecord(kRace1, "02", "2020100002").bytes(),
                                         RunnerRecord(kRace2, "01", "2020100003").bytes()});
    // Each runner's extended-structure file: one whole record, of a run
    // too old to be kept.
    for (const char* pedigree : {"2020100001", "2020100002", "2020100003"})
      folder_.Write(std::string("UMAGOTOEXTHISWEEKN/") + pedigree + "EX.dat", {BlankExFile(pedigree)});
  }
  PredictionsRunResult Run() { return RunPredictions(state_, reporter_, WriterSlots{}); }

  PredictionFolder folder_;
  PredictionsState state_;
  RecordingReporter reporter_;
};

TEST_F(SmallWeek, EachRaceShowsItsStatusAfterOnePumpAndACleanRunSaysSoExactly) {
  WriteWeek('2');
  const PredictionsRunResult r = Run();
  EXPECT_EQ(r.closing.Text(), "予想･結果終了");
  EXPECT_EQ(reporter_.StatusTexts("Text5"),
            (std::vector<std::string>{"20240526東京01R予想中", "20240526中山11R予想中"}));
  ASSERT_EQ(reporter_.calls.size(), 4u);
  EXPECT_EQ(reporter_.calls[0].kind, "pump");
  EXPECT_EQ(reporter_.calls[2].kind, "pump");
  EXPECT_EQ(state_.RaceCount, 2);
  EXPECT_EQ(state_.List1Items.size(), 2u);
  EXPECT_EQ(state_.HorseCount, 1);  // the last race's lists stay
  EXPECT_EQ(state_.CurrentRaceKey(), "202405260611");
  EXPECT_EQ(state_.CurrentVenueDayKey(), "20240526060202");
  EXPECT_EQ(state_.CurrentRaceNo(), "11");
  EXPECT_EQ(r.firstRaceLines.size(), 2u);
  EXPECT_EQ(SplitLines(folder_.Read("KAIME/202405260501SORT.dat")).size(), 2u);
  // Before the results no payout record exists: the buffer is zero bytes.
  EXPECT_EQ(state_.HrRecordBuf.bytes(), std::string(719, '\0'));
}

TEST_F(SmallWeek, WithResultsEachRaceReadsItsOwnPayoutRecord) {
  WriteWeek('7');
  folder_.Write("HRTHISWEEKN.dat", {PayoutRecord(kRace1), PayoutRecord(kRace2)});
  Run();
  EXPECT_EQ(state_.ResultsFinal, 1);
  EXPECT_EQ(state_.HrRecordBuf.Get("RaceId"), kRace2);
  EXPECT_EQ(state_.List1Items[1].substr(state_.List1Items[1].size() - 23), "R          202405260611");
}

TEST_F(SmallWeek, TheClosingTextNamesWhatWasSkippedOrNotWritten) {
  WriteWeek('2');
  folder_.Write("SETHISWEEKNNEW.dat", {RunnerRecord(kRace1, "01", "2020100001").bytes(),
                                       RunnerRecord(kRace1, "2x", "2020100002").bytes()});
  std::filesystem::remove_all(folder_ / "KAIME");
  const PredictionsRunResult r = Run();
  EXPECT_EQ(r.closing.Text().rfind("予想･結果終了（", 0), 0u) << r.closing.Text();
  EXPECT_NE(r.closing.Text().find("202405260501/2x/2020100002"), std::string::npos) << r.closing.Text();
  EXPECT_NE(r.closing.Text().find("KAIME/202405260501SORT.dat（そのようなファイルやディレクトリはありません）"), std::string::npos) << r.closing.Text();
}

// Inputs that are missing or short are named in the closing text.
TEST_F(SmallWeek, MissingOrShortInputsAreNamed) {
  struct Case {
    const char* what;
    std::function<void(const PredictionFolder&)> spoil;
    const char* closingText;
  };
  const Case cases[] = {
      {"a code table that names neither racecourse",
       [](const PredictionFolder& f) { f.Write("JRACODE/CodeTable.csv", {Utf8ToCp932("2010,1,良,,,,,\r\n")}); },
       "予想･結果終了（コード表に競馬場名のない競馬場コード: 05 06）"},
      {"extended-structure files missing and cut",
       [](const PredictionFolder& f) {
         std::filesystem::remove(f / "UMAGOTOEXTHISWEEKN/2020100001EX.dat");
         f.Write("UMAGOTOEXTHISWEEKN/2020100003EX.dat", {std::string(2603 + 100, ' ')});
       },
       "予想･結果終了（拡張構造ファイルがないか壊れているため指数0で最下位にした出走馬 2頭: "
       "202405260501/01 202405260611/01）"},
      {"a race without runners",
       [](const PredictionFolder& f) {
         f.Write("SETHISWEEKNNEW.dat", {RunnerRecord(kRace1, "01", "2020100001").bytes(),
                                        RunnerRecord(kRace1, "02", "2020100002").bytes()});
       },
       "予想･結果終了（出走馬のないレース 1レース: 202405260611）"},
      // Its codes still match, but its names would come out garbled.
      {"code table saved as UTF-8",
       [](const PredictionFolder& f) { f.Write("JRACODE/CodeTable.csv", {PredictionFolder::kCodeTable}); },
       "予想･結果終了（CP932でなくUTF-8で保存されたため名前が化けるコード表: JRACODE/CodeTable.csv）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PredictionFolder folder;
    PredictionsState state;
    RecordingReporter reporter;
    WriteTwoRaceWeek(folder);
    c.spoil(folder);
    EXPECT_EQ(RunPredictions(state, reporter, WriterSlots{}).closing.Text(), c.closingText);
  }
}

// Every file under `folder` with its bytes.
std::map<std::string, std::string> FilesOf(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
    if (e.is_regular_file())
      files[std::filesystem::relative(e.path(), folder).string()] = ReadFileBytes(e.path()).value_or("");
  return files;
}

// A race or runner list that leaves nothing to compute stops the run
// before it writes: the previous run's files stay byte for byte, the
// closing text names the input and says so, and the run counts as failed.
TEST(StoppedRun, InputsThatLeaveNothingToComputeChangeNoFile) {
  const std::string stopped = "（ファイルは何も書いていません）";
  // A result of an earlier week (kind "7") at the end of the race list
  // makes the week final: then only races with payouts are listed.
  const std::string pastResult = RaceRecord('7', "2024051905020205").bytes();
  struct Case {
    const char* what;
    std::function<void(const PredictionFolder&)> spoil;
    std::string closingText;
  };
  const Case cases[] = {
      {"runner list empty", [](const PredictionFolder& f) { f.Write("SETHISWEEKNNEW.dat", {}); },
       "予想･結果終了（空の週ファイル: SETHISWEEKNNEW.dat）" + stopped},
      {"runner list missing",
       [](const PredictionFolder& f) { std::filesystem::remove(f / "SETHISWEEKNNEW.dat"); },
       "予想･結果終了（空の週ファイル: SETHISWEEKNNEW.dat）" + stopped},
      {"runner list cut in its third record",
       [](const PredictionFolder& f) {
         f.Write("SETHISWEEKNNEW.dat", {RunnerRecord(kRace1, "01", "2020100001").bytes(),
                                        RunnerRecord(kRace1, "02", "2020100002").bytes(),
                                        RunnerRecord(kRace2, "01", "2020100003").bytes().substr(0, 100)});
       },
       "予想･結果終了（長さがレコードの倍数でない週ファイル: SETHISWEEKNNEW.dat）" + stopped},
      // Zero bytes of the list's length (as a power cut can leave a file)
      // are no records.
      {"runner list of zero bytes",
       [](const PredictionFolder& f) {
         f.Write("SETHISWEEKNNEW.dat", {std::string(3 * RunnerRecord(kRace1, "01", "2020100001").bytes().size(), '\0')});
       },
       "予想･結果終了（読めないファイル 1件: SETHISWEEKNNEW.dat（種別の違うレコードがあります））" + stopped},
      {"race list with a runner record",
       [](const PredictionFolder& f) {
         std::string runner = RunnerRecord(kRace1, "01", "2020100001").bytes();
         runner.resize(RaceRecord('2', kRace1).bytes().size() - 2, ' ');
         f.Write("RATHISWEEKNNEW.dat", {RaceRecord('2', kRace1).bytes(), runner + "\r\n"});
       },
       "予想･結果終了（読めないファイル 1件: RATHISWEEKNNEW.dat（種別の違うレコードがあります））" + stopped},
      {"runner list of other races only",
       [](const PredictionFolder& f) {
         f.Write("SETHISWEEKNNEW.dat", {RunnerRecord("2024051905020205", "01", "2020100001").bytes()});
       },
       "予想･結果終了（出走馬のないレース 2レース: 202405260501 202405260611）" + stopped},
      {"race list empty", [](const PredictionFolder& f) { f.Write("RATHISWEEKNNEW.dat", {}); },
       "予想･結果終了（空の週ファイル: RATHISWEEKNNEW.dat）" + stopped},
      {"race list cut",
       [](const PredictionFolder& f) {
         f.Write("RATHISWEEKNNEW.dat", {RaceRecord('2', kRace1).bytes(), RaceRecord('2', kRace2).bytes(), "RA"});
       },
       "予想･結果終了（長さがレコードの倍数でない週ファイル: RATHISWEEKNNEW.dat）" + stopped},
      {"race list and runner list empty",
       [](const PredictionFolder& f) {
         f.Write("RATHISWEEKNNEW.dat", {});
         f.Write("SETHISWEEKNNEW.dat", {});
       },
       "予想･結果終了（空の週ファイル: RATHISWEEKNNEW.dat SETHISWEEKNNEW.dat）" + stopped},
      {"race list reordered: an earlier week's result last",
       [&](const PredictionFolder& f) {
         f.Write("RATHISWEEKNNEW.dat", {RaceRecord('2', kRace1).bytes(), RaceRecord('2', kRace2).bytes(), pastResult});
       },
       "予想･結果終了（予想するレースがありません: RATHISWEEKNNEW.datの最後のレコードが成績（データ区分7）のため"
       "払戻のあるレースを並べますが、HRTHISWEEKN.datに払戻レコードがありません（出馬表（データ区分2～6）のレコード "
       "2件））" + stopped},
      {"race list of results without payouts",
       [&](const PredictionFolder& f) { f.Write("RATHISWEEKNNEW.dat", {pastResult}); },
       "予想･結果終了（予想するレースがありません: HRTHISWEEKN.datに払戻レコードがありません）" + stopped},
      {"race list of entries of kind 1 only",
       [](const PredictionFolder& f) {
         f.Write("RATHISWEEKNNEW.dat", {RaceRecord('1', kRace1).bytes(), RaceRecord('1', kRace2).bytes()});
       },
       "予想･結果終了（予想するレースがありません: RATHISWEEKNNEW.datに出馬表（データ区分2～6）のレコードがありません）" +
           stopped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PredictionFolder folder;
    WriteTwoRaceWeek(folder);
    {
      PredictionsState state;
      RecordingReporter reporter;
      ASSERT_EQ(RunPredictions(state, reporter, WriterSlots{}).closing.Text(), "予想･結果終了");
    }
    c.spoil(folder);
    const std::map<std::string, std::string> before = FilesOf(folder.path());
    ASSERT_EQ(before.count("RACE/202405260501.dat"), 1u);
    PredictionsState state;
    RecordingReporter reporter;
    const PredictionsRunResult r = RunPredictions(state, reporter, WriterSlots{});
    EXPECT_EQ(r.closing.Text(), c.closingText);
    EXPECT_FALSE(r.problems.Empty());
    EXPECT_TRUE(FilesOf(folder.path()) == before);
    EXPECT_EQ(state.RaceCount, 0);
    EXPECT_TRUE(state.List1Items.empty());
    EXPECT_TRUE(reporter.StatusTexts("Text5").empty());
  }
}

TEST_F(SmallWeek, WithoutCourseNamesTheCoursesKeepFilesOfTheirOwn) {
  WriteWeek('2');
  // A whole code table that has no name for either racecourse.
  ASSERT_TRUE(WriteFileBytes(folder_ / "JRACODE/CodeTable.csv", Utf8ToCp932("2010,1,良,,,,,\r\n")));
  Run();
  // yymmdd, the racecourse code where the name would be, the race number.
  EXPECT_EQ(SplitLines(folder_.Read("UMAREN/2405260501R.csv")).size(), 1u);
  EXPECT_EQ(SplitLines(folder_.Read("UMAREN/2405260611R.csv")).size(), 0u);  // one runner: no pair
  EXPECT_TRUE(std::filesystem::exists(folder_ / "SANRENPUKU/2405260502.csv"));
  EXPECT_TRUE(std::filesystem::exists(folder_ / "SANRENPUKU/2405260602.csv"));
}

// ---- The writer slots -------------------------------------------------------

const std::string kDay1 = "20240526050202", kDay2 = "20240526060202";

// A week with results whose writers are fakes that log what they see.
class WritersOfAWeek : public SmallWeek {
 protected:
  void SetUp() override {
    WriteWeek('7');
    folder_.Write("HRTHISWEEKN.dat", {PayoutRecord(kRace1), PayoutRecord(kRace2)});
    std::filesystem::create_directories(folder_ / "TEKICHU");
  }
  // Slot `n` logs "<race key> <n>" and then runs `also`.
  void Fake(int n, std::function<void(PredictionsState&)> also = {}) {
    writers_.Set(static_cast<WriterSlot>(n), [this, n, also](PredictionsState& s, const std::filesystem::path& app) {
      EXPECT_TRUE(std::filesystem::equivalent(app, folder_.path()));
      log_.push_back(s.CurrentRaceKey() + " " + std::to_string(n));
      if (also) also(s);
    });
  }
  PredictionsRunResult RunWithWriters() { return RunPredictions(state_, reporter_, writers_); }
  std::string Table(const std::string& day, const char* name) {
    return Cp932ToUtf8(folder_.Read("TEKICHU/" + day + name));
  }

  WriterSlots writers_;
  std::vector<std::string> log_;
};

// Links put under the temporary names of the next race's files while the
// run goes on are never written through.
TEST_F(WritersOfAWeek, LinksMadeUnderTemporaryNamesDuringTheRunAreNeverWrittenThrough) {
  folder_.Write("victim.txt", {"someone else's"});
  const std::vector<std::string> names = {"RACE/202405260611.dat", "KAIME/202405260611SORT.dat",
                                          "KAIME/202405260611UMARENSORT.dat"};
  Fake(1, [&](PredictionsState& s) {
    if (s.CurrentRace != 1) return;
    for (const std::string& name : names)
      std::filesystem::create_symlink(folder_ / "victim.txt", TemporaryBeside(folder_ / name));
  });
  EXPECT_EQ(RunWithWriters().closing.Text(), "予想･結果終了");
  EXPECT_EQ(folder_.Read("victim.txt"), "someone else's");
  for (const std::string& name : names) {
    EXPECT_FALSE(std::filesystem::is_symlink(folder_ / name)) << name;
    EXPECT_NE(folder_.Read(name), "someone else's") << name;
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(TemporaryBeside(folder_ / name)))) << name;
  }
}

TEST_F(WritersOfAWeek, TheElevenSlotsRunInOrderForEveryRaceAndAnEmptySlotIsSkipped) {
  for (int n = 1; n <= kWriterSlots; ++n)
    if (n != 7) Fake(n);
  const PredictionsRunResult r = RunWithWriters();
  std::vector<std::string> expected;
  for (const std::string key : {"202405260501", "202405260611"})
    for (int n : {1, 2, 3, 4, 5, 6, 8, 9, 10, 11}) expected.push_back(key + " " + std::to_string(n));
  EXPECT_EQ(log_, expected);
  EXPECT_EQ(r.closing.Text(), "予想･結果終了");
}

TEST_F(WritersOfAWeek, SlotsOneToFourSeeTheRacesPayoutRecordAndTheBets) {
  std::vector<std::string> seen;
  for (int n = 1; n <= 4; ++n)
    Fake(n, [&seen](PredictionsState& s) {
      seen.push_back(s.HrRecordBuf.Get("RaceId") + " " + std::to_string(s.bets.umarenBetCount));
    });
  // As the win/place sheets do with final results: the buffer is replaced.
  Fake(5, [](PredictionsState& s) { s.HrRecordBuf = Record(PayoutLayout()); });
  RunWithWriters();
  EXPECT_EQ(seen, (std::vector<std::string>{kRace1 + " 1", kRace1 + " 1", kRace1 + " 1", kRace1 + " 1",
                                            kRace2 + " 0", kRace2 + " 0", kRace2 + " 0", kRace2 + " 0"}));
}

TEST_F(WritersOfAWeek, TheRacePageSeesTheSheetsTrioLineAndTheDayTextsSeeThePagesStrings) {
  std::string webPageStrings;  // stands for the race page's hand-off
  std::vector<std::string> seen;
  Fake(1, [](PredictionsState& s) { s.SheetTrioLine[1] = "trio of " + s.CurrentRaceKey(); });
  Fake(8, [&](PredictionsState& s) {
    seen.push_back("8 " + s.SheetTrioLine[1]);
    webPageStrings = "page of " + s.CurrentRaceKey();
  });
  Fake(9, [&](PredictionsState&) { seen.push_back("9 " + webPageStrings); });
  Fake(10, [&](PredictionsState&) { seen.push_back("10 " + webPageStrings); });
  RunWithWriters();
  EXPECT_EQ(seen, (std::vector<std::string>{"8 trio of 202405260501", "9 page of 202405260501",
                                            "10 page of 202405260501", "8 trio of 202405260611",
                                            "9 page of 202405260611", "10 page of 202405260611"}));
}

TEST_F(WritersOfAWeek, TheTablesOfEachRaceShowWhatTheHitRecordAndThePcSheetAdded) {
  // Each race: one 馬連 本線 hit paying 600 yen, one 単勝1 hit paying 250.
  Fake(2, [](PredictionsState& s) {
    s.tallies.Current().hitTally.umaren.honsenHits += 1;
    s.tallies.Current().hitTally.umaren.honsenPay += 600;
  });
  Fake(3, [](PredictionsState& s) {
    s.tallies.Current().betKindTotals[BetKindId::Tansho1].hitCount += 1;
    s.tallies.Current().betKindTotals[BetKindId::Tansho1].paySum += 250;
  });
  const PredictionsRunResult r = RunWithWriters();
  EXPECT_EQ(r.closing.Text(), "予想･結果終了");

  // Race 01 of Tokyo: R 1, so one hit is 100 and 600 yen on 600 is 100.
  // Race 11 of Nakayama, the first of its day in the run: R 11; 1000 / 11
  // tenths is 9 %, 250 yen on 11 races 22.7 %.
  struct Day {
    std::string key, head, umaren, races, hitRate, payRate;
  };
  const Day days[] = {
      {kDay1, "\"2024年\",\"05月\",\"26日\",\"2回\",\"東京\",\"2日目\"", "\"馬連\",100,0,0,100,0,0",
       "\"予想R数\",1,1,1,1,1,1,1,1,1,1,1", "\"的中率\",100,0,0,0,0,0,0,0,0,0,0", "\"回収率\",250,0,0,0,0,0,0,0,0,0,0"},
      {kDay2, "\"2024年\",\"05月\",\"26日\",\"2回\",\"中山\",\"2日目\"", "\"馬連\",9,0,0,9,0,0",
       "\"予想R数\",11,11,11,11,11,11,11,11,11,11,11", "\"的中率\",9,0,0,0,0,0,0,0,0,0,0",
       "\"回収率\",22.7,0,0,0,0,0,0,0,0,0,0"},
  };
  for (const Day& d : days) {
    const std::vector<std::string> groups = SplitLines(Table(d.key, "kaiteki.txt"));
    const std::vector<std::string> kinds = SplitLines(Table(d.key, "kaitekiPC.txt"));
    ASSERT_EQ(groups.size(), 9u) << d.key;
    ASSERT_EQ(kinds.size(), 8u) << d.key;
    EXPECT_EQ(groups[0], d.head);
    EXPECT_EQ(groups[3], d.umaren);
    EXPECT_EQ(kinds[2], d.races);
    EXPECT_EQ(kinds[3], "\"的中R数\",1,0,0,0,0,0,0,0,0,0,0");
    EXPECT_EQ(kinds[4], d.hitRate);
    EXPECT_EQ(kinds[7], d.payRate);
  }

  // The summary shows the first venue-day's table.
  const std::vector<std::string> summary = PredictionsSummaryLines(state_, r);
  EXPECT_NE(std::find(summary.begin(), summary.end(), "kaitekiPC.txt: \"予想R数\",1,1,1,1,1,1,1,1,1,1,1"),
            summary.end());
}

TEST_F(WritersOfAWeek, ARaceOfNumberOneStartsItsDayAtZeroBeforeItsWriters) {
  state_.tallies.ForKey(kDay1).hitTally.umaren.honsenHits = 5;  // left from earlier
  std::vector<int64_t> seen;
  Fake(1, [&seen](PredictionsState& s) { seen.push_back(s.tallies.Current().hitTally.umaren.honsenHits); });
  RunWithWriters();
  EXPECT_EQ(seen, (std::vector<int64_t>{0, 0}));
  EXPECT_EQ(state_.tallies.CurrentKey(), kDay2);
}

TEST_F(WritersOfAWeek, AThrowingWriterIsNamedAndTheNextOneRuns) {
  Fake(3, [](PredictionsState&) { throw std::runtime_error("no sheet"); });
  Fake(4);
  Fake(11, [](PredictionsState& s) {
    if (s.CurrentRace == 2) throw 7;  // not an exception class
  });
  const PredictionsRunResult r = RunWithWriters();
  EXPECT_EQ(log_, (std::vector<std::string>{"202405260501 3", "202405260501 4", "202405260501 11",
                                            "202405260611 3", "202405260611 4", "202405260611 11"}));
  // Each by what it writes, with what went wrong when the writer said it.
  EXPECT_EQ(r.problems.Items(run_notes::kFailedWriters),
            (std::vector<std::string>{"202405260501/PCシート（no sheet）", "202405260611/PCシート（no sheet）",
                                      "202405260611/指数ファイル"}));
  EXPECT_NE(r.closing.Text().find("（エラーで途中までになった書き出し: 202405260501/PCシート（no sheet） "
                                  "202405260611/PCシート（no sheet） 202405260611/指数ファイル）"),
            std::string::npos)
      << r.closing.Text();
  // The tables still follow the writers.
  EXPECT_NE(folder_.Read("TEKICHU/" + kDay2 + "kaitekiPC.txt"), "<missing>");
}

// A writer stopped at a file it cannot write: the file is named once among
// the files not written, relative to the application folder and with the
// system's reason, however many races it stops at, and the writer once by
// what it writes, in the closing text's own words.
TEST_F(WritersOfAWeek, AWriterStoppedAtAFileIsNamedOnceAndItsFileOnce) {
  Fake(2, [this](PredictionsState&) {
    throw FileWriteError("cannot open", folder_ / "TEKICHU" / "20240526lup.txt", ENOTDIR);
  });
  Fake(9, [this](PredictionsState& s) {
    throw FileWriteError("cannot write", folder_ / "miroz_tandel_wp" / (s.CurrentRaceKey() + ".txt"), ENOSPC);
  });
  const PredictionsRunResult r = RunWithWriters();
  EXPECT_EQ(r.problems.Items(run_notes::kFailedWriters), (std::vector<std::string>{"的中記録", "日のブロック"}));
  EXPECT_EQ(r.problems.Items(run_notes::kFailedFiles),
            (std::vector<std::string>{"TEKICHU/20240526lup.txt（ディレクトリではありません）",
                                      "miroz_tandel_wp/202405260501.txt（デバイスに空き領域がありません）",
                                      "miroz_tandel_wp/202405260611.txt（デバイスに空き領域がありません）"}));
  const std::string text = r.closing.Text();
  EXPECT_EQ(text.find(folder_.path().string()), std::string::npos) << text;
  for (const char* word : {"Write", "cannot"}) EXPECT_EQ(text.find(word), std::string::npos) << text;
}

TEST_F(SmallWeek, BeforeTheResultsNoTableIsWrittenAndTheSummaryNamesTheBestBets) {
  WriteWeek('2');
  std::filesystem::create_directories(folder_ / "TEKICHU");
  const PredictionsRunResult r = Run();
  EXPECT_TRUE(std::filesystem::is_empty(folder_ / "TEKICHU"));
  const std::vector<std::string> summary = PredictionsSummaryLines(state_, r);
  // Race 1 has two horses: one pair and no trio.
  for (const char* line : {"best of UMARENSORT.dat: 0102", "best of SANRENSORT.dat:", "best of SANRENTANSORT.dat:"})
    EXPECT_NE(std::find(summary.begin(), summary.end(), line), summary.end()) << line;
  for (const std::string& l : summary) EXPECT_EQ(l.rfind("kaitekiPC.txt", 0), std::string::npos) << l;
}

TEST_F(SmallWeek, TheClosingTextNamesTheBetFilesThatCouldNotBeWritten) {
  WriteWeek('2');
  std::filesystem::remove_all(folder_ / "UMAREN");
  const PredictionsRunResult r = Run();
  // Each with the system's reason: the folder is missing.
  const std::string missing = "（そのようなファイルやディレクトリはありません）";
  EXPECT_EQ(r.problems.Items(run_notes::kFailedFiles),
            (std::vector<std::string>{"UMAREN/240526東京01R.csv" + missing, "UMAREN/240526中山11R.csv" + missing}));
  EXPECT_NE(r.closing.Text().find("（書けないファイル: UMAREN/240526東京01R.csv" + missing + " UMAREN/240526中山11R.csv" +
                               missing + "）"),
            std::string::npos)
      << r.closing.Text();
}

// Links put under the temporaries' names of every file of a run are never
// written through: the run replaces them and ends clean.
TEST_F(SmallWeek, LinksUnderTemporaryNamesAreNeverWrittenThrough) {
  WriteWeek('2');
  ASSERT_EQ(Run().closing.Text(), "予想･結果終了");
  const std::filesystem::path victim = folder_ / "victim.txt";
  folder_.Write("victim.txt", {"someone else's"});
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder_.path()))
    if (e.is_regular_file() && e.path() != victim) files.push_back(e.path());
  for (const std::filesystem::path& file : files) std::filesystem::create_symlink(victim, TemporaryBeside(file));
  state_ = PredictionsState();
  EXPECT_EQ(Run().closing.Text(), "予想･結果終了");
  EXPECT_EQ(folder_.Read("victim.txt"), "someone else's");
  for (const std::filesystem::path& file : files) {
    EXPECT_FALSE(std::filesystem::is_symlink(file)) << file;
  }
}

int RefusedExchange(const char*, const char*) {
  errno = EPERM;
  return -1;
}

// A second run whose exchanges the system refuses: every file keeps its old
// contents, and the closing text names each with the reason.
TEST_F(SmallWeek, AFileWhoseExchangeWasRefusedIsNamedWithTheReason) {
  WriteWeek('2');
  ASSERT_EQ(Run().closing.Text(), "予想･結果終了");
  const std::string raceFile = folder_.Read("RACE/202405260501.dat");
  state_ = PredictionsState();
  const PredictionsRunResult r = [&] {
    const testing::ExchangeCallForTest refused(RefusedExchange);
    return Run();
  }();
  const std::string reason = "（許可されていない操作です）";
  const std::vector<std::string> failed = r.problems.Items(run_notes::kFailedFiles);
  ASSERT_FALSE(failed.empty());
  for (const std::string& name : failed)
    EXPECT_EQ(name.substr(name.size() - std::min(name.size(), reason.size())), reason) << name;
  EXPECT_EQ(r.closing.Text().rfind("予想･結果終了（書けないファイル: RACETHISWEEKN.dat（許可されていない操作です） ", 0), 0u)
      << r.closing.Text();
  EXPECT_NE(r.closing.Text().find(" RACE/202405260501.dat（許可されていない操作です） "), std::string::npos);
  EXPECT_EQ(folder_.Read("RACE/202405260501.dat"), raceFile);
}

TEST_F(SmallWeek, RaceFilesThatCouldNotBeWrittenAreNamedBeforeTheValueFiles) {
  // The race files are built race by race, but the closing text names them
  // where the week's race files come: after the race list, each once, before
  // the value files and everything else of the races.
  WriteWeek('2');
  std::filesystem::remove_all(folder_ / "RACE");
  std::filesystem::remove_all(folder_ / "KAIME");
  const PredictionsRunResult r = Run();
  const std::vector<std::string> failed = r.problems.Items(run_notes::kFailedFiles);
  const std::string missing = "（そのようなファイルやディレクトリはありません）";
  auto isRaceFile = [](const std::string& name) { return name.rfind("RACE/", 0) == 0; };
  const auto firstOther = std::find_if_not(failed.begin(), failed.end(), isRaceFile);
  EXPECT_EQ(std::count(firstOther, failed.end(), "RACE/202405260501.dat" + missing), 0) << r.closing.Text();
  EXPECT_EQ(std::count(failed.begin(), firstOther, "RACE/202405260501.dat" + missing), 1) << r.closing.Text();
  EXPECT_EQ(std::count(failed.begin(), firstOther, "RACE/202405260611.dat" + missing), 1) << r.closing.Text();
  ASSERT_NE(firstOther, failed.end()) << r.closing.Text();
  EXPECT_EQ(firstOther->rfind("KAIME/202405260501", 0), 0u) << r.closing.Text();
  EXPECT_EQ(std::count(failed.begin(), failed.end(), "KAIME/202405260501.dat" + missing), 1) << r.closing.Text();
}

TEST(PredictionsWindowSpec, CaptionAndPlaces) {
  const PredictionsWindowSpec& w = PredictionsWindow();
  EXPECT_EQ(w.name, "YOSOKEKKATHISWEEKNWKT");
  EXPECT_EQ(w.caption, "予想・結果  Ver.2026.5.18WKT");
  EXPECT_EQ(w.width, 13890);
  EXPECT_EQ(w.height, 8505);
  EXPECT_EQ(w.listLeft, 240);
  EXPECT_EQ(w.listTop, 360);
  EXPECT_EQ(w.listWidth, 3255);
  EXPECT_EQ(w.listHeight, 7440);
}

}  // namespace
}  // namespace konshu
