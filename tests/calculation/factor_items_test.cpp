// The 30 factor items over small horse histories built here: each case is a
// list of runs, oldest first, and the item's code for the last of them.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "calculation/factor_items.h"
#include "common/exrecord.h"
#include "common/stats.h"
#include "support/factor_item_fixture.h"

namespace konshu {
namespace {

using Case = testing::ItemCase;
using testing::Fields;
using testing::StatsRecord;

// A computed turf run with every field the items read, changed by `over`.
Record MakeRun(const Fields& over = {}) { return testing::TurfRun(over); }

// Turns each list of field changes into a full run on the MakeRun base, keeping their order. It
// serves the tests that call CategorizeItem directly rather than through Check.
std::vector<Record> Runs(const std::vector<Fields>& overs) {
  std::vector<Record> runs;
  for (const auto& o : overs) runs.push_back(MakeRun(o));
  return runs;
}

// A race day `days` after 2024-01-06 as {"RaceId.Year", "RaceId.MonthDay"}.
Fields Day(int days, Fields more = {}) {
  using namespace std::chrono;
  // Adds the offset to 2024-01-06 with calendar arithmetic, so Day(35) is 2024-02-10 and month and
  // year ends roll over.
  year_month_day d{sys_days{year{2024} / January / 6} + std::chrono::days{days}};
  char y[8], md[8];
  // Writes the year as four digits and the month and day as two each, matching the text form of
  // the RaceId fields. The eight-byte buffers hold these texts with their terminator.
  std::snprintf(y, sizeof y, "%04d", static_cast<int>(d.year()));
  std::snprintf(md, sizeof md, "%02u%02u", static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()));
  // The date pairs go in front, so any field in `more` is set after them.
  more.insert(more.begin(), {{"RaceId.Year", y}, {"RaceId.MonthDay", md}});
  return more;
}

// The statistics files of the cases, written once into a temporary folder
// and indexed as the calculation job does.
class FactorItemsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const Layout& person = PersonStatsLayout();
    const Layout& breeding = BreedingHorseStatsLayout();
    const Layout& horse = RaceHorseStatsLayout();
    // Records keyed 00000 or blank hold values that would show if they were ever looked up. For a
    // jockey, 099999 over 4000 is band 24, written 19 instead of the expected 11. For a trainer,
    // 20000 gives 15 instead of 10. For a horse, 0000000000 has an average of 10^6, which would
    // give 50 instead of 10.
    stats_ = new testing::StatsFolder({
      {"KISHUSEISEI.dat",
       {StatsRecord(person, {{"PersonCode", "00000"}, {"TurfValue", "099999"}}),
        StatsRecord(person, {{"PersonCode", "01234"}, {"TurfValue", "008000"}, {"DirtValue", "012000"},
                             {"HurdleValue", "016000"}}),
        StatsRecord(person, {{"PersonCode", "01234"}, {"TurfValue", "036000"}}),  // later duplicate: unused
        StatsRecord(person, {{"PersonCode", "03999"}, {"TurfValue", "003999"}}),
        StatsRecord(person, {{"PersonCode", "04000"}, {"TurfValue", "004000"}}),
        StatsRecord(person, {{"PersonCode", "36000"}, {"TurfValue", "036000"}}),
        StatsRecord(person, {{"PersonCode", "40000"}, {"TurfValue", "040000"}}),
        StatsRecord(person, {{"PersonCode", "     "}, {"TurfValue", "099999"}})}},
      {"CHOKYOSEISEI.dat",
       {StatsRecord(person, {{"PersonCode", "01001"}, {"TurfValue", "044000"}, {"DirtValue", "043999"},
                             {"HurdleValue", "003999"}}),
        StatsRecord(person, {{"PersonCode", "01002"}, {"TurfValue", "036000"}, {"DirtValue", "004000"}}),
        StatsRecord(person, {{"PersonCode", "00000"}, {"TurfValue", "020000"}}),
        StatsRecord(person, {{"PersonCode", "     "}, {"TurfValue", "020000"}})}},
      {"STALLION.dat",
       {StatsRecord(breeding,
                    {{"BreedingNo", "1110000001"}, {"FlatCount", "000010"}, {"FlatAmount", "000000005"},
                     {"HurdleCount", "000004"}, {"HurdleAmount", "000400000"},
                     {"FlatAmount2", "000001000"}, {"HurdleAmount2", "000000020"},
                     {"HurdleValue", "036000"},
                     {"TurfBabaValue[0]", "004000"}, {"TurfBabaValue[1]", "008000"},
                     {"TurfBabaValue[2]", "012000"}, {"TurfBabaValue[3]", "048000"},
                     {"DirtBabaValue[0]", "020000"}, {"HurdleBabaValue[0]", "024000"},
                     {"TurfDistanceValue[0]", "020000"}, {"TurfDistanceValue[1]", "012000"},
                     {"TurfDistanceValue[2]", "003999"}, {"DirtDistanceValue[0]", "040000"},
                     {"DirtDistanceValue[1]", "088000"}, {"DirtDistanceValue[2]", "130000"}}),
        StatsRecord(breeding, {{"BreedingNo", "1110000002"}, {"FlatCount", "000010"},
                               {"FlatAmount", "000000100"}, {"FlatAmount2", "000000000"}}),
        StatsRecord(breeding, {{"BreedingNo", "1110000003"}, {"FlatCount", "000000"},
                               {"FlatAmount", "000000100"}, {"FlatAmount2", "000000001"}}),
        StatsRecord(breeding, {{"BreedingNo", "1110000004"}, {"FlatCount", "000001"},
                               {"FlatAmount", "000100000"}}),
        StatsRecord(breeding, {{"BreedingNo", "1110000005"}, {"FlatCount", "000007"},
                               {"FlatAmount", "000000007"}, {"FlatAmount2", "123456789"}})}},
      {"MARE.dat", {StatsRecord(breeding, {{"BreedingNo", "2220000001"}, {"TurfBabaValue[0]", "028000"}})}},
      {"KYOSOBATHISWEEK.dat",
       {StatsRecord(horse, {{"PedigreeNo", "2020100001"}, {"FlatCount", "000010"}, {"FlatAmount", "000010000"},
                            {"HurdleCount", "000002"}, {"HurdleAmount", "000000100"}}),
        StatsRecord(horse, {{"PedigreeNo", "2020100002"}, {"FlatCount", "000010"}, {"FlatAmount", "000000000"}}),
        StatsRecord(horse, {{"PedigreeNo", "2020100003"}, {"FlatCount", "000000"}, {"FlatAmount", "000000500"}}),
        StatsRecord(horse, {{"PedigreeNo", "2020100004"}, {"FlatCount", "000010"}, {"FlatAmount", "000000010"}}),
        StatsRecord(horse, {{"PedigreeNo", "2020100005"}, {"FlatCount", "000010"}, {"FlatAmount", "000000030"}}),
        StatsRecord(horse, {{"PedigreeNo", "2020100006"}, {"FlatCount", "000010"}, {"FlatAmount", "000000050"}}),
        StatsRecord(horse, {{"PedigreeNo", "2020100007"}, {"FlatCount", "000001"}, {"FlatAmount", "001000000"}}),
        StatsRecord(horse, {{"PedigreeNo", "0000000000"}, {"FlatCount", "000001"}, {"FlatAmount", "001000000"}})}},
    });
  }
  static void TearDownTestSuite() {
    delete stats_;
    // The shared folder is deleted once, after the last test, and the pointer is cleared.
    stats_ = nullptr;
  }

  // Tests that call CategorizeItem directly take their context from here, as Check does.
  static FactorItemContext Context() { return stats_->Context(); }

  static void Check(int item, const std::vector<Case>& cases) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string("item ") + std::to_string(item) + ": " + c.what);
      // Each case's runs are built through MakeRun, oldest first, and only the last run's code is
      // compared.
      EXPECT_EQ(testing::LastRunCode(item, Context(), c.runs, MakeRun), c.code);
    }
  }

  static testing::StatsFolder* stats_;
};

testing::StatsFolder* FactorItemsTest::stats_ = nullptr;

TEST_F(FactorItemsTest, RaceYear) {
  Check(1, {
               {"the race year", {{{"RaceId.Year", "2019"}}}, "2019"},
           });
}

TEST_F(FactorItemsTest, CourseCode) {
  // On turf the code joins the venue without its leading zero, the track, the meeting and the
  // course kind; tracks 21 and 22 are written 17 and 18. A straight course puts the frame number
  // in place of the track. Dirt keeps only venue and meeting, with venues 10 and 11 written A and
  // B. Jumps keep venue, track and meeting. Venue 08 gains K from 2023-04-22. A blank track gives
  // no code.
  Check(2, {
               {"turf track with meeting and rail", {{{"RaceId.VenueCode", "06"}, {"TrackCode", "17"}}}, "61703A "},
               {"straight course takes the frame number",
                {{{"RaceId.VenueCode", "04"}, {"TrackCode", "10"}, {"FrameNo", "7"}, {"CourseKind", "  "}}},
                "4703  "},
               {"track 21 is written 17", {{{"TrackCode", "21"}}}, "51703A "},
               {"track 22 is written 18", {{{"TrackCode", "22"}}}, "51803A "},
               {"dirt: venue and meeting only, venue 10 is A", {{{"RaceId.VenueCode", "10"}, {"TrackCode", "24"}}},
                "A03"},
               {"venue 11 is B", {{{"RaceId.VenueCode", "11"}, {"TrackCode", "29"}}}, "B03"},
               {"jumps: track and meeting", {{{"TrackCode", "54"}}}, "55403"},
               {"venue 08 on 2023-04-21: no K",
                {{{"RaceId.VenueCode", "08"}, {"TrackCode", "24"}, {"RaceId.Year", "2023"}, {"RaceId.MonthDay", "0421"}}},
                "803"},
               {"venue 08 a day later: K",
                {{{"RaceId.VenueCode", "08"}, {"TrackCode", "24"}, {"RaceId.Year", "2023"}, {"RaceId.MonthDay", "0422"}}},
                "803K"},
               {"track code of blanks: no code", {{{"TrackCode", "  "}}}, ""},
           });
}

TEST_F(FactorItemsTest, DistanceAgainstPreviousRun) {
  // A code is this run's surface (1 turf, 2 dirt, 3 jumps), the previous run's surface, then the
  // previous distance compared: 2 when shorter, 1 when longer, D when equal. Some combinations are
  // rewritten, such as 231 to 211 and 132 to 111. A previous data kind puts A in the middle, and
  // then equal jump distances end in 1, not D.
  Check(3, {
               {"first run on turf", {{}}, "111"},
               {"first run on dirt", {{{"TrackCode", "23"}}}, "211"},
               {"turf after turf, same distance", {{}, {}}, "11D"},
               {"turf after a shorter turf run", {{{"Distance", "1400"}}, {}}, "112"},
               {"turf after a longer turf run", {{{"Distance", "2000"}}, {}}, "111"},
               {"dirt after a shorter turf run", {{{"Distance", "1400"}}, {{"TrackCode", "24"}}}, "212"},
               {"dirt after a longer jump run: 231 becomes 211",
                {{{"TrackCode", "54"}, {"Distance", "3000"}}, {{"TrackCode", "24"}}}, "211"},
               {"turf after a shorter jump run: 132 ends as 111",
                {{{"TrackCode", "54"}, {"Distance", "1400"}}, {}}, "111"},
               {"previous data kind A on turf", {{{"DataKind", "A"}}, {}}, "1AD"},
               {"jumps after kind B, equal distances: A and 1, no D",
                {{{"TrackCode", "54"}, {"Distance", "3000"}, {"DataKind", "B"}}, {{"TrackCode", "54"}, {"Distance", "3000"}}},
                "3A1"},
               {"jumps after a shorter turf run",
                {{{"Distance", "1600"}}, {{"TrackCode", "54"}, {"Distance", "3000"}}}, "312"},
               {"abnormal previous run: the one before is used",
                {{{"Distance", "1600"}}, {{"Distance", "2000"}, {"AbnormalityCode", "1"}}, {}}, "11D"},
               {"second run after an abnormal first: record 1 itself",
                {{{"Distance", "1400"}, {"AbnormalityCode", "4"}}, {}}, "112"},
           });
}

TEST_F(FactorItemsTest, CarriedWeight) {
  // Futanjuryou is in tenths of a kilogram. 575 is 57.5 kg, which is cut to 57, and 55 kg is
  // written as 56.
  Check(4, {
               {"55 kg is merged into 56", {{{"Futanjuryou", "550"}}}, "56"},
               {"54 kg", {{{"Futanjuryou", "540"}}}, "54"},
               {"tenths are cut", {{{"Futanjuryou", "575"}}}, "57"},
           });
}

TEST_F(FactorItemsTest, EarlierPrizeMoney) {
  // Only the prizes of runs before the categorised one are summed, and Tenlog is taken of the sum.
  // 20 gives 13, 6 gives 7 in one digit, 16000 gives 42, and 1000 gives 29 as in the helper test.
  // A sum of 1, or no earlier run, gives 00. A sum above 10^7 gives 66, and an earlier prize
  // without digits gives no code.
  Check(5, {
               {"first run", {{{"MainPrize", "00099999"}}}, "00"},
               {"only earlier runs count", {{{"MainPrize", "00000020"}}, {{"MainPrize", "99999999"}}}, "13"},
               {"a sum of 1", {{{"MainPrize", "00000001"}}, {}}, "00"},
               {"a sum of 6: one digit, no leading zero", {{{"MainPrize", "00000006"}}, {}}, "7"},
               {"a sum of 16000", {{{"MainPrize", "00016000"}}, {}}, "42"},
               {"a sum of 20 over two runs",
                {{{"MainPrize", "00000005"}}, {{"MainPrize", "00000015"}}, {}}, "13"},
               {"a sum of exactly 1000 falls just below 30", {{{"MainPrize", "00001000"}}, {}}, "29"},
               {"above 10 to the power 7", {{{"MainPrize", "20000000"}}, {}}, "66"},
               {"an earlier prize without digits", {{{"MainPrize", "        "}}, {}}, ""},
           });
}

TEST_F(FactorItemsTest, GradeAndRaceSymbol) {
  // The grade letter comes first, then the first two characters of the race symbol. On tracks 23
  // and 24, N2 is written N0. From track 51 the grade is dropped.
  Check(6, {
               {"flat: grade and symbol prefix", {{{"GradeCode", "A"}, {"RaceSymbolCode", "A01"}}}, "AA0"},
               {"general race: blank grade", {{{"RaceSymbolCode", "020"}}}, " 02"},
               {"dirt track 23: N2 becomes N0", {{{"TrackCode", "23"}, {"GradeCode", "E"}, {"RaceSymbolCode", "N21"}}},
                "EN0"},
               {"dirt track 24: N2 becomes N0", {{{"TrackCode", "24"}, {"GradeCode", "E"}, {"RaceSymbolCode", "N21"}}},
                "EN0"},
               {"dirt track 25 keeps N2", {{{"TrackCode", "25"}, {"GradeCode", "E"}, {"RaceSymbolCode", "N21"}}},
                "EN2"},
               {"track 50 still takes the grade", {{{"TrackCode", "50"}, {"GradeCode", "E"}, {"RaceSymbolCode", "N21"}}},
                "EN2"},
               {"track 51: symbol prefix only", {{{"TrackCode", "51"}, {"GradeCode", "E"}, {"RaceSymbolCode", "N21"}}},
                "N2"},
               {"jumps: symbol prefix only", {{{"TrackCode", "54"}, {"GradeCode", "F"}, {"RaceSymbolCode", "N00"}}},
                "N0"},
           });
}

TEST_F(FactorItemsTest, JockeyValue) {
  // The jockey's value over 4000, cut, is the band after a leading 1, so 8000 gives 2, written 12.
  // Band 0 is raised to 1 and band 10 is bounded to 9. Tracks 22 and below read turf, 23 to 29
  // read dirt, and 30 reads hurdle. An unlisted, 00000 or blank code gives 11.
  Check(7, {
               {"turf value 8000 (first record of the code)", {{}}, "12"},
               {"track 22 is turf", {{{"TrackCode", "22"}}}, "12"},
               {"dirt value on track 23", {{{"TrackCode", "23"}}}, "13"},
               {"dirt value on track 29", {{{"TrackCode", "29"}}}, "13"},
               {"hurdle value on track 30", {{{"TrackCode", "30"}}}, "14"},
               {"3999: band 0 joins band 1", {{{"KishuCode", "03999"}}}, "11"},
               {"4000", {{{"KishuCode", "04000"}}}, "11"},
               {"36000", {{{"KishuCode", "36000"}}}, "19"},
               {"40000: band 10 is bounded", {{{"KishuCode", "40000"}}}, "19"},
               {"jockey not listed", {{{"KishuCode", "07777"}}}, "11"},
               {"code 00000 is not looked up", {{{"KishuCode", "00000"}}}, "11"},
               {"a blank code is not looked up", {{{"KishuCode", "     "}}}, "11"},
           });
}

TEST_F(FactorItemsTest, PlacesInFirstThree) {
  // Counts arrival orders 01 to 03 over every run up to and including the categorised one; 00 and
  // 04 do not count. An earlier order without digits gives no code.
  Check(8, {
               {"this run included", {{{"ArrivalOrder", "03"}}}, "1"},
               {"no places", {{{"ArrivalOrder", "04"}}, {{"ArrivalOrder", "00"}}}, "0"},
               {"several runs", {{{"ArrivalOrder", "01"}}, {{"ArrivalOrder", "05"}}, {{"ArrivalOrder", "02"}}}, "2"},
               {"two digits", std::vector<Fields>(12, Fields{{"ArrivalOrder", "01"}}), "12"},
               {"an order without digits", {{{"ArrivalOrder", "  "}}, {}}, ""},
           });
}

TEST_F(FactorItemsTest, NumberOfEarlierRuns) {
  std::vector<Record> runs(60, MakeRun());
  // Sixty identical runs let one history serve every position. The code is the number of runs
  // before position n, raised to at least 1 and bounded to 50, in three digits: n = 1 gives 001
  // and n = 60 gives 050.
  const std::vector<std::pair<int, std::string>> cases = {{1, "001"}, {2, "001"}, {3, "002"},
                                                          {50, "049"}, {51, "050"}, {60, "050"}};
  for (const auto& [n, code] : cases) {
    SCOPED_TRACE(n);
    EXPECT_EQ(CategorizeItem(9, Context(), runs, n), code);
  }
}

TEST_F(FactorItemsTest, CarriedWeightAgainstBodyWeight) {
  // The first digit is 1 for a colt or gelding and 3 for a filly. The other two are a ratio of
  // carried weight to body weight, rounded half up and kept between 96 and 114. A missing body
  // weight gives 100 for either sex, and a filly with a ratio of 101 also gives 100.
  Check(10, {
                {"55 kg on 480 kg, colt", {{{"Futanjuryou", "550"}, {"Bataijuu", "480"}}}, "102"},
                {"55 kg on 486 kg: 101.66 rounds half up to 102", {{{"Futanjuryou", "550"}, {"Bataijuu", "486"}}},
                 "102"},
                {"the same for a filly", {{{"SexCode", "2"}}}, "302"},
                {"gelding counts like a colt", {{{"SexCode", "3"}}}, "102"},
                {"no body weight", {{{"Bataijuu", "000"}}}, "100"},
                {"no body weight, filly: 300 becomes 100", {{{"Bataijuu", "000"}, {"SexCode", "2"}}}, "100"},
                {"filly with d = 101", {{{"Bataijuu", "490"}, {"SexCode", "2"}}}, "100"},
                {"raised to 96", {{{"Futanjuryou", "480"}, {"Bataijuu", "600"}}}, "096"},
                {"lowered to 114", {{{"Futanjuryou", "600"}, {"Bataijuu", "400"}, {"SexCode", "2"}}}, "314"},
            });
}

TEST_F(FactorItemsTest, BodyWeight) {
  // The body weight over 8, cut, is the code: 480 / 8 = 60 and 416 / 8 = 52. 415 / 8 = 51.9 gives
  // 51, which is written 50. 568 / 8 = 71 is bounded to 70. A zero or blank weight gives 50.
  Check(11, {
                {"480 kg", {{{"Bataijuu", "480"}}}, "60"},
                {"415 kg: 51 merged into 50", {{{"Bataijuu", "415"}}}, "50"},
                {"416 kg", {{{"Bataijuu", "416"}}}, "52"},
                {"567 kg", {{{"Bataijuu", "567"}}}, "70"},
                {"568 kg", {{{"Bataijuu", "568"}}}, "70"},
                {"missing weight", {{{"Bataijuu", "000"}}}, "50"},
                {"blank weight", {{{"Bataijuu", "   "}}}, "50"},
            });
}

TEST_F(FactorItemsTest, AgeInMonths) {
  // Born 2020-01-01; days to the race date in the comments, months = Int(days / 30 + 0.5).
  auto at = [](const char* year, const char* monthDay, Fields more = {}) {
    // The birth and race dates go ahead of `more`, so a case's track and sex fields are set after
    // them.
    more.insert(more.begin(), {{"BirthDate.Year", "2020"}, {"BirthDate.Month", "01"}, {"BirthDate.Day", "01"},
                               {"RaceId.Year", year}, {"RaceId.MonthDay", monthDay}});
    return std::vector<Fields>{more};
  };
  // The first digit is the sex code and the rest is a month band. 1081 / 30 + 0.5 = 36.53 gives
  // 36, which is kept. 1500 days give 50, written 45, and 3288 days give 110, written 59. On track
  // 30 and on jumps, 39 months become 40, and a filly's 240 becomes 241. An impossible birth date
  // or race date gives no code.
  Check(12, {
                {"36 months, colt on turf", at("2022", "1217"), "136"},  // 1081 days
                {"50 months", at("2024", "0209"), "145"},                // 1500 days
                {"46 months: steps of three", at("2023", "0928"), "144"},  // 1366 days
                {"42 months stay 42", at("2023", "0614"), "142"},          // 1260 days
                {"44 months give 43", at("2023", "0813"), "143"},          // 1320 days
                {"39 months on track 29 stay 39", at("2023", "0326", {{"TrackCode", "29"}}), "139"},
                {"39 months on track 30 are 40", at("2023", "0326", {{"TrackCode", "30"}}), "140"},
                {"26 months on the flat is 27", at("2022", "0225"), "127"},  // 786 days
                {"39 months on jumps is 40", at("2023", "0326", {{"TrackCode", "54"}}), "140"},  // 1180 days
                {"filly of 40 months on jumps: 240 becomes 241", at("2023", "0326", {{"TrackCode", "54"}, {"SexCode", "2"}}),
                 "241"},
                {"gelding of 30 months on the flat: 334", at("2022", "0626", {{"SexCode", "3"}}), "334"},  // 907 days
                {"gelding of 40 months on jumps: 341", at("2023", "0326", {{"TrackCode", "54"}, {"SexCode", "3"}}),
                 "341"},
                {"above 90 months", at("2029", "0101"), "159"},  // 3288 days
                {"impossible birth date", {{{"BirthDate.Month", "02"}, {"BirthDate.Day", "30"}}}, ""},
                {"race date without digits", {{{"RaceId.MonthDay", "06x1"}}}, ""},
            });
}

TEST_F(FactorItemsTest, SireSecondAmount) {
  // Tenlog of the sire's second amount: a flat 1000 gives 29, a hurdle 20 on track 30 gives 13,
  // and 123456789 gives 80 with no bound. An amount of 0 or an unlisted sire gives 00, while an
  // amount of 1 gives Tenlog 0 in one digit.
  Check(13, {
                {"flat amount of exactly 1000", {{}}, "29"},
                {"track 29 is flat", {{{"TrackCode", "29"}}}, "29"},
                {"hurdle amount on track 30", {{{"TrackCode", "30"}}}, "13"},
                {"amount 0", {{{"SireBreedingNo", "1110000002"}}}, "00"},
                {"amount 1", {{{"SireBreedingNo", "1110000003"}}}, "0"},
                {"no upper bound: 123456789 gives 80", {{{"SireBreedingNo", "1110000005"}}}, "80"},
                {"sire not listed", {{{"SireBreedingNo", "1119999999"}}}, "00"},
            });
}

TEST_F(FactorItemsTest, WeeksSincePreviousRun) {
  const Fields other = {{"RaceId.VenueCode", "09"}};
  // The second and third digits hold the week band of the gap since the previous normal run,
  // rounded half up. 0 and 2 weeks give 02, 31 days give 04, 32 days give 05, 30 weeks give 27, 60
  // weeks give 52, and 80 weeks give 78. A short return after a long earlier gap gets bands 28,
  // 31, 35 or 29. The first digit is 1 only from the fourth run at the same venue, and band 34 at
  // another venue becomes 21040.
  Check(14, {
                {"first run", {Day(0)}, "21020"},
                {"second run five weeks later", {Day(0), Day(35)}, "21050"},
                {"fourth run five weeks later, same venue", {Day(0), Day(70), Day(140), Day(175)}, "11050"},
                {"fourth run, other venue", {Day(0), Day(70), Day(140), Day(175, other)}, "21050"},
                {"three days: e = 0", {Day(0), Day(70), Day(140), Day(143)}, "11020"},
                {"two weeks", {Day(0), Day(70), Day(140), Day(154)}, "11020"},
                {"31 days round down to four weeks", {Day(0), Day(70), Day(140), Day(171)}, "11040"},
                {"32 days round up to five weeks", {Day(0), Day(70), Day(140), Day(172)}, "11050"},
                {"30 weeks: band 27", {Day(0), Day(70), Day(140), Day(350)}, "11270"},
                {"60 weeks: band 52", {Day(0), Day(70), Day(140), Day(560)}, "11520"},
                {"80 weeks: band 78", {Day(0), Day(70), Day(140), Day(700)}, "11780"},
                {"one week after a 30-week gap", {Day(0), Day(70), Day(280), Day(287)}, "11280"},
                {"two weeks after a 60-week gap", {Day(0), Day(70), Day(490), Day(504)}, "11310"},
                {"one week, short gap, then 60 weeks before", {Day(0), Day(420), Day(490), Day(497)}, "11350"},
                {"third run: one week after a 60-week gap", {Day(0), Day(420), Day(427)}, "21290"},
                {"34 at another venue becomes 21040", {Day(0), Day(210), Day(280), Day(287, other)}, "21040"},
                {"34 at the same venue stays", {Day(0), Day(210), Day(280), Day(287)}, "11340"},
                {"abnormal third run: measured from the second, d = 0",
                 {Day(0), Day(210, other), Day(217, {{"AbnormalityCode", "1"}}), Day(217, other)}, "11340"},
                {"impossible race date", {Day(0), {{"RaceId.MonthDay", "0230"}}}, ""},
            });
}

TEST_F(FactorItemsTest, PreviousRunOdds) {
  // The code is 10 plus Tenlog of the previous run's odds read in tenths. 0035 is 3.5, Tenlog 5,
  // code 15. 1234 is 123.4, Tenlog 20, code 30. 1.2 gives 10. No previous run, or zero or blank
  // odds, give 10, and hyphens give no code.
  Check(15, {
                {"first run", {{}}, "10"},
                {"odds 3.5", {{{"TanshoOdds", "0035"}}, {}}, "15"},
                {"odds 1.2", {{{"TanshoOdds", "0012"}}, {}}, "10"},
                {"odds 123.4", {{{"TanshoOdds", "1234"}}, {}}, "30"},
                {"no odds", {{{"TanshoOdds", "0000"}}, {}}, "10"},
                {"blank odds", {{{"TanshoOdds", "    "}}, {}}, "10"},
                {"hyphens have no logarithm", {{{"TanshoOdds", "----"}}, {}}, ""},
                {"abnormal previous run: the one before",
                 {{{"TanshoOdds", "1234"}}, {{"TanshoOdds", "0035"}, {"AbnormalityCode", "1"}}, {}}, "30"},
            });
}

TEST_F(FactorItemsTest, SireAndDamValueForGoing) {
  // The code is a 1 followed by the going column's value over 4000, cut. Column 1 holds 4000 for
  // band 1, and column 4 holds 48000 for band 12, with no bound. Going 0 reads column 1, and going
  // 5 gives 10. Track 22 reads turf, tracks 23 and 49 read dirt with the dirt going, and track 50
  // and jumps read the hurdle column with the turf going.
  Check(16, {
                {"turf going 1: column 1", {{{"TurfBabaCode", "1"}}}, "11"},
                {"going 0 also column 1", {{{"TurfBabaCode", "0"}}}, "11"},
                {"going 2", {{{"TurfBabaCode", "2"}}}, "12"},
                {"going 3: third turf column", {{{"TurfBabaCode", "3"}}}, "13"},
                {"going 4: no upper bound", {{{"TurfBabaCode", "4"}}}, "112"},
                {"going 5", {{{"TurfBabaCode", "5"}}}, "10"},
                {"track 22 is turf", {{{"TrackCode", "22"}, {"TurfBabaCode", "2"}, {"DirtBabaCode", "1"}}}, "12"},
                {"track 23 is dirt", {{{"TrackCode", "23"}, {"TurfBabaCode", "2"}, {"DirtBabaCode", "1"}}}, "15"},
                {"track 50: turf going, hurdle columns", {{{"TrackCode", "50"}, {"DirtBabaCode", "2"}}}, "16"},
                {"dirt track 49 reads the dirt going",
                 {{{"TrackCode", "49"}, {"TurfBabaCode", "5"}, {"DirtBabaCode", "1"}}}, "15"},
                {"jumps: turf going, hurdle columns", {{{"TrackCode", "54"}, {"DirtBabaCode", "5"}}}, "16"},
                {"sire not listed", {{{"SireBreedingNo", "1119999999"}}}, "10"},
            });
  // The dam record's first going column holds 28000, band 7. A breeding number listed only in the
  // sire file is not found as a dam and gives 10.
  Check(17, {
                {"the dam's record", {{}}, "17"},
                {"dam not listed", {{{"DamBreedingNo", "1110000001"}}}, "10"},
            });
}

TEST_F(FactorItemsTest, JockeyAge) {
  // The first three digits are an age band: 20 years give 020, 21 give 023, 26 to 29 give 028, 31
  // give 033, 40 give 038 and 41 give 043. The last digit is the apprentice code, kept up to track
  // 29 and set to 0 from track 30 and on jumps. A blank birth year counts as 25 years; a year with
  // a non-digit gives no code.
  Check(18, {
                {"born 1995, riding in 2024", {{}}, "0280"},
                {"apprentice code kept on the flat", {{{"ApprenticeCode", "3"}}}, "0283"},
                {"jumps: apprentice code 0", {{{"ApprenticeCode", "3"}, {"TrackCode", "54"}}}, "0280"},
                {"track 29 keeps the apprentice code", {{{"ApprenticeCode", "3"}, {"TrackCode", "29"}}}, "0283"},
                {"track 30 gives 0", {{{"ApprenticeCode", "3"}, {"TrackCode", "30"}}}, "0280"},
                {"20 years", {{{"KishuBirthDate.Year", "2004"}}}, "0200"},
                {"21 years", {{{"KishuBirthDate.Year", "2003"}}}, "0230"},
                {"26 years", {{{"KishuBirthDate.Year", "1998"}}}, "0280"},
                {"31 years", {{{"KishuBirthDate.Year", "1993"}}}, "0330"},
                {"40 years", {{{"KishuBirthDate.Year", "1984"}}}, "0380"},
                {"41 years", {{{"KishuBirthDate.Year", "1983"}}}, "0430"},
                {"no jockey master: 25", {{{"KishuBirthDate.Year", "    "}}}, "0230"},
                {"year without digits", {{{"KishuBirthDate.Year", "19x5"}}}, ""},
            });
}

TEST_F(FactorItemsTest, TrainerValue) {
  // The code is the trainer's value over 4000, cut, after a 1. 36000 gives 19 and a dirt 4000
  // gives 11. Bands 10 and 11 are both written 110, and band 0 stays 10. An unlisted trainer, code
  // 00000 and a blank code give 10.
  Check(19, {
                {"44000: band 11 gives 110", {{}}, "110"},
                {"dirt 43999 on track 49: band 10 gives 110", {{{"TrackCode", "49"}}}, "110"},
                {"hurdle 3999 on track 50: band 0 stays 10", {{{"TrackCode", "50"}}}, "10"},
                {"36000", {{{"TrainerCode", "01002"}}}, "19"},
                {"dirt 4000", {{{"TrainerCode", "01002"}, {"TrackCode", "23"}}}, "11"},
                {"trainer not listed", {{{"TrainerCode", "09999"}}}, "10"},
                {"code 00000 is not looked up", {{{"TrainerCode", "00000"}}}, "10"},
                {"a blank code is not looked up", {{{"TrainerCode", "     "}}}, "10"},
            });
}

TEST_F(FactorItemsTest, SireEarnings) {
  // A flat amount of 5 over 10 starts is 0.5, Tenlog -4, written with its sign. 7 over 7 is 1,
  // giving 0. A flat or hurdle average of 100000 is bounded to 46. No starts, or an unlisted sire,
  // give 0.
  Check(20, {
                {"average 0.5 gives -4", {{}}, "-4"},
                {"hurdle average 100000 is bounded to 46", {{{"TrackCode", "30"}}}, "46"},
                {"average 10 gives 25", {{{"SireBreedingNo", "1110000002"}}}, "25"},
                {"average exactly 1 gives 0", {{{"SireBreedingNo", "1110000005"}}}, "0"},
                {"no starts", {{{"SireBreedingNo", "1110000003"}}}, "0"},
                {"average 100000 on the flat", {{{"SireBreedingNo", "1110000004"}}}, "46"},
                {"sire not listed", {{{"SireBreedingNo", "1119999999"}}}, "0"},
            });
}

TEST_F(FactorItemsTest, PreviousRunSpeedClass) {
  const Fields jumps = {{"TrackCode", "54"}};
  // The speed is 6000 over the last 600 m in tenths: 6000 / 345 = 17.39 gives 17, and a zero time
  // reads as 360, giving 16. Jump runs and tracks 25 and 26 use the letter G and ten times the
  // distance over the run time. For example, SohaTime 1520 is 1120 tenths, so 18000 / 1120 = 16.07
  // gives 16. A last 600 m without digits gives no code.
  Check(21, {
                {"first run on turf", {{}}, "S116"},
                {"first run on dirt 24", {{{"TrackCode", "24"}}}, "D116"},
                {"first run on dirt 25", {{{"TrackCode", "25"}}}, "G116"},
                {"turf, going 3, last 600 m in 34.5 s", {{{"TurfBabaCode", "3"}, {"Last3F", "345"}}, {}}, "S317"},
                {"zero last 600 m reads as 36.0 s", {{{"Last3F", "000"}}, {}}, "S116"},
                {"dirt 23, going 2", {{{"TrackCode", "23"}, {"DirtBabaCode", "2"}, {"Last3F", "350"}}, {}}, "D217"},
                {"D117 stays on the flat", {{{"TrackCode", "23"}, {"DirtBabaCode", "1"}, {"Last3F", "350"}}, {}}, "D117"},
                {"D117 becomes D116 on jumps",
                 {{{"TrackCode", "23"}, {"DirtBabaCode", "1"}, {"Last3F", "350"}}, jumps}, "D116"},
                {"S26 stays on the flat", {{{"TurfBabaCode", "2"}, {"Last3F", "999"}}, {}}, "S26"},
                {"S26 becomes G115 on jumps", {{{"TurfBabaCode", "2"}, {"Last3F", "999"}}, jumps}, "G115"},
                {"jump run: distance over run time, going 4 is class 3",
                 {{{"TrackCode", "54"}, {"TurfBabaCode", "4"}, {"Distance", "3000"}, {"SohaTime", "3123"}}, jumps},
                 "G315"},
                {"zero run time gives 15", {{{"TrackCode", "54"}, {"SohaTime", "0000"}}, jumps}, "G115"},
                {"dirt 26 counts with the turf going",
                 {{{"TrackCode", "26"}, {"TurfBabaCode", "2"}, {"DirtBabaCode", "1"}, {"Distance", "1800"},
                   {"SohaTime", "1520"}}, {}},
                 "G216"},
                {"last 600 m without digits", {{{"Last3F", "   "}}, {}}, ""},
            });
}

TEST_F(FactorItemsTest, DistanceOrGrade) {
  Check(22, {
                {"flat: distance", {{}}, "1600"},
                {"track 29 is flat", {{{"TrackCode", "29"}, {"Distance", "1200"}}}, "1200"},
                {"jumps: grade", {{{"TrackCode", "54"}, {"GradeCode", "F"}}}, "F"},
            });
}

TEST_F(FactorItemsTest, SireValueForDistance) {
  // The class follows the distance: up to 1600 m is class 1, 1601 to 2200 m is class 2, and above
  // that is class 3, each reading its own column. The band is the value over 4000, cut. 20000
  // gives 5, code 15. 88000 gives 22, written 29. 130000 gives 32, kept as 332.
  Check(23, {
                {"turf 1600 m: class 1", {{}}, "15"},
                {"turf 1601 m: class 2", {{{"Distance", "1601"}}}, "23"},
                {"turf 2200 m: class 2", {{{"Distance", "2200"}}}, "23"},
                {"turf 2201 m: class 3, value below 4000", {{{"Distance", "2201"}}}, "10"},
                {"dirt band 10 of class 1", {{{"TrackCode", "49"}, {"Distance", "1200"}}}, "19"},
                {"dirt band 22 of class 2", {{{"TrackCode", "23"}, {"Distance", "1800"}}}, "29"},
                {"dirt band 32 of class 3 is kept", {{{"TrackCode", "23"}, {"Distance", "2400"}}}, "332"},
                {"jumps: hurdle value, class 1", {{{"TrackCode", "54"}, {"Distance", "3000"}}}, "19"},
                {"sire not listed", {{{"SireBreedingNo", "1119999999"}}}, "10"},
                {"distance without digits", {{{"Distance", "    "}}}, ""},
            });
}

TEST_F(FactorItemsTest, HorseNumber) {
  // Up to track 24 a 1 is appended to the horse number. From track 25 the number stands alone, and
  // on jumps it is bounded to 14. A jump run without a number gives no code.
  Check(24, {
                {"flat 15", {{{"Umaban", "15"}}}, "151"},
                {"track 24", {{{"TrackCode", "24"}}}, "051"},
                {"track 25 takes the jump form", {{{"TrackCode", "25"}}}, "05"},
                {"jumps 15 gives 14", {{{"TrackCode", "54"}, {"Umaban", "15"}}}, "14"},
                {"jumps 14", {{{"TrackCode", "54"}, {"Umaban", "14"}}}, "14"},
                {"jumps 07", {{{"TrackCode", "54"}, {"Umaban", "07"}}}, "07"},
                {"jumps without a number", {{{"TrackCode", "54"}, {"Umaban", "  "}}}, ""},
            });
}

TEST_F(FactorItemsTest, HorseSymbolOrBirthMonth) {
  Check(25, {
                {"no symbol: birth month and 1", {{{"BirthDate.Month", "04"}}}, "041"},
                {"a symbol", {{{"UmakigoCode", "03"}}}, "03"},
            });
}

TEST_F(FactorItemsTest, PreviousRunTimeBehindWinner) {
  auto after = [](Fields previous) { return std::vector<Fields>{std::move(previous), {}}; };
  // A positive difference adds 7 to its tenths: +001 gives 0008, +029 gives 0036 and +050 gives
  // 0057; from +051 the code is 0099. Negative differences step through 0001 to 0006. 0000, blanks
  // and +999 give 0099.
  Check(26, {
                {"first run", {{}}, "0099"},
                {"0000", after({{"TimeDiff", "0000"}}), "0099"},
                {"blanks", after({{"TimeDiff", "    "}}), "0099"},
                {"+999", after({{"TimeDiff", "+999"}}), "0099"},
                {"-000", after({{"TimeDiff", "-000"}}), "0001"},
                {"-001", after({{"TimeDiff", "-001"}}), "0002"},
                {"-002", after({{"TimeDiff", "-002"}}), "0003"},
                {"-004", after({{"TimeDiff", "-004"}}), "0004"},
                {"-007", after({{"TimeDiff", "-007"}}), "0005"},
                {"-012", after({{"TimeDiff", "-012"}}), "0006"},
                {"+000 in fifth place", after({{"TimeDiff", "+000"}, {"ArrivalOrder", "05"}}), "0007"},
                {"+000 in second place: the margin",
                 after({{"TimeDiff", "+000"}, {"ArrivalOrder", "02"}, {"MarginCode", "H  "}}), "+H  "},
                {"+001", after({{"TimeDiff", "+001"}}), "0008"},
                {"+029", after({{"TimeDiff", "+029"}}), "0036"},
                {"+050", after({{"TimeDiff", "+050"}}), "0057"},
                {"+051", after({{"TimeDiff", "+051"}}), "0099"},
                {"abnormal previous run: the one before",
                 {{{"TimeDiff", "+001"}}, {{"TimeDiff", "-012"}, {"AbnormalityCode", "1"}}, {}}, "0008"},
            });
}

TEST_F(FactorItemsTest, RegisteredRunners) {
  Check(28, {
                {"flat 5 runners", {{{"RegisteredCount", "05"}}}, "08"},
                {"flat 16 runners", {{{"RegisteredCount", "16"}}}, "16"},
                {"jumps 16 runners", {{{"TrackCode", "54"}, {"RegisteredCount", "16"}}}, "14"},
                {"jumps 12 runners", {{{"TrackCode", "54"}, {"RegisteredCount", "12"}}}, "12"},
                {"jumps 8 runners", {{{"TrackCode", "54"}, {"RegisteredCount", "08"}}}, "08"},
            });
}

TEST_F(FactorItemsTest, WeatherGoingStartTime) {
  // The code is the weather digit, the going digit, then the start band. Up to 11:30 is 01, up to
  // 13:30 is 02, up to 15:30 is 03, and later is 04. Snow's code 5 is written 4. A start time
  // without digits gives no code.
  Check(29, {
                {"fine, good, 12:45", {{}}, "1102"},
                {"11:30", {{{"StartTime", "1130"}}}, "1101"},
                {"11:31", {{{"StartTime", "1131"}}}, "1102"},
                {"15:30", {{{"StartTime", "1530"}}}, "1103"},
                {"15:31", {{{"StartTime", "1531"}}}, "1104"},
                {"snow is coded 4", {{{"TenkoCode", "5"}}}, "4102"},
                {"dirt going on track 23", {{{"TrackCode", "23"}, {"DirtBabaCode", "3"}}}, "1302"},
                {"jumps: turf going", {{{"TrackCode", "54"}, {"TurfBabaCode", "2"}, {"DirtBabaCode", "3"}}}, "1202"},
                {"start time without digits", {{{"StartTime", "    "}}}, ""},
            });
}

TEST_F(FactorItemsTest, HorseEarnings) {
  // Repeats one horse n times, so the categorised run is the n-th record.
  auto nth = [](int n, const char* pedigree) {
    return std::vector<Fields>(static_cast<size_t>(n), Fields{{"PedigreeNo", pedigree}});
  };
  // 10000 over 10 is 1000, Tenlog 29; a hurdle 100 over 2 is 50, Tenlog 16. Average 3 gives Tenlog
  // 4, raised to 5. Average 5 gives 06. Average 1 gives Tenlog 0, replaced by the run count. 10^6
  // gives 59, bounded to 50. Zero earnings or no starts give the run's position, capped at 19.
  Check(30, {
                {"average 1000", {{}}, "29"},
                {"track 49 is flat", {{{"TrackCode", "49"}}}, "29"},
                {"hurdle average 50 on jumps", {{{"TrackCode", "54"}}}, "16"},
                {"horse not listed", {{{"PedigreeNo", "2020199999"}}}, "10"},
                {"zero pedigree number is not looked up", {{{"PedigreeNo", "0000000000"}}}, "10"},
                {"zero earnings on the fifth record", nth(5, "2020100002"), "5"},
                {"zero earnings on the twelfth record", nth(12, "2020100002"), "12"},
                {"zero earnings on the twenty-fifth record", nth(25, "2020100002"), "19"},
                {"no starts on the seventh record", nth(7, "2020100003"), "7"},
                {"average 1 ends in 00: the run count", nth(8, "2020100004"), "8"},
                {"average 3 is raised to 5", {{{"PedigreeNo", "2020100005"}}}, "5"},
                {"average 5 keeps its leading zero", {{{"PedigreeNo", "2020100006"}}}, "06"},
                {"average 10 to the power 6 is bounded to 50", {{{"PedigreeNo", "2020100007"}}}, "50"},
            });
}

TEST_F(FactorItemsTest, OutOfRangeCallsGiveNoCode) {
  auto runs = Runs({{}, {}});
  // Items outside 1 to 30, and positions outside 1 to the number of runs, give an empty code.
  EXPECT_EQ(CategorizeItem(0, Context(), runs, 1), "");
  EXPECT_EQ(CategorizeItem(31, Context(), runs, 1), "");
  EXPECT_EQ(CategorizeItem(1, Context(), runs, 0), "");
  EXPECT_EQ(CategorizeItem(1, Context(), runs, 3), "");
}

TEST_F(FactorItemsTest, MissingStatisticsGiveTheFallbacks) {
  // A default context holds no statistics, so each statistics item falls back to the code it gives
  // elsewhere for an unlisted key.
  const FactorItemContext none;
  auto runs = Runs({{}});
  const std::vector<std::pair<int, std::string>> fallbacks = {{7, "11"},  {13, "00"}, {16, "10"}, {17, "10"},
                                                              {19, "10"}, {20, "0"},  {23, "10"}, {30, "10"}};
  for (const auto& [item, code] : fallbacks) {
    SCOPED_TRACE(item);
    EXPECT_EQ(CategorizeItem(item, none, runs, 1), code);
  }
}

TEST_F(FactorItemsTest, EveryCodeFitsItsField) {
  // A history of varied runs on all three surfaces, every item on every run.
  std::vector<Record> runs = Runs({Day(0), Day(28, {{"TrackCode", "24"}, {"ArrivalOrder", "01"}}),
                                   Day(400, {{"TrackCode", "54"}, {"Distance", "3000"}}),
                                   Day(407, {{"TrackCode", "17"}, {"RaceId.VenueCode", "08"}})});
  for (int n = 1; n <= static_cast<int>(runs.size()); ++n) {
    for (int k = 1; k <= kFactorItemCount; ++k) {
      std::string code = CategorizeItem(k, Context(), runs, n);
      // Every item must give some code on every run, never longer than the width FactorCodeWidth
      // gives for it.
      EXPECT_FALSE(code.empty()) << "item " << k << " run " << n;
      EXPECT_LE(static_cast<int>(code.size()), FactorCodeWidth(k)) << "item " << k << " run " << n;
    }
  }
}

}  // namespace
}  // namespace konshu
