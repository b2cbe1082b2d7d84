#include "common/codetable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "common/codec.h"
#include "common/recordfile.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

std::string Rows(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "9000," + std::to_string(i) + ",a,b,c,d,e,f\r\n";
  return text;
}

TEST(CodeTable, LastMatchingRowWinsAndNothingIsNotEmpty) {
  const CodeTable table = ParseCodeTable(
      "2001,05,東京競馬場,東,東京,東京,TOKYO,\r\n"
      "2001,05,x,y,second,z,w,\r\n"
      "2003, ,blank-code,,,,,\r\n"
      "2010,1,\"良,a\",,,,,\r\n");
  EXPECT_EQ(LookupCode(table, "2001", "05", 4), std::optional<std::string>("second"));
  EXPECT_EQ(LookupCode(table, "2001", "5", 4), std::nullopt);     // no leading zero: no row
  EXPECT_EQ(LookupCode(table, "2001", "05 ", 4), std::nullopt);   // trailing blank: no row
  EXPECT_EQ(LookupCode(table, "2001", "05", 7), std::optional<std::string>(""));  // empty text
  EXPECT_EQ(LookupCode(table, "2001", "05", 8), std::nullopt);
  EXPECT_EQ(LookupCode(table, "2010", "1", 2), std::optional<std::string>("良,a"));  // quoted comma
  // An unquoted value loses its blanks, so the blank code reads as empty.
  EXPECT_EQ(LookupCode(table, "2003", "", 2), std::optional<std::string>("blank-code"));
  EXPECT_EQ(LookupCodeText(table, "9999", "1", 2), "");
}

TEST(CodeTable, RowBoundsAndShortLastRow) {
  EXPECT_EQ(LookupCode(ParseCodeTable(""), "", "", 2), std::optional<std::string>(""))
      << "empty rows match an empty kind and code";
  const CodeTable full = ParseCodeTable(Rows(502));
  EXPECT_EQ(full.rows.size(), 501u);
  EXPECT_EQ(LookupCode(full, "9000", "0", 2), std::optional<std::string>("a"));  // row 0 searched
  EXPECT_EQ(LookupCode(full, "9000", "500", 2), std::optional<std::string>("a"));
  EXPECT_EQ(LookupCode(full, "9000", "501", 2), std::nullopt);  // row 502 is not read
  const CodeTable shortRow = ParseCodeTable("9000,1,a,b,c,d,e,f\r\n9000,2,x\r\n");
  EXPECT_EQ(LookupCode(shortRow, "9000", "2", 2), std::optional<std::string>("x"));
  EXPECT_EQ(LookupCode(shortRow, "9000", "2", 3), std::optional<std::string>(""));
}

TEST(CodeTable, ShippedTableAndMissingFile) {
  CodeTable shipped;
  ASSERT_TRUE(LoadCodeTable(std::filesystem::path(KONSHU_SOURCE_DIR) / "data/CodeTable.csv", shipped));
  const auto sex = LookupCode(shipped, "2202", "1", 2);
  ASSERT_TRUE(sex.has_value());
  EXPECT_EQ(Cp932ToUtf8(*sex), "牡馬");
  testing::TempDir dir;
  CodeTable none;
  EXPECT_TRUE(LoadCodeTable(dir.path() / "none.csv", none).absent());
  EXPECT_EQ(LookupCode(none, "2202", "1", 2), std::nullopt);
}

// The shipped table with a line of NUL bytes after its first is not read
// whole: the windows then show codes without their names, as without a
// table, never a name cut at a NUL.
TEST(CodeTable, ATableWithANulByteIsNotReadWhole) {
  const std::string shipped = ReadFileBytes(std::filesystem::path(KONSHU_SOURCE_DIR) / "data/CodeTable.csv").value();
  const size_t firstLine = shipped.find("\r\n") + 2;
  testing::TempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir.path() / "CodeTable.csv",
                             shipped.substr(0, firstLine) + std::string(6, '\0') + "\r\n" + shipped.substr(firstLine)));
  CodeTable table;
  const ReadResult read = LoadCodeTable(dir.path() / "CodeTable.csv", table);
  EXPECT_FALSE(read.whole());
  EXPECT_EQ(read.Note(), "（NULバイトがあります）");
  EXPECT_EQ(LookupCode(table, "2202", "1", 2), std::nullopt);
}

// A code table saved as UTF-8 is told apart from a CP932 one; a CP932 table
// is never taken for UTF-8.
TEST(CodeTable, ATableSavedAsUtf8IsMarked) {
  struct Case {
    const char* name;
    std::string bytes;
    bool utf8;
  };
  const std::vector<Case> cases = {
      {"empty", "", false},
      {"plain ASCII", "2001,05,TOKYO,,,,,\r\n", false},
      {"Japanese in UTF-8", "2001,05,東京競馬場,東,東京,東京,tokyo,\r\n", true},
      {"the same in CP932", Utf8ToCp932("2001,05,東京競馬場,東,東京,東京,tokyo,\r\n"), false},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" "2001,05,東京,,,,,\r\n", true},
      {"half-width katakana in CP932", Utf8ToCp932("2001,05,ﾄｳｷｮｳ,,,,,\r\n"), false},
      {"two-byte UTF-8 characters only", "2001,05,caf\xC3\xA9,,,,,\r\n", false},
      {"UTF-8 cut in a character", "2001,05,\xE6\x9D\xB1\xE4\xBA", false},
      {"overlong form", "\xE0\x80\xAF\xE6\x9D\xB1", false},
      {"surrogate", "\xED\xA0\x80\xE6\x9D\xB1", false},
      {"past U+10FFFF", "\xF4\x90\x80\x80\xE6\x9D\xB1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LooksLikeUtf8Text(c.bytes), c.utf8);
    EXPECT_EQ(ParseCodeTable(c.bytes).savedAsUtf8, c.utf8);
  }
  const std::filesystem::path shippedFile = std::filesystem::path(KONSHU_SOURCE_DIR) / "data/CodeTable.csv";
  CodeTable cp932;
  ASSERT_TRUE(LoadCodeTable(shippedFile, cp932));
  EXPECT_FALSE(cp932.savedAsUtf8);
  // The shipped table saved again as UTF-8: its codes still match, its names do not.
  testing::TempDir dir;
  const std::string shipped = ReadFileBytes(shippedFile).value();
  ASSERT_TRUE(WriteFileBytes(dir.path() / "CodeTable.csv", Cp932ToUtf8(shipped)));
  CodeTable utf8;
  ASSERT_TRUE(LoadCodeTable(dir.path() / "CodeTable.csv", utf8));
  EXPECT_TRUE(utf8.savedAsUtf8);
  EXPECT_EQ(LookupCode(utf8, "2202", "1", 2), std::optional<std::string>("牡馬"));
}

}  // namespace
}  // namespace konshu
