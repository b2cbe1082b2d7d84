/*
 * Converts the fixed-width digit fields of payout records and bet labels into printed texts. Part
 * cuts a slice after checking the length, PartValue reads one slice as a whole number, and
 * HorseNumberText right-aligns it. Joined splits a field into two-character parts and links them
 * with a hyphen or the CP932 arrow. Each public format first returns the empty text when the field
 * is blank over exactly its width, and any other bad part throws BetTextError.
 */
#include "sheets/bet_text.h"

#include <cstdint>

#include "prediction/bet_groups.h"

namespace konshu {
namespace {

bool IsBlankOver(std::string_view field, size_t width) {
  // The size must equal the width: a longer all-blank field goes on to parsing and throws as a
  // blank part.
  return field.size() == width && field.find_first_not_of(' ') == std::string_view::npos;
}

// The whole number a part holds; blanks before and after the digits do not
// count. Anything else, or no digit at all, is a failure.
int64_t PartValue(std::string_view part) {
  size_t b = part.find_first_not_of(' ');
  if (b == std::string_view::npos) throw BetTextError("blank number part");
  size_t e = part.find_last_not_of(' ');
  std::string_view digits = part.substr(b, e - b + 1);
  int64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') throw BetTextError("not a number: " + std::string(part));
    value = value * 10 + (c - '0');
    // The check runs after each digit, so a long digit run is stopped before the int64 can
    // overflow.
    if (value > 2147483647) throw BetTextError("number too large: " + std::string(part));
  }
  return value;
}

std::string_view Part(std::string_view field, size_t pos, size_t width) {
  if (field.size() < pos + width) throw BetTextError("field too short: " + std::string(field));
  return field.substr(pos, width);
}

std::string RightAligned(int64_t value) {
  std::string s = " " + std::to_string(value);
  // A leading blank pads single digits: 5 gives " 5", and 123 gives " 123", cut to "23".
  return s.substr(s.size() - 2);
}

std::string Joined(std::string_view field, int parts, std::string_view mark) {
  // Two characters per horse: a pair reads 4 and a trio 6.
  const size_t width = static_cast<size_t>(parts) * 2;
  if (IsBlankOver(field, width)) return "";
  std::string out;
  for (int i = 0; i < parts; ++i) {
    if (i) out += mark;
    out += HorseNumberText(Part(field, static_cast<size_t>(i) * 2, 2));
  }
  return out;
}

}  // namespace

std::string HorseNumberText(std::string_view part) { return RightAligned(PartValue(part)); }

std::string FormatTrio(std::string_view field) { return Joined(field, 3, "-"); }
std::string FormatTrioOrdered(std::string_view field) { return Joined(field, 3, kArrowCp932); }
std::string FormatPair(std::string_view field) { return Joined(field, 2, "-"); }
std::string FormatPairOrdered(std::string_view field) { return Joined(field, 2, kArrowCp932); }

std::string FormatHorseNo(std::string_view field) {
  if (IsBlankOver(field, 2)) return "";
  return HorseNumberText(Part(field, 0, 2));
}

std::string FormatPayout(std::string_view field) {
  if (IsBlankOver(field, 9)) return "";
  // Nine digits; going through the number drops the leading zeros, so "000000980" gives "980".
  return std::to_string(PartValue(Part(field, 0, 9)));
}

std::string FormatFramePair(std::string_view field) {
  if (IsBlankOver(field, 2)) return "";
  // Frame numbers are one character each.
  return std::to_string(PartValue(Part(field, 0, 1))) + "-" +
         std::to_string(PartValue(Part(field, 1, 1)));
}

std::string FormatTrioOrder(std::string_view label, int order) {
  if (order < 1 || order > 6) throw BetTextError("no trifecta order " + std::to_string(order));
  std::string out;
  for (int i = 0; i < 3; ++i) {
    if (i) out += kArrowCp932;
    // The chosen order's take entry says which of the label's three two-character parts goes i-th,
    // and times 2 gives its offset.
    out += HorseNumberText(Part(label, static_cast<size_t>(kTrifectaOrders[static_cast<size_t>(order - 1)].take[static_cast<size_t>(i)]) * 2, 2));
  }
  return out;
}

// No blank check here, so a blank label throws.
std::string FormatTrioBet(std::string_view label) {
  std::string out;
  for (int i = 0; i < 3; ++i) {
    if (i) out += "-";
    out += HorseNumberText(Part(label, static_cast<size_t>(i) * 2, 2));
  }
  return out;
}

}  // namespace konshu
