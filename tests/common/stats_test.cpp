/*
 * Tests for fixed-width statistics records and the files that hold them. Layouts give each named
 * field a byte position and width, and precomputed Field handles must read the same bytes as a
 * lookup by name. StatsRecordCount turns a file size into a record count. Stats files are searched
 * by key directly, through a StatsIndex built from a directory, from byte pieces, or from a set of
 * wanted keys. A foal's order under its dam is computed three ways, and all three must agree.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/numtext.h"
#include "common/recordfile.h"
#include "common/stats.h"
#include "support/file_bytes.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

using testing::TempDir;

// Positions are 1-based, since each key field starts at 1. Array elements sit back to back:
// TurfBabaValue[3] is at 125+3*6=143 and DirtBabaValue[0] follows at 149. TurfDistanceValue takes
// 197, 203 and 209, so DirtDistanceValue[2] lands at 215+2*6=227.
TEST(StatsLayouts, FieldsSitAtTheirPositions) {
  struct At {
    const Layout* layout;
    const char* name;
    int pos;
    int width;
  };
  const At fields[] = {
      {&RaceHorseStatsLayout(), "PedigreeNo", 1, 10},        {&RaceHorseStatsLayout(), "FlatCount", 23, 6},
      {&RaceHorseStatsLayout(), "HurdleCount", 29, 6},       {&RaceHorseStatsLayout(), "FlatAmount", 35, 9},
      {&RaceHorseStatsLayout(), "HurdleAmount", 44, 9},      {&BreedingHorseStatsLayout(), "BreedingNo", 1, 10},
      {&BreedingHorseStatsLayout(), "FlatCount", 35, 6},     {&BreedingHorseStatsLayout(), "HurdleCount", 41, 6},
      {&BreedingHorseStatsLayout(), "FlatAmount", 47, 9},    {&BreedingHorseStatsLayout(), "HurdleAmount", 56, 9},
      {&BreedingHorseStatsLayout(), "FlatAmount2", 65, 9},   {&BreedingHorseStatsLayout(), "HurdleAmount2", 74, 9},
      {&BreedingHorseStatsLayout(), "HurdleValue", 119, 6},  {&BreedingHorseStatsLayout(), "TurfBabaValue[0]", 125, 6},
      {&BreedingHorseStatsLayout(), "TurfBabaValue[3]", 143, 6}, {&BreedingHorseStatsLayout(), "DirtBabaValue[0]", 149, 6},
      {&BreedingHorseStatsLayout(), "HurdleBabaValue[3]", 191, 6},
      {&BreedingHorseStatsLayout(), "TurfDistanceValue[0]", 197, 6},
      {&BreedingHorseStatsLayout(), "DirtDistanceValue[2]", 227, 6},
      {&PersonStatsLayout(), "PersonCode", 1, 5},            {&PersonStatsLayout(), "TurfValue", 30, 6},
      {&PersonStatsLayout(), "DirtValue", 36, 6},            {&PersonStatsLayout(), "HurdleValue", 42, 6},
      {&DamFoalLayout(), "DamBreedingNo", 1, 10},            {&DamFoalLayout(), "FoalPedigreeNo", 11, 10},
  };
  for (const At& f : fields) {
    SCOPED_TRACE(f.layout->name() + "." + f.name);
    EXPECT_EQ((*f.layout)[f.name].pos, f.pos);
    EXPECT_EQ((*f.layout)[f.name].width, f.width);
  }
  // Check returning "" is the pass case for every layout. Each size maps back to its own layout
  // because the four sizes 228, 402, 121 and 22 all differ.
  for (const Layout* l : {&RaceHorseStatsLayout(), &BreedingHorseStatsLayout(), &PersonStatsLayout(), &DamFoalLayout()}) {
    EXPECT_EQ(l->Check(), "");
    EXPECT_EQ(StatsLayoutForLength(l->size()), l);
  }
  EXPECT_EQ(RaceHorseStatsLayout().size(), 228);
  EXPECT_EQ(BreedingHorseStatsLayout().size(), 402);
  EXPECT_EQ(PersonStatsLayout().size(), 121);
  // 22 bytes fits the two 10-byte numbers plus CRLF that the DamFoal helper writes.
  EXPECT_EQ(DamFoalLayout().size(), 22);
}

TEST(StatsLayouts, FieldsFoundOnceReadTheBytesTheirNamesRead) {
  const StatsFields& f = StatsFieldsOf();
  // A record whose every byte differs from its neighbours'.
  auto patterned = [](const Layout& l) {
    std::string bytes(static_cast<size_t>(l.size()), ' ');
    // The bytes cycle through '!' + i % 90, so any window up to 90 bytes wide holds distinct
    // bytes. A field read at the wrong offset shows different text unless that offset is off by a
    // multiple of 90.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('!' + i % 90);
    return Record(l, bytes);
  };
  const struct {
    const Layout& layout;
    Field field;
    const char* name;
  } fields[] = {
      {RaceHorseStatsLayout(), f.raceHorse.flatCount, "FlatCount"},
      {RaceHorseStatsLayout(), f.raceHorse.hurdleCount, "HurdleCount"},
      {RaceHorseStatsLayout(), f.raceHorse.flatAmount, "FlatAmount"},
      {RaceHorseStatsLayout(), f.raceHorse.hurdleAmount, "HurdleAmount"},
      {BreedingHorseStatsLayout(), f.breedingHorse.flatCount, "FlatCount"},
      {BreedingHorseStatsLayout(), f.breedingHorse.hurdleCount, "HurdleCount"},
      {BreedingHorseStatsLayout(), f.breedingHorse.flatAmount, "FlatAmount"},
      {BreedingHorseStatsLayout(), f.breedingHorse.hurdleAmount, "HurdleAmount"},
      {BreedingHorseStatsLayout(), f.flatAmount2, "FlatAmount2"},
      {BreedingHorseStatsLayout(), f.hurdleAmount2, "HurdleAmount2"},
      {BreedingHorseStatsLayout(), f.hurdleValue, "HurdleValue"},
      {PersonStatsLayout(), f.personTurfValue, "TurfValue"},
      {PersonStatsLayout(), f.personDirtValue, "DirtValue"},
      {PersonStatsLayout(), f.personHurdleValue, "HurdleValue"},
  };
  // Each Field taken once from StatsFieldsOf must select exactly the bytes that the name lookup
  // selects on the same record.
  for (const auto& [layout, field, name] : fields) {
    SCOPED_TRACE(layout.name() + "." + name);
    const Record rec = patterned(layout);
    EXPECT_EQ(rec.View(field), rec.View(name));
  }
  const struct {
    Field first;
    const char* name;
    int count;
  } arrays[] = {{f.turfBabaValue, "TurfBabaValue", 4},         {f.dirtBabaValue, "DirtBabaValue", 4},
                {f.hurdleBabaValue, "HurdleBabaValue", 4},     {f.turfDistanceValue, "TurfDistanceValue", 3},
                {f.dirtDistanceValue, "DirtDistanceValue", 3}};
  const Record rec = patterned(BreedingHorseStatsLayout());
  for (const auto& [first, name, count] : arrays) {
    for (int i = 0; i < count; ++i) {
      SCOPED_TRACE(std::string(name) + "[" + std::to_string(i) + "]");
      // Element(i) steps from the array's first field. It must agree with At(name, i), which for
      // TurfBabaValue[3] is 125+18=143.
      EXPECT_EQ(rec.View(first.Element(i)), rec.View(BreedingHorseStatsLayout().At(name, i)));
    }
  }
}

// Sizes are divided by the record length and rounded to the nearest whole number, with ties going
// to even. 2.5 records gives 2 and 3.5 gives 4, while 60/121≈0.496 gives 0 and 61/121≈0.504 gives
// 1.
TEST(StatsRecordCount, RoundsToTheNearestWholeRecord) {
  const struct {
    int64_t size;
    int length;
    int64_t count;
  } cases[] = {
      {0, 228, 0},         {228, 228, 1},       {228 * 2 + 113, 228, 2},
      {228 * 2 + 115, 228, 3}, {228 * 2 + 114, 228, 2},  // a tie goes to the even count
      {228 * 3 + 114, 228, 4}, {60, 121, 0},       {61, 121, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(StatsRecordCount(c.size, c.length), c.count) << c.size << "/" << c.length;
}

// Builds one 121-byte person record, blank except for the key, TurfValue and the closing CRLF.
std::string PersonRecord(const std::string& code, const std::string& turf) {
  Record r(PersonStatsLayout());
  r.bytes().assign(121, ' ');
  r.Set("PersonCode", code);
  r.Set("TurfValue", turf);
  r.Set("Crlf", "\r\n");
  return r.bytes();
}

class StatsFile : public ::testing::Test {
 protected:
  // The stats files live in the OPTION1N subdirectory, which must exist before Write puts files
  // there.
  void SetUp() override { std::filesystem::create_directories(dir_ / "OPTION1N"); }
  void Write(const std::string& relative, const std::string& bytes) {
    ASSERT_TRUE(WriteFileBytes(dir_.path() / relative, bytes));
  }
  // Looks up the key by reading the jockey stats file directly. It returns "none" when no record
  // matches, which keeps the expected values plain strings.
  std::string Turf(const std::string& key) {
    std::optional<Record> r = FindStatsRecord(dir_.path(), kJockeyStatsFile, PersonStatsLayout(), key);
    return r ? r->Get("TurfValue") : "none";
  }
  TempDir dir_;
};

TEST_F(StatsFile, FirstExactMatchInFileOrder) {
  Write("OPTION1N/KISHUSEISEI.dat", PersonRecord("01001", "004000") + PersonRecord("A1002", "001111") +
                                        PersonRecord("01001", "009999") + PersonRecord("0100 ", "002222"));
  const std::pair<const char*, const char*> cases[] = {
      {"01001", "004000"},  // the earlier of two records with this key
      {"A1002", "001111"},
      {"a1002", "none"},    // letter case counts
      {"0100 ", "002222"},
      {"0100", "none"},     // the key is compared over its full width
      {"01002", "none"},
      {"     ", "none"},
  };
  StatsIndex index(dir_.path(), kJockeyStatsFile, PersonStatsLayout());
  EXPECT_TRUE(index.fileFound());
  // Four records are held even though "01001" appears twice.
  EXPECT_EQ(index.size(), 4u);
  // The same file handed over in two pieces as a job reads it, and kept for
  // the keys the job looks up alone.
  const std::string bytes = *ReadFileBytes(dir_ / "OPTION1N/KISHUSEISEI.dat");
  StatsIndex pieces(PersonStatsLayout());
  // This index keeps records only for the listed keys. "01002" is listed but absent from the file,
  // so it adds nothing.
  StatsIndex asked(PersonStatsLayout(), {"01001", "0100 ", "01002"});
  for (StatsIndex* i : {&pieces, &asked}) {
    // The split at 2*121 falls on a record boundary. Both indexes must give the same results as
    // the one built from the whole file.
    i->Add(std::string_view(bytes).substr(0, 2 * 121));
    i->Add(std::string_view(bytes).substr(2 * 121));
  }
  for (const auto& [key, turf] : cases) {
    SCOPED_TRACE(key);
    EXPECT_EQ(Turf(key), turf);
    std::optional<Record> viaIndex = index.Find(key);
    EXPECT_EQ(viaIndex ? viaIndex->Get("TurfValue") : "none", turf);
    viaIndex = pieces.Find(key);
    EXPECT_EQ(viaIndex ? viaIndex->Get("TurfValue") : "none", turf);
    viaIndex = asked.Find(key);
    const bool isAsked = std::string_view(key) == "01001" || std::string_view(key) == "0100 ";
    EXPECT_EQ(viaIndex ? viaIndex->Get("TurfValue") : "none", isAsked ? turf : "none");
  }
  EXPECT_EQ(asked.size(), 2u);  // the first record of each key asked for
}

TEST_F(StatsFile, ShortLastRecordCountsWhenMoreThanHalfIsThere) {
  const std::string full = PersonRecord("01001", "004000");
  // 121 + 70 bytes: 1.58 records, counted as 2; the missing bytes read as blanks.
  Write("OPTION1N/KISHUSEISEI.dat", full + PersonRecord("01002", "003000").substr(0, 70));
  std::optional<Record> r = FindStatsRecord(dir_.path(), kJockeyStatsFile, PersonStatsLayout(), "01002");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Get("TurfValue"), "003000");
  // PersonRecord never sets HurdleValue, so it is blank here. LeadingNumber reads an all-blank
  // field as 0.0.
  EXPECT_EQ(r->Get("HurdleValue"), "      ");
  EXPECT_EQ(LeadingNumber(r->Get("HurdleValue")), 0.0);
  // The index built from the directory must count the short record the same way as the direct
  // search.
  EXPECT_TRUE(StatsIndex(dir_.path(), kJockeyStatsFile, PersonStatsLayout()).Find("01002"));

  // 121 + 50 bytes: 1.41 records, counted as 1; the partial record is not looked at.
  Write("OPTION1N/KISHUSEISEI.dat", full + PersonRecord("01002", "003000").substr(0, 50));
  EXPECT_EQ(Turf("01002"), "none");
  EXPECT_FALSE(StatsIndex(dir_.path(), kJockeyStatsFile, PersonStatsLayout()).Find("01002"));
}

TEST_F(StatsFile, MissingFileHasNoRecordAndIsNotCreated) {
  EXPECT_EQ(Turf("01001"), "none");
  StatsIndex index(dir_.path(), kJockeyStatsFile, PersonStatsLayout());
  EXPECT_FALSE(index.fileFound());
  EXPECT_FALSE(index.Find("01001"));
  // Neither the direct search nor building the index may leave the file behind when it is absent.
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "OPTION1N" / "KISHUSEISEI.dat"));
}

TEST_F(StatsFile, NamesAreFoundWithoutRegardToCase) {
  // The file is written with lowercase name and uppercase extension, but it is still found under
  // kJockeyStatsFile. On a case-sensitive filesystem this checks that the name match ignores case.
  Write("OPTION1N/kishuseisei.DAT", PersonRecord("01001", "004000"));
  EXPECT_EQ(Turf("01001"), "004000");
}

std::string DamFoal(const std::string& dam, const std::string& foal) { return dam + foal + "\r\n"; }

TEST_F(StatsFile, DamFoalOrder) {
  const std::string damA = "1990100001";
  const std::string damB = "1990100002";
  // Record layout: 0 is damB, 1..23 are damA foals 01..23, 24 is damB, 25..49 are a third dam, and
  // 50 is damB again.
  std::string file = DamFoal(damB, "2015000001");
  for (int n = 1; n <= 23; ++n) file += DamFoal(damA, "20160000" + std::string(n < 10 ? "0" : "") + std::to_string(n));
  file += DamFoal(damB, "2017000001");
  for (int n = 1; n <= 25; ++n) file += DamFoal("1990100003", "2018000000");
  file += DamFoal(damB, "2019000001");  // the second group of damB, 26 records past its first
  Write("OPTION1N/HNSKOPTION1N.dat", file);

  const struct {
    const char* what;
    std::string foal;
    std::string dam;
    const char* order;
  } cases[] = {
      {"first foal of its dam", "2016000001", damA, "01"},
      {"second foal", "2016000002", damA, "02"},
      {"21st record of the group", "2016000021", damA, "21"},
      {"22nd record of the group", "2016000022", damA, "01"},
      {"foal right after the dam's first record", "2015000001", damB, "01"},
      {"within 21 records, though past the dam's own group", "2016000003", damB, "04"},
      {"second group of the dam", "2019000001", damB, "01"},
      {"dam not listed", "2016000001", "1990999999", "01"},
      {"foal not listed", "2099000000", damA, "01"},
  };
  // The order is the foal's record position minus the position of the dam's first record, plus
  // one, while it stays within 21 records; otherwise it is "01". For damA, first at 1, foal 21 at
  // record 21 gives 21-1+1=21. Foal 22 at record 22 is 22 records on and gives "01". Foal
  // 2016000003 at record 3 counted from damB at 0 gives "04".
  const DamFoalIndex index(dir_.path());
  // Built from the bytes already in memory, this must give the same orders as the index and search
  // that read the directory.
  const DamFoalIndex read = DamFoalIndex::Of(file);  // from the file as a job read it
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FindDamFoalOrder(dir_.path(), c.foal, c.dam), c.order);
    EXPECT_EQ(index.Order(c.foal, c.dam), c.order);
    EXPECT_EQ(read.Order(c.foal, c.dam), c.order);
  }
}

TEST_F(StatsFile, DamFoalOrderNearTheEndOfTheFileAndWithoutAFile) {
  // With no file the default "01" comes back, and the lookup does not create the file.
  EXPECT_EQ(FindDamFoalOrder(dir_.path(), "2016000001", "1990100001"), "01");
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "OPTION1N" / "HNSKOPTION1N.dat"));
  Write("OPTION1N/HNSKOPTION1N.dat", DamFoal("1990100001", "2016000001") + DamFoal("1990100001", "2016000002"));
  // The two-record file holds the foal at record 1, one past the dam's first record, giving "02".
  // An unlisted foal near the end of the file still gives "01".
  EXPECT_EQ(FindDamFoalOrder(dir_.path(), "2016000002", "1990100001"), "02");
  EXPECT_EQ(FindDamFoalOrder(dir_.path(), "2016000003", "1990100001"), "01");
}

}  // namespace
}  // namespace konshu
