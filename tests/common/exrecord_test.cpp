/*
 * Checks the fixed layout of the 2603-byte extended structure record against the places other
 * steps read it, then the helpers built on that layout. The layout is checked as a whole and field
 * by field by name. The fields cached by ExFields are then compared with lookups by name on a
 * record whose bytes follow a repeating pattern. Later tests write and read four-byte singles,
 * factor codes, category indexes and speed texts on a record from NewExtendedStructureRecord. They
 * also check which areas of a new record start blank and which start as NUL bytes.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/exrecord.h"

namespace konshu {
namespace {

TEST(ExtendedStructureRecord, LayoutIsContiguousAndFillsTheRecord) {
  const Layout& l = ExtendedStructureLayout();
  // Check gives its findings as text, so comparing it with an empty string asserts that it found
  // nothing to report.
  EXPECT_EQ(l.Check(), "");
  // The two-byte Crlf starts at 1-based position 2602, so the last field ends exactly at the
  // record's end: 2602 + 2 - 1 = 2603.
  EXPECT_EQ(l.size(), 2603);
}

TEST(ExtendedStructureRecord, FieldsSitWhereOtherStepsReadThem) {
  struct At {
    const char* name;
    int pos;
    int width;
  };
  // Positions are 1-based. Repeated fields are checked at their ends: SpeedText[0] at 1710 and
  // SpeedText[19] at 1843 differ by 19 × 7 = 133, so the twenty 7-byte texts lie back to back.
  // Likewise SpeedValue[19] at 2598 + 4 reaches Crlf at 2602.
  const At fields[] = {
      {"RecordType", 1, 2},          {"CreatedDate.Day", 10, 2},     {"RaceId.RaceNo", 26, 2},
      {"PedigreeNo", 31, 10},        {"DamFoalOrder", 41, 2},        {"WeekdayCode", 43, 1},
      {"SalePrice", 197, 10},        {"BirthDate.Year", 207, 4},     {"SireBreedingNo", 335, 10},
      {"DamBreedingNo", 405, 10},    {"AncestorABreedingNo", 439, 10}, {"AncestorABirthplace", 489, 20},
      {"DamSireBreedingNo", 509, 10}, {"DamSireName", 519, 36},      {"AncestorDName", 729, 36},
      {"AncestorDBirthplace", 769, 20}, {"HorseName", 789, 36},      {"Reserved825", 825, 1},
      {"Reserved852", 852, 64},      {"KishuCode", 984, 5},          {"KishuBirthDate", 989, 8},
      {"KishuSexCode", 997, 1},      {"KishuInvitedRegion", 998, 20}, {"KishuQualificationCode", 1018, 1},
      {"KishuCodeBefore", 1019, 5},  {"SohaTime", 1056, 4},          {"CornerOrder[3]", 1075, 2},
      {"Last3F", 1108, 3},           {"TimeDiff", 1111, 4},          {"GradeCode", 1115, 1},
      {"ConditionCode[4]", 1135, 3}, {"Distance", 1138, 4},          {"TrackCode", 1146, 2},
      {"RaceMainPrize[6]", 1202, 8}, {"RaceAddedPrizeBefore[2]", 1306, 8}, {"StartTime", 1314, 4},
      {"TenkoCode", 1328, 1},        {"LapTime[24]", 1403, 3},       {"RaceLast4F", 1419, 3},
      {"CornerPassing[3].Corner", 1638, 1}, {"CornerPassing[3].Order", 1640, 70}, {"SpeedText[0]", 1710, 7},
      {"SpeedText[19]", 1843, 7},    {"FC[0]", 2026, 4},             {"FC[30]", 2146, 4},
      {"AgariFW[0]", 2150, 4},       {"PaceFW[0]", 2274, 4},         {"SohaFW[0]", 2398, 4},
      {"SohaFW[30]", 2518, 4},       {"SpeedValue[0]", 2522, 4},     {"SpeedValue[19]", 2598, 4},
      {"Crlf", 2602, 2},
  };
  const Layout& l = ExtendedStructureLayout();
  for (const At& f : fields) {
    // Names the field in any failure from the two checks below.
    SCOPED_TRACE(f.name);
    EXPECT_EQ(l[f.name].pos, f.pos);
    EXPECT_EQ(l[f.name].width, f.width);
  }
}

// A record whose every byte differs from its neighbours', so that a field
// read at a wrong place or width reads other bytes.
Record PatternedRecord() {
  std::string bytes(2603, ' ');
  // Bytes cycle through 90 consecutive characters from '!', so a byte value repeats only 90 places
  // later. Two reads of equal width at different offsets therefore differ unless the offsets are a
  // multiple of 90 apart.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('!' + i % 90);
  return Record(ExtendedStructureLayout(), bytes);
}

TEST(ExtendedStructureRecord, FieldsFoundOnceReadTheBytesTheirNamesRead) {
  // The Field values are found once; each is compared with a lookup by name on the same record, so
  // a cached place or width that is off yields different bytes.
  const ExtendedStructureFields& f = ExFields();
  const struct {
    Field field;
    const char* name;
  } fields[] = {
      {f.dataKind, "DataKind"},           {f.createdDate, "CreatedDate"},       {f.raceYear, "RaceId.Year"},
      {f.raceMonthDay, "RaceId.MonthDay"}, {f.venueCode, "RaceId.VenueCode"},  {f.meetingNo, "RaceId.MeetingNo"},
      {f.nichiji, "RaceId.Nichiji"},      {f.frameNo, "FrameNo"},               {f.umaban, "Umaban"},
      {f.pedigreeNo, "PedigreeNo"},       {f.damFoalOrder, "DamFoalOrder"},     {f.birthYear, "BirthDate.Year"},
      {f.birthMonth, "BirthDate.Month"},  {f.birthDay, "BirthDate.Day"},        {f.sireBreedingNo, "SireBreedingNo"},
      {f.damBreedingNo, "DamBreedingNo"}, {f.umakigoCode, "UmakigoCode"},       {f.sexCode, "SexCode"},
      {f.trainerCode, "TrainerCode"},     {f.futanjuryou, "Futanjuryou"},       {f.kishuCode, "KishuCode"},
      {f.kishuBirthYear, "KishuBirthDate.Year"}, {f.apprenticeCode, "ApprenticeCode"}, {f.bataijuu, "Bataijuu"},
      {f.abnormalityCode, "AbnormalityCode"}, {f.arrivalOrder, "ArrivalOrder"}, {f.sohaTime, "SohaTime"},
      {f.marginCode, "MarginCode"},       {f.tanshoOdds, "TanshoOdds"},         {f.mainPrize, "MainPrize"},
      {f.last3F, "Last3F"},               {f.timeDiff, "TimeDiff"},             {f.gradeCode, "GradeCode"},
      {f.raceSymbolCode, "RaceSymbolCode"}, {f.distance, "Distance"},           {f.trackCode, "TrackCode"},
      {f.courseKind, "CourseKind"},       {f.startTime, "StartTime"},           {f.registeredCount, "RegisteredCount"},
      {f.tenkoCode, "TenkoCode"},         {f.turfBabaCode, "TurfBabaCode"},     {f.dirtBabaCode, "DirtBabaCode"},
  };
  const Record rec = PatternedRecord();
  for (const auto& [field, name] : fields) {
    SCOPED_TRACE(name);
    EXPECT_EQ(rec.View(field), rec.View(name));
  }
  // raceDate must span RaceId.Year followed at once by RaceId.MonthDay, so its view equals their
  // two values joined.
  EXPECT_EQ(rec.View(f.raceDate), rec.Get("RaceId.Year") + rec.Get("RaceId.MonthDay"));
  // Repeated fields: every element from the first.
  const struct {
    Field first;
    const char* name;
    int count;
  } arrays[] = {{f.speedText, "SpeedText", 20}, {f.categoryIndex, "FC", 31},     {f.agariWeight, "AgariFW", 31},
                {f.paceWeight, "PaceFW", 31},     {f.sohaWeight, "SohaFW", 31},   {f.speedValue, "SpeedValue", 20}};
  for (const auto& [first, name, count] : arrays) {
    for (int i = 0; i < count; ++i) {
      SCOPED_TRACE(std::string(name) + "[" + std::to_string(i) + "]");
      // Element(i) on the first element must land where the layout's own At(name, i) does. For
      // SpeedText, element 19 is 19 × 7 bytes past element 0.
      EXPECT_EQ(rec.View(first.Element(i)), rec.View(ExtendedStructureLayout().At(name, i)));
    }
  }
  // Weight picks one of the three weight arrays by kind; matching the first element's position is
  // enough to show which one.
  EXPECT_EQ(f.Weight(WeightKind::Agari).pos, f.agariWeight.pos);
  EXPECT_EQ(f.Weight(WeightKind::Pace).pos, f.paceWeight.pos);
  EXPECT_EQ(f.Weight(WeightKind::Soha).pos, f.sohaWeight.pos);
  // Factor items are numbered from 1. The cached field, FactorCodeView and the field named "F"
  // plus k must all give the same bytes.
  for (int k = 1; k <= kFactorItemCount; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(rec.View(f.factorCode[k]), rec.View("F" + std::to_string(k)));
    EXPECT_EQ(FactorCodeView(rec, k), rec.View("F" + std::to_string(k)));
  }
}

TEST(ExtendedStructureRecord, FactorCodeFieldsHaveTheirWidthsInItemOrder) {
  // Index 0 is a filler so that pos[k] and width[k] belong to item k. Each item starts where the
  // one before ends: 1850 + 9 = 1859 and 1859 + 11 = 1870. Item 30 ends at 2022 + 4 = 2026, where
  // FC[0] starts.
  const int pos[31] = {0,    1850, 1859, 1870, 1879, 1883, 1888, 1894, 1899, 1903, 1906, 1909, 1913, 1916, 1922, 1928,
                       1934, 1938, 1942, 1948, 1953, 1963, 1973, 1978, 1988, 1994, 1998, 2002, 2010, 2016, 2022};
  const int width[31] = {0, 9, 11, 9, 4, 5, 6, 5, 4, 3, 3, 4, 3, 6, 6, 6, 4, 4, 6, 5, 10, 10, 5, 10, 6, 4, 4, 8, 6, 6, 4};
  for (int k = 1; k <= 30; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(FactorCodeField(k).pos, pos[k]);
    EXPECT_EQ(FactorCodeField(k).width, width[k]);
    EXPECT_EQ(FactorCodeWidth(k), width[k]);
  }
  // Item numbers outside 1 to 30 throw on either side.
  EXPECT_THROW(FactorCodeField(0), std::out_of_range);
  EXPECT_THROW(FactorCodeField(31), std::out_of_range);
}

TEST(ExtendedStructureRecord, SinglesAreLittleEndianAtTheirPlaces) {
  Record rec = NewExtendedStructureRecord();
  SetSpeedValue(rec, 0, 60.0f);
  // 60.0 as an IEEE single is 0x42700000, stored lowest byte first. substr is 0-based, so 2521 is
  // SpeedValue[0]'s 1-based 2522.
  EXPECT_EQ(rec.bytes().substr(2521, 4), std::string("\x00\x00\x70\x42", 4));
  SetWeight(rec, WeightKind::Pace, 30, -1.5f);  // 0xBFC00000 at 2274 + 120
  // PaceFW[30] starts at 1-based 2274 + 30 × 4 = 2394, which is 0-based 2393.
  EXPECT_EQ(rec.bytes().substr(2393, 4), std::string("\x00\x00\xC0\xBF", 4));
  SetWeight(rec, WeightKind::Agari, 1, 20.5f);
  SetWeight(rec, WeightKind::Soha, 1, 0.25f);
  EXPECT_EQ(GetSpeedValue(rec, 0), 60.0f);
  EXPECT_EQ(GetWeight(rec, WeightKind::Pace, 30), -1.5f);
  EXPECT_EQ(GetWeight(rec, WeightKind::Agari, 1), 20.5f);
  EXPECT_EQ(GetWeight(rec, WeightKind::Soha, 1), 0.25f);
  // A new record's calculation area is NUL bytes, which read as 0.0.
  EXPECT_EQ(GetWeight(rec, WeightKind::Agari, 2), 0.0f);  // not set reads 0.0
  EXPECT_EQ(rec.bytes().size(), 2603u);
  // SpeedValue has elements 0 to 19 and each weight array 0 to 30, so 20 and 31 are each one past
  // the end.
  EXPECT_THROW(SetSpeedValue(rec, 20, 1.0f), std::out_of_range);
  EXPECT_THROW(GetWeight(rec, WeightKind::Soha, 31), std::out_of_range);
}

TEST(ExtendedStructureRecord, NewRecordKeepsBlankAndNotSetApart) {
  const Record rec = NewExtendedStructureRecord();
  const std::string& b = rec.bytes();
  // Turns the 1-based pos into a 0-based offset and checks that every byte in the width equals c.
  auto all = [&](int pos, int width, char c) {
    return b.substr(static_cast<size_t>(pos - 1), static_cast<size_t>(width)) == std::string(static_cast<size_t>(width), c);
  };
  // Not set: ancestor block A, reserved runner bytes, the three unfilled
  // ancestor names and the calculation area.
  EXPECT_TRUE(all(439, 70, '\0'));
  EXPECT_TRUE(all(825, 1, '\0'));
  EXPECT_TRUE(all(852, 64, '\0'));
  // DamSireName at 519 and the names at 589 and 659 follow one another at steps of 70 bytes.
  EXPECT_TRUE(all(519, 36, '\0'));
  EXPECT_TRUE(all(589, 36, '\0'));
  EXPECT_TRUE(all(659, 36, '\0'));
  // The NUL run covers everything from SpeedText[0] to byte 2603, including the Crlf's two bytes:
  // 2603 - 1710 + 1 = 894 bytes.
  EXPECT_TRUE(all(1710, 2603 - 1710 + 1, '\0'));
  // Blank: reserved and sale-market fields, the birth years and places, the
  // dam's sire's breeding number.
  EXPECT_TRUE(all(44, 163, ' '));
  EXPECT_TRUE(all(381, 24, ' '));
  EXPECT_TRUE(all(415, 24, ' '));
  // Ancestor block A (439 to 508) is NUL while the dam's sire's breeding number right after it is
  // blank, so the two states meet at a field boundary.
  EXPECT_TRUE(all(509, 10, ' '));
  EXPECT_TRUE(all(555, 24, ' '));
  EXPECT_TRUE(all(579, 10, ' '));
  EXPECT_TRUE(all(719, 10, ' '));
  EXPECT_TRUE(all(765, 24, ' '));
}

TEST(ExtendedStructureRecord, TextFieldsOfTheCalculationArea) {
  Record rec = NewExtendedStructureRecord();
  SetFactorCode(rec, 4, "56");
  // Item 4 is 4 bytes wide, so "56" is padded with two blanks and read back whole.
  EXPECT_EQ(GetFactorCode(rec, 4), "56  ");  // the whole field, trailing blanks included
  SetFactorCode(rec, 1, "12345678901");
  // Item 1 is 9 bytes wide, so the last two of the eleven characters are dropped.
  EXPECT_EQ(GetFactorCode(rec, 1), "123456789");
  // Item 2 was never set, so all 11 of its bytes are still NUL.
  EXPECT_EQ(GetFactorCode(rec, 2), std::string(11, '\0'));  // not set
  SetCategoryIndex(rec, 7, 12);
  EXPECT_EQ(GetCategoryIndexText(rec, 7), "12  ");
  EXPECT_EQ(GetCategoryIndex(rec, 7), 12);
  SetCategoryIndexText(rec, 8, "    ");
  // A field of blanks reads as 0, the same as an unset field of NUL bytes.
  EXPECT_EQ(GetCategoryIndex(rec, 8), 0);
  EXPECT_EQ(GetCategoryIndex(rec, 9), 0);  // not set
  SetSpeedText(rec, 2, "6095238");
  EXPECT_EQ(GetSpeedText(rec, 2), "6095238");
  EXPECT_EQ(rec.View("SpeedText[2]"), "6095238");
}

TEST(ExtendedStructureRecord, CategoryIndexReadsTheNumberItsLeadingDigitsGive) {
  // Blanks are skipped wherever they stand ("  5 " and "1 2 " give 5 and 12). A NUL, a dot or a
  // letter after a digit ends the number ("3.9 " gives 3). A sign or letter before any digit gives
  // 0.
  const struct {
    std::string text;
    int index;
  } cases[] = {
      {"12  ", 12},   {"1234", 1234}, {std::string("7\0\0\0", 4), 7}, {std::string("0\0  ", 4), 0},
      {"  5 ", 5},    {"1 2 ", 12},   {"3.9 ", 3},   {"-3  ", 0},         {"x1  ", 0},
      {"    ", 0},    {std::string(4, '\0'), 0},   {"12x ", 12},
  };
  Record rec = NewExtendedStructureRecord();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Every case overwrites the whole 4-byte element 3, so no bytes from an earlier case remain.
    SetCategoryIndexText(rec, 3, c.text);
    EXPECT_EQ(GetCategoryIndex(rec, 3), c.index);
  }
}

TEST(ExtendedStructureRecord, FileNameOfAHorse) {
  // The given code is placed unchanged between the folder name and the "EX.dat" suffix.
  EXPECT_EQ(ExtendedStructureFileName("2019104321"), "UMAGOTOEXTHISWEEKN/2019104321EX.dat");
}

}  // namespace
}  // namespace konshu
