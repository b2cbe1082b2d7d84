// The factor-weight viewers as plain data: weight texts, item grids, age
// charts, captions and explanation texts per surface, the legend, the code
// table and the sets that cannot be read.
#include "factorview/factor_viewer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/codec.h"
#include "common/exrecord.h"
#include "common/appfolder.h"
#include "sample/factor_weights.h"
#include "support/factor_weight_fixture.h"
#include "support/recording_reporter.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

using testing::FactorWeightFixture;
using testing::FixtureCategory;
namespace fs = std::filesystem;

// A fixture with one category in every item, so every grid has a data row.
FactorWeightFixture OneEach(Surface surface) {
  FactorWeightFixture f;
  f.surface = surface;
  // Items are indexed by their own number k, from 1 to kFactorWeightItems, not by k-1. Each item
  // gets one category whose code is "c" followed by k, and every other field keeps the fixture's
  // defaults.
  for (int k = 1; k <= kFactorWeightItems; ++k) f.items[static_cast<size_t>(k)] = {{"c" + std::to_string(k)}};
  return f;
}

// Writes the fixture into the application folder and then loads the viewer for the fixture's
// surface from that same folder. If loading fails, the expectation reports only the first error's
// text. An empty FactorViewerData is returned in that case, so its pages are empty and a later
// Page call throws std::out_of_range instead of reading garbage.
FactorViewerData Load(const FactorWeightFixture& fixture, const fs::path& app) {
  fixture.Write(app);
  std::vector<FactorWeightError> errors;
  auto view = LoadFactorWeightViewer(fixture.surface, app, errors);
  EXPECT_TRUE(view.has_value()) << (errors.empty() ? "" : errors.front().Text());
  return view ? std::move(*view) : FactorViewerData{};
}

// Item numbers start at 1 and pages at index 0, so item k is pages[k-1]. at() throws when k is
// outside the loaded pages.
const ItemPage& Page(const FactorViewerData& v, int k) { return v.pages.at(static_cast<size_t>(k - 1)); }

// The cases show that WeightText floors the single's exact value to thousandths, toward minus
// infinity, and drops trailing zeros. For example, 0.0625 gives 62.5 thousandths, which floors to
// 0.062, while -0.0625 floors to -0.063. Also 0.7f is held as 0.69999998..., so it shows 0.699.
// Both zero and minus zero show "0", and -0.0001 floors to -0.001.
TEST(FactorViewer, WeightTextCutsTheHeldSingleDownToThousandths) {
  const struct {
    float w;
    const char* text;
  } cases[] = {
      {57.0f, "57"},      {2.5f, "2.5"},          {-2.0f, "-2"},         {0.0f, "0"},
      {-0.0f, "0"},       {-0.125f, "-0.125"},    {0.0625f, "0.062"},    {-0.0625f, "-0.063"},
      {12.3456f, "12.345"}, {-12.3456f, "-12.346"}, {0.0009f, "0"},     {-0.0001f, "-0.001"},
      {0.7f, "0.699"},    {1.234f, "1.233"},      {0.75f, "0.75"},
  };
  // The float is streamed into the failure message, so a failing row names its input.
  for (const auto& c : cases) EXPECT_EQ(WeightText(c.w), c.text) << c.w;
}

TEST(FactorViewer, ItemGridHoldsHeaderCodesWeightsCountsAndNumbers) {
  testing::TempDir app;
  FactorWeightFixture f = OneEach(Surface::Turf);
  // An item with no categories still gets a grid, holding only the header row.
  f.items[3] = {};  // no categories: header only
  // Fixture fields run code, count, agari, pace, soha. The grid reorders them to code, the three
  // weights, count, and then the 1-based position. Trailing blanks in a code, an empty code, "-0"
  // and missing weights all appear in the expected rows below.
  f.items[4] = {{"03", "12", "0.7", "-0.0625", "1.234"}, {"03  ", "-5", "-0", "57", "2.5"}, {"", "0"}};
  const FactorViewerData v = Load(f, app.path());

  const GridModel& empty = Page(v, 3).grid;
  // The header row alone is still six columns wide.
  EXPECT_EQ(empty.rows(), 1);
  EXPECT_EQ(empty.columns(), 6);
  const char* header[] = {"コード番号", "上がり速度", "ペース速度", "走破速度", "延出走数", "参照番地"};
  for (int c = 0; c < 6; ++c) EXPECT_EQ(empty.Text(0, c), header[c]);

  const GridModel& g = Page(v, 4).grid;
  // Three categories plus the header row make four rows.
  ASSERT_EQ(g.rows(), 4);
  const std::vector<std::vector<std::string>> rows = {
      {"03", "0.699", "-0.063", "1.233", "12", "1"},
      {"03  ", "0", "57", "2.5", "-5", "2"},
      {"", "0", "0", "0", "0", "3"},
  };
  // Grid row r holds category r, which is rows[r-1]. Its last column is the position number,
  // starting at 1.
  for (int r = 1; r <= 3; ++r)
    for (int c = 0; c < 6; ++c) EXPECT_EQ(g.Text(r, c), rows[static_cast<size_t>(r - 1)][static_cast<size_t>(c)]) << r << "," << c;
  // The header row is the single fixed row, and the code column is the single fixed column.
  EXPECT_EQ(g.fixedRows(), 1);
  EXPECT_EQ(g.fixedColumns(), 1);
  // Item 2's code column is 1200 twips; the other widths are left open.
  EXPECT_EQ(Page(v, 2).grid.ColumnWidth(0), 1200);
  // A width of 0 means the width is left open.
  EXPECT_EQ(g.ColumnWidth(0), 0);
}

// Codes stand in the files as CP932 bytes; the grid shows them as text.
TEST(FactorViewer, ItemGridShowsCodesDecoded) {
  testing::TempDir app;
  FactorWeightFixture f = OneEach(Surface::Dirt);
  // Codes are written in CP932 and must read back as the same text. That includes trailing ASCII
  // blanks, a trailing full-width blank and "～".
  f.items[10] = {{Utf8ToCp932("牝３")}, {"03 "}, {Utf8ToCp932("ダ１２００　")}, {Utf8ToCp932("～")}};
  const FactorViewerData v = Load(f, app.path());
  const GridModel& g = Page(v, 10).grid;
  // Four categories plus the header give five rows.
  ASSERT_EQ(g.rows(), 5);
  EXPECT_EQ(g.Text(1, 0), "牝３");
  EXPECT_EQ(g.Text(2, 0), "03 ");
  EXPECT_EQ(g.Text(3, 0), "ダ１２００　");
  EXPECT_EQ(g.Text(4, 0), "～");
}

TEST(FactorViewer, SixThousandCategoriesGiveSixThousandAndOneRows) {
  testing::TempDir app;
  FactorWeightFixture f = OneEach(Surface::Dirt);
  // The one default category from OneEach is removed first, so exactly 6000 are listed.
  f.items[30].clear();
  // Each category j has code j, count 1, agari 0.5, pace 0.25 and soha -1.
  for (int j = 1; j <= 6000; ++j) f.items[30].push_back({std::to_string(j), "1", "0.5", "0.25", "-1"});
  const FactorViewerData v = Load(f, app.path());
  const GridModel& g = Page(v, 30).grid;
  // Rows equal categories plus one header. In the unreadable-set test, a total of 6001 makes the
  // set refused.
  ASSERT_EQ(g.rows(), 6001);
  // In the last row, the position column, the code and the soha column (column 3) are checked.
  EXPECT_EQ(g.Text(6000, 5), "6000");
  EXPECT_EQ(g.Text(6000, 0), "6000");
  EXPECT_EQ(g.Text(6000, 3), "-1");
}

// Layout depends on both surface and item. For example, item 6 has seven columns on dirt and
// hurdle but six on turf. Item 20's code column is fixed on turf and dirt but not on hurdle.
// Hurdle item 5 is a control with the usual six columns and one fixed column.
TEST(FactorViewer, GridDesignDiffersPerSurfaceForItemsSixAndTwenty) {
  const struct {
    Surface surface;
    int item, columns, fixedColumns;
  } cases[] = {
      {Surface::Turf, 6, 6, 0},  {Surface::Dirt, 6, 7, 0},  {Surface::Jumps, 6, 7, 1},
      {Surface::Turf, 20, 6, 1}, {Surface::Dirt, 20, 6, 1}, {Surface::Jumps, 20, 6, 0},
      {Surface::Jumps, 5, 6, 1},
  };
  // Each case gets a fresh folder, so no fixture from an earlier case is read.
  for (const auto& c : cases) {
    testing::TempDir app;
    const FactorViewerData v = Load(OneEach(c.surface), app.path());
    const GridModel& g = Page(v, c.item).grid;
    SCOPED_TRACE(v.name + " item " + std::to_string(c.item));
    EXPECT_EQ(g.columns(), c.columns);
    EXPECT_EQ(g.fixedColumns(), c.fixedColumns);
    EXPECT_EQ(g.fixedRows(), 1);
    // The seventh column stays blank, the header row included.
    for (int r = 0; r < g.rows() && c.columns == 7; ++r) EXPECT_EQ(g.Text(r, 6), "");
  }
}

TEST(FactorViewer, HurdleWeightColumnsAreEqual) {
  testing::TempDir app;
  FactorWeightFixture f = OneEach(Surface::Jumps);
  // Agari and pace are both 9 while soha differs. Equal columns therefore show that a hurdle grid
  // puts the soha weight in all three weight columns.
  f.items[7] = {{"11", "3", "9", "9", "0.7"}, {"12", "4", "9", "9", "-1.5"}};
  const FactorViewerData v = Load(f, app.path());
  const GridModel& g = Page(v, 7).grid;
  ASSERT_EQ(g.rows(), 3);
  for (int r = 1; r <= 2; ++r) {
    EXPECT_EQ(g.Text(r, 1), g.Text(r, 3));
    EXPECT_EQ(g.Text(r, 2), g.Text(r, 3));
  }
  // A soha of 0.7 is floored to 0.699, which proves the text comes from soha and not from the 9s.
  EXPECT_EQ(g.Text(1, 1), "0.699");
  EXPECT_EQ(g.Text(2, 2), "-1.5");
}

// Item 12 with weights that name their position: agari j/100, pace -j/100,
// soha j/10 (so position 25 and beyond lies outside the axis).
FactorWeightFixture AgeFixture(Surface surface, int categories) {
  // Item 12 is rebuilt from scratch, so that position j carries weights derived from j.
  FactorWeightFixture f = OneEach(surface);
  f.items[12].clear();
  for (int j = 1; j <= categories; ++j) {
    // Two-decimal text of j/100. For example, j=7 gives "0.07", j=25 gives "0.25" and j=70 gives
    // "0.70".
    const std::string hundredths = std::to_string(j / 100) + "." + (j % 100 < 10 ? "0" : "") + std::to_string(j % 100);
    // One-decimal text of j/10. For example, j=25 gives "2.5" and j=70 gives "7.0".
    const std::string tenths = std::to_string(j / 10) + "." + std::to_string(j % 10);
    f.items[12].push_back({"a" + std::to_string(j), "1", hundredths, "-" + hundredths, tenths});
  }
  return f;
}

// Turf and dirt charts have 33 labels, 27 to 59. The hurdle charts have 20 labels, 40 to 59. Male
// charts read positions from 1 and female charts from 34. With 70 categories, every read position
// exists.
TEST(FactorViewer, AgeChartsReadTheirPositionsUnrounded) {
  const struct {
    Surface surface;
    bool female;
    const char* name;
    int rows, firstLabel, firstPosition;
  } cases[] = {
      {Surface::Turf, false, "MaleAgeChart", 33, 27, 1},        {Surface::Turf, true, "FemaleAgeChart", 33, 27, 34},
      {Surface::Dirt, false, "MaleAgeChart", 33, 27, 1},        {Surface::Dirt, true, "FemaleAgeChart", 33, 27, 34},
      {Surface::Jumps, false, "MaleAgeShogChart", 20, 40, 1}, {Surface::Jumps, true, "FemaleAgeShogChart", 20, 40, 34},
  };
  for (const auto& c : cases) {
    testing::TempDir app;
    const FactorViewerData v = Load(AgeFixture(c.surface, 70), app.path());
    const AgeChart& chart = c.female ? v.ageTab.female : v.ageTab.male;
    SCOPED_TRACE(v.name + " " + chart.name);
    EXPECT_EQ(chart.name, c.name);
    EXPECT_EQ(chart.series, (std::array<std::string, 3>{"上がり", "ペース", "走破"}));
    ASSERT_EQ(static_cast<int>(chart.labels.size()), c.rows);
    EXPECT_EQ(chart.labels.front(), std::to_string(c.firstLabel));
    EXPECT_EQ(chart.labels.back(), "59");
    for (int r = 1; r <= c.rows; ++r) {
      // Row r reads position firstPosition+r-1. For example, the first female row reads position
      // 34: agari 0.34, pace -0.34 and soha 3.4.
      const int j = c.firstPosition + r - 1;
      const size_t i = static_cast<size_t>(r - 1);
      // The hurdle set's three weights are its whole-run weights: the lines coincide.
      const bool hurdle = c.surface == Surface::Jumps;
      // Values are compared to the decimal numbers the texts spell, within EXPECT_DOUBLE_EQ's
      // tolerance. Hurdle charts carry soha in all three series.
      EXPECT_DOUBLE_EQ(chart.values[0][i], hurdle ? j / 10.0 : j / 100.0) << r;
      EXPECT_DOUBLE_EQ(chart.values[1][i], hurdle ? j / 10.0 : -j / 100.0) << r;
      EXPECT_DOUBLE_EQ(chart.values[2][i], j / 10.0) << r;
    }
    // Weights beyond the axis leave it at -2.5 to 2.5 in ten divisions.
    EXPECT_EQ(chart.axisMinimum, -2.5);
    EXPECT_EQ(chart.axisMaximum, 2.5);
    EXPECT_EQ(chart.majorDivisions, 10);
  }
}

TEST(FactorViewer, AgeChartPositionsBeyondItemTwelveAreZero) {
  testing::TempDir app;
  // Only 40 categories are listed, so the female chart, which needs positions 34 to 66, finds just
  // 34 to 40.
  FactorWeightFixture f = AgeFixture(Surface::Turf, 40);
  // The first category's agari is "0.7", and the second's soha is "-3", which lies below the axis.
  f.items[12][0].agari = "0.7";
  f.items[12][1].soha = "-3";
  const FactorViewerData v = Load(f, app.path());
  const AgeChart& male = v.ageTab.male;
  EXPECT_EQ(male.values[0][0], 0.7);  // the single's text, not 0.69999999
  // A value below the axis minimum is kept as it is.
  EXPECT_EQ(male.values[2][1], -3.0);
  const AgeChart& female = v.ageTab.female;
  ASSERT_EQ(female.labels.size(), 33u);
  EXPECT_DOUBLE_EQ(female.values[0][6], 0.40);  // position 40
  // Rows 7 to 32 are positions 41 to 66, which are not listed. All three series hold 0.0 there.
  for (size_t r = 7; r < 33; ++r)
    for (int s = 0; s < 3; ++s) EXPECT_EQ(female.values[static_cast<size_t>(s)][r], 0.0) << r;
  // The grid keeps all 40 categories.
  EXPECT_EQ(Page(v, 12).grid.rows(), 41);
}

// The text letter each page shows, F1..F30 ('-' none), from the page table.
const char* const kLetters[3] = {
    "ABCDEFGHIJKLMNFOFFFFF-FPKKFQRS",
    "ATCDEFGHIJKLMNFOFFFFF-FPKKFQRS",
    "AT-DEFGHIJ-L-N-OFFFF--F----QRS",
};

// Letter A is F1's letter on all three surfaces. The remaining texts are compared byte for byte
// against the letter's pages.
const char* const kTextA = "数値の単位は時速(Km/hr)です。所謂定数です。時速55Kmから58Km辺りの数字を示します。";
// Text B is the text of turf's F2.
const char* const kTextB =
    "縦軸の単位は時速(Km/hr)です。基本的な理解としては数値が大きいほど影響度が強いと考えて下さい。なお、X軸は馬番です。"
    "新潟直線1000ｍについてはトラックコードの代わりに馬番を使用しています。";
// Text T is the text of F2 on dirt and hurdle, the letter that replaces B in those rows.
const char* const kTextT =
    "縦軸の単位は時速(Km/hr)です。基本的な理解としては数値が大きいほど影響度が強いと考えて下さい。なお、"
    "中山ダート1200ｍが非常に特異なコースである事が分かると思います。";
// Text L belongs to F12 on every surface. It describes the chart labels as month ages, which is
// why the labels start at 27.
const char* const kTextL =
    "縦軸の単位は時速(Km/hr)です。基本的な理解としては数値が大きいほど影響度が強いと考えて下さい。なお、単位は月齢です。"
    "27は満2歳3ヶ月を意味します。43以上は3ヶ月を単位としています。";
// Text Q is the F28 text on every surface.
const char* const kTextQ =
    "縦軸の単位は時速(Km/hr)です。基本的な理解としては数値が大きいほど影響度が強いと考えて下さい。なお、X軸は出走頭数x"
    "ブリンカーです。頭数が多くなれば全体としては速度が速くなりますが、ペース速度と上がり速度は逆になります。";
// Text S is the F30 text on every surface.
const char* const kTextS =
    "縦軸の単位は時速(Km/hr)です。基本的な理解としては数値が大きいほど影響度が強いと考えて下さい。X軸は生まれた月です。";

TEST(FactorViewer, PagesShowTheirTextsByLetter) {
  const Surface surfaces[] = {Surface::Turf, Surface::Dirt, Surface::Jumps};
  for (int s = 0; s < 3; ++s) {
    testing::TempDir app;
    const FactorViewerData v = Load(OneEach(surfaces[s]), app.path());
    SCOPED_TRACE(v.name);
    // Exactly 30 pages, one per item, so kLetters can be indexed for every k.
    ASSERT_EQ(v.pages.size(), 30u);
    // Pages with one letter show one text; different letters differ.
    std::map<char, std::string> byLetter;
    for (int k = 1; k <= 30; ++k) {
      const ItemPage& p = Page(v, k);
      const char letter = kLetters[s][k - 1];
      // A page without a box counts as an empty text, so a '-' page must either have no box or an
      // empty one.
      const std::string text = p.box ? p.box->text : std::string();
      if (letter == '-') {
        EXPECT_EQ(text, "") << "F" << k;
        continue;
      }
      ASSERT_TRUE(p.box.has_value()) << "F" << k;
      // emplace keeps the first text, so the comparison on the next line checks later pages
      // against it.
      auto [it, added] = byLetter.emplace(letter, text);
      EXPECT_EQ(it->second, text) << "F" << k;
    }
    // If there are as many distinct texts as letters, then no two letters share a text.
    std::set<std::string> distinct;
    for (const auto& [letter, text] : byLetter) distinct.insert(text);
    EXPECT_EQ(distinct.size(), byLetter.size());
    EXPECT_EQ(byLetter['A'], kTextA);
    EXPECT_EQ(byLetter['L'], kTextL);
    EXPECT_EQ(byLetter['Q'], kTextQ);
    EXPECT_EQ(byLetter['S'], kTextS);
    // Surface index 0 is turf.
    EXPECT_EQ(Page(v, 2).box->text, s == 0 ? kTextB : kTextT);
  }
}

TEST(FactorViewer, BoxesByName) {
  const struct {
    Surface surface;
    int page;
    const char* box;  // "" for no box
    bool singleLine;
  } cases[] = {
      {Surface::Turf, 1, "Text11", true},   {Surface::Turf, 2, "Text5", false},   {Surface::Turf, 6, "Text1", true},
      {Surface::Dirt, 6, "Text1", false},   {Surface::Turf, 28, "Text25", false}, {Surface::Dirt, 28, "Text27", false},
      {Surface::Turf, 30, "Text27", false}, {Surface::Dirt, 30, "Text25", false}, {Surface::Turf, 12, "Text6", false},
      {Surface::Jumps, 12, "Text16", true}, {Surface::Jumps, 15, "", false},     {Surface::Jumps, 21, "", false},
      {Surface::Jumps, 27, "", false},      {Surface::Jumps, 22, "Text24", true}, {Surface::Jumps, 24, "Text5", false},
      {Surface::Dirt, 17, "Text21", true},  {Surface::Turf, 17, "Text21", false}, {Surface::Turf, 22, "Text23", false},
  };
  for (const auto& c : cases) {
    testing::TempDir app;
    const FactorViewerData v = Load(OneEach(c.surface), app.path());
    const ItemPage& p = Page(v, c.page);
    SCOPED_TRACE(v.name + " F" + std::to_string(c.page));
    // An empty box name in the table stands for a page without a box.
    if (*c.box == '\0') {
      EXPECT_FALSE(p.box.has_value());
      continue;
    }
    ASSERT_TRUE(p.box.has_value());
    EXPECT_EQ(p.box->name, c.box);
    EXPECT_EQ(p.box->singleLine, c.singleLine);
    // Only hurdle's F12 puts its box inside the age tab's inner grid page. Every other box sits on
    // the item page.
    EXPECT_EQ(p.boxOnInnerPage, c.surface == Surface::Jumps && c.page == 12);
  }
}

TEST(FactorViewer, CaptionsKeepTheirExactCharacters) {
  const struct {
    Surface surface;
    int page;  // 0: the window caption; 31: the grid's inner page
    const char* caption;
  } cases[] = {
      {Surface::Turf, 0, "芝予想因子 Ver.2020.7.21  201901-202503"},
      {Surface::Dirt, 0, "ダート予想因子\u3000Ver.2020.7.21 201901-202503"},
      {Surface::Jumps, 0, "障害予想因子\u3000Ver.2020.7.21 201901-202503"},
      {Surface::Turf, 4, "F4 負担重量"},
      {Surface::Jumps, 4, "F4\u3000負担重量"},
      {Surface::Turf, 10, "F10 負担重量\uFF05"},
      {Surface::Dirt, 10, "F10 負担重量%"},
      {Surface::Jumps, 10, "F10 負担重量\uFF05"},
      {Surface::Turf, 12, "F12 馬齢（月齢）"},
      {Surface::Dirt, 12, "F12 馬齢(月齢）"},
      {Surface::Turf, 23, "F23 父馬(種牡馬・距離）"},
      {Surface::Turf, 24, "F24\u3000馬番土日"},
      {Surface::Dirt, 17, "F17\u3000調教師アーニング"},
      {Surface::Dirt, 24, "F24\u3000馬番土日"},
      {Surface::Jumps, 6, "F6\u3000馬競走記号"},
      {Surface::Jumps, 7, "F7\u3000騎手複勝率"},
      {Surface::Jumps, 20, "F20\u3000種牡馬アーニング"},
      {Surface::Jumps, 23, "F23\u3000種牡馬複勝率"},
      {Surface::Jumps, 24, "F24 馬番"},
      {Surface::Jumps, 28, "F28\u3000登録頭数"},
      {Surface::Jumps, 29, "F29 前走Fタイム比"},
      {Surface::Turf, 31, "馬齢（月齢）数値"},
      {Surface::Jumps, 31, "F12\u3000馬齢（月齢）数値"},
  };
  for (const auto& c : cases) {
    testing::TempDir app;
    const FactorViewerData v = Load(OneEach(c.surface), app.path());
    // Page 0 selects the window caption, and page 31 selects the third caption of the inner age
    // tab. Any other value selects an item page's caption.
    const std::string got = c.page == 0 ? v.caption : c.page == 31 ? v.ageTab.captions[2] : Page(v, c.page).caption;
    EXPECT_EQ(got, c.caption) << v.name << " " << c.page;
  }
  // Every caption names its item: "Fk" and one blank or U+3000.
  testing::TempDir app;
  const FactorViewerData v = Load(OneEach(Surface::Jumps), app.path());
  // Hurdle captions must start with exactly "Fk". The character after the prefix must be a blank,
  // so "F1" does not pass for F12's caption.
  for (int k = 1; k <= 30; ++k) {
    const std::string& caption = Page(v, k).caption;
    const std::string prefix = "F" + std::to_string(k);
    EXPECT_EQ(caption.substr(0, prefix.size()), prefix);
    // The ideographic space U+3000 takes three bytes in UTF-8, so three bytes are compared.
    EXPECT_TRUE(caption.compare(prefix.size(), 1, " ") == 0 || caption.compare(prefix.size(), 3, "\u3000") == 0)
        << caption;
  }
}

TEST(FactorViewer, WindowLayoutLegendAndStartPages) {
  const struct {
    Surface surface;
    const char* name;
    const char* legendName;
    const char* ageTab;
    int width, height, startPage, startInner, legendRows;
  } cases[] = {
      {Surface::Turf, "FactorTURFZP", "TurfBonreiFG", "SSTab3", 14340, 12510, 11, 0, 1},
      {Surface::Dirt, "FactorDIRTZP", "DirtBonreiFG", "SSTab3", 14115, 12330, 1, 2, 1},
      {Surface::Jumps, "FactorHURDZP", "shogBonreiFG", "SSTab5", 14115, 12330, 1, 2, 2},
  };
  for (const auto& c : cases) {
    testing::TempDir app;
    const FactorViewerData v = Load(OneEach(c.surface), app.path());
    SCOPED_TRACE(c.name);
    EXPECT_EQ(v.name, c.name);
    EXPECT_EQ(v.legendName, c.legendName);
    EXPECT_EQ(v.ageTab.name, c.ageTab);
    EXPECT_EQ(v.clientWidth, c.width);
    EXPECT_EQ(v.clientHeight, c.height);
    // Start pages are 0-based tab indexes. Turf's 11 is F12 and the others' 1 is F2. The inner
    // page is 0 for the male chart or 2 for the grid.
    EXPECT_EQ(v.startPage, c.startPage);
    EXPECT_EQ(v.startInnerPage, c.startInner);
    EXPECT_EQ(v.ageTab.captions[0], "牡馬");
    EXPECT_EQ(v.ageTab.captions[1], "牝馬");
    const GridModel& l = v.legend;
    ASSERT_EQ(l.rows(), c.legendRows);
    ASSERT_EQ(l.columns(), 4);
    // A one-row legend has no fixed row or column. The two-row hurdle legend fixes one of each.
    EXPECT_EQ(l.fixedRows(), c.legendRows - 1);
    EXPECT_EQ(l.fixedColumns(), c.legendRows - 1);
    EXPECT_EQ(l.Back(0, 0), (Rgb{255, 0, 0}));
    EXPECT_EQ(l.Back(0, 1), (Rgb{0, 255, 0}));
    EXPECT_EQ(l.Back(0, 2), (Rgb{0, 0, 255}));
    // The fourth column carries text only and has no background colour.
    EXPECT_EQ(l.Back(0, 3), std::nullopt);
    // The legend is the charts' key: agari red, pace green, soha blue.
    for (const AgeChart* chart : {&v.ageTab.male, &v.ageTab.female}) {
      EXPECT_EQ(chart->series[0], "上がり");
      EXPECT_EQ(chart->colours[0], (Rgb{255, 0, 0}));
      EXPECT_EQ(chart->colours[1], (Rgb{0, 255, 0}));
      EXPECT_EQ(chart->colours[2], (Rgb{0, 0, 255}));
    }
    if (c.surface == Surface::Jumps) {
      // All three hurdle headings are the same soha heading, because every hurdle series is soha.
      // The second legend row is blank.
      for (int col = 0; col < 3; ++col) EXPECT_EQ(l.Text(0, col), "走破（１F平均）影響速度");
      EXPECT_EQ(l.Text(0, 3), "単位はKm/hr(時速)、3つにしているのは計算精度チェックの為");
      for (int col = 0; col < 4; ++col) EXPECT_EQ(l.Text(1, col), "");
      // Widths are in twips, 15 to a pixel, so 6000 twips give at least 400 pixels in the window.
      EXPECT_EQ(l.ColumnWidth(3), 6000);
    } else {
      EXPECT_EQ(l.Text(0, 0), "上がり(ゴール前3F）影響速度");
      EXPECT_EQ(l.Text(0, 1), "ペース(スタートから3F地点）影響速度");
      EXPECT_EQ(l.Text(0, 2), "走破(スタートからゴール）影響速度");
      EXPECT_EQ(l.Text(0, 3), "縦軸の単位はKm/hr(時速)");
      EXPECT_EQ(l.ColumnWidth(1), 3000);
    }
  }
}

TEST(FactorViewer, GridNamesAreTheirOwn) {
  const struct {
    Surface surface;
    int item;
    const char* name;
  } cases[] = {
      {Surface::Dirt, 2, "KijunSpeedDFG"},       {Surface::Jumps, 2, "KijunSpeedHFG"},
      {Surface::Turf, 23, "FFatherTurfFG"},      {Surface::Dirt, 10, "FutanjuuryorituDirtFG"},
      {Surface::Turf, 10, "FutanJuuryorituTurfFG"}, {Surface::Turf, 20, "FatherTurfFG"},
      {Surface::Jumps, 12, "BareiHurdFG"},       {Surface::Jumps, 30, "BanusiArningHurdFG"},
  };
  for (const auto& c : cases) {
    testing::TempDir app;
    // Each name is loaded in its own folder, so grids of the same item on different surfaces do
    // not share names.
    EXPECT_EQ(Page(Load(OneEach(c.surface), app.path()), c.item).gridName, c.name);
  }
}

TEST(FactorViewer, CodeTableIsTheWindowsOwnAndNeverStopsIt) {
  testing::TempDir app;
  FactorWeightFixture f = OneEach(Surface::Turf);
  // No code table: an empty table, the window loads.
  FactorViewerData v = Load(f, app.path());
  // Without jracode/codetable.csv, the table is empty and every lookup gives nullopt.
  EXPECT_EQ(LookupCode(v.codeTable, "2202", "1", 2), std::nullopt);
  fs::create_directories(app.path() / "jracode");
  // Two rows share the key 2202,1. The last row has no line end and only three fields.
  std::ofstream(app.path() / "jracode" / "codetable.csv", std::ios::binary)
      << "2202,1,A,B,C,D,E,F\r\n2202,1,x,y,z,w,v,u\r\n2202,2,short";
  // A second load reads the new file, so the table is not kept from the first load.
  v = Load(f, app.path());
  // Field index 2 of the later duplicate row wins: "x" and not "A". The last line is read even
  // without a line end.
  EXPECT_EQ(LookupCode(v.codeTable, "2202", "1", 2), std::optional<std::string>("x"));
  EXPECT_EQ(LookupCode(v.codeTable, "2202", "2", 2), std::optional<std::string>("short"));
  EXPECT_EQ(LookupCode(v.codeTable, "2202", "9", 2), std::nullopt);
}

TEST(FactorViewer, UnreadableSetsGiveOneMessageNamingTheFile) {
  const struct {
    const char* what;
    Surface surface;
    void (*spoil)(FactorWeightFixture&, const fs::path&);
    const char* file;
  } cases[] = {
      {"missing hurdle whole-run file", Surface::Jumps,
       [](FactorWeightFixture& f, const fs::path& app) {
         // The set is written whole, and then only the hurdle soha weight file is removed.
         f.Write(app);
         fs::remove(app / "OPTION1N" / "QA1ShogSohaWeightData201901N2025.dat");
       },
       "OPTION1N/QA1ShogSohaWeightData201901N2025.dat"},
      {"short count file", Surface::Turf,
       [](FactorWeightFixture& f, const fs::path& app) {
         f.Write(app);
         // Overwrites the count file with a single three-field line.
         std::ofstream(app / "OPTION1N" / "SibaItemCategoryCount201901N2025.dat", std::ios::binary) << "1,1,1\r\n";
       },
       "OPTION1N/SibaItemCategoryCount201901N2025.dat"},
      {"total of 6001", Surface::Dirt,
       [](FactorWeightFixture& f, const fs::path& app) {
         // All 30 totals are set to 1, and then the fifth is raised to 6001, one more than the
         // 6000 accepted in the rows test.
         f.totals.assign(30, "1");
         f.totals[4] = "6001";
         f.Write(app);
       },
       "OPTION1N/QA1DirtTotalData201901N2025.dat"},
      {"weight abc", Surface::Turf,
       [](FactorWeightFixture& f, const fs::path& app) {
         // A non-numeric pace in one category must make the message name the pace weight file.
         f.items[9][0].pace = "abc";
         f.Write(app);
       },
       "OPTION1N/QA1SibaPaceWeightData201901N2025.dat"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir app;
    FactorWeightFixture f = OneEach(c.surface);
    c.spoil(f, app.path());
    // This overload takes no folder, so the folder is set through AppFolder.
    AppFolder::Set(app.path());
    testing::RecordingReporter reporter;
    EXPECT_FALSE(LoadFactorWeightViewer(c.surface, reporter).has_value());
    // Exactly one message, whatever the failure.
    ASSERT_EQ(reporter.Messages().size(), 1u);
    const std::string message = reporter.Messages()[0];
    EXPECT_NE(message.find(c.file), std::string::npos) << message;
    // rfind with position 0 is true only at the start, so the message must begin with the viewer's
    // name.
    EXPECT_EQ(message.rfind(FactorViewerName(c.surface), 0), 0u) << message;
    EXPECT_EQ(reporter.calls.size(), 1u);
  }
}

// The sample's sets: every grid holds the item's categories and a header,
// and item 12 stands in the order the charts read.
TEST(FactorViewer, SampleSetsFillEveryGridAndChart) {
  testing::TempDir app;
  // Sample sets are written into the OPTION1N folder.
  sample::WriteSampleFactorWeights(app.path() / "OPTION1N", 7);
  for (Surface s : {Surface::Turf, Surface::Dirt, Surface::Jumps}) {
    std::vector<FactorWeightError> errors;
    auto v = LoadFactorWeightViewer(s, app.path(), errors);
    ASSERT_TRUE(v.has_value());
    // A separate error list, so errors from the viewer load are not mixed in.
    std::vector<FactorWeightError> none;
    const auto set = LoadFactorWeightSet(s, app.path(), none);
    ASSERT_TRUE(set.has_value());
    int rows = 0, expected = 0;
    for (const ItemPage& p : v->pages) {
      rows += p.grid.rows();
      // Each page has one row per category of the item's total, plus the header.
      expected += set->Total(p.item) + 1;
    }
    EXPECT_EQ(rows, expected);
    const bool hurdle = s == Surface::Jumps;
    // Male ages from position 1, female ages from position 34.
    for (int r = 1; r <= (hurdle ? 20 : 33); ++r) {
      // Ages start at 27 for turf and dirt and at 40 for hurdle. For example, turf r=1 gives "127"
      // at position 1 and "227" at position 34.
      const std::string age = std::to_string((hurdle ? 39 : 26) + r);
      EXPECT_EQ(set->Code(12, r), "1" + age);
      EXPECT_EQ(set->Code(12, 33 + r), "2" + age);
    }
    // "240" is listed for the female chart, but no run gives it.
    EXPECT_EQ(set->Count(12, hurdle ? 34 : 47), 0);
    EXPECT_EQ(set->Code(12, hurdle ? 34 : 47), "240");
  }
}

}  // namespace
}  // namespace konshu
