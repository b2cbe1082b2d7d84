// Per race: the per-horse columns, the race level, the ranking and the three
// horse files of KAIME.
#include "prediction/speed_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/codec.h"
#include "common/exrecord.h"
#include "common/folderlistings.h"
#include "common/horserecord.h"
#include "common/textlines.h"
#include "prediction/week_fixture.h"

namespace konshu {
namespace {

using testing::PredictionFolder;

// The race key names each KAIME file of the race and is the first field of its .dat line.
const std::string kKey = "202405260511";

const Layout& H() { return HorseRaceRecordLayout(); }
// Writes occurrence 0 of a repeated run field, the run that the per-horse columns are read from.
void SetRun(Record& r, const char* field, const std::string& v) { r.Set(H().At(field, 0), v); }

// A horse of a flat race at 1600 m with index `index`.
Record Horse(float index, const std::string& name = "テストホース") {
  // Each run text is chosen so that its reshaped form differs from the raw one. The five sample
  // counts lead to the marks A, B, C, D and F that the first test expects. Speed value 6 is the
  // horse's index.
  Record r(H());
  SetRun(r, "RunFrameNo", "1");
  SetRun(r, "RunUmaban", "01");
  SetRun(r, "RunDistance", "1600");
  SetRun(r, "RunTrackCode", "10");
  SetRun(r, "RunSohaTime", "1345");
  SetRun(r, "RunLast3F", "345");
  SetRun(r, "RunArrivalOrder", "01");
  SetRun(r, "RunFinishOrder", "05");
  SetRun(r, "RunTanshoNinki", "12");
  SetRun(r, "RunKishuShortName", Utf8ToCp932("武豊太郎"));
  SetRun(r, "RunTrainerShortName", Utf8ToCp932("調教師名"));
  r.Set("HorseName", Utf8ToCp932(name));
  r.Set("Futanjuryou", "570");
  r.Set("SexCode", "2");
  r.Set("Barei", "04");
  r.Set("KishuSamples", "0000074");
  r.Set("TrainerSamples", "0000101");
  r.Set("SireSireSamples", "0000011");
  r.Set("DamSireSamples", "0000006");
  r.Set("BreederSamples", "0000000");
  SetSingle(r, HorseSpeedValueField(0, 6), index);
  SetSingle(r, HorseSpeedValueField(0, 2), 59.0f);
  SetSingle(r, HorseSpeedValueField(0, 3), 58.0f);
  return r;
}

class OneRace : public ::testing::Test {
 protected:
  OneRace() {
    // EXPECT rather than ASSERT, so a failed load is reported while the test still runs.
    EXPECT_TRUE(LoadCodeTable(folder_ / "JRACODE/CodeTable.csv", state_.codeTable));
    // One race, counted from 1 as CurrentRace and the later RaceInfo[1] use it.
    state_.RaceKeys.push_back(kKey);
    state_.RaceIds.push_back("2024052605020211");
    state_.RaceInfo.push_back(RaceInfoRow{});
    state_.RaceCount = 1;
    state_.CurrentRace = 1;
  }
  // StartRace has to run before the columns are read into slot 1 from the record placed in
  // HorseRecordBuf.
  void Columns(const Record& horse) {
    StartRace(state_, 1);
    state_.HorseRecordBuf = horse;
    ReadHorseColumns(state_, 1);
  }
  // Records are laid end to end in one buffer, so horse numbers follow their order in the vector,
  // starting at 1.
  void Rank(const std::vector<Record>& horses) {
    std::string bytes;
    for (const Record& h : horses) bytes += h.bytes();
    RankRace(state_, FolderIndex(folder_ / "KAIME"), problems_, bytes);
  }

  PredictionFolder folder_;
  PredictionsState state_;
  RunProblems problems_;
};

// The horse's index of 60.5 comes back as the total and base index with no correction. Run 0's raw
// texts are reshaped: time 1345 becomes "1.34.5 ", last 3F 345 becomes "34.5 ", weight 570 becomes
// "57.0" and sex code 2 becomes 牝. Arrival "01" becomes " 1", while the finish order and
// popularity are kept as they stand.
TEST_F(OneRace, PerHorseColumnsFromRunZero) {
  Columns(Horse(60.5f));
  EXPECT_EQ(state_.TotalIndex[1], 60.5f);
  EXPECT_EQ(state_.BaseIndex[1], 60.5f);
  EXPECT_EQ(state_.IndexCorrection[1], 0.0f);
  EXPECT_EQ(state_.HorseActualSoha[1], 59.0f);
  EXPECT_EQ(state_.HorseActualTime[1], "1.34.5 ");
  EXPECT_EQ(state_.HorseActualLast3F[1], "34.5 ");
  EXPECT_EQ(state_.HorseCarriedWeight[1], "57.0");
  EXPECT_EQ(Cp932ToUtf8(state_.HorseSex[1]), "牝");
  EXPECT_EQ(state_.HorseAge[1], "04");
  EXPECT_EQ(state_.HorseEstLast3F[1], "37.24");
  EXPECT_EQ(state_.HorseEstTime[1], "1.35.20");
  EXPECT_EQ(state_.HorseArrival[1], " 1");
  EXPECT_EQ(state_.HorseFinishTop5[1], "05");
  EXPECT_EQ(state_.HorsePopularity[1], "12");
  EXPECT_EQ(state_.ReliabilityMarks[1], (std::array<std::string, 5>{"A", "B", "C", "D", "F"}));
}

// A zero or blank time gives blank texts, and the non-numeric orders "--" and "**" read as 0.
// Track code 51 still gives an estimated last 3F when the index is 0.
TEST_F(OneRace, TimesOrdersAndSpeedsAtTheirEdges) {
  for (const char* time : {"0000", "    "}) {
    Record h = Horse(0.0f);
    SetRun(h, "RunSohaTime", time);
    SetRun(h, "RunArrivalOrder", "--");
    SetRun(h, "RunTanshoNinki", "**");
    SetRun(h, "RunTrackCode", "51");
    h.Set("Barei", "  ");
    Columns(h);
    EXPECT_EQ(state_.HorseActualTime[1], "    ") << time;
    EXPECT_EQ(state_.HorseActualLast3F[1], "") << time;
    EXPECT_EQ(state_.HorseArrival[1], " 0");
    EXPECT_EQ(state_.HorsePopularity[1], " 0");
    EXPECT_EQ(state_.HorseEstTime[1], "");         // a total index of 0 gives no time
    EXPECT_EQ(state_.HorseEstLast3F[1], "12.41");  // 200 m for the jumps
  }
  // Any finish outside 1 to 5, or a blank one, shows as "**".
  for (const char* finish : {"06", "00", "18", "  "}) {
    Record h = Horse(60.0f);
    SetRun(h, "RunFinishOrder", finish);
    Columns(h);
    EXPECT_EQ(state_.HorseFinishTop5[1], "**") << finish;
  }
  // Track codes in the 50s divide the flat-race figure by three: 36.00 for track "00" becomes
  // 12.00 for track "50".
  EXPECT_EQ(EstimatedLast3FText(58.0f, "49"), "37.24");
  EXPECT_EQ(EstimatedLast3FText(60.0f, "00"), "36.00");
  EXPECT_EQ(EstimatedLast3FText(60.0f, "50"), "12.00");
  EXPECT_EQ(EstimatedLast3FText(0.0f, "10"), "0.");
  // The expected texts match the index times 1000/60 with the fraction dropped. For example, 59.9
  // gives 998.3, which shows as " 998".
  EXPECT_EQ(IndexDisplay(60.5f), "1008");
  EXPECT_EQ(IndexDisplay(59.9f), " 998");
  EXPECT_EQ(IndexDisplay(5.0f), " 83");
  EXPECT_EQ(IndexDisplay(0.0f), " 0");
}

// The 11-character name is cut to 9 in both sheets. The .dat line holds the key, the horse count
// and the total, base and correction values.
TEST_F(OneRace, TheThreeHorseFilesByteForByte) {
  Record h = Horse(60.5f, "アイウエオカキクケコサ");
  Rank({h});
  state_.startedFiles.Commit();  // the value file takes its place at the end of the run
  EXPECT_EQ(folder_.Read("KAIME/" + kKey + ".dat"), "\"202405260511\",1,60.5,60.5,0\r\n");
  EXPECT_EQ(Cp932ToUtf8(folder_.Read("KAIME/" + kKey + "SORT.dat")),
            "1,\"1\",\" 1\",\" 1\",\"牝\",\" 4\",\"アイウエオカキクケ\",\"57.0\",\"A\",\"B\",\"C\",\"D\",\"武豊太郎\","
            "\"1.35.20\",\"1008\"\r\n");
  EXPECT_EQ(Cp932ToUtf8(folder_.Read("KAIME/" + kKey + "LUPSORT.dat")),
            "1,\"1\",\" 1\",\" 1\",\"牝\",\" 4\",\"アイウエオカキクケ\",\"57.0\",\"武豊太郎\",\"調教師名\",\"1.35.20\","
            "\"37.24\"\r\n");
  EXPECT_EQ(state_.RaceInfo[1][kInfoRaceLevel], " 0");
  EXPECT_TRUE(problems_.Empty());
}

// Indexes 60.0, 61.2 and 59.4 sort to horses 02, 01 and 03, and give a race level of "12". The
// SORT lines stay in horse-number order, with each horse's rank in field 3.
TEST_F(OneRace, RanksAndLevelOfARace) {
  Rank({Horse(60.0f), Horse(61.2f), Horse(59.4f)});
  EXPECT_EQ(state_.RaceInfo[1][kInfoRaceLevel], "12");
  EXPECT_EQ(state_.SortedHorseLabels, (std::vector<std::string>{"", "02", "01", "03"}));
  EXPECT_EQ(state_.PredictedRank[1], " 2");
  EXPECT_EQ(state_.PredictedRank[2], " 1");
  EXPECT_EQ(state_.PredictedRank[3], " 3");
  const std::vector<std::string> lines = SplitLines(folder_.Read("KAIME/" + kKey + "SORT.dat"));
  ASSERT_EQ(lines.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(SplitLine(lines[i])[0], std::to_string(i + 1));
    EXPECT_EQ(SplitLine(lines[i])[3], state_.PredictedRank[i + 1]);
  }
}

// With every index equal, the ranks follow the order the sort leaves, not the horse numbers.
TEST_F(OneRace, EqualIndexesRankInTheSortsOrder) {
  Rank(std::vector<Record>(8, Horse(60.0f)));
  const char* expected[] = {"", " 6", " 5", " 8", " 7", " 2", " 1", " 4", " 3"};
  for (int h = 1; h <= 8; ++h) EXPECT_EQ(state_.PredictedRank[static_cast<size_t>(h)], expected[h]) << h;
}

// A 16-horse race followed by a 4-horse one must leave slots 5 to 18 and the rank table empty.
// TotalIndex shrinks to HorseCount + 1 entries.
TEST_F(OneRace, HorseNumberTablesAreEmptiedAtEachRace) {
  Rank(std::vector<Record>(16, Horse(60.0f)));
  EXPECT_EQ(state_.HorseArrival[16], " 1");
  state_.HorseNoAtRank[12] = "07";
  Rank(std::vector<Record>(4, Horse(60.0f)));
  EXPECT_EQ(state_.HorseCount, 4);
  EXPECT_EQ(state_.TotalIndex.size(), 5u);
  for (size_t h = 5; h <= 18; ++h) {
    EXPECT_EQ(state_.PredictedRank[h], "") << h;
    EXPECT_EQ(state_.HorseArrival[h], "") << h;
    EXPECT_EQ(state_.HorsePopularity[h], "") << h;
    EXPECT_EQ(state_.HorseFinishTop5[h], "") << h;
  }
  EXPECT_EQ(state_.HorseNoAtRank[12], "");
}

// With no horses, both sheets are still written, but they are empty.
TEST_F(OneRace, ARaceWithoutHorsesWritesEmptyLists) {
  Rank({});
  EXPECT_EQ(state_.HorseCount, 0);
  EXPECT_EQ(folder_.Read("KAIME/" + kKey + "SORT.dat"), "");
  EXPECT_EQ(folder_.Read("KAIME/" + kKey + "LUPSORT.dat"), "");
  EXPECT_EQ(state_.RaceInfo[1][kInfoRaceLevel], " 0");
}

TEST_F(OneRace, AGapRecordStillHasItsLine) {
  Rank({Horse(60.0f), Record(H()), Horse(61.0f)});
  const std::vector<std::string> lines = SplitLines(folder_.Read("KAIME/" + kKey + "SORT.dat"));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(SplitLine(lines[1])[0], "2");
  EXPECT_EQ(SplitLine(lines[1])[3], " 3");
  EXPECT_EQ(SplitLines(folder_.Read("KAIME/" + kKey + "LUPSORT.dat")).size(), 3u);
}

}  // namespace
}  // namespace konshu
