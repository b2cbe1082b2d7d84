#include "common/codetable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "common/codec.h"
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
  const CodeTable shipped = LoadCodeTable(std::filesystem::path(KONSHU_SOURCE_DIR) / "data/CodeTable.csv");
  const auto sex = LookupCode(shipped, "2202", "1", 2);
  ASSERT_TRUE(sex.has_value());
  EXPECT_EQ(Cp932ToUtf8(*sex), "牡馬");
  testing::TempDir dir;
  EXPECT_EQ(LookupCode(LoadCodeTable(dir.path() / "none.csv"), "2202", "1", 2), std::nullopt);
}

}  // namespace
}  // namespace konshu
