/*
 * Tests the parsers that turn one delivered record line into a Record laid over its type's
 * fixed-width layout, and the Copy*Fields steps that make the stored form from it. Each test
 * builds a line with RecordBuilder by field name, parses it, and checks fields through Get (raw
 * bytes, padding included), View (CP932 bytes) or Shown (decoded and trimmed). Byte-for-byte
 * comparisons catch any field read or copied at a wrong offset. Short, empty and overlong lines
 * check that parsing always yields a record of exactly the layout's length.
 */
#include "acquisition/parsers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/codec.h"
#include "common/jvrecords.h"
#include "common/numtext.h"
#include "common/recordfile.h"
#include "support/record_builder.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

using testing::RecordBuilder;

// A field decoded for display, trailing blanks dropped.
std::string Shown(const Record& r, std::string_view field) { return TrimRight(Cp932ToUtf8(r.View(field))); }

// A record of `size` bytes in which each position holds a byte that depends on
// it, closed by CR LF: any field cut or copied at a wrong place shows.
std::string PatternLine(int size) {
  // Bytes run from '!' to 'z', so no CR, LF or NUL appears before the closing pair; since 7 and 90
  // share no factor the pattern repeats only every 90 bytes, e.g. i=0 gives '!', i=1 gives '(' and
  // i=13 gives '"'.
  std::string s;
  for (int i = 0; i < size - 2; ++i) s += static_cast<char>('!' + (i * 7) % 90);
  // The size-2 pattern bytes plus CR LF make the line exactly `size` bytes long, the layout's full
  // length.
  return s + "\r\n";
}

TEST(Parsers, RaceDetailWithFullWidthNameKeepsLaterFieldsInPlace) {
  // 30 double-byte characters fill the 60-byte race name exactly.
  const std::string name = "アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホ";
  const std::string line = RecordBuilder::Of("RA", '2')
                               .Raw("RaceId", "2024060805030111")
                               .Text("RaceName", name)
                               .Raw("GradeCode", "A")
                               .Digits("Distance", 1600)
                               .Raw("TrackCode", "11")
                               .Raw("CornerPassing[1].Order", "(*1,2)3-4")
                               .bytes();
  // 1272 is the whole RA line, CR LF included, so the full-width name did not lengthen or shorten
  // the record.
  ASSERT_EQ(line.size(), 1272u);
  ASSERT_EQ(line.substr(92, 1), " ");  // the subtitle after the name is untouched

  const Record ra = ParseRaceDetail(line);
  EXPECT_EQ(ra.Get("RecordType"), "RA");
  EXPECT_EQ(ra.Get("DataKind"), "2");
  EXPECT_EQ(ra.Get("RaceId.Year"), "2024");
  EXPECT_EQ(ra.Get("RaceId.MonthDay"), "0608");
  EXPECT_EQ(ra.Get("RaceId.VenueCode"), "05");
  EXPECT_EQ(ra.Get("RaceId.MeetingNo"), "03");
  EXPECT_EQ(ra.Get("RaceId.Nichiji"), "01");
  EXPECT_EQ(ra.Get("RaceId.RaceNo"), "11");
  // The name is compared after conversion rather than with Get, because the stored bytes are CP932
  // and the literal is UTF-8.
  EXPECT_EQ(Cp932ToUtf8(ra.View("RaceName")), name);
  EXPECT_EQ(ra.Get("GradeCode"), "A");
  EXPECT_EQ(ra.Get("Distance"), "1600");
  EXPECT_EQ(ra.Get("TrackCode"), "11");
  // Get returns the field at its full width: 9 characters plus 61 blanks fill the 70-byte order
  // field.
  EXPECT_EQ(ra.Get("CornerPassing[1].Order"), "(*1,2)3-4" + std::string(61, ' '));
  EXPECT_EQ(ra.Get("Crlf"), "\r\n");
}

TEST(Parsers, RaceRunnerKeepsTrailingBlanksOfAShortName) {
  const std::string line = RecordBuilder::Of("SE", '7')
                               .Raw("RaceId", "2024060905030211")
                               .Digits("Umaban", 5)
                               .Raw("PedigreeNo", "2021104567")
                               .Text("HorseName", "サクラノハナミチ")
                               .Text("KishuShortName", "田中太")
                               .Raw("SohaTime", "1345")
                               .Raw("TanshoOdds", "0123")
                               .bytes();
  const Record se = ParseRaceRunner(line);
  EXPECT_EQ(se.Get("Umaban"), "05");
  EXPECT_EQ(se.Get("PedigreeNo"), "2021104567");
  // 8 katakana take 16 CP932 bytes, and the 20 blanks after them make up the 36-byte name field;
  // View keeps them and Shown drops them.
  EXPECT_EQ(se.View("HorseName"), Utf8ToCp932("サクラノハナミチ") + std::string(20, ' '));
  EXPECT_EQ(Shown(se, "HorseName"), "サクラノハナミチ");
  EXPECT_EQ(Shown(se, "KishuShortName"), "田中太");
  // Fields the builder never set read as blanks: 4 for the year and 2 for the month.
  EXPECT_EQ(se.Get("CreatedDate.Year") + se.Get("CreatedDate.Month"), "      ");
  EXPECT_EQ(se.Get("SohaTime"), "1345");
  EXPECT_EQ(se.Get("TanshoOdds"), "0123");
}

TEST(Parsers, PayoutSlotsAndHorseMasterPedigree) {
  const std::string hr = RecordBuilder::Of("HR")
                             .Raw("Tansho[0].Umaban", "05")
                             .Raw("Tansho[0].Haito", "000000350")
                             .Raw("Tansho[0].Ninki", "02")
                             .Raw("Umaren[0].Kumi", "0305")
                             .Raw("Sanrentan[5].Kumi", "030507")
                             .Raw("Sanrentan[5].Ninki", "0123")
                             .bytes();
  const Record p = ParsePayout(hr);
  EXPECT_EQ(p.Get("Tansho[0].Umaban"), "05");
  EXPECT_EQ(p.Get("Tansho[0].Haito"), "000000350");
  // An unset payout slot keeps the builder's blank fill rather than zeros.
  EXPECT_EQ(p.Get("Tansho[1].Umaban"), "  ");  // an empty slot
  EXPECT_EQ(p.Get("Umaren[0].Kumi"), "0305");
  // Checked on the built bytes, since offsets here count from zero while the comment's position
  // counts from one.
  EXPECT_EQ(hr.substr(698, 6), "030507");  // the last trifecta slot at 699
  EXPECT_EQ(p.Get("Sanrentan[5].Ninki"), "0123");

  const std::string um = RecordBuilder::Of("UM", '1')
                             .Raw("PedigreeNo", "2021104567")
                             .Raw("BirthDate", "20210402")
                             .Raw("Pedigree[0].BreedingNo", "1120000001")
                             .Text("Pedigree[0].Name", "ハヤテオー")
                             .Raw("Pedigree[1].BreedingNo", "1220000002")
                             .Text("BreederName", "山田牧場")
                             .bytes();
  const Record h = ParseHorseMaster(um);
  EXPECT_EQ(h.Get("DataKind"), "1");
  EXPECT_EQ(h.Get("BirthDate"), "20210402");
  EXPECT_EQ(Shown(h, "Pedigree[0].Name"), "ハヤテオー");
  EXPECT_EQ(h.Get("Pedigree[1].BreedingNo"), "1220000002");
  EXPECT_EQ(Shown(h, "BreederName"), "山田牧場");
}

TEST(Parsers, Cp932OnlyCharactersSurviveParseAndCopy) {
  // ～ and ① exist in CP932 but not in plain Shift_JIS.
  const std::string place = "日高～浦河①";
  const std::string um = RecordBuilder::Of("UM").Text("Birthplace", place).bytes();
  ASSERT_EQ(um.substr(962, 4), "\x93\xfa\x8d\x82");  // 日高 at 963
  ASSERT_EQ(um.substr(966, 2), "\x81\x60");           // ～
  const Record stored = CopyHorseMasterFields(ParseHorseMaster(um));
  EXPECT_EQ(Shown(stored, "Birthplace"), place);
  // Converting the stored bytes to UTF-8 and back must give the same bytes, so a converter that
  // maps these characters to other codes fails here, not just when shown.
  EXPECT_EQ(Utf8ToCp932(Cp932ToUtf8(stored.View("Birthplace"))), stored.View("Birthplace"));
}

TEST(Parsers, StoredFormIsTheDeliveredRecordForRaceRunnerPayoutAndHorse) {
  struct Case {
    const char* type;
    Record (*parse)(std::string_view);
    Record (*copy)(const Record&);
  };
  const Case cases[] = {
      {"RA", ParseRaceDetail, CopyRaceDetailFields},
      {"SE", ParseRaceRunner, CopyRaceRunnerFields},
      {"HR", ParsePayout, CopyPayoutFields},
      {"UM", ParseHorseMaster, CopyHorseMasterFields},
  };
  for (const Case& c : cases) {
    const Layout& layout = *LayoutForRecordType(c.type);
    // Every byte, the runs no step reads by name included.
    const std::string pattern = PatternLine(layout.size());
    // The pattern puts a distinct byte in every position, so the parse-then-copy round trip must
    // hand back each byte unchanged, the unnamed runs between fields included.
    const Record stored = c.copy(c.parse(pattern));
    // The address is compared, so the stored record must use the same Layout object, not a copy
    // with equal fields.
    EXPECT_EQ(&stored.layout(), &layout) << c.type;
    EXPECT_EQ(stored.bytes(), pattern) << c.type;
    // A record as the builder makes it, Japanese text and blanks included.
    const std::string built =
        RecordBuilder::Of(c.type).Raw("RecordType", c.type).Raw("CreatedDate", "20240607").bytes();
    // A second round trip with a record holding mostly blank fill checks that copying keeps blanks
    // as delivered.
    EXPECT_EQ(c.copy(c.parse(built)).bytes(), built) << c.type;
  }
  const std::string se = RecordBuilder::Of("SE").Text("HorseName", "ミライノカゼ").Text("BanusiName", "（株）ミライ").bytes();
  EXPECT_EQ(CopyRaceRunnerFields(ParseRaceRunner(se)).bytes(), se);
}

TEST(Parsers, JockeyMasterStoresNineOfTenPrizeDigits) {
  RecordBuilder ks = RecordBuilder::Of("KS");
  ks.Raw("KishuCode", "01234").Raw("BirthDate", "19900315").Raw("SexCode", "1").Text("InvitedRegion", "香港");
  for (int y = 0; y < 3; ++y) {
    const std::string e = "YearStats[" + std::to_string(y) + "].";
    ks.Raw(e + "Year", std::to_string(2024 - y));
    ks.Raw(e + "MainPrizeFlat", "123456789" + std::to_string(y));
    ks.Raw(e + "MainPrizeHurdle", "000000001" + std::to_string(y));
    ks.Raw(e + "AddedPrizeFlat", "987654321" + std::to_string(y));
    ks.Raw(e + "AddedPrizeHurdle", "555555555" + std::to_string(y));
    ks.Raw(e + "FlatFinishCounts", "00001" + std::to_string(y));
    ks.Raw(e + "DistanceFinishCounts", "D" + std::to_string(y));
  }
  const std::string delivered = ks.bytes();
  // Delivered KS is 4173 bytes; stored is 4161, 12 fewer: three year elements, each with four
  // prize totals losing one digit.
  ASSERT_EQ(delivered.size(), 4173u);
  ASSERT_EQ(delivered.substr(1019, 10), "1234567890");  // first prize total at 1020

  const Record parsed = ParseJockeyMaster(delivered);
  // The parsed record still holds all ten delivered digits; only the copy drops one.
  EXPECT_EQ(parsed.Get("YearStats[2].AddedPrizeHurdle"), "5555555552");
  const Record stored = CopyJockeyMasterFields(parsed);
  const std::string& s = stored.bytes();
  ASSERT_EQ(s.size(), 4161u);
  // Everything before the first year element is copied unchanged at the same offsets.
  EXPECT_EQ(s.substr(0, 1015), delivered.substr(0, 1015));  // positions 1-1015 agree
  // Element 0 at 1016: year, four 9-digit totals, finish counts at 1056.
  EXPECT_EQ(s.substr(1015, 40), "2024123456789000000001987654321555555555");
  EXPECT_EQ(s.substr(1055, 6), "000010");
  // Element 1 at 2064, element 2 at 3112 (1048 bytes each).
  EXPECT_EQ(s.substr(2063, 13), "2023123456789");
  EXPECT_EQ(s.substr(3111, 40), "2022123456789000000001987654321555555555");
  EXPECT_EQ(s.substr(3943, 2), "D2");  // the last distance counts at 3944
  // The stored record still ends in CR LF, in its last two bytes (4160 and 4161 counting from
  // one).
  EXPECT_EQ(s.substr(4159, 2), "\r\n");
  EXPECT_EQ(Shown(stored, "InvitedRegion"), "香港");
}

TEST(Parsers, ShortAndLongLines) {
  struct Case {
    const char* type;
    Record (*parse)(std::string_view);
  };
  const Case cases[] = {
      {"RA", ParseRaceDetail},    {"SE", ParseRaceRunner},    {"HR", ParsePayout},
      {"UM", ParseHorseMaster},   {"KS", ParseJockeyMaster},  {"O1", ParseWinPlaceOdds},
      {"O2", ParseQuinellaOdds},  {"O4", ParseExactaOdds},    {"O5", ParseTrioOdds},
      {"O6", ParseTrifectaOdds},
  };
  for (const Case& c : cases) {
    const Layout& layout = *LayoutForRecordType(c.type);
    // An empty line gives a blank value in every field.
    const Record empty = c.parse("");
    EXPECT_EQ(&empty.layout(), &layout) << c.type;
    EXPECT_EQ(empty.bytes(), std::string(static_cast<size_t>(layout.size()), ' ')) << c.type;
    // Bytes past the layout are ignored.
    const std::string full = PatternLine(layout.size());
    // The pattern already ends in CR LF at the layout's end, so the surplus bytes after it must be
    // dropped whole.
    EXPECT_EQ(c.parse(full + "SURPLUS\r\n").bytes(), full) << c.type;
    // A line cut inside the race identity keeps what it has.
    const Record cut = c.parse(full.substr(0, 17));
    EXPECT_EQ(cut.bytes().substr(0, 17), full.substr(0, 17)) << c.type;
    // Past the 17 delivered bytes every position is blank, so a cut line never borrows bytes from
    // elsewhere.
    EXPECT_EQ(cut.bytes().substr(17), std::string(static_cast<size_t>(layout.size()) - 17, ' ')) << c.type;
  }
}

TEST(Parsers, RaceRecordCutShortReadsBlankPastItsEnd) {
  const std::string line =
      RecordBuilder::Of("SE").Raw("RaceId", "2024060905030211").Text("HorseName", "ミライノカゼ").bytes();
  // Cut inside the horse name: the name keeps its first bytes, later fields are blank.
  const Record se = ParseRaceRunner(line.substr(0, 46));
  EXPECT_EQ(se.Get("RaceId.RaceNo"), "11");
  EXPECT_EQ(Shown(se, "HorseName"), "ミライ");
  // The line end is past the cut, so it reads as two blanks, not CR LF.
  EXPECT_EQ(se.Get("Crlf"), "  ");
  // Copying a short parsed record still yields the full 555-byte stored form.
  EXPECT_EQ(CopyRaceRunnerFields(se).bytes().size(), 555u);
}

TEST(OddsParsers, WinOddsAndCombinationEntries) {
  const std::string o1 = RecordBuilder::Of("O1", '1')
                             .Raw("RaceId", "2024060905030211")
                             .Raw("TanshoOdds[0]", "01012302")
                             .Raw("TanshoOdds[27].Umaban", "00")
                             .bytes();
  const Record w = ParseWinPlaceOdds(o1);
  EXPECT_EQ(w.Get("TanshoOdds[0].Umaban"), "01");
  EXPECT_EQ(w.Get("TanshoOdds[0].Odds"), "0123");
  EXPECT_EQ(w.Get("TanshoOdds[0].Ninki"), "02");
  EXPECT_EQ(w.Get("TanshoOdds[27].Umaban"), "00");

  // The last trifecta entry ends right before the vote total.
  const std::string o6 = RecordBuilder::Of("O6")
                             .Raw("SanrentanOdds[4895].Kumi", "181716")
                             .Raw("SanrentanOdds[4895].Odds", "*******")
                             .Raw("SanrentanOdds[4895].Ninki", "4896")
                             .bytes();
  ASSERT_EQ(o6.size(), 83285u);
  // 6 bytes of combination, 7 of odds and 4 of popularity make the 17 bytes of the last entry.
  EXPECT_EQ(o6.substr(83255, 17), "181716*******4896");
  const Record t = ParseTrifectaOdds(o6);
  EXPECT_EQ(t.Get("SanrentanOdds[4895].Kumi"), "181716");
  EXPECT_EQ(t.Get("SanrentanOdds[4895].Odds"), "*******");
  EXPECT_EQ(t.Get("SanrentanOdds[4895].Ninki"), "4896");
  EXPECT_EQ(t.Get("SanrentanOdds[0].Kumi"), "      ");

  // A trio entry is 15 bytes: combination 6, odds 6, popularity 3.
  const std::string o5 = RecordBuilder::Of("O5").Raw("SanrenpukuOdds[1]", "010204000456012").bytes();
  EXPECT_EQ(ParseTrioOdds(o5).Get("SanrenpukuOdds[1].Odds"), "000456");
  // An exacta entry is 13 bytes: combination 4, odds 6 ("------") and popularity 3 blanks.
  const std::string o4 = RecordBuilder::Of("O4").Raw("UmatanOdds[2]", "0201------   ").bytes();
  EXPECT_EQ(ParseExactaOdds(o4).Get("UmatanOdds[2].Kumi"), "0201");
  EXPECT_EQ(ParseExactaOdds(o4).Get("UmatanOdds[2].Odds"), "------");
}

TEST(OddsParsers, TruncatedQuinellaLineLeavesLaterEntriesEmpty) {
  RecordBuilder b = RecordBuilder::Of("O2");
  for (int k = 0; k < 153; ++k) b.Raw("UmarenOdds[" + std::to_string(k) + "]", "0102000123001");
  // Entry 10 starts at 41 + 10 × 13 = 171; cut the line there.
  const Record q = ParseQuinellaOdds(b.bytes().substr(0, 170));
  // Entry 9 ends exactly at byte 170, so it is whole; entries from 10 on read as blanks.
  EXPECT_EQ(q.Get("UmarenOdds[9].Odds"), "000123");
  EXPECT_EQ(q.Get("UmarenOdds[10].Kumi"), "    ");
  EXPECT_EQ(q.Get("UmarenOdds[152].Odds"), "      ");
}

TEST(RecordBuilder, FillsTypeKindAndLineEnd) {
  const std::string zeros =
      RecordBuilder(JockeyMasterLayout(), "KS", '9', RecordBuilder::Fill::Zeros).Raw("KishuCode", "12").bytes();
  ASSERT_EQ(zeros.size(), 4161u);
  EXPECT_EQ(zeros.substr(0, 3), "KS9");
  // With zero fill, unset bytes are NUL, but the line still starts with type and kind and ends in
  // CR LF.
  EXPECT_EQ(zeros.substr(3, 8), std::string(8, '\0'));
  // Raw pads a short value with blanks even under zero fill.
  EXPECT_EQ(zeros.substr(11, 5), "12   ");
  EXPECT_EQ(zeros.substr(4159), "\r\n");

  RecordBuilder se = RecordBuilder::Of("SE");
  // Digits right-aligns with leading zeros to the field's width, 3 here.
  EXPECT_EQ(se.Digits("Bataijuu", 7).record().Get("Bataijuu"), "007");
  // Umaban is two digits wide, so 123 is too wide and throws, as does any negative number.
  EXPECT_THROW(se.Digits("Umaban", 123), std::invalid_argument);
  EXPECT_THROW(se.Digits("Umaban", -1), std::invalid_argument);
  EXPECT_THROW(RecordBuilder::Of("ZZ"), std::invalid_argument);
}

TEST(RecordBuilder, ReplayFileHoldsRecordsBackToBack) {
  testing::TempDir dir;
  const std::string a = RecordBuilder::Of("RA").Raw("RaceId.RaceNo", "01").bytes();
  const std::string b = RecordBuilder::Of("SE").Raw("Umaban", "03").bytes();
  const auto file = dir / "TOKURACETCVNRCVN" / "RA0001.txt";
  ASSERT_TRUE(testing::WriteReplayFile(file, {a, b}));
  // Records are written back to back with no separator, each already closed by its own CR LF.
  EXPECT_EQ(ReadFileBytes(file), a + b);
}

}  // namespace
}  // namespace konshu
