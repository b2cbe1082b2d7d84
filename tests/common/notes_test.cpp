// The notes of a closing text as data: each shown with its count and the
// count of the items a list leaves out; a job failed exactly with a note; the
// head of a long closing text for a message box, its lists cut by their
// counts and the whole kept to a width.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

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

Note Listed(Note kind, std::vector<std::string> items) {
  kind.items = std::move(items);
  return kind;
}

const std::vector<std::string> kSeven = {"a", "b", "c", "d", "e", "f", "g"};

struct NoteCase {
  const char* name;
  Note note;
  size_t limit;  // 0: as the note says
  std::string text;
};
// A failing row is named by its case, not printed as raw bytes.
void PrintTo(const NoteCase& c, std::ostream* os) { *os << c.name << ": " << c.text; }

class NoteTexts : public ::testing::TestWithParam<NoteCase> {};

TEST_P(NoteTexts, ShowLabelCountItemsAndTheCountOfTheRest) {
  EXPECT_EQ(NoteText(GetParam().note, GetParam().limit), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Notes, NoteTexts,
    ::testing::Values(
        NoteCase{"List", Listed({.label = "書けないファイル"}, {"a", "b"}), 0, "（書けないファイル: a b）"},
        NoteCase{"Counted", Listed({.label = "失敗", .counter = "頭"}, {"1", "2", "3"}), 0, "（失敗 3頭: 1 2 3）"},
        NoteCase{"CountedWithWordsAfterTheCount",
                 Listed({.label = "血統登録番号が10桁の数字でない", .counter = " 件を飛ばしました", .quoted = true}, {"x"}),
                 0, "（血統登録番号が10桁の数字でない 1 件を飛ばしました: \"x\"）"},
        NoteCase{"CountWithoutItems", Note{.label = "書き込めなかったレコード", .counter = "件", .count = 7}, 0,
                 "（書き込めなかったレコード 7件）"},
        NoteCase{"WordsAlone", Note{.label = "ファイルは何も書いていません"}, 0, "（ファイルは何も書いていません）"},
        NoteCase{"ItemsWithoutAColon", Listed({.label = "壊れたレコード", .colon = ""}, {"RA 2件", "SE 1件"}), 0,
                 "（壊れたレコード RA 2件 SE 1件）"},
        NoteCase{"CutAtTheItemsItShows", Listed({.label = "書けないファイル"}, kSeven), 0,
                 "（書けないファイル: a b c d e … ほか 2件）"},
        NoteCase{"ExactlyTheItemsItShows", Listed({.label = "f"}, {"1", "2", "3", "4", "5"}), 0, "（f: 1 2 3 4 5）"},
        NoteCase{"AllItems", Listed({.label = "書けないファイル", .shown = kAllItems}, kSeven), 0,
                 "（書けないファイル: a b c d e f g）"},
        NoteCase{"CutShorterForABox", Listed({.label = "書けないファイル", .shown = kAllItems}, kSeven), 2,
                 "（書けないファイル: a b … ほか 5件）"},
        NoteCase{"TheCountCountsEveryItem", Listed({.label = "失敗", .counter = "頭"}, kSeven), 1,
                 "（失敗 7頭: a … ほか 6件）"},
        // Values in quotes may hold "、" and blanks: the list is cut by its
        // items, not by what they hold.
        NoteCase{"QuotedValuesHoldingCommas",
                 Listed({.label = "読めない値", .quoted = true}, {"a、b", "c d", "e、f、g"}), 2,
                 "（読めない値: \"a、b\" \"c d\" … ほか 1件）"},
        NoteCase{"ReasonsInParentheses",
                 Listed({.label = "書き込めなかったファイル"},
                        {"TEKICHU/a.txt（許可がありません）", "TEKICHU/b.txt（許可がありません）", "c（x）"}),
                 2, "（書き込めなかったファイル: TEKICHU/a.txt（許可がありません） TEKICHU/b.txt（許可がありません） … ほか 1件）"}),
    [](const ::testing::TestParamInfo<NoteCase>& info) { return std::string(info.param.name); });

// Notes stand in the order of their ranks whatever order they were added
// in; items of one kind gather in its note.
TEST(Notes, StandInTheOrderOfTheirRanks) {
  const Note first{.rank = 1, .label = "A"}, second{.rank = 2, .label = "B"};
  ClosingText closing{"終了", {}};
  closing.notes.Add(second, "y");
  closing.notes.Add(first, "x");
  closing.notes.Add(second, "z");
  closing.notes.AddOnce(first, "x");
  closing.notes.Add(Note{.rank = 3, .label = "C"});
  EXPECT_EQ(closing.Text(), "終了（A: x）（B: y z）（C）");
  EXPECT_EQ(closing.notes.Items(second), (std::vector<std::string>{"y", "z"}));
}

// A job failed exactly when it holds a note; one a message told while the
// job ran is not shown again in the text.
TEST(ClosingText, FailedExactlyWithANote) {
  ClosingText clean{"終了", {}};
  EXPECT_FALSE(clean.Failed());
  EXPECT_FALSE(clean.ShowsNote());
  ClosingText told{"終了", {}};
  told.notes.Add(Note{.label = "JVReadエラー", .told = true});
  EXPECT_TRUE(told.Failed());
  EXPECT_FALSE(told.ShowsNote());
  EXPECT_EQ(told.Text(), "終了");
  ClosingText shown{"終了", {}};
  shown.notes.Count(Note{.label = "書き込めなかったレコード", .counter = "件"}, 2);
  EXPECT_TRUE(shown.Failed());
  EXPECT_TRUE(shown.ShowsNote());
  EXPECT_EQ(shown.Text(), "終了（書き込めなかったレコード 2件）");
}

ClosingText WithNotes(std::string text, std::vector<Note> notes) {
  ClosingText closing{std::move(text), {}};
  for (Note& n : notes) closing.notes.Add(std::move(n));
  return closing;
}

// A box cuts each list by its count, however the items read.
TEST(MessageHead, CutsEachListByItsCount) {
  const ClosingText closing =
      WithNotes("予想･結果終了", {Listed({.rank = 1, .label = "書けないファイル", .shown = kAllItems}, kSeven),
                                  Listed({.rank = 2, .label = "読めない値", .quoted = true}, {"a、b", "c、d", "e"}),
                                  Listed({.rank = 3, .label = "書き出し"}, {"w1", "w2"})});
  EXPECT_EQ(MessageHead(closing, kWide, 2),
            "予想･結果終了（書けないファイル: a b … ほか 5件）（読めない値: \"a、b\" \"c、d\" … ほか 1件）（書き出し: w1 w2）");
  // The whole text names every item.
  EXPECT_EQ(closing.Text(kAllItems),
            "予想･結果終了（書けないファイル: a b c d e f g）（読めない値: \"a、b\" \"c、d\" \"e\"）（書き出し: w1 w2）");
}

TEST(MessageHead, KeepsToTheWidthWithWholeNotes) {
  // 計算終了 takes 8 columns, each note 8: 24 in all.
  const ClosingText closing =
      WithNotes("計算終了", {Listed({.rank = 1, .label = "A"}, {"x"}), Listed({.rank = 2, .label = "B"}, {"y"})});
  EXPECT_EQ(MessageHead(closing, 24), "計算終了（A: x）（B: y）");
  // The last note does not fit: the head ends with "…" after the notes that do.
  EXPECT_EQ(MessageHead(closing, 23), "計算終了（A: x）…");
  EXPECT_EQ(MessageHead(closing, 17), "計算終了…");
  for (size_t columns : {23u, 17u}) EXPECT_LE(TextColumns(MessageHead(closing, columns)), columns);
}

TEST(MessageHead, CutsATextTooWideOnItsOwn) {
  EXPECT_EQ(MessageHead(WithNotes("ABCDEFGHIJ", {Listed({.label = "x"}, {"y"})}), 6), "ABCD…");
  EXPECT_EQ(MessageHead(ClosingText{"予想結果終了", {}}, 7), "予想…");
  EXPECT_EQ(MessageHead(ClosingText{"予想結果終了", {}}, 12), "予想結果終了");
}

}  // namespace
}  // namespace konshu
