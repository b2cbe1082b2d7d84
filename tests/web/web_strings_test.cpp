/*
 * Tests the pure computations behind the web pages, with no files written. ComputeWebPageStrings
 * takes a 16-character race id with the exacta bets and trio lines and gives date parts, the race
 * number, link classes and split bet numbers. ComputeWebHorseCells gives one runner's frame, rank
 * and age cells. ComputeWebRaceValues looks the racecourse up in a code table and refuses
 * malformed ids. The text helpers escape markup and lower ASCII in CP932 text, and J turns UTF-8
 * expectations into CP932.
 */
#include "web/web_strings.h"

#include <gtest/gtest.h>

#include "web/web_fixture.h"

namespace konshu {
namespace {

using testing::J;

TEST(WebPageStrings, DateRaceAndMeetingDay) {
  // An id is year, month, day, racecourse, meeting, day of meeting and race number; the expected
  // month, day, race number and meeting day drop their leading zero.
  struct Case {
    const char* raceId;
    const char* month;
    const char* day;
    const char* weekday;  // UTF-8
    const char* raceNo;
    const char* nichiji;
  };
  // The weekdays cover all seven; for example 2025112309050710 is 23 November 2025, a Sunday, race
  // 10 on meeting day 7.
  const Case cases[] = {
      {"2024010606050801", "1", "6", "土", "1", "8"},      // Saturday
      {"2025112309050710", "11", "23", "日", "10", "7"},  // Sunday
      {"2024122209051211", "12", "22", "日", "11", "12"},  // Sunday
      {"2024010806010212", "1", "8", "月", "12", "2"},     // Monday
      {"2024010906010201", "1", "9", "火", "1", "2"},      // Tuesday
      {"2024011006010201", "1", "10", "水", "1", "2"},     // Wednesday
      {"2024011106010201", "1", "11", "木", "1", "2"},     // Thursday
      {"2024011206010201", "1", "12", "金", "1", "2"},     // Friday
  };
  for (const Case& c : cases) {
    const WebPageStrings s = ComputeWebPageStrings(c.raceId, {}, {});
    EXPECT_EQ(s.WebMonth, c.month) << c.raceId;
    EXPECT_EQ(s.WebDay, c.day) << c.raceId;
    EXPECT_EQ(s.WebWeekday, J(c.weekday)) << c.raceId;
    EXPECT_EQ(s.WebRaceNo, c.raceNo) << c.raceId;
    EXPECT_EQ(s.WebNichiji, c.nichiji) << c.raceId;
  }
}

TEST(WebPageStrings, OnlyTheRacesOwnLinkIsGreen) {
  // Slot k of WebRaceLinkClass belongs to race k and slot 0 is unused; race 10 checks that a
  // two-digit number marks slot 10 and not slot 1.
  for (const auto& [id, green] : {std::pair{"2024010606050801", 1}, std::pair{"2024010606050810", 10}}) {
    const WebPageStrings s = ComputeWebPageStrings(id, {}, {});
    for (int k = 1; k <= 12; ++k)
      EXPECT_EQ(s.WebRaceLinkClass[static_cast<size_t>(k)], k == green ? "bgnabygreen" : "bgnabyblue") << id << k;
  }
  // A race number that is no number marks no link.
  const WebPageStrings none = ComputeWebPageStrings("20240106060508", {}, {});
  // The 14-character id has no race-number digits, so every slot stays blue.
  for (int k = 1; k <= 12; ++k) EXPECT_EQ(none.WebRaceLinkClass[static_cast<size_t>(k)], "bgnabyblue");
  EXPECT_EQ(none.WebRaceNo, "");
}

TEST(WebPageStrings, PairsAndTrios) {
  // A valid entry is four digits split in two; bad! and 012 give empty numbers, and slot 6, with
  // no entry at all, is empty too.
  const std::vector<std::string> pairs = {"", "0312", "1103", "0102", "bad!", "012"};  // five entries, two malformed
  // Entries are six digits split in three; blank, empty, four-character and non-digit entries give
  // empty numbers, and 181716 gives 18, 17 and 16.
  const std::array<std::string, 8> trios = {"", "011207", "      ", "", "0102", "01x207", "030105", "181716"};
  const WebPageStrings s = ComputeWebPageStrings("2024010606050801", pairs, trios);
  const std::array<std::array<const char*, 2>, 7> pairNos = {{{"", ""}, {"3", "12"}, {"11", "3"}, {"1", "2"}, {"", ""},
                                                              {"", ""}, {"", ""}}};
  for (size_t p = 1; p <= 6; ++p)
    for (size_t i = 1; i <= 2; ++i) EXPECT_EQ(s.WebPairNos[p][i], pairNos[p][i - 1]) << p << i;
  const std::array<std::array<const char*, 3>, 8> trioNos = {
      {{"", "", ""}, {"1", "12", "7"}, {"", "", ""}, {"", "", ""}, {"", "", ""}, {"", "", ""}, {"3", "1", "5"},
       {"18", "17", "16"}}};
  for (size_t t = 1; t <= 7; ++t)
    for (size_t i = 1; i <= 3; ++i) EXPECT_EQ(s.WebTrioNos[t][i], trioNos[t][i - 1]) << t << i;
}

TEST(WebPageStrings, HorseCells) {
  struct Case {
    const char* frame;
    const char* rank;
    const char* age;
    const char* text;
    const char* cls;
    bool white;
    const char* rankText;
    const char* ageText;
  };
  // Frames 1 to 8 each have a class, and 2, 3, 4 and 6 also get the white font tag; 9, 0 and < get
  // no class, < is escaped, and the space in "3 " is dropped. Rank and age lose leading blanks and
  // zeros.
  const Case cases[] = {
      {"1", " 3", "04", "1", "bgwhite", false, "3", "4"},    {"2", "12", "10", "2", "bgblack2", true, "12", "10"},
      {"3 ", " 1", "03", "3", "bgred", true, "1", "3"},      {"4", " 1", "03", "4", "bgblue", true, "1", "3"},
      {"5", " 1", "03", "5", "bgyellow", false, "1", "3"},  {"6", " 1", "03", "6", "bggreen", true, "1", "3"},
      {"7", " 1", "03", "7", "bgorange", false, "1", "3"},  {"8", " 1", "03", "8", "bgpink", false, "1", "3"},
      {"9", " 1", "03", "9", "", false, "1", "3"},           {"0", " 1", "03", "0", "", false, "1", "3"},
      {"<", " 1", "03", "&lt;", "", false, "1", "3"},
  };
  for (const Case& c : cases) {
    const WebHorseCells cells = ComputeWebHorseCells(c.frame, c.rank, c.age);
    EXPECT_EQ(cells.frameText, c.text) << c.frame;
    EXPECT_EQ(cells.frameClass, c.cls) << c.frame;
    EXPECT_EQ(cells.frameFontTag, c.white ? "<font color=\"#ffffff\">" : "") << c.frame;
    EXPECT_EQ(cells.rankText, c.rankText) << c.frame;
    EXPECT_EQ(cells.ageText, c.ageText) << c.frame;
  }
}

TEST(WebRaceValues, CourseFromTheCodeTable) {
  CodeTable table;
  table.rows[0] = {"2001", "06", "", "", J("中山"), "", "OLD", ""};
  table.rows[1] = {"2001", "06", "", "", J("中山"), "", "NAKAYAMA", ""};  // the last match wins
  table.rows[2] = {"2001", "07", "", "", J("中京"), "", J("ＡB/C"), ""};  // double-byte letters stay, '/' goes
  // Course 06 matches two rows and the later romaji, lowered, gives nakayama; meeting 05 gives the
  // single digit 5.
  const WebRaceValues v = ComputeWebRaceValues("2024010606050805", table);
  EXPECT_EQ(v.year, "2024");
  EXPECT_EQ(v.raceDate, "20240106");
  EXPECT_EQ(v.racecourseName, J("中山"));
  EXPECT_EQ(v.courseWord, "nakayama");
  EXPECT_EQ(v.courseFilePart, "nakayama");
  EXPECT_EQ(v.meetingDigit, "5");
  const WebRaceValues other = ComputeWebRaceValues("2024010607050805", table);
  // courseFilePart is compared with UTF-8 text, while courseWord is compared with the CP932 bytes
  // of the same word.
  EXPECT_EQ(other.courseFilePart, "Ａbc");
  EXPECT_EQ(other.courseWord, J("Ａbc"));  // the links name the file that is written
  const WebRaceValues missing = ComputeWebRaceValues("2024010608050805", table);
  EXPECT_EQ(missing.racecourseName, "");
  EXPECT_EQ(missing.courseFilePart, "08");  // the racecourse code keeps the courses' files apart
  EXPECT_EQ(missing.courseWord, "08");
  // Ids of the wrong length, or with a slash or a letter among the digits, end in runtime_error.
  for (const char* bad : {"", "202401060605080", "20240106060508055", "2024010606/50805", "2024O10606050805"})
    EXPECT_THROW(ComputeWebRaceValues(bad, table), std::runtime_error) << bad;
}

TEST(WebText, EscapesMarkupCharacters) {
  // The single quote stays as it is, while the other four characters are escaped.
  EXPECT_EQ(HtmlEscape("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c'");
  EXPECT_EQ(HtmlEscape(J("ソ表")), J("ソ表"));  // trail bytes 0x5C stay
  EXPECT_EQ(LowerAsciiCp932(J("ソABC")), J("ソabc"));
  // The second byte of "ア" (83 41) is the letter A: it stays.
  EXPECT_EQ(LowerAsciiCp932("\x83\x41" "A"), "\x83\x41" "a");
}

}  // namespace
}  // namespace konshu
