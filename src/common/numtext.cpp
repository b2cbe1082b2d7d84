#include "common/numtext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace konshu {

std::optional<int64_t> CheckedWholePart(double v) {
  // -2^63 and 2^63 are exact in double precision: the whole part fits when
  // it lies in [-2^63, 2^63). NaN fails both tests.
  constexpr double kLimit = 9223372036854775808.0;
  const double whole = std::floor(v);
  if (!(whole >= -kLimit && whole < kLimit)) return std::nullopt;
  return static_cast<int64_t>(whole);
}

int64_t WholePart(double v) {
  const std::optional<int64_t> whole = CheckedWholePart(v);
  if (!whole) throw std::range_error("a value beyond a whole number: " + std::to_string(v));
  return *whole;
}

std::string WholeText(int64_t v) { return std::to_string(v); }

std::string BlankSignedText(int64_t v) { return v < 0 ? std::to_string(v) : " " + std::to_string(v); }

std::string RightChars(std::string_view s, size_t n) {
  if (s.size() <= n) return std::string(s);
  return std::string(s.substr(s.size() - n));
}

std::string ZeroPadded(int64_t v, int width) {
  std::string digits = std::to_string(v < 0 ? -v : v);
  if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
  return v < 0 ? "-" + digits : digits;
}

std::string SingleText(float v) {
  if (v == 0.0f) return "0";
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  // The fewest significant digits (up to seven) that give back the same
  // single. Written and read without the locale: a window's process runs
  // under the user's locale, whose decimal mark may be a comma.
  auto scientific = [v](int significant) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<double>(v), std::chars_format::scientific,
                                   significant - 1);
    (void)ec;
    return std::string(buf, end);
  };
  // No fewer digits than the shortest form that gives back the single can
  // do, so the search starts there.
  char shortest[64];
  const char* const shortestEnd =
      std::to_chars(shortest, shortest + sizeof shortest, v, std::chars_format::scientific).ptr;
  int fewest = 0;
  for (const char* c = shortest; c < shortestEnd && *c != 'e'; ++c)
    if (*c >= '0' && *c <= '9') ++fewest;
  int digits = 7;
  for (int p = std::max(fewest, 1); p <= 7; ++p) {
    const std::string text = scientific(p);
    float back = 0.0f;
    std::from_chars(text.data(), text.data() + text.size(), back);
    if (back == v) {
      digits = p;
      break;
    }
  }
  // Rewrite d.ddde±x as a plain decimal.
  std::string s = scientific(digits);
  bool neg = s[0] == '-';
  if (neg) s.erase(0, 1);
  size_t e = s.find('e');
  int exp = std::atoi(s.c_str() + e + 1);
  std::string mant;
  for (size_t i = 0; i < e; ++i) {
    if (s[i] != '.') mant += s[i];
  }
  std::string out;
  int pointAt = exp + 1;  // digits before the point
  if (pointAt <= 0) {
    out = "0." + std::string(static_cast<size_t>(-pointAt), '0') + mant;
  } else if (pointAt >= static_cast<int>(mant.size())) {
    out = mant + std::string(static_cast<size_t>(pointAt) - mant.size(), '0');
  } else {
    out = mant.substr(0, static_cast<size_t>(pointAt)) + "." + mant.substr(static_cast<size_t>(pointAt));
  }
  if (out.find('.') != std::string::npos) {
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
  }
  return neg ? "-" + out : out;
}

std::string SpeedDigits(float v) {
  if (!std::isfinite(v)) v = 0.0f;
  const int64_t sum = WholePart(100000.0 * static_cast<double>(v)) + 10000000;
  return RightChars(std::to_string(sum), 7);
}

double LeadingNumber(std::string_view s) {
  std::string clean;
  size_t i = 0;
  auto skipBlanks = [&] {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\0')) ++i;
  };
  skipBlanks();
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) clean += s[i++];
  bool point = false;
  bool any = false;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c == ' ' || c == '\t') continue;
    if (c >= '0' && c <= '9') {
      clean += c;
      any = true;
    } else if (c == '.' && !point) {
      point = true;
      clean += c;
    } else {
      break;
    }
  }
  if (!any) return 0.0;
  // Whole digits of at most 15 figures are the number they spell exactly.
  const bool sign = clean[0] == '-' || clean[0] == '+';
  if (!point && clean.size() - (sign ? 1 : 0) <= 15) {
    int64_t whole = 0;
    for (size_t d = sign ? 1 : 0; d < clean.size(); ++d) whole = whole * 10 + (clean[d] - '0');
    const double v = static_cast<double>(whole);
    return clean[0] == '-' ? -v : v;
  }
  // Read without the locale, like every number text of the files.
  const char* first = clean.data();
  if (*first == '+') ++first;
  double v = 0.0;
  std::from_chars(first, clean.data() + clean.size(), v);
  return v;
}

std::optional<int64_t> WholeNumber(std::string_view s) {
  size_t start = 0;
  while (start < s.size() && s[start] == ' ') ++start;
  size_t end = s.size();
  while (end > start && s[end - 1] == ' ') --end;
  const std::string_view t = s.substr(start, end - start);  // as Trim cuts it
  if (t.empty()) return std::nullopt;
  size_t i = 0;
  bool neg = false;
  if (t[0] == '-' || t[0] == '+') {
    neg = t[0] == '-';
    i = 1;
  }
  if (i >= t.size()) return std::nullopt;
  int64_t v = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return std::nullopt;
    if (v > (INT64_MAX - 9) / 10) return std::nullopt;
    v = v * 10 + (t[i] - '0');
  }
  return neg ? -v : v;
}

std::string TrimRight(std::string_view s) {
  size_t end = s.size();
  while (end > 0 && (s[end - 1] == ' ' || s[end - 1] == '\0')) --end;
  return std::string(s.substr(0, end));
}

std::string Trim(std::string_view s) {
  size_t start = 0;
  while (start < s.size() && s[start] == ' ') ++start;
  size_t end = s.size();
  while (end > start && s[end - 1] == ' ') --end;
  return std::string(s.substr(start, end - start));
}

}  // namespace konshu
