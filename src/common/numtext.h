#pragma once
// Number texts of the program's files, and the two ways a number is read
// from a text field.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace konshu {

// The whole part of a value: floor, not truncation (-3.01 gives -4);
// nullopt for NaN, an infinity or a value whose whole part lies beyond a
// 64-bit whole number. A value read from a file may be any of these.
[[nodiscard]] std::optional<int64_t> CheckedWholePart(double v);
// The same conversion where the value is known to be a number a whole
// number holds (a ratio of counts, a computed speed): a value that is none
// throws std::range_error, which fails the unit of work it came from.
int64_t WholePart(double v);

// A whole number as text, without a leading blank ("-4", "12").
std::string WholeText(int64_t v);

// A number as the program writes it where a blank stands before a
// non-negative value (" 5", "-3").
std::string BlankSignedText(int64_t v);

// The last `n` characters of a text (all of it when shorter).
std::string RightChars(std::string_view s, size_t n);

// A whole number with leading zeros to `width` digits ("007"); a wider
// number keeps all its digits.
std::string ZeroPadded(int64_t v, int width);

// The shortest decimal text (point as separator, no exponent) of a
// single-precision value with at most seven significant digits: 60.5,
// 0.25, 12, -1.5.
std::string SingleText(float v);

// A speed text: the whole part of 100000 x v (in double precision) added to
// 10000000, last seven digits: the speed in units of 0.00001 km/h with leading
// zeros. 0 gives "0000000"; a speed of 100 km/h or more loses its leading digit.
std::string SpeedDigits(float v);

// The number the leading characters of a text give: blanks anywhere are
// skipped, an optional sign, digits and one decimal point; reading stops at
// the first other character; a text without digits gives 0.
double LeadingNumber(std::string_view s);

// A whole number: optional blanks around, an optional sign, at least one
// digit and nothing else; nullopt otherwise.
std::optional<int64_t> WholeNumber(std::string_view s);

// Trailing blanks (and zero bytes) removed.
std::string TrimRight(std::string_view s);
// Leading and trailing blanks removed.
std::string Trim(std::string_view s);

}  // namespace konshu
