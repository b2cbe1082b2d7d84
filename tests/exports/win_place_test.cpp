/*
 * Checks the win/place sheets, the win and place ticket files and the speed index files that the
 * exports write into TANFUKU, TANFUKU2, TANSHO, FUKUSHO and SOKUDO under a temporary app folder.
 * Races are added with AddRace and reordered with Rerank, which lists horse numbers in rank order.
 * The tests then compare whole file bytes, or the payout fields left in PredictionsState. Payouts
 * reach the sheets only through state.winPlacePayouts, keyed by race, and are matched to the
 * ranked horses by the horse number in each win and place entry. Speed values are the total index
 * scaled and floored to whole numbers.
 */
#include "exports/win_place.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/jvrecords.h"
#include "common/recordfile.h"
#include "exports/external_index.h"
#include "export_race.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

using exporttest::Rerank;
using sheettest::AddRace;
using sheettest::Cp932Lines;
using sheettest::OwnPayout;
using sheettest::ReadBytes;
using sheettest::SetPayoutSlot;

// Races 11 and 12 of one day at racecourse 05; both share the day files named 20261214050304.
const std::string kRaceA = "2026121405030411";
const std::string kRaceB = "2026121405030412";

struct ExportTest : ::testing::Test {
  testing::TempDir dir;
  PredictionsState state;
  ExportTest() {
    sheettest::PrepareAppFolder(dir.path(), state);
    // Each export writes into its own folder, created here for every test.
    for (const char* folder : {"TANFUKU", "TANFUKU2", "TANSHO", "FUKUSHO", "SOKUDO"})
      std::filesystem::create_directories(dir.path() / folder);
  }
  // The file as the run has it so far.
  std::string File(const std::string& relative) { return ReadBytes(state.startedFiles.Current(dir.path() / relative)); }
  // Puts the records on disk as HRTHISWEEKN.dat, which the sheets do not read, as
  // WinPlaceWithoutPayoutsLeavesThemEmptyAndReadsNoPayoutFile checks.
  void WritePayoutFile(const std::vector<Record>& records) {
    std::string bytes;
    for (const Record& r : records) bytes += r.bytes();
    ASSERT_TRUE(WriteFileBytes(dir.path() / "HRTHISWEEKN.dat", bytes));
  }
  // The payouts as the run hands them over from HRTHISWEEKN.dat: the last
  // record of each race key.
  void WritePayouts(const std::vector<Record>& records) {
    // A later record with the same race key overwrites an earlier one, so the last record of each
    // race wins.
    for (const Record& r : records) state.winPlacePayouts[RaceKeyOf(r)] = r.bytes();
  }
};

// ---- Win/place sheets ---------------------------------------------------------

const char* const kColumnsResults =
    R"("発走時刻","R番号","枠番","馬番","人気","入線","馬名","単勝配当","複勝配当","騎手名","調教師名")";
const char* const kColumnsPrediction = R"("発走時刻","R番号","枠番","馬番","馬名","単勝配当","複勝配当","騎手名","調教師名")";

// One results line of race 11 at 15:40, with h as both frame and horse number and the win and
// place values as given; an empty value leaves an empty field.
std::string ResultsLine(int h, const char* pop, const char* arrival, const char* win, const char* place) {
  return R"("1540","第11R",")" + std::to_string(h) + "\",\" " + std::to_string(h) + "\",\"" + pop + "\",\"" + arrival +
         R"(","ホースネーム十文字",")" + win + "\",\"" + place +
         R"(","騎手太郎","調教師四","牡"," 4歳","","3歳以上","2勝クラス","","芝","1800ｍ")";
}

TEST_F(ExportTest, WinPlaceResultsFormTakesEachHorsesOwnPayouts) {
  // Horse 3, ranked first, arrived first and takes win 250 and place 120 from the race's own
  // record.
  WritePayouts({OwnPayout(kRaceA)});
  AddRace(state, kRaceA, true);
  WriteWinPlaceSheet(state, dir.path());
  WriteWinPlaceSheet2(state, dir.path());
  EXPECT_EQ(File("TANFUKU/20261214050304tnfkRCM.csv"),
            Cp932Lines({R"("単勝・複勝 数量化1位 2026年12月14日 第3回 東京 第4日")", kColumnsResults,
                        ResultsLine(3, " 3", " 1", "000000250", "000000120")}));
  // The second-ranked horse arrived second: no win value, its own place value.
  EXPECT_EQ(File("TANFUKU2/20261214050304tnfkRCM2.csv"),
            Cp932Lines({R"("単勝・複勝 数量化2位 2026年12月14日 第3回 東京 第4日")", kColumnsResults,
                        ResultsLine(1, " 5", " 2", "", "000000150")}));
  // Each sheet also keeps its values in the state: the first sheet in the Pay1 fields, the second
  // in the Pay2 fields.
  EXPECT_EQ(state.TanshoPay1, "000000250");
  EXPECT_EQ(state.FukushoPay2, "000000150");
}

TEST_F(ExportTest, WinPlaceValuesFollowTheConfirmedOrderAndTheLastRecordOfTheRace) {
  // Horse 3 passed the post first but was placed third: the payouts name
  // horse 1 first.
  Record demoted = OwnPayout(kRaceA);
  // The win entry now names horse 1, so the rank-1 horse 3 gets no win value and the rank-2 horse
  // 1 gets 400.
  SetPayoutSlot(demoted, "Tansho", 0, "01", "000000400", "02");
  SetPayoutSlot(demoted, "Fukusho", 0, "01", "000000160", "02");
  SetPayoutSlot(demoted, "Fukusho", 1, "05", "000000310", "04");
  SetPayoutSlot(demoted, "Fukusho", 2, "03", "000000110", "01");
  // An earlier record of race A with another place value for horse 3; the demoted record written
  // after it is the one used, giving 110 rather than 9990.
  Record earlier = OwnPayout(kRaceA);
  SetPayoutSlot(earlier, "Fukusho", 2, "03", "000009990", "01");
  WritePayouts({earlier, OwnPayout(kRaceB), demoted});
  AddRace(state, kRaceA, true);
  WriteWinPlaceSheet(state, dir.path());
  EXPECT_EQ(state.TanshoPay1, "");
  EXPECT_EQ(state.FukushoPay1, "000000110");
  WriteWinPlaceSheet2(state, dir.path());
  EXPECT_EQ(state.TanshoPay2, "000000400");
  EXPECT_EQ(state.FukushoPay2, "000000160");
}

// Dead heats give up to five place entries: the horses ranked 1 and 2 find
// theirs in the fourth and the fifth.
TEST_F(ExportTest, WinPlaceTakesThePlaceValueFromTheFourthAndFifthEntries) {
  // Place entries are searched by horse number across all five slots: horse 3 is found in the
  // fourth at 120 and horse 1 in the fifth at 150.
  Record payout = OwnPayout(kRaceA);
  SetPayoutSlot(payout, "Fukusho", 0, "05", "000000300", "04");
  SetPayoutSlot(payout, "Fukusho", 1, "02", "000000170", "03");
  SetPayoutSlot(payout, "Fukusho", 2, "04", "000000260", "05");
  SetPayoutSlot(payout, "Fukusho", 3, "03", "000000120", "01");
  SetPayoutSlot(payout, "Fukusho", 4, "01", "000000150", "02");
  WritePayouts({payout});
  AddRace(state, kRaceA, true);
  WriteWinPlaceSheet(state, dir.path());
  WriteWinPlaceSheet2(state, dir.path());
  EXPECT_EQ(state.FukushoPay1, "000000120");
  EXPECT_EQ(state.FukushoPay2, "000000150");
  EXPECT_EQ(File("TANFUKU2/20261214050304tnfkRCM2.csv"),
            Cp932Lines({R"("単勝・複勝 数量化2位 2026年12月14日 第3回 東京 第4日")", kColumnsResults,
                        ResultsLine(1, " 5", " 2", "", "000000150")}));
}

TEST_F(ExportTest, WinPlaceWithoutThePayoutRecordOfTheRaceLeavesBothEmpty) {
  WritePayouts({OwnPayout(kRaceB)});
  AddRace(state, kRaceA, true);
  // Values left from before are cleared, not kept, when the race has no record.
  state.TanshoPay1 = "000000999";
  state.FukushoPay1 = "000000888";
  WriteWinPlaceSheet(state, dir.path());
  EXPECT_EQ(state.TanshoPay1, "");
  EXPECT_EQ(state.FukushoPay1, "");
  // The line's win and place fields are both empty.
  EXPECT_NE(Cp932ToUtf8(File("TANFUKU/20261214050304tnfkRCM.csv")).find(R"(,"ホースネーム十文字","","",)"),
            std::string::npos);
}

TEST_F(ExportTest, WinPlaceWithoutPayoutsLeavesThemEmptyAndReadsNoPayoutFile) {
  // A payout file the run did not hand over is not the sheet's to read.
  WritePayoutFile({OwnPayout(kRaceA)});
  AddRace(state, kRaceA, true);
  WriteWinPlaceSheet(state, dir.path());
  EXPECT_EQ(state.TanshoPay1, "");
  EXPECT_EQ(state.FukushoPay1, "");
}

TEST_F(ExportTest, WinPlacePredictionFormAppendsPerDayAndStartsOtherDays) {
  AddRace(state, kRaceA, false);
  // In the prediction form the trainer column keeps three characters.
  state.HorseTrainer[3] = Utf8ToCp932("五文字調教");
  WriteWinPlaceSheet(state, dir.path());
  AddRace(state, kRaceB, false);
  // Race 12 ranks horse 2 first, so its line shows horse 2 with the default trainer.
  Rerank(state, {2, 1, 3, 4, 5});
  WriteWinPlaceSheet(state, dir.path());
  // Title example: meeting 03, day 12, 26 May, racecourse 東京.
  AddRace(state, "2024052605031201", false);
  // A new date starts its own file, named from date, racecourse, meeting and day, which opens with
  // the title and the column line.
  WriteWinPlaceSheet(state, dir.path());

  // Both races of the same day are appended to one file under a single title and column line, and
  // the prediction form leaves both payout fields empty.
  EXPECT_EQ(File("TANFUKU/20261214050304tnfk.csv"),
            Cp932Lines({R"("単勝・複勝 数量化1位 2026年12月14日 第3回 東京 第4日")", kColumnsPrediction,
                        R"("1540","第11R","3"," 3","ホースネーム十文字","","","騎手太郎","五文字","牡"," 4歳","","3歳以上","2勝クラス","","芝","1800ｍ")",
                        R"("1540","第12R","2"," 2","ホースネーム十文字","","","騎手太郎","調教師","牡"," 4歳","","3歳以上","2勝クラス","","芝","1800ｍ")"}));
  // rfind at position 0 checks only that the file begins with the two head lines.
  EXPECT_EQ(File("TANFUKU/20240526050312tnfk.csv").rfind(
                Cp932Lines({R"("単勝・複勝 数量化1位 2024年05月26日 第3回 東京 第12日")", kColumnsPrediction}), 0),
            0u);
}

TEST_F(ExportTest, WinPlaceDayWithoutTheRankStillGetsItsHeadLines) {
  AddRace(state, kRaceA, false);
  // With one horse there is no rank 2, yet the second sheet still writes its title and column
  // line.
  Rerank(state, {1});
  WriteWinPlaceSheet2(state, dir.path());
  EXPECT_EQ(File("TANFUKU2/20261214050304tnfk2.csv"),
            Cp932Lines({R"("単勝・複勝 数量化2位 2026年12月14日 第3回 東京 第4日")", kColumnsPrediction}));
}

// ---- Tickets ----------------------------------------------------------------------

TEST_F(ExportTest, TicketsOfRanksOneAndTwoOncePerRace) {
  AddRace(state, kRaceA, false);
  // Rank 1 is horse 12 and rank 2 is horse 7; each ticket line holds the date, racecourse, race
  // number, 01 in the win file or 02 in the place file, the horse and 100.
  Rerank(state, {12, 7, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11});
  WriteTanshoTickets(state, dir.path());
  WriteFukushoTickets(state, dir.path());
  EXPECT_EQ(File("TANSHO/261214東京11R.csv"), "20261214,05,11,01,12,100\r\n20261214,05,11,01,07,100\r\n");
  EXPECT_EQ(File("FUKUSHO/261214東京11R.csv"), "20261214,05,11,02,12,100\r\n20261214,05,11,02,07,100\r\n");
  // TanshoLastKey is the date, racecourse and race number; a race whose key equals it is skipped,
  // as the next lines show.
  EXPECT_EQ(state.TanshoLastKey, "202612140511");

  // The same race again writes nothing.
  std::filesystem::remove(dir.path() / "TANSHO" / "261214東京11R.csv");
  WriteTanshoTickets(state, dir.path());
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "TANSHO" / "261214東京11R.csv"));

  // One horse: the rank-1 line alone; no horses: an empty file.
  AddRace(state, kRaceB, false);
  Rerank(state, {1});
  WriteTanshoTickets(state, dir.path());
  EXPECT_EQ(File("TANSHO/261214東京12R.csv"), "20261214,05,12,01,01,100\r\n");
  AddRace(state, "2026121406050101", false);
  // With no horses the file is still created, but empty.
  state.HorseCount = 0;
  WriteTanshoTickets(state, dir.path());
  // Racecourse 06 is not in the code table: its code stands for the name.
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "TANSHO" / "2612140601R.csv"));
  EXPECT_EQ(File("TANSHO/2612140601R.csv"), "");
}

TEST_F(ExportTest, TicketsOfARaceKeyThatIsNoKeyAreNotWritten) {
  AddRace(state, kRaceA, false);
  // A key with a non-digit in it makes the writer throw before any file is created.
  state.RaceKeys.back() = "2026121405/1";
  EXPECT_ANY_THROW(WriteTanshoTickets(state, dir.path()));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "TANSHO"));
}

// ---- Speed lines -----------------------------------------------------------------

// Three horses ranked 2, 1, 3 in horse-number order.
void ThreeHorses(PredictionsState& state, std::vector<float> index) {
  // Index 0 is filler, so TotalIndex is addressed by horse number 1 to 3.
  Rerank(state, {2, 1, 3});
  index.insert(index.begin(), 0.0f);
  state.TotalIndex = index;
}

TEST_F(ExportTest, RaceSpeedFileIsIndexTimesOneHundredFloored) {
  AddRace(state, kRaceA, false);
  ThreeHorses(state, {9.876f, -0.004f, 60.5f});
  WriteSokudoRaceCsv(state, dir.path());
  // 9.876 gives 987, -0.004 gives -0.4 floored to -1, and 60.5 gives 6050; each value is followed
  // by that horse's two-digit rank, in horse-number order, and the line ends with CRLF.
  EXPECT_EQ(File("SOKUDO/2026121405030411.csv"), "2026121405030411,987,02,-1,01,6050,03\r\n");
  EXPECT_EQ(state.SokudoRaceLastKey, "2026121405030411");

  AddRace(state, kRaceB, false);
  state.HorseCount = 0;
  WriteSokudoRaceCsv(state, dir.path());
  // Without horses only the race id and a comma are written, with no line end.
  EXPECT_EQ(File("SOKUDO/2026121405030412.csv"), "2026121405030412,");
}

TEST(SpeedLineHorses, SpeedIsTheWholePartOfTheSingleProduct) {
  PredictionsState state;
  AddRace(state, kRaceA, false);
  ThreeHorses(state, {55.001f, 9.87f, 60.0f});
  // 55.001 x 1000 rounds up to 55001 in single precision (55000 in double);
  // 9.87 x 100 gives 987.
  EXPECT_EQ(SpeedLineHorses(state, 1000.0f)[0].speed, 55001);
  // rank holds the rank as a number, 1 for horse 2.
  EXPECT_EQ(SpeedLineHorses(state, 100.0f)[1].speed, 987);
  EXPECT_EQ(SpeedLineHorses(state, 100.0f)[1].rank, 1);
  // A blank rank cannot be read as a number, so the call throws.
  state.PredictedRank[2] = "  ";
  EXPECT_ANY_THROW(SpeedLineHorses(state, 100.0f));
  // A product beyond a whole number is never written as one.
  ThreeHorses(state, {55.001f, 1e20f, 60.0f});
  EXPECT_ANY_THROW(SpeedLineHorses(state, 1000.0f));
}

TEST_F(ExportTest, ExternalIndexOneFilePerDateStartedByTheRunsFirstRaceOfIt) {
  // A file left from before the run is replaced, not appended to, by the run's first race of that
  // date.
  ASSERT_TRUE(WriteFileBytes(dir.path() / "SOKUDO" / "HR20261212.csv", "old\r\n"));
  AddRace(state, "2026121206010101", false);
  ThreeHorses(state, {60.5f, 55.001f, 48.25f});
  // The external index scales by 1000: 60.5 gives 60500 and 55.001 gives 55001.
  WriteExternalIndexLine(state, dir.path());
  AddRace(state, "2026121206010102", false);
  Rerank(state, {12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
  state.TotalIndex.assign(13, 50.0f);
  WriteExternalIndexLine(state, dir.path());
  AddRace(state, "2026121306010201", false);
  state.HorseCount = 0;
  // A race without horses on the 13th starts that day's file empty, and the next race appends its
  // line.
  WriteExternalIndexLine(state, dir.path());
  AddRace(state, "2026121306010202", false);
  ThreeHorses(state, {60.0f, 60.0f, 60.0f});
  WriteExternalIndexLine(state, dir.path());

  std::string twelve = "2026121206010102";
  // Horse h is ranked h+1 for h up to 11 and horse 12 is ranked 1, each rank padded to two digits.
  for (int h = 1; h <= 12; ++h) twelve += ",50000," + std::string(h == 12 ? "01" : h + 1 < 10 ? "0" : "") +
                                          (h == 12 ? "" : std::to_string(h + 1));
  EXPECT_EQ(File("SOKUDO/HR20261212.csv"), "2026121206010101,60500,02,55001,01,48250,03\r\n" + twelve + "\r\n");
  EXPECT_EQ(File("SOKUDO/HR20261213.csv"), "2026121306010202,60000,02,60000,01,60000,03\r\n");
}

TEST_F(ExportTest, ExternalIndexOfARaceWithoutHorsesStartsItsFileEmpty) {
  ASSERT_TRUE(WriteFileBytes(dir.path() / "SOKUDO" / "HR20261214.csv", "old\r\n"));
  AddRace(state, kRaceA, false);
  state.HorseCount = 0;
  WriteExternalIndexLine(state, dir.path());
  EXPECT_EQ(File("SOKUDO/HR20261214.csv"), "");
  // An id with a letter in it makes the writer throw.
  state.RaceIds.back() = "2026121405030a11";
  EXPECT_ANY_THROW(WriteExternalIndexLine(state, dir.path()));
}

}  // namespace
}  // namespace konshu
