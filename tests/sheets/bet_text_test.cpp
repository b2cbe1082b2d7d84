/*
 * Table tests for the bet-text formatters, which turn fixed-width digit fields into printed text.
 * Each two-digit number is right-aligned with a leading blank in place of a zero, and the numbers
 * are joined by "-" or, for ordered bets, by the CP932 arrow. A field made only of blanks gives
 * the empty text, and any other part that is not two digits throws BetTextError. Every formatter
 * shares the Formatter signature, so one loop checks them all.
 */
#include "sheets/bet_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace konshu {
namespace {

using Formatter = std::function<std::string(std::string_view)>;

// One formatter call with its input and the exact bytes it must return; name is added to the
// failure message.
struct Case {
  const char* name;
  Formatter format;
  std::string input;
  std::string expected;  // "→" written as its CP932 bytes
};

// The arrow kept as its encoded bytes, so expected texts are built in the same encoding the
// formatters return.
const std::string A = std::string(kArrowCp932);

TEST(BetText, FormatsFieldsAsPrinted) {
  // "trio blank-padded parts" shows that a blank may stand in for a leading zero. "trio bet longer
  // label" shows that FormatTrioBet reads only the first six characters.
  const Case cases[] = {
      {"trio 3 7 12", FormatTrio, "030712", " 3- 7-12"},
      {"trio 10 11 12", FormatTrio, "101112", "10-11-12"},
      {"trio 3 7 9", FormatTrio, "030709", " 3- 7- 9"},
      {"trio zeros", FormatTrio, "000000", " 0- 0- 0"},
      {"trio blank", FormatTrio, "      ", ""},
      {"trio blank-padded parts", FormatTrio, " 37 12", " 3- 7-12"},
      {"trio ordered", FormatTrioOrdered, "120307", "12" + A + " 3" + A + " 7"},
      {"pair 3 12", FormatPair, "0312", " 3-12"},
      {"pair zeros", FormatPair, "0000", " 0- 0"},
      {"pair ordered", FormatPairOrdered, "1203", "12" + A + " 3"},
      {"pair ordered blank", FormatPairOrdered, "    ", ""},
      {"horse 5", FormatHorseNo, "05", " 5"},
      {"horse 16", FormatHorseNo, "16", "16"},
      {"horse zeros", FormatHorseNo, "00", " 0"},
      {"horse blank", FormatHorseNo, "  ", ""},
      {"horse 5 blank after", FormatHorseNo, "5 ", " 5"},
      {"payout 980", FormatPayout, "000000980", "980"},
      {"payout 12340", FormatPayout, "000012340", "12340"},
      {"payout zeros", FormatPayout, "000000000", "0"},
      {"payout blank", FormatPayout, "         ", ""},
      {"frames 3 6", FormatFramePair, "36", "3-6"},
      {"frames 1 8", FormatFramePair, "18", "1-8"},
      {"frames zeros", FormatFramePair, "00", "0-0"},
      {"frames blank", FormatFramePair, "  ", ""},
      {"trio bet", FormatTrioBet, "120507", "12- 5- 7"},
      {"trio bet longer label", FormatTrioBet, "120507xx", "12- 5- 7"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.format(c.input), c.expected) << c.name;
  }
  // The arrow is one character of the text and two bytes in the files.
  EXPECT_EQ(FormatTrioOrdered("030712").size(), 10u);
}

// Order n of label a b c follows the sequence abc, acb, bac, bca, cab, cba. With 12 05 07, order 3
// is " 5→12→ 7".
TEST(BetText, SixTrifectaOrdersOfOneLabel) {
  const std::string expected[] = {
      "12" + A + " 5" + A + " 7", "12" + A + " 7" + A + " 5", " 5" + A + "12" + A + " 7",
      " 5" + A + " 7" + A + "12", " 7" + A + "12" + A + " 5", " 7" + A + " 5" + A + "12"};
  for (int order = 1; order <= 6; ++order) {
    EXPECT_EQ(FormatTrioOrder("120507", order), expected[order - 1]) << order;
  }
  // The numbered single-order functions must agree with FormatTrioOrder for orders 1 and 6.
  EXPECT_EQ(FormatTrioOrder1("120507"), expected[0]);
  EXPECT_EQ(FormatTrioOrder6("120507"), expected[5]);
  EXPECT_EQ(FormatTrioOrder("000102", 1), " 0" + A + " 1" + A + " 2");
}

// A field that is wholly blank formats to "", but a partly blank field, a wrong length, a
// non-digit or the empty string must throw.
TEST(BetText, PartsThatAreNotNumbersFail) {
  const std::pair<Formatter, std::string> failing[] = {
      {FormatPair, "03  "},      // second number blank
      {FormatTrio, "0312"},      // a pair label given to a trio operation
      {FormatTrio, ""},          // the empty text is not blank
      {FormatPair, "03x2"},      // not digits
      {FormatHorseNo, "5"},      // shorter than the field
      {FormatPayout, "00000098A"},
      {FormatFramePair, "3 "},
      {FormatTrioBet, ""},       // an empty entry never yields blanks
      {FormatTrioBet, "0102"},
  };
  for (const auto& [format, input] : failing) {
    EXPECT_THROW(format(input), BetTextError) << "'" << input << "'";
  }
  EXPECT_THROW(FormatTrioOrder("", 3), BetTextError);
  // Orders outside 1 to 6 are rejected as well as bad labels.
  EXPECT_THROW(FormatTrioOrder("010203", 7), BetTextError);
}

}  // namespace
}  // namespace konshu
