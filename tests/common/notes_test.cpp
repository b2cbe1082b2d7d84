// The head of a long closing text for a message box: lists cut to their
// first names with the count of the rest, the whole kept to a width.
#include <gtest/gtest.h>

#include <string>

#include "common/notes.h"

namespace konshu {
namespace {

TEST(TextColumns, HalfWidthCharactersTakeOneColumnOthersTwo) {
  EXPECT_EQ(TextColumns(""), 0u);
  EXPECT_EQ(TextColumns("RACE/a.dat"), 10u);
  EXPECT_EQ(TextColumns("ｱｲ"), 2u);        // half-width katakana
  EXPECT_EQ(TextColumns("予想･結果"), 9u);  // the half-width middle dot too
  EXPECT_EQ(TextColumns("（…）"), 6u);
}

// Wide enough for every case: only the lists are cut.
constexpr size_t kWide = 1000;

struct ListCase {
  const char* name;
  std::string text;
  size_t limit;
  std::string head;
};
// A failing row is named by its case, not printed as raw bytes.
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class MessageHeadLists : public ::testing::TestWithParam<ListCase> {};

TEST_P(MessageHeadLists, CutEachListToItsFirstNames) {
  EXPECT_EQ(MessageHead(GetParam().text, kWide, GetParam().limit), GetParam().head);
}

INSTANTIATE_TEST_SUITE_P(
    Notes, MessageHeadLists,
    ::testing::Values(
        ListCase{"NoNote", "今週開催取得終了", 3, "今週開催取得終了"},
        ListCase{"ListsByBlanksEachCutWithTheCountOfTheRest",
                 "予想･結果終了（書けないファイル: a b c d e f g h）（エラーで途中までになった書き出し: w1 w2）", 3,
                 "予想･結果終了（書けないファイル: a b c … ほか 5件）（エラーで途中までになった書き出し: w1 w2）"},
        ListCase{"ListOfExactlyTheLimitStays", "終了（失敗 3頭: 1 2 3）", 3, "終了（失敗 3頭: 1 2 3）"},
        // Names with their reasons in parentheses, parted by "、": a
        // parenthesis inside a name neither ends the note nor parts it.
        ListCase{"ListsByCommasWithReasons",
                 "過去の的中リスト終了（書き込めなかったファイル:TEKICHU/a.txt（許可がありません）、"
                 "TEKICHU/b.txt（許可がありません）、TEKICHU/c.txt（ディスクがいっぱいです））",
                 2,
                 "過去の的中リスト終了（書き込めなかったファイル:TEKICHU/a.txt（許可がありません）、"
                 "TEKICHU/b.txt（許可がありません） … ほか 1件）"},
        ListCase{"FullWidthColon", "終了（書けないファイル：a、b、c）", 1, "終了（書けないファイル：a … ほか 2件）"},
        // A list cut before keeps its "ほか" without a count it cannot know.
        ListCase{"ListCutBefore", "計算終了（失敗 7頭: 1 2 3 4 5 ほか）", 3, "計算終了（失敗 7頭: 1 2 3 … ほか）"},
        ListCase{"ListCutBeforeWithinTheLimit", "計算終了（失敗 7頭: 1 2 3 4 5 ほか）", 5,
                 "計算終了（失敗 7頭: 1 2 3 4 5 ほか）"},
        ListCase{"BlanksInsideQuotesBelongToTheValue", "（読めない値: \"a b\" \"c d\" \"e\"）", 2,
                 "（読めない値: \"a b\" \"c d\" … ほか 1件）"},
        ListCase{"NoteWithoutAList", "予想･結果終了（ファイルは何も書いていません）", 1,
                 "予想･結果終了（ファイルは何も書いていません）"},
        ListCase{"UnclosedNote", "終了（書けないファイル: a b c", 1, "終了（書けないファイル: a … ほか 2件"}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

TEST(MessageHead, KeepsToTheWidthWithWholeNotes) {
  // 計算終了 takes 8 columns, each note 8: 24 in all.
  const std::string text = "計算終了（A: x）（B: y）";
  EXPECT_EQ(MessageHead(text, 24), text);
  // The last note does not fit: the head ends with "…" after the notes that do.
  EXPECT_EQ(MessageHead(text, 23), "計算終了（A: x）…");
  EXPECT_EQ(MessageHead(text, 17), "計算終了…");
  for (size_t columns : {23u, 17u}) EXPECT_LE(TextColumns(MessageHead(text, columns)), columns);
}

TEST(MessageHead, CutsATextTooWideOnItsOwn) {
  EXPECT_EQ(MessageHead("ABCDEFGHIJ（x: y）", 6), "ABCD…");
  EXPECT_EQ(MessageHead("予想結果終了", 7), "予想…");
  EXPECT_EQ(MessageHead("予想結果終了", 12), "予想結果終了");
}

}  // namespace
}  // namespace konshu
