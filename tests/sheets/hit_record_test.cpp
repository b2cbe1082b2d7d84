/*
 * Tests for the writer that takes the last race added to a PredictionsState and writes per-key
 * files in the TEKICHU folder. A race without final results gets a "lup" predictions block. A race
 * with results gets a "lupRCM" block with results, bet, hit and payout lines, plus rows in a
 * "tekichu" summary sheet. Files are tracked through state.startedFiles: the first race of a key
 * in a run starts its file, and later races of that key append. The tests also check how the
 * registered horse count shapes the bet and order lines written by WriteBetLines,
 * WritePermutedBetLines and WriteOrderLines.
 */
#include "sheets/hit_record.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "common/replacefile.h"
#include "sheet_race.h"
#include "sheets/bet_text.h"
#include "sheets/day_sheet.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

using sheettest::AddRace;
using sheettest::Cp932Lines;
using sheettest::ReadBytes;

// Its first fourteen characters form the key that names the race's files.
const std::string kRaceA = "2026121405030411";

// Each test gets a new temporary folder prepared as the application folder for a fresh state.
struct HitRecordTest : ::testing::Test {
  testing::TempDir dir;
  PredictionsState state;
  HitRecordTest() {
    sheettest::PrepareAppFolder(dir.path(), state);
  }
  // The file as the run (`state`, or `run` when given) has it so far.
  std::string File(const std::string& name, const PredictionsState* run = nullptr) {
    // Reads through startedFiles.Current, so the bytes are those of the file the given run is
    // writing.
    return ReadBytes((run ? run : &state)->startedFiles.Current(dir.path() / "TEKICHU" / name));
  }
};

// A horse line of the hand-built race: horse h at rank r.
std::string Hs(int r, int h, bool final) {
  // Arrays are indexed by horse number 1 to 5. Horse 4 has " *" as its arrival, and final lines
  // add a column holding 6 - h plus the actual time columns.
  const char* rank[] = {"", " 2", " 4", " 1", " 5", " 3"};
  const char* arrival[] = {"", " 2", " 4", " 1", " *", " 3"};
  std::string line = "\"HS\",\"" + std::to_string(r) + "\",\"" + std::to_string(h) + "\",\" " + std::to_string(h) +
                     "\",\"" + rank[h] + "\",";
  if (final) line += "\" " + std::to_string(6 - h) + "\",\"" + arrival[h] + "\",";
  line += R"("牡"," 4","ホースネーム十文字","57.0","騎手太郎",)";
  line += final ? R"("調教師四","1.47.5","1.47.9 ","34.5","34.9 ")" : R"("調教師","1.47.5","34.5")";
  return line;
}

// The six trifecta orders of A B C as the lines print them.
std::string Orders(const std::string& a, const std::string& b, const std::string& c) {
  // The six orders in the sequence of FormatTrioOrder 1 to 6: abc, acb, bac, bca, cab, cba.
  auto o = [](const std::string& x, const std::string& y, const std::string& z) {
    return "\"" + x + "→" + y + "→" + z + "\"";
  };
  return o(a, b, c) + "," + o(a, c, b) + "," + o(b, a, c) + "," + o(b, c, a) + "," + o(c, a, b) + "," + o(c, b, a);
}

// For the five-horse race, the bet block has six pair and seven trio lines. These are followed by
// pair lines with both orders and trio lines with all six orders.
std::vector<std::string> BetLines() {
  return {
      R"("MUH1","1"," 3- 1")",
      R"("MUH2","2"," 3- 5")",
      R"("MUH3","3"," 1- 5")",
      R"("MUH4","4"," 3- 2")",
      R"("MUH5","5"," 3- 4")",
      R"("MUH6","6"," 1- 2")",
      R"("MSH1","1"," 3- 1- 5")",
      R"("MSH2","2"," 3- 1- 2")",
      R"("MSH3","3"," 3- 5- 2")",
      R"("MSH4","4"," 3- 5- 4")",
      R"("MSH5","5"," 1- 5- 2")",
      R"("MSH6","6"," 3- 1- 4")",
      R"("MSH7","7"," 1- 5- 4")",
      R"("PUH1","1"," 1- 3"," 3→ 1"," 1→ 3")",
      R"("PUH2","2"," 3- 5"," 3→ 5"," 5→ 3")",
      R"("PUH3","3"," 1- 5"," 1→ 5"," 5→ 1")",
      R"("PUH4","4"," 2- 3"," 3→ 2"," 2→ 3")",
      R"("PUH5","5"," 3- 4"," 3→ 4"," 4→ 3")",
      R"("PUH6","6"," 1- 2"," 1→ 2"," 2→ 1")",
      R"("PSH1","1"," 1- 3- 5",)" + Orders(" 3", " 1", " 5"),
      R"("PSH2","2"," 1- 2- 3",)" + Orders(" 3", " 1", " 2"),
      R"("PSH3","3"," 2- 3- 5",)" + Orders(" 3", " 5", " 2"),
      R"("PSH4","4"," 3- 4- 5",)" + Orders(" 3", " 5", " 4"),
      R"("PSH5","5"," 1- 2- 5",)" + Orders(" 1", " 5", " 2"),
      R"("PSH6","6"," 1- 3- 4",)" + Orders(" 3", " 1", " 4"),
      R"("PSH7","7"," 1- 4- 5",)" + Orders(" 1", " 5", " 4"),
  };
}

std::vector<std::string> Concat(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Race lines when results are final: the RR header adds columns for result, entry and actual
// times.
const std::vector<std::string> kRaceLineFinal = {
    R"("RC","11","1540","11","","3歳以上2勝クラス","3歳以上2勝クラス","","芝","1800"," 7","晴良")",
    R"("RR","n","w","馬","予","人","入","性","齢","馬名　　　　　　　","負担","騎手名　","調教師名","推定タイム","実タイム","推定上3F","実上3F")",
};

// AT codes follow the bet type: 1 umaren, 2 to 4 wide, 5 umatan, 6 sanrenpuku, 7 sanrentan. The
// summary sheet orders its columns differently, with the three wide cells last.
TEST_F(HitRecordTest, ResultsBlockWithHitsPayoutsAndSummary) {
  AddRace(state, kRaceA, true);
  WriteHitRecord(state, dir.path());
  const std::vector<std::string> expected = Concat({
      {R"("DY","1","20261214")", R"("PL","1","3","東京","4","11")"},
      kRaceLineFinal,
      {Hs(1, 3, true), Hs(2, 1, true), Hs(3, 5, true), Hs(4, 2, true), Hs(5, 4, true)},
      {R"("Q1"," 3"," 1"," 5"," 2"," 4")", R"("ATQ1","01","02","03","04","**")"},
      BetLines(),
      {
          R"("AT","1","1","本線1点目 的中"," 1- 3","480")",
          R"("AT","2","2","本線1点目 的中"," 1- 3","200")",
          R"("AT","3","3","本線2点目 的中"," 3- 5","310")",
          R"("AT","4","4","本線3点目 的中"," 1- 5","290")",
          R"("AT","5","5","本線1正順 的中"," 3→ 1","700")",
          R"("AT","6","6","本線1点目 的中"," 1- 3- 5","900")",
          R"("AT","7","7","本線1第1順 的中"," 3→ 1→ 5","2500")",
      },
      sheettest::OwnPayoutLines(),
  });
  EXPECT_EQ(File("20261214050304lupRCM.txt"), Cp932Lines(expected));
  EXPECT_EQ(File("20261214050304tekichu.txt"),
            Cp932Lines({
                R"("2026年","12月","14日","3回","東京","4日目")",
                R"("R番号","馬連","馬単","3連複","3連単","ワイド1","ワイド2","ワイド3")",
                R"("11R 的中","本線1点目","本線1点目表","本線1点目","本線1第1順目","本線1点目","本線2点目","本線3点目")",
                R"("    当目"," 1- 3"," 3→ 1"," 1- 3- 5"," 3→ 1→ 5"," 1- 3"," 3- 5"," 1- 5")",
                R"("    配当","480","700","900","2500","200","310","290")",
                R"("    予人","1 1","1 1","1 1","1 1","1 1","2 3","3 2")",
            }));
  // A race with final results writes no predictions-only file.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "TEKICHU" / "20261214050304lup.txt"));
  const HitTally& t = state.tallies.ForKey("20261214050304").hitTally;
  EXPECT_EQ(t.umaren.honsenPay, 480);
  EXPECT_EQ(t.wide.honsenHits, 3);
  // 200 + 310 + 290 = 800 across the three wide hits.
  EXPECT_EQ(t.wide.honsenPay, 800);
}

TEST_F(HitRecordTest, PredictionsBlockAndAnotherRacesPayout) {
  AddRace(state, kRaceA, false);
  WriteHitRecord(state, dir.path());
  // Without results: no result columns in RR, no ATQ line and no AT lines.
  EXPECT_EQ(File("20261214050304lup.txt"),
            Cp932Lines(Concat({
                {R"("DY","1","20261214")", R"("PL","1","3","東京","4","11")",
                 R"("RC","11","1540","11","","3歳以上2勝クラス","3歳以上2勝クラス","","芝","1800"," 7","晴良")",
                 R"("RR","n","w","馬","予","性","齢","馬名　　　　　　　","負担","騎手名　","調教師名","推定タイム","推定上3F")"},
                {Hs(1, 3, false), Hs(2, 1, false), Hs(3, 5, false), Hs(4, 2, false), Hs(5, 4, false)},
                {R"("Q1"," 3"," 1"," 5"," 2"," 4")"},
                BetLines(),
            })));
  // The summary sheet is written only for races with final results.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "TEKICHU" / "20261214050304tekichu.txt"));

  // With final results but another race's payout record: no hit or payout
  // lines, and the summary prints the starting state, not the last race's.
  PredictionsState other;
  // The code table is copied so that the PL line of the second state still names the course.
  other.codeTable = state.codeTable;
  AddRace(other, kRaceA, true);
  other.hitSummary.umaren.label = "stale";
  // The payout record belongs to race 10 while the race is 11, so no hit is scored. The summary
  // resets to ten-blank labels and empty cells.
  other.HrRecordBuf = sheettest::OwnPayout("2026121405030410");
  WriteHitRecord(other, dir.path());
  const std::string rcm = File("20261214050304lupRCM.txt", &other);
  EXPECT_EQ(rcm.find("\"AT\""), std::string::npos);
  EXPECT_EQ(rcm.find("\"KK\""), std::string::npos);
  EXPECT_NE(rcm.find("\"PSH7\""), std::string::npos);
  const std::string blanks = "\"          \"";
  EXPECT_EQ(File("20261214050304tekichu.txt", &other).substr(File("20261214050304tekichu.txt", &other).find("\"11R")),
            Cp932Lines({"\"11R 的中\"," + blanks + "," + blanks + "," + blanks + "," + blanks + "," + blanks + "," +
                            blanks + "," + blanks,
                        R"("    当目","","","","","","","")", R"("    配当","","","","","","","")",
                        R"("    予人","","","","","","","")"}));
}

// Day keys A, B, A in one run: the first race of a key makes its file, a
// key that comes back appends; a second run starts the files anew.
TEST_F(HitRecordTest, DayFilesAcrossKeys) {
  // One run adds races of key A, then B, then A again.
  const std::string raceB = "2026121406030401";
  AddRace(state, kRaceA, true);
  WriteHitRecord(state, dir.path());
  AddRace(state, raceB, true);
  WriteHitRecord(state, dir.path());
  AddRace(state, "2026121405030412", true);
  WriteHitRecord(state, dir.path());
  auto count = [](const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  const std::string a = File("20261214050304lupRCM.txt");
  EXPECT_EQ(count(a, "\"DY\""), 1u);
  EXPECT_EQ(count(a, "\"RC\""), 2u);
  EXPECT_EQ(count(File("20261214060304lupRCM.txt"), "\"RC\""), 1u);
  // Two heading lines plus four rows for each of A's two races make 10 lines.
  EXPECT_EQ(count(File("20261214050304tekichu.txt"), "\r\n"), 2u + 8u);
  // A course missing from the code table: nothing between the commas.
  EXPECT_NE(File("20261214060304lupRCM.txt").find("\"PL\",\"1\",\"3\",,\"4\",\"11\"\r\n"), std::string::npos);

  // A new state has no started files, so the next write starts A's file again with a single race.
  PredictionsState next;
  AddRace(next, kRaceA, true);
  WriteHitRecord(next, dir.path());
  EXPECT_EQ(count(File("20261214050304lupRCM.txt"), "\"RC\""), 1u);
}

TEST_F(HitRecordTest, FailuresEndTheBlock) {
  AddRace(state, kRaceA, true);
  // A race id too short to hold a key makes the writer throw DaySheetError.
  state.RaceIds.back() = "2026121405030";  // not a venue-day key
  EXPECT_THROW(WriteHitRecord(state, dir.path()), DaySheetError);

  // A payout field that is not a number mid-block: lines before it stay.
  PredictionsState broken;
  AddRace(broken, kRaceA, true);
  broken.HrRecordBuf.Set(PayoutLayout().At("Sanrenpuku", 0, "Haito"), "0000x0900");
  EXPECT_THROW(WriteHitRecord(broken, dir.path()), BetTextError);
  const std::string rcm = File("20261214050304lupRCM.txt", &broken);
  EXPECT_NE(rcm.find(Utf8ToCp932(R"("AT","5","5","本線1正順 的中"," 3→ 1","700")") + "\r\n"), std::string::npos);
  EXPECT_EQ(rcm.find("\"AT\",\"6\""), std::string::npos);
  // The next race opens the file normally.
  AddRace(broken, "2026121405030412", true);
  // The next race of the same key is still appended after the failed block.
  WriteHitRecord(broken, dir.path());
  EXPECT_NE(File("20261214050304lupRCM.txt", &broken).find("\"KS\",\"3\""), std::string::npos);

  // A missing TEKICHU folder fails the writer at its file, for the system's reason.
  std::filesystem::remove_all(dir.path() / "TEKICHU");
  PredictionsState none;
  AddRace(none, kRaceA, false);
  try {
    WriteHitRecord(none, dir.path());
    ADD_FAILURE() << "the writer went on";
  } catch (const FileWriteError& e) {
    EXPECT_EQ(e.file(), dir.path() / "TEKICHU" / "20261214050304lup.txt");
    EXPECT_EQ(e.error(), ENOENT);
  }
}

// Line counts by registered count and trio texts by race number.
TEST(BetLines, CountsAndTrioTexts) {
  // For each registered count and race number, the case gives the expected pair and trio line
  // counts. It also says whether the first trio line and the first MSF line show the predicted
  // order, and whether the last permuted line has nine fields or three.
  struct Case {
    std::string registered, raceNo;
    size_t pairLines, trioLines;
    bool predictedH, predictedF, nineFields;
  };
  const Case cases[] = {
      {"18", "08", 18, 21, true, false, true}, {"16", "09", 18, 21, true, true, true},
      {"06", "12", 12, 14, true, false, true}, {"05", "01", 6, 7, true, false, true},
      {"04", "00", 6, 4, false, false, false}, {" 5", "  ", 18, 21, false, false, false},
  };
  for (const Case& c : cases) {
    PredictionsState state;
    // A race number of two blanks is built as "00" and then overwritten in the id at positions 14
    // and 15.
    AddRace(state, "20261214050304" + (c.raceNo == "  " ? std::string("00") : c.raceNo), false);
    if (c.raceNo == "  ") state.RaceIds.back().replace(14, 2, "  ");
    // 18 horses' worth of labels: every bet is the trio 01 02 03 / pair 01 02
    // with predicted order 03 01 02 and 02 01.
    RaceBets& b = state.bets;
    b.Reset(18);
    b.umarenBetCount = 153;
    b.sanrenpukuBetCount = 816;
    // Every pair and trio label is the same, so the only visible difference is predicted order (3
    // 1 2) against ascending (1 2 3).
    for (size_t k = 1; k <= 153; ++k) b.umarenBets[k] = "0102", b.umatanBets[k] = "0201";
    for (size_t k = 1; k <= 816; ++k) b.sanrenpukuBets[k] = "010203", b.sanrentanBets[k] = "030102";
    state.HorseRecordBuf.Set(HorseRaceRecordLayout().At("RunRegisteredCount", 0), c.registered);
    std::vector<std::string> lines;
    const LineSink out = [&](std::string_view l) { lines.emplace_back(l); };
    WriteBetLines(state, out);
    WritePermutedBetLines(state, out);
    // Each of the two writers emits pairLines + trioLines lines.
    ASSERT_EQ(lines.size(), 2 * (c.pairLines + c.trioLines)) << c.registered;
    const std::string predicted = "\" 3- 1- 2\"", ascending = "\" 1- 2- 3\"";
    EXPECT_EQ(lines[c.pairLines].substr(lines[c.pairLines].rfind(',') + 1), c.predictedH ? predicted : ascending)
        << c.registered << " " << c.raceNo;
    if (c.trioLines == 21) {
      const std::string& f1 = lines[c.pairLines + 14];
      EXPECT_EQ(f1.substr(0, 12), "\"MSF1\",\"15\",");
      EXPECT_EQ(f1.substr(f1.rfind(',') + 1), c.predictedF ? predicted : ascending) << c.raceNo;
      // With 18 pair lines, place 13 starts the MUF lines after twelve MUH lines.
      EXPECT_EQ(lines[c.pairLines - 1 < 12 ? 0 : 12].substr(0, 12), c.pairLines >= 13 ? "\"MUF1\",\"13\"," : "\"MUH1\",\"1\",\"");
    }
    const std::string& ps = lines.back();
    // Nine fields are the trio and its six orders after code and number; three fields leave only
    // the trio text.
    EXPECT_EQ(std::count(ps.begin(), ps.end(), ','), c.nineFields ? 8 : 2) << c.raceNo;
  }
}

// Rows of five ranks by registered count, cut at the race's horses.
TEST(OrderLines, RowsByRegisteredCount) {
  struct Case {
    std::string registered;
    int horses;
    std::vector<std::string> codes;
  };
  // Rows hold five ranks each and stop at the race's horses: 18 gives four rows, 10 gives two, and
  // a blank count gives none. A count of 12 in a 10-horse race still gives only two rows.
  const Case cases[] = {
      {"18", 18, {"Q1", "Q2", "Q3", "Q4", "ATQ1", "ATQ2", "ATQ3", "ATQ4"}},
      {"10", 10, {"Q1", "Q2", "ATQ1", "ATQ2"}},
      {"05", 5, {"Q1", "ATQ1"}},
      {"04", 4, {"Q1", "ATQ1"}},
      {"  ", 8, {}},
      {"12", 10, {"Q1", "Q2", "ATQ1", "ATQ2"}},
  };
  for (const Case& c : cases) {
    PredictionsState state;
    AddRace(state, kRaceA, true);
    StartRace(state, c.horses);
    for (int r = 1; r <= c.horses; ++r) {
      // Rank r gets horse horses + 1 - r, zero-padded, and only the top five ranks get a finish
      // place.
      state.SortedHorseLabels[static_cast<size_t>(r)] = (r < 10 ? "0" : "") + std::to_string(c.horses + 1 - r);
      state.HorseFinishTop5[static_cast<size_t>(r)] = r <= 5 ? "0" + std::to_string(r) : "**";
    }
    state.HorseRecordBuf.Set(HorseRaceRecordLayout().At("RunRegisteredCount", 0), c.registered);
    std::vector<std::string> codes, lines;
    WriteOrderLines(state, [&](std::string_view l) {
      lines.emplace_back(l);
      // The code is the text between the first two quotes of each line.
      codes.push_back(std::string(l.substr(1, l.find('"', 1) - 1)));
    });
    EXPECT_EQ(codes, c.codes) << c.registered;
    if (c.registered == "18") {
      EXPECT_EQ(lines[0], R"("Q1","18","17","16","15","14")");
      // Q lines print horse numbers blank-padded, while ATQ lines keep two digits.
      EXPECT_EQ(lines[3], R"("Q4"," 3"," 2"," 1")");
      EXPECT_EQ(lines[7], R"("ATQ4","03","02","01")");
    }
  }
}

}  // namespace
}  // namespace konshu
