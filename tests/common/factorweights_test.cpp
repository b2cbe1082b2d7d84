/*
 * Tests how a surface's factor weight set is loaded from the OPTION1N folder. The totals file
 * gives each of the 30 items a category count, and that count decides how many values are taken
 * from the code, starter count and three weight files, item by item in order. A fixture writes a
 * complete turf set into a fresh temporary folder. Each test then changes or removes one file and
 * checks the values read, the errors LoadFactorWeightSet collects, or what CalculationFaults finds
 * in a set that did load. The jump surface reads all three weights from its Soha file, and file
 * names match regardless of case.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/factorweights.h"
#include "common/recordfile.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

using testing::TempDir;

// Thirty totals: item 1 has 2 categories, item 2 none, item 3 three, item 30
// one, every other item none.
std::string Totals(int item1 = 2, int item3 = 3) {
  std::string s;
  for (int k = 1; k <= 30; ++k) {
    // Only items 1, 3 and 30 have categories. With the defaults that makes 2 + 3 + 1 = 6, the
    // number of values every other turf file must supply.
    int t = k == 1 ? item1 : k == 3 ? item3 : k == 30 ? 1 : 0;
    // Every tenth total ends its line with CR LF and the others take a comma, so thirty totals
    // make three lines.
    s += std::to_string(t) + (k % 10 == 0 ? "\r\n" : ",");
  }
  return s;
}

class FactorWeightFiles : public ::testing::Test {
 protected:
  // The load looks in OPTION1N under the given folder, so that folder must exist before any file
  // is written into it.
  void SetUp() override { std::filesystem::create_directories(dir_ / "OPTION1N"); }

  void Write(const std::string& relative, const std::string& text) {
    // An ASSERT inside this helper only returns from the helper; the calling test keeps running.
    ASSERT_TRUE(WriteFileBytes(dir_.path() / relative, text));
  }
  // The six turf files with six categories (2 + 0 + 3 + 1).
  void WriteTurf() {
    // Values in every file below run by item, then by category: item 1's two, item 3's three, then
    // item 30's one.
    Write("OPTION1N/QA1SibaTotalData201901N2025.dat", Totals());
    // Quoted codes keep their blanks and commas; an unquoted code loses surrounding blanks.
    Write("OPTION1N/SibaItemCategory201901N2025.dat",
          "\"1  \",\"2,3\"\r\n\"56  \"\r\n 57 \r\n\"\"\r\n\"0001\"\r\n");
    // Counts go 10 and 0 to item 1, 5, 6 and 7 to item 3, and 8 to item 30.
    Write("OPTION1N/SibaItemCategoryCount201901N2025.dat", "10,0,5\r\n6,7,8\r\n");
    // Item 1 takes 57.25 and 1.5, item 3 takes -0.1, 20.5 and -20.5, and item 30 takes 0.3.
    Write("OPTION1N/QA1SibaAgariWeightData201901N2025.dat", "57.25,1.5,-0.1,20.5,-20.5,0.3\r\n");
    // One value per line reads the same as commas, so item 30's single pace weight is the sixth
    // value, 6.
    Write("OPTION1N/QA1SibaPaceWeightData201901N2025.dat", "50\r\n2\r\n3\r\n4\r\n5\r\n6\r\n");
    // More values than the totals need: the surplus is not read.
    Write("OPTION1N/QA1SibaSohaWeightData201901N2025.dat", "60,1,2,3,4,5,99,98\r\n");
  }

  TempDir dir_;
};

TEST_F(FactorWeightFiles, ReadsValuesSplitOverLinesOrCommas) {
  WriteTurf();
  std::vector<FactorWeightError> errors;
  std::optional<FactorWeightSet> set = LoadFactorWeightSet(Surface::Turf, dir_.path(), errors);
  // Shows the first collected error only when the load has failed.
  ASSERT_TRUE(set) << (errors.empty() ? "" : errors[0].Text());
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(set->Total(1), 2);
  EXPECT_EQ(set->Total(2), 0);
  EXPECT_EQ(set->Total(3), 3);
  EXPECT_EQ(set->Total(30), 1);

  EXPECT_EQ(set->Code(1, 1), "1  ");
  EXPECT_EQ(set->Code(1, 2), "2,3");
  EXPECT_EQ(set->Code(3, 1), "56  ");
  EXPECT_EQ(set->Code(3, 2), "57");
  EXPECT_EQ(set->Code(3, 3), "");
  EXPECT_EQ(set->Code(30, 1), "0001");

  EXPECT_EQ(set->Count(1, 2), 0);
  EXPECT_EQ(set->Count(3, 1), 5);
  EXPECT_EQ(set->Count(30, 1), 8);

  EXPECT_EQ(set->Agari(1, 1), 57.25f);
  // -0.1 has no exact single, so the load must round it just as the literal -0.1f is rounded.
  EXPECT_EQ(set->Agari(3, 1), -0.1f);  // the single nearest to -0.1
  EXPECT_EQ(set->Agari(3, 2), 20.5f);
  EXPECT_EQ(set->Agari(3, 3), -20.5f);
  EXPECT_EQ(set->Pace(30, 1), 6.0f);
  EXPECT_EQ(set->Soha(1, 1), 60.0f);
  EXPECT_EQ(set->Soha(30, 1), 5.0f);
}

TEST_F(FactorWeightFiles, SetIsReturnedAsStoredOutsideItsCategories) {
  WriteTurf();
  std::vector<FactorWeightError> errors;
  std::optional<FactorWeightSet> set = LoadFactorWeightSet(Surface::Turf, dir_.path(), errors);
  ASSERT_TRUE(set);
  // Category 0 of item 1 is not given its category 1's weights here.
  EXPECT_EQ(set->Agari(1, 0), 0.0f);
  EXPECT_EQ(set->Soha(1, 0), 0.0f);
  EXPECT_EQ(set->Code(1, 0), "");
  // An item without categories, a category beyond the total, items out of range.
  EXPECT_EQ(set->Code(2, 1), "");
  EXPECT_EQ(set->Soha(2, 1), 0.0f);
  // Item 1 has only 2 categories, so category 3 is past its total.
  EXPECT_EQ(set->Count(1, 3), 0);
  EXPECT_EQ(set->Agari(0, 1), 0.0f);
  EXPECT_EQ(set->Agari(31, 1), 0.0f);
  EXPECT_EQ(set->Code(1, -1), "");
}

TEST_F(FactorWeightFiles, JumpSetTakesAllThreeWeightsFromTheWholeRunFile) {
  Write("OPTION1N/QA1ShogTotalData201901N2025.dat", Totals(1, 0));
  Write("OPTION1N/ShogItemCategory201901N2025.dat", "\"A\",\"B\"\r\n");
  Write("OPTION1N/ShogItemCategoryCount201901N2025.dat", "3,4\r\n");
  Write("OPTION1N/QA1ShogSohaWeightData201901N2025.dat", "55.5,-2.25\r\n");
  std::vector<FactorWeightError> errors;
  std::optional<FactorWeightSet> set = LoadFactorWeightSet(Surface::Jumps, dir_.path(), errors);
  ASSERT_TRUE(set) << (errors.empty() ? "" : errors[0].Text());
  // With Totals(1, 0) only items 1 and 30 have a category, so 55.5 belongs to item 1 and -2.25 to
  // item 30.
  for (auto [k, j, w] : {std::tuple{1, 1, 55.5f}, std::tuple{30, 1, -2.25f}}) {
    EXPECT_EQ(set->Agari(k, j), w);
    EXPECT_EQ(set->Pace(k, j), w);
    EXPECT_EQ(set->Soha(k, j), w);
  }
}

TEST_F(FactorWeightFiles, FileNamesAreFoundWithoutRegardToCase) {
  Write("OPTION1N/QA1DIRTTotalData201901N2025.dat", Totals(1, 0));
  Write("OPTION1N/DIRTItemCategory201901N2025.dat", "\"x\",\"y\"\r\n");
  // Each name differs in letter case from the others: DIRT, Dirt, all lower case, and an
  // upper-case extension.
  Write("OPTION1N/dirtitemcategorycount201901n2025.dat", "1,2\r\n");
  Write("OPTION1N/QA1DirtAgariWeightData201901N2025.dat", "1,2\r\n");
  Write("OPTION1N/QA1DirtPaceWeightData201901N2025.dat", "3,4\r\n");
  Write("OPTION1N/QA1DirtSohaWeightData201901N2025.DAT", "5,6\r\n");
  std::vector<FactorWeightError> errors;
  std::optional<FactorWeightSet> set = LoadFactorWeightSet(Surface::Dirt, dir_.path(), errors);
  ASSERT_TRUE(set) << (errors.empty() ? "" : errors[0].Text());
  EXPECT_EQ(set->Code(30, 1), "y");
  EXPECT_EQ(set->Count(30, 1), 2);
  EXPECT_EQ(set->Soha(1, 1), 5.0f);
}

TEST_F(FactorWeightFiles, FaultyFilesStopTheSurfaceAndAreNamed) {
  struct Fault {
    const char* what;
    const char* file;   // the file to change, relative
    std::string text;   // its new content ("" with remove = true: removed)
    bool remove;
    const char* named;  // the file the error names
    const char* shows = "";  // the value the error shows, where it names one
  };
  // "6001" + Totals().substr(1) replaces item 1's leading "2" with 6001. The count file with five
  // values for six categories runs out within item 30.
  const Fault faults[] = {
      {"missing file", "OPTION1N/QA1SibaPaceWeightData201901N2025.dat", "", true,
       "OPTION1N/QA1SibaPaceWeightData201901N2025.dat"},
      {"missing totals", "OPTION1N/QA1SibaTotalData201901N2025.dat", "", true,
       "OPTION1N/QA1SibaTotalData201901N2025.dat"},
      {"fewer values than the totals", "OPTION1N/SibaItemCategoryCount201901N2025.dat", "10,0,5\r\n6,7\r\n", false,
       "OPTION1N/SibaItemCategoryCount201901N2025.dat"},
      {"fewer than 30 totals", "OPTION1N/QA1SibaTotalData201901N2025.dat", "2,0,3\r\n", false,
       "OPTION1N/QA1SibaTotalData201901N2025.dat"},
      {"total above 6000", "OPTION1N/QA1SibaTotalData201901N2025.dat", "6001" + Totals().substr(1), false,
       "OPTION1N/QA1SibaTotalData201901N2025.dat"},
      {"negative total", "OPTION1N/QA1SibaTotalData201901N2025.dat", "-2" + Totals().substr(1), false,
       "OPTION1N/QA1SibaTotalData201901N2025.dat"},
      {"weight that is no number", "OPTION1N/QA1SibaSohaWeightData201901N2025.dat", "60,1,x,3,4,5\r\n", false,
       "OPTION1N/QA1SibaSohaWeightData201901N2025.dat", "x"},
      {"weight beyond a single", "OPTION1N/QA1SibaSohaWeightData201901N2025.dat", "60,1,1e308,3,4,5\r\n", false,
       "OPTION1N/QA1SibaSohaWeightData201901N2025.dat", "1e308"},
      {"a line of NUL bytes", "OPTION1N/QA1SibaSohaWeightData201901N2025.dat",
       "60,1,2,3,4,5\r\n" + std::string(6, '\0') + "\r\n", false, "OPTION1N/QA1SibaSohaWeightData201901N2025.dat",
       "NULバイトがあります"},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.what);
    // Rewrites all six files, so each case starts from the valid set, with any file removed by the
    // case before restored.
    WriteTurf();
    if (f.remove) {
      RemoveFileQuietly(dir_.path() / f.file);
    } else {
      Write(f.file, f.text);
    }
    std::vector<FactorWeightError> errors;
    EXPECT_FALSE(LoadFactorWeightSet(Surface::Turf, dir_.path(), errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].file, f.named);
    EXPECT_NE(errors[0].Text().find(f.named), std::string::npos);
    // When shows is empty, find always matches, so only the file is checked.
    EXPECT_NE(errors[0].problem.find(f.shows), std::string::npos) << errors[0].problem;
  }
}

// A set read whole may still hold values the calculation cannot compute
// with; a viewer shows them as they are.
TEST_F(FactorWeightFiles, CalculationFaultsNameTheFileAndTheValue) {
  struct Case {
    const char* what;
    const char* file;
    std::string text;
    std::vector<std::string> faults;  // Text() of each
  };
  const std::string soha = "OPTION1N/QA1SibaSohaWeightData201901N2025.dat";
  const std::string count = "OPTION1N/SibaItemCategoryCount201901N2025.dat";
  // Every case must still load; the faults come only from CalculationFaults. A base weight of
  // -9e12 times a million is -9e18, inside a 64-bit whole number (about ±9.22e18), while 1e20
  // gives 1e26. The -1 sits in item 1's second category count.
  const Case cases[] = {
      {"as written", nullptr, "", {}},
      // 1e20 km/h times a million is beyond a 64-bit whole number: no
      // predicted speed text could be made of a sum holding it.
      {"a base weight beyond a speed text", soha.c_str(), "1e20,1,2,3,4,5\r\n",
       {soha + ": 項目1の区分1のウエイトが範囲外です: 1e+20"}},
      {"a base weight that still makes a text", soha.c_str(), "-9e12,1,2,3,4,5\r\n", {}},
      // Items 2 to 30 leave a weight above 20 km/h out of the sum: however
      // large, it is no fault of the file.
      {"a large weight of another item", soha.c_str(), "60,1,1e20,3,4,5\r\n", {}},
      {"a negative starter count", count.c_str(), "10,-1,5\r\n6,7,8\r\n",
       {count + ": 項目1の区分2の出走数が負の数です: -1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteTurf();
    // A null file leaves the set exactly as WriteTurf wrote it.
    if (c.file) Write(c.file, c.text);
    std::vector<FactorWeightError> errors;
    const std::optional<FactorWeightSet> set = LoadFactorWeightSet(Surface::Turf, dir_.path(), errors);
    ASSERT_TRUE(set) << (errors.empty() ? "" : errors[0].Text());
    std::vector<std::string> faults;
    for (const FactorWeightError& f : CalculationFaults(*set)) faults.push_back(f.Text());
    EXPECT_EQ(faults, c.faults);
  }
}

TEST_F(FactorWeightFiles, AJumpSetWithoutItsWholeRunFileIsReportedOnce) {
  Write("OPTION1N/QA1ShogTotalData201901N2025.dat", Totals(1, 0));
  Write("OPTION1N/ShogItemCategory201901N2025.dat", "\"A\",\"B\"\r\n");
  Write("OPTION1N/ShogItemCategoryCount201901N2025.dat", "3,4\r\n");
  std::vector<FactorWeightError> errors;
  // The Soha file serves all three weights of a jump set, yet its absence is one error, not three.
  EXPECT_FALSE(LoadFactorWeightSet(Surface::Jumps, dir_.path(), errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].file, "OPTION1N/QA1ShogSohaWeightData201901N2025.dat");
}

TEST_F(FactorWeightFiles, ItemsMayHoldUpTo6000Categories) {
  // 6000 is the largest accepted total (6001 is refused above), so item 1 alone needs 6000 values
  // in each file.
  std::string totals = "6000";
  for (int k = 2; k <= 30; ++k) totals += ",0";
  std::string codes, numbers;
  for (int j = 1; j <= 6000; ++j) {
    codes += "\"" + std::to_string(j) + "\"\r\n";
    // The same numbers serve as counts and as all three weights; category 6000 reads 6000 % 7 = 1.
    numbers += std::to_string(j % 7) + "\r\n";
  }
  Write("OPTION1N/QA1SibaTotalData201901N2025.dat", totals);
  Write("OPTION1N/SibaItemCategory201901N2025.dat", codes);
  Write("OPTION1N/SibaItemCategoryCount201901N2025.dat", numbers);
  Write("OPTION1N/QA1SibaAgariWeightData201901N2025.dat", numbers);
  Write("OPTION1N/QA1SibaPaceWeightData201901N2025.dat", numbers);
  Write("OPTION1N/QA1SibaSohaWeightData201901N2025.dat", numbers);
  std::vector<FactorWeightError> errors;
  std::optional<FactorWeightSet> set = LoadFactorWeightSet(Surface::Turf, dir_.path(), errors);
  ASSERT_TRUE(set);
  EXPECT_EQ(set->Code(1, 6000), "6000");
  EXPECT_EQ(set->Soha(1, 6000), static_cast<float>(6000 % 7));
}

}  // namespace
}  // namespace konshu
