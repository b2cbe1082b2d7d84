/*
 * Tests LoadHorseHistory, which turns a horse's file of fixed-length records into a GridModel of
 * 312 rows. The grid has a caption column and then one column per record, newest first.
 * PatternRecord builds a record whose text bytes and float singles are easy to tell apart. kRows
 * and kFactorCodes give the 1-based byte places each row is expected to show. Other tests cover
 * partial records, cells that name no file, the number form, and the window state that keeps one
 * history open.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "common/exrecord.h"
#include "display/horse_history.h"
#include "display/race_display.h"
#include "prediction/week_fixture.h"

namespace konshu::testing {
namespace {

// A 1-based byte place and width in the record; a place with pos 0 stands for its literal text
// instead.
struct Place {
  int pos, width;
  const char* literal;
};
struct RowPlaces {
  int row;
  // A row's expected text is its places joined in order.
  char kind;  // 'T' text, 'N' single, 'L' code lookup of the first place
  std::vector<Place> places;
};

// Rows 1..161 by byte place.
const std::vector<RowPlaces> kRows = {
    {1, 'T', {{1, 2, ""}}},
    {2, 'T', {{3, 1, ""}}},
    {3, 'T', {{4, 4, ""}, {8, 2, ""}, {10, 2, ""}}},
    {4, 'T', {{12, 4, ""}, {16, 4, ""}}},
    {5, 'L', {{20, 2, ""}, {22, 2, ""}, {24, 2, ""}, {26, 2, ""}}},
    {6, 'T', {{28, 1, ""}, {29, 2, ""}, {31, 10, ""}}},
    {7, 'T', {{789, 36, ""}}},
    {8, 'T', {{207, 4, ""}, {211, 2, ""}, {213, 2, ""}}},
    {9, 'T', {{215, 20, ""}}},
    {10, 'T', {{235, 8, ""}}},
    {11, 'T', {{315, 20, ""}}},
    {12, 'T', {{335, 10, ""}}},
    {13, 'T', {{381, 4, ""}}},
    {14, 'T', {{385, 20, ""}}},
    {15, 'T', {{405, 10, ""}}},
    {16, 'T', {{415, 4, ""}}},
    {17, 'T', {{419, 20, ""}}},
    {18, 'T', {{509, 10, ""}}},
    {19, 'T', {{555, 4, ""}}},
    {20, 'T', {{559, 20, ""}}},
    {21, 'T', {{826, 2, ""}}},
    {22, 'T', {{828, 1, ""}}},
    {23, 'T', {{829, 1, ""}}},
    {24, 'T', {{830, 2, ""}}},
    {25, 'T', {{832, 1, ""}}},
    {26, 'T', {{833, 5, ""}}},
    {27, 'T', {{846, 6, ""}}},
    {28, 'T', {{916, 60, ""}}},
    {29, 'T', {{976, 3, ""}}},
    {30, 'T', {{979, 3, ""}}},
    {31, 'T', {{982, 1, ""}}},
    {32, 'L', {{43, 1, ""}}},
    {33, 'T', {{984, 5, ""}}},
    {34, 'T', {{1024, 8, ""}}},
    {35, 'T', {{989, 4, ""}, {993, 2, ""}, {995, 2, ""}}},
    {36, 'T', {{997, 1, ""}}},
    {37, 'T', {{1018, 1, ""}}},
    {38, 'T', {{998, 20, ""}}},
    {39, 'T', {{1019, 5, ""}}},
    {40, 'T', {{1032, 8, ""}}},
    {41, 'T', {{1040, 1, ""}}},
    {42, 'T', {{1041, 1, ""}}},
    {43, 'T', {{1042, 3, ""}}},
    {44, 'T', {{1045, 1, ""}}},
    {45, 'T', {{1046, 3, ""}}},
    {46, 'T', {{1049, 1, ""}}},
    {47, 'T', {{1050, 2, ""}, {0, 0, " "}, {1111, 4, ""}}},
    {48, 'T', {{1052, 2, ""}}},
    {49, 'T', {{1054, 1, ""}}},
    {50, 'T', {{1055, 1, ""}}},
    {51, 'T', {{1056, 4, ""}}},
    {52, 'T', {{1060, 3, ""}}},
    {53, 'T', {{1063, 3, ""}}},
    {54, 'T', {{1066, 3, ""}}},
    {55, 'T', {{1069, 2, ""}}},
    {56, 'T', {{1071, 2, ""}}},
    {57, 'T', {{1073, 2, ""}}},
    {58, 'T', {{1075, 2, ""}}},
    {59, 'T', {{1077, 4, ""}}},
    {60, 'T', {{1081, 2, ""}}},
    {61, 'T', {{1083, 8, ""}}},
    {62, 'T', {{1091, 8, ""}}},
    {63, 'T', {{1099, 3, ""}}},
    {64, 'T', {{1102, 3, ""}}},
    {65, 'T', {{1105, 3, ""}}},
    {66, 'T', {{1108, 3, ""}}},
    {67, 'T', {{1115, 1, ""}}},
    {68, 'T', {{1116, 1, ""}}},
    {69, 'T', {{1117, 2, ""}}},
    {70, 'T', {{1119, 3, ""}}},
    {71, 'T', {{1122, 1, ""}}},
    {72, 'T', {{1123, 3, ""}}},
    {73, 'T', {{1126, 3, ""}}},
    {74, 'T', {{1129, 3, ""}}},
    {75, 'T', {{1132, 3, ""}}},
    {76, 'T', {{1135, 3, ""}}},
    {77, 'T', {{1138, 4, ""}}},
    {78, 'T', {{1142, 4, ""}}},
    {79, 'T', {{1146, 2, ""}}},
    {80, 'T', {{1148, 2, ""}}},
    {81, 'T', {{1150, 2, ""}}},
    {82, 'T', {{1152, 2, ""}}},
    {83, 'T', {{1154, 8, ""}}},
    {84, 'T', {{1162, 8, ""}}},
    {85, 'T', {{1170, 8, ""}}},
    {86, 'T', {{1178, 8, ""}}},
    {87, 'T', {{1186, 8, ""}}},
    {88, 'T', {{1194, 8, ""}}},
    {89, 'T', {{1202, 8, ""}}},
    {90, 'T', {{1210, 8, ""}}},
    {91, 'T', {{1218, 8, ""}}},
    {92, 'T', {{1226, 8, ""}}},
    {93, 'T', {{1234, 8, ""}}},
    {94, 'T', {{1242, 8, ""}}},
    {95, 'T', {{1250, 8, ""}}},
    {96, 'T', {{1258, 8, ""}}},
    {97, 'T', {{1266, 8, ""}}},
    {98, 'T', {{1274, 8, ""}}},
    {99, 'T', {{1282, 8, ""}}},
    {100, 'T', {{1290, 8, ""}}},
    {101, 'T', {{1298, 8, ""}}},
    {102, 'T', {{1306, 8, ""}}},
    {103, 'T', {{1314, 4, ""}}},
    {104, 'T', {{1318, 4, ""}}},
    {105, 'T', {{1322, 2, ""}}},
    {106, 'T', {{1324, 2, ""}}},
    {107, 'T', {{1326, 2, ""}}},
    {108, 'T', {{1328, 1, ""}}},
    {109, 'T', {{1329, 1, ""}}},
    {110, 'T', {{1330, 1, ""}}},
    {111, 'T', {{1331, 3, ""}, {0, 0, "-"}, {1334, 3, ""}, {0, 0, "-"}, {1337, 3, ""}, {0, 0, "-"}, {1340, 3, ""}, {0, 0, "-"}}},
    {112, 'T', {{1406, 4, ""}}},
    {113, 'T', {{1413, 3, ""}}},
    {114, 'T', {{1410, 3, ""}}},
    {115, 'T', {{1419, 3, ""}}},
    {116, 'T', {{1416, 3, ""}}},
    {117, 'T', {{1422, 1, ""}, {1423, 1, ""}, {1424, 70, ""}}},
    {118, 'T', {{1494, 1, ""}, {1495, 1, ""}, {1496, 70, ""}}},
    {119, 'T', {{1566, 1, ""}, {1567, 1, ""}, {1568, 70, ""}}},
    {120, 'T', {{1638, 1, ""}, {1639, 1, ""}, {1640, 70, ""}}},
    {121, 'T', {{41, 2, ""}}},
    {122, 'T', {{1710, 7, ""}}},
    {123, 'T', {{1717, 7, ""}}},
    {124, 'T', {{1724, 7, ""}}},
    {125, 'T', {{1731, 7, ""}}},
    {126, 'T', {{1738, 7, ""}}},
    {127, 'T', {{1745, 7, ""}}},
    {128, 'T', {{1752, 7, ""}}},
    {129, 'T', {{1759, 7, ""}}},
    {130, 'T', {{1766, 7, ""}}},
    {131, 'T', {{1773, 7, ""}}},
    {132, 'T', {{1780, 7, ""}}},
    {133, 'T', {{243, 72, ""}}},
    {134, 'T', {{838, 8, ""}}},
    {135, 'T', {{345, 36, ""}}},
    {136, 'T', {{519, 36, ""}}},
    {137, 'T', {{54, 6, ""}}},
    {138, 'T', {{60, 40, ""}}},
    {139, 'T', {{100, 80, ""}}},
    {140, 'T', {{196, 1, ""}, {0, 0, " "}, {180, 8, ""}, {188, 8, ""}}},
    {141, 'T', {{197, 10, ""}}},
    {142, 'N', {{2522, 4, ""}}},
    {143, 'N', {{2526, 4, ""}}},
    {144, 'N', {{2530, 4, ""}}},
    {145, 'N', {{2534, 4, ""}}},
    {146, 'N', {{2538, 4, ""}}},
    {147, 'N', {{2542, 4, ""}}},
    {148, 'N', {{2546, 4, ""}}},
    {149, 'N', {{2550, 4, ""}}},
    {150, 'N', {{2554, 4, ""}}},
    {151, 'N', {{2558, 4, ""}}},
    {152, 'N', {{2562, 4, ""}}},
    {153, 'N', {{2566, 4, ""}}},
    {154, 'N', {{2570, 4, ""}}},
    {155, 'N', {{2574, 4, ""}}},
    {156, 'N', {{2578, 4, ""}}},
    {157, 'N', {{2582, 4, ""}}},
    {158, 'N', {{2586, 4, ""}}},
    {159, 'N', {{2590, 4, ""}}},
    {160, 'N', {{2594, 4, ""}}},
    {161, 'N', {{2598, 4, ""}}},
};

// Factor code fields F1..F30 by byte place.
const Place kFactorCodes[30] = {
    {1850, 9, ""},
    {1859, 11, ""},
    {1870, 9, ""},
    {1879, 4, ""},
    {1883, 5, ""},
    {1888, 6, ""},
    {1894, 5, ""},
    {1899, 4, ""},
    {1903, 3, ""},
    {1906, 3, ""},
    {1909, 4, ""},
    {1913, 3, ""},
    {1916, 6, ""},
    {1922, 6, ""},
    {1928, 6, ""},
    {1934, 4, ""},
    {1938, 4, ""},
    {1942, 6, ""},
    {1948, 5, ""},
    {1953, 10, ""},
    {1963, 10, ""},
    {1973, 5, ""},
    {1978, 10, ""},
    {1988, 6, ""},
    {1994, 4, ""},
    {1998, 4, ""},
    {2002, 8, ""},
    {2010, 6, ""},
    {2016, 6, ""},
    {2022, 4, ""},
};

void PutSingle(std::string& bytes, int pos, float v) {
  const std::string b = SingleLEBytes(v);
  // pos is 1-based, so the four little-endian bytes land at index pos - 1.
  bytes.replace(static_cast<size_t>(pos - 1), 4, b);
}

// A record whose text bytes follow a pattern by position (so every field
// differs from its neighbours) and whose singles are distinct values.
std::string PatternRecord() {
  std::string bytes(kExtendedStructureLength, ' ');
  // Neighbouring bytes step by 7 modulo 26, so no byte equals the one beside it; p = 1 gives 'H'
  // and p = 2 gives 'O'.
  for (int p = 1; p <= 2149; ++p) bytes[static_cast<size_t>(p - 1)] = static_cast<char>('A' + (p * 7) % 26);
  // Index 19 is byte place 20, the first place of row 5, whose lookup is expected to find a
  // code-table row.
  bytes.replace(19, 2, "05");  // racecourse code with a code-table row
  // The 20 singles at 2522 onward hold s + 0.5, so row 142 + s shows "s.5".
  for (int s = 0; s < 20; ++s) PutSingle(bytes, 2522 + 4 * s, static_cast<float>(s) + 0.5f);
  // Three runs of 31 singles, k = 0 to 30, each 124 bytes apart; the test reads k = 1 to 30 from
  // rows 222, 252 and 282 onward.
  for (int k = 0; k <= 30; ++k) {
    PutSingle(bytes, 2150 + 4 * k, static_cast<float>(k) + 0.25f);
    PutSingle(bytes, 2274 + 4 * k, -(static_cast<float>(k) + 0.5f));
    PutSingle(bytes, 2398 + 4 * k, static_cast<float>(k) * 1000.0f + 0.75f);
  }
  // Index 2601 is the byte just after the last single, which ends at 1-based place 2601.
  bytes.replace(2601, 2, "\r\n");
  return bytes;
}

std::string At(const std::string& bytes, const Place& p) {
  // A pos of 0 gives the literal, so separators such as "-" can sit between fields.
  return p.pos ? bytes.substr(static_cast<size_t>(p.pos - 1), static_cast<size_t>(p.width)) : p.literal;
}

struct HistoryFolder : PredictionFolder {
  void WriteHorse(const std::string& pedigree, const std::vector<std::string>& records) const {
    // History files live in UMAGOTOEXTHISWEEKN, named by the pedigree number and "EX.dat".
    Write("UMAGOTOEXTHISWEEKN/" + pedigree + "EX.dat", records);
  }
};

TEST(HorseHistory, EveryRowShowsItsField) {
  HistoryFolder f;
  const std::string bytes = PatternRecord();
  f.WriteHorse("2023104567", {bytes});
  // The cell text may carry a name before the file name; only the file name ending decides which
  // file loads.
  const GridModel g = LoadHorseHistory("テストホース      2023104567EX.dat");
  ASSERT_EQ(g.columns(), 2);
  // 312 rows are a header, rows 1 to 161, and five blocks of 30 rows.
  ASSERT_EQ(g.rows(), 312);
  EXPECT_EQ(g.Text(0, 1), "前 0走");
  EXPECT_EQ(g.Text(0, 0), "");
  for (const RowPlaces& r : kRows) {
    SCOPED_TRACE(r.row);
    std::string expected;
    if (r.kind == 'N') {
      // For 'N' rows the place gives the single's index, for example (2526 - 2522) / 4 = 1, giving
      // "1.5".
      expected = std::to_string((r.places[0].pos - 2522) / 4) + ".5";
    } else {
      for (size_t i = 0; i < r.places.size(); ++i) {
        // For 'L' rows the first place is replaced by its looked-up text, and the remaining places
        // are joined raw.
        if (i == 0 && r.kind == 'L') {
          expected += r.row == 5 ? "東京" : "";  // no weekday rows in the table
          continue;
        }
        expected += At(bytes, r.places[i]);
      }
    }
    EXPECT_EQ(g.Text(r.row, 1), expected);
  }
  for (int k = 1; k <= 30; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(g.Text(161 + k, 1), At(bytes, kFactorCodes[k - 1]));
    // Rows 192 to 221 show four text bytes each, starting at index 2025 + 4k.
    EXPECT_EQ(g.Text(191 + k, 1), bytes.substr(static_cast<size_t>(2025 + 4 * k), 4));
    EXPECT_EQ(g.Text(221 + k, 1), std::to_string(k) + ".25");
    EXPECT_EQ(g.Text(251 + k, 1), "-" + std::to_string(k) + ".5");
    EXPECT_EQ(g.Text(281 + k, 1), std::to_string(k * 1000) + ".75");
  }
  // Captions.
  EXPECT_EQ(g.Text(1, 0), "レコードスペック");
  EXPECT_EQ(g.Text(63, 0), "予備");
  EXPECT_EQ(g.Text(64, 0), "予備");
  EXPECT_EQ(g.Text(89, 0), "同着本賞金5着");
  EXPECT_EQ(g.Text(113, 0), "前半4Fラップタイム計");
  EXPECT_EQ(g.Text(154, 0), "100*(sps-spa)/(spp-spa)");
  EXPECT_EQ(g.Text(155, 0), "");
  EXPECT_EQ(g.Text(161, 0), "");
  EXPECT_EQ(g.Text(162, 0), "F1 年度");
  EXPECT_EQ(g.Text(192, 0), "FC1 年度");
  EXPECT_EQ(g.Text(251, 0), "AgariFW30 馬主アーニング");
  EXPECT_EQ(g.Text(311, 0), "SohaFW30 馬主アーニング");
  // Row 111 joins four 3-byte places, each with a "-", for 16 characters; row 47 joins 2 + 1 + 4 =
  // 7.
  EXPECT_EQ(g.Text(111, 1).size(), 16u);
  EXPECT_EQ(g.Text(47, 1).size(), 7u);
  EXPECT_EQ(g.ColumnWidth(0), 2000);
  EXPECT_EQ(g.ColumnWidth(1), 1500);
  // The rows of free texts longer than a name's 36 bytes are the long-text
  // rows: silks, the four corners' passing orders, breeder, sale organiser
  // and sale. The names of horse, sire and dam sire are not.
  const std::set<int> longRows = {28, 117, 118, 119, 120, 133, 138, 139};
  // Each row is checked, so a row counts as long only when it is in the set.
  for (int r = 0; r < g.rows(); ++r) EXPECT_EQ(g.IsLongTextRow(r), longRows.count(r) == 1) << r;
}

TEST(HorseHistory, NewestRecordFirstAndZeroBytesNotShown) {
  HistoryFolder f;
  std::vector<std::string> records;
  for (const char* kind : {"1", "2", "3"}) {
    std::string r(kExtendedStructureLength, ' ');
    // Byte place 3 (row 2) gets each record's number, so the order of the columns can be seen.
    r.replace(2, 1, kind);
    // Index 518 is place 519, row 136, filled with NUL bytes that are expected to show as empty.
    r.replace(518, 36, std::string(36, '\0'));  // dam sire name never written
    records.push_back(r);
  }
  f.WriteHorse("2023104567", records);
  const GridModel g = LoadHorseHistory("2023104567EX.dat");
  ASSERT_EQ(g.columns(), 4);
  EXPECT_EQ(g.Text(0, 1), "前 0走");
  // The last record written shows first: column 1 holds "3" and column 3 holds "1".
  EXPECT_EQ(g.Text(2, 1), "3");
  EXPECT_EQ(g.Text(0, 3), "前 2走");
  EXPECT_EQ(g.Text(2, 3), "1");
  EXPECT_EQ(g.Text(136, 2), "");
  EXPECT_EQ(g.ColumnWidth(3), 1500);
  EXPECT_EQ(g.ColumnAlign(3), GridModel::Align::LeftTop);
}

TEST(HorseHistory, TextsThatNameNoFile) {
  HistoryFolder f;
  f.WriteHorse("2023104567", {PatternRecord()});
  struct Case {
    const char* cell;
    int columns;
    const char* firstCaption;
  };
  // An empty cell gives two columns with no captions in row 1. The other cells, whose files are
  // not found, give only the caption column. Every case keeps all 312 rows.
  const Case cases[] = {{"", 2, ""},
                        {"5", 1, "レコードスペック"},
                        {"馬名      2023999999EX.dat", 1, "レコードスペック"},
                        {"../../../etc/passwd", 1, "レコードスペック"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    const GridModel g = LoadHorseHistory(c.cell);
    EXPECT_EQ(g.columns(), c.columns);
    EXPECT_EQ(g.rows(), 312);
    EXPECT_EQ(g.Text(1, 0), c.firstCaption);
  }
}

TEST(HorseHistory, APartialRecordCountsToTheNearestAndReadsPadded) {
  HistoryFolder f;
  const std::string whole = PatternRecord();
  // 1302 bytes count as one more record and 1301 do not, so half a record lies between them.
  f.WriteHorse("2023104567", {whole, whole.substr(0, 1302)});  // more than half a record
  GridModel g = LoadHorseHistory("2023104567EX.dat");
  ASSERT_EQ(g.columns(), 3);
  EXPECT_EQ(g.Text(7, 1), whole.substr(788, 36));  // the name lies within the part
  // Row 103's place, 1314, lies past the 1302 bytes written, so it reads as four spaces.
  EXPECT_EQ(g.Text(103, 1), "    ");  // beyond it: blanks
  f.WriteHorse("2023104567", {whole, whole.substr(0, 1301)});  // less than half
  g = LoadHorseHistory("2023104567EX.dat");
  EXPECT_EQ(g.columns(), 2);
  // Exact halves go to the even count.
  EXPECT_EQ(NearestRecordCount(15, 10), 2);
  EXPECT_EQ(NearestRecordCount(25, 10), 2);
  EXPECT_EQ(NearestRecordCount(26, 10), 3);
  EXPECT_EQ(NearestRecordCount(14, 10), 1);
}

TEST(HorseHistory, NumberForm) {
  // The text is cut to four places downward, so -1.23456 gives -1.2346. The float 0.7f lies just
  // below 0.7, so it gives 0.6999. Trailing zeros and a bare point are dropped, and NaN gives an
  // empty text.
  const std::pair<float, const char*> cases[] = {{63.123456f, "63.1234"}, {-1.23456f, "-1.2346"}, {2.5f, "2.5"},
                                                 {0.7f, "0.6999"},      {0.0f, "0"},               {NAN, ""},
                                                 {123456789.0f, "123456800"}};
  for (const auto& [v, text] : cases) EXPECT_EQ(HistoryNumberText(v), text) << v;
}

TEST(HorseHistory, OneWindowLoadedOncePerOpening) {
  HistoryFolder f;
  f.WriteHorse("2023104567", {PatternRecord()});
  f.WriteHorse("2023100001", {PatternRecord(), PatternRecord()});
  HorseHistoryWindowState w;
  EXPECT_TRUE(w.Open("2023104567EX.dat"));
  // A second Open while the window is open returns false and keeps the first file's grid (two
  // columns), though the selected cell already names the new file.
  EXPECT_FALSE(w.Open("2023100001EX.dat"));  // only raised
  EXPECT_EQ(w.grid().columns(), 2);
  EXPECT_EQ(w.selectedHorseCell(), "2023100001EX.dat");
  w.Close();
  // After Close, Open loads again, now the two-record file, giving three columns.
  EXPECT_TRUE(w.Open("2023100001EX.dat"));
  EXPECT_EQ(w.grid().columns(), 3);
}

}  // namespace
}  // namespace konshu::testing
