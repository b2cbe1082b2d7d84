#pragma once
// Texts of horse numbers, pairs, trios, frame pairs and payouts as the sheets,
// hit records and web pages print them, from the fixed-width fields of the
// payout record and the bet labels of the ranked lists.
//
// A field made only of blanks over the operation's whole width gives the
// empty text. Any other field is converted part by part; a part that does
// not read as a whole number (partly blank, cut short, other characters)
// throws BetTextError, which the writer that asked sees.
//
// Texts are CP932 bytes: the arrow "→" is the two bytes 81 A8.
#include <stdexcept>
#include <string>
#include <string_view>

namespace konshu {

struct BetTextError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

inline constexpr std::string_view kArrowCp932 = "\x81\xA8";

// The value of a horse-number part right-aligned in two characters: a blank
// and one digit below 10, the last two digits otherwise ("05" -> " 5").
std::string HorseNumberText(std::string_view part);

std::string FormatTrio(std::string_view field);         // "030712" -> " 3- 7-12"
std::string FormatTrioOrdered(std::string_view field);  // "120307" -> "12→ 3→ 7"
std::string FormatPair(std::string_view field);         // "0312"   -> " 3-12"
std::string FormatPairOrdered(std::string_view field);  // "1203"   -> "12→ 3"
std::string FormatHorseNo(std::string_view field);      // "05"     -> " 5"
std::string FormatPayout(std::string_view field);       // "000000980" -> "980"
std::string FormatFramePair(std::string_view field);    // "36"     -> "3-6"

// A trio label A B C (predicted order) in one of its six trifecta orders,
// order 1 A→B→C, 2 A→C→B, 3 B→A→C, 4 B→C→A, 5 C→A→B, 6 C→B→A. Only the
// first six characters are read; an empty or short label throws.
std::string FormatTrioOrder(std::string_view label, int order);
inline std::string FormatTrioOrder1(std::string_view label) { return FormatTrioOrder(label, 1); }
inline std::string FormatTrioOrder2(std::string_view label) { return FormatTrioOrder(label, 2); }
inline std::string FormatTrioOrder3(std::string_view label) { return FormatTrioOrder(label, 3); }
inline std::string FormatTrioOrder4(std::string_view label) { return FormatTrioOrder(label, 4); }
inline std::string FormatTrioOrder5(std::string_view label) { return FormatTrioOrder(label, 5); }
inline std::string FormatTrioOrder6(std::string_view label) { return FormatTrioOrder(label, 6); }
// The trio in predicted order joined by hyphens ("120507" -> "12- 5- 7").
std::string FormatTrioBet(std::string_view label);

}  // namespace konshu
