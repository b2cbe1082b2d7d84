/*
 * Checks the fixed-width record layouts against the byte positions and widths the records use.
 * AllLayouts is the shared table that drives the first two tests. Those tests check each layout's
 * consistency report, total size, name and trailing Crlf field, and that the type lookup finds the
 * right layout. A separate case table pins single fields, including array elements and nested
 * members reached through dotted paths. The last test compares the stored and delivered jockey
 * master forms, which agree only up to the statistics.
 */
#include "common/jvrecords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace konshu {
namespace {

struct LayoutCase {
  const char* type;  // record type whose delivered layout this is, or "" for the stored KS
  const Layout& (*layout)();
  // nullptr skips the name check. Only the delivered KS form has one, since the stored form
  // carries the record's name.
  const char* name;
  // Total record length in bytes, CR LF included.
  int size;
};

const std::vector<LayoutCase>& AllLayouts() {
  static const std::vector<LayoutCase> cases = {
      {"RA", RaceDetailLayout, "RaceDetailRecord", 1272},
      {"SE", RaceRunnerLayout, "RaceRunnerRecord", 555},
      {"HR", PayoutLayout, "PayoutRecord", 719},
      {"UM", HorseMasterLayout, "HorseMasterRecord", 1609},
      {"KS", JockeyMasterDeliveredLayout, nullptr, 4173},
      {"", JockeyMasterLayout, "JockeyMasterRecord", 4161},
      {"O1", WinPlaceOddsLayout, "WinPlaceOddsRecord", 962},
      {"O2", QuinellaOddsLayout, "QuinellaOddsRecord", 2042},
      {"O4", ExactaOddsLayout, "ExactaOddsRecord", 4031},
      {"O5", TrioOddsLayout, "TrioOddsRecord", 12293},
      {"O6", TrifectaOddsLayout, "TrifectaOddsRecord", 83285},
  };
  return cases;
}

TEST(JvRecordLayouts, EveryLayoutIsContiguousAndHasItsSize) {
  for (const LayoutCase& c : AllLayouts()) {
    const Layout& l = c.layout();
    EXPECT_EQ(l.Check(), "") << l.name();
    EXPECT_EQ(l.size(), c.size) << l.name();
    if (c.name) {
      EXPECT_EQ(l.name(), c.name);
    }
    // Every record closes with CR LF in its last two bytes.
    EXPECT_EQ(l["Crlf"].pos, c.size - 1) << l.name();
    // A second call must hand back the same object, not a rebuilt copy, so the addresses are
    // compared.
    EXPECT_EQ(&c.layout(), &l) << "built once";
  }
}

TEST(JvRecordLayouts, RecordTypeFindsDeliveredLayout) {
  for (const LayoutCase& c : AllLayouts()) {
    // The stored KS form has no record type of its own and is never found by type.
    if (std::string(c.type).empty()) continue;
    EXPECT_EQ(LayoutForRecordType(c.type), &c.layout()) << c.type;
  }
  // The lookup matches the whole type exactly: empty, one character, lower case, three characters
  // and types absent from the table all give nullptr.
  for (const char* unknown : {"", "R", "ra", "O3", "XX", "RAX"}) {
    EXPECT_EQ(LayoutForRecordType(unknown), nullptr) << unknown;
  }
}

TEST(JvRecordLayouts, FieldsLieWhereTheRecordsPutThem) {
  struct Case {
    const Layout& (*layout)();
    const char* field;
    int pos;
    int width;
  };
  const Case cases[] = {
      // shared header and race identity
      {RaceDetailLayout, "CreatedDate.Month", 8, 2},
      {RaceRunnerLayout, "RaceId.VenueCode", 20, 2},
      {PayoutLayout, "RaceId.RaceNo", 26, 2},
      {TrifectaOddsLayout, "RaceId.Nichiji", 24, 2},
      {WinPlaceOddsLayout, "StarterCount", 38, 2},
      // RA
      {RaceDetailLayout, "RaceName", 33, 60},
      {RaceDetailLayout, "GradeCode", 615, 1},
      {RaceDetailLayout, "ConditionCode[4]", 635, 3},
      {RaceDetailLayout, "MainPrize[6]", 762, 8},
      {RaceDetailLayout, "AddedPrizeBefore[2]", 866, 8},
      {RaceDetailLayout, "LapTime[24]", 963, 3},
      {RaceDetailLayout, "CornerPassing[3].Order", 1200, 70},
      {RaceDetailLayout, "RecordUpdateKind", 1270, 1},
      // SE
      {RaceRunnerLayout, "HorseName", 41, 36},
      {RaceRunnerLayout, "KishuCodeBefore", 302, 5},
      {RaceRunnerLayout, "CornerOrder[3]", 358, 2},
      {RaceRunnerLayout, "PlacedHorse[2].HorseName", 496, 36},
      {RaceRunnerLayout, "TimeDiff", 532, 4},
      // HR
      {PayoutLayout, "Tansho[2].Ninki", 140, 2},
      {PayoutLayout, "Fukusho[4].Umaban", 194, 2},
      {PayoutLayout, "Wide[6].Haito", 394, 9},
      {PayoutLayout, "Sanrenpuku[2].Ninki", 601, 3},
      {PayoutLayout, "Sanrentan[5].Kumi", 699, 6},
      {PayoutLayout, "Sanrentan[5].Ninki", 714, 4},
      // UM
      {HorseMasterLayout, "Pedigree[1].BreedingNo", 251, 10},
      {HorseMasterLayout, "Pedigree[13].Name", 813, 36},
      {HorseMasterLayout, "Birthplace", 963, 20},
      // KS: stored prize totals of 9 bytes, delivered ones of 10
      {JockeyMasterLayout, "YearStats[0].MainPrizeHurdle", 1029, 9},
      {JockeyMasterLayout, "YearStats[1].MainPrizeFlat", 2068, 9},
      {JockeyMasterLayout, "YearStats[0].FlatFinishCounts", 1056, 36},
      {JockeyMasterLayout, "YearStats[2].DistanceFinishCounts", 3944, 216},
      {JockeyMasterDeliveredLayout, "YearStats[0].MainPrizeHurdle", 1030, 10},
      {JockeyMasterDeliveredLayout, "YearStats[1].MainPrizeFlat", 2072, 10},
      {JockeyMasterDeliveredLayout, "YearStats[0].FlatFinishCounts", 1060, 36},
      {JockeyMasterDeliveredLayout, "YearStats[2].DistanceFinishCounts", 3956, 216},
      // odds
      {WinPlaceOddsLayout, "TanshoOdds[27].Ninki", 266, 2},
      {WinPlaceOddsLayout, "WakurenOdds[35]", 919, 9},
      {QuinellaOddsLayout, "UmarenOdds[152].Kumi", 2017, 4},
      {ExactaOddsLayout, "UmatanOdds[305].Ninki", 4016, 3},
      {TrioOddsLayout, "SanrenpukuOdds[815].Ninki", 12278, 3},
      {TrifectaOddsLayout, "SanrentanOdds[4895].Kumi", 83256, 6},
      {TrifectaOddsLayout, "SanrentanOdds[4895].Odds", 83262, 7},
      {TrifectaOddsLayout, "SanrentanOdds[4895].Ninki", 83269, 4},
  };
  for (const Case& c : cases) {
    const Layout& l = c.layout();
    // Stops this test at the first missing field so the indexing below never runs on an absent
    // name.
    ASSERT_TRUE(l.Has(c.field)) << l.name() << " " << c.field;
    EXPECT_EQ(l[c.field].pos, c.pos) << l.name() << " " << c.field;
    EXPECT_EQ(l[c.field].width, c.width) << l.name() << " " << c.field;
  }
}

TEST(JvRecordLayouts, JockeyMasterFormsAgreeBeforeTheStatistics) {
  const Layout& stored = JockeyMasterLayout();
  const Layout& delivered = JockeyMasterDeliveredLayout();
  int compared = 0;
  for (const auto& [name, field] : stored.Fields()) {
    ASSERT_TRUE(delivered.Has(name)) << name;
    // Only fields starting before 1016 are compared. After that point the delivered prize totals
    // are 10 bytes against 9, shifting everything. For example, YearStats[0].MainPrizeHurdle sits
    // at 1029 stored and 1030 delivered.
    if (field.pos < 1016) {
      EXPECT_EQ(delivered[name].pos, field.pos) << name;
      EXPECT_EQ(delivered[name].width, field.width) << name;
      ++compared;
    }
  }
  // Keeps the loop from passing with almost nothing compared if the fields were to move past 1016.
  EXPECT_GT(compared, 5);
  // Besides every stored name being present in the delivered form, the two field counts must
  // match. The 12-byte size gap (4173 against 4161) comes from wider fields, not extra ones.
  EXPECT_EQ(stored.Fields().size(), delivered.Fields().size());
}

}  // namespace
}  // namespace konshu
