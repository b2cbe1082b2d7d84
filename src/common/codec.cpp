/*
 * Wraps iconv in a per-thread converter for each direction and adds two byte-level helpers for
 * CP932 and UTF-8 text. Run converts through a fixed 4096-byte buffer and appends what each iconv
 * call produced. It turns each bad input sequence into a replacement text instead of failing.
 */
#include "common/codec.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace konshu {
namespace {

// Owns one iconv descriptor and cannot be copied, so the destructor closes each descriptor once.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts the whole input; an invalid or unconvertible sequence of
  // `badWidth` input bytes is replaced by `replacement`.
  std::string Run(std::string_view in, std::string_view replacement, size_t badWidth) {
    std::string out;
    out.reserve(in.size() * 2 + 8);
    // Resets the shift state, since the same descriptor is reused from call to call.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buf[4096];
    while (srcLeft > 0) {
      char* dst = buf;
      size_t dstLeft = sizeof buf;
      size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      out.append(buf, static_cast<size_t>(dst - buf));
      if (r == static_cast<size_t>(-1)) {
        // E2BIG only means the buffer filled; its contents are already appended, so the loop
        // simply calls again.
        if (errno == E2BIG) continue;
        // EILSEQ or EINVAL: skip the offending input and mark it.
        size_t skip = badWidth;
        if (errno == EILSEQ && badWidth > 1) {
          // A UTF-8 character: skip the whole sequence.
          unsigned char c = static_cast<unsigned char>(*src);
          // A stray continuation byte below 0xC0 is skipped alone, and a four-byte lead skips
          // four.
          skip = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        }
        // An incomplete sequence at the end (EINVAL) is dropped whole this way, with one
        // replacement, and the loop ends.
        if (skip > srcLeft) skip = srcLeft;
        src += skip;
        srcLeft -= skip;
        out.append(replacement);
      }
    }
    char* dst = buf;
    size_t dstLeft = sizeof buf;
    // The flush call writes any closing shift sequence the target encoding needs.
    iconv(cd_, nullptr, nullptr, &dst, &dstLeft);
    out.append(buf, static_cast<size_t>(dst - buf));
    return out;
  }

 private:
  iconv_t cd_;
};

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932) {
  // An iconv descriptor keeps state between calls, so each thread gets its own.
  thread_local Converter conv("UTF-8", "CP932");
  return conv.Run(cp932, "\xEF\xBF\xBD", 1);
}

std::string Utf8ToCp932(std::string_view utf8) {
  thread_local Converter conv("CP932", "UTF-8");
  return conv.Run(utf8, "?", 4);
}

std::string Cp932Left(std::string_view cp932, size_t chars) {
  size_t i = 0;
  for (size_t n = 0; n < chars && i < cp932.size(); ++n) {
    const auto c = static_cast<unsigned char>(cp932[i]);
    const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    // A lead byte takes its trail byte with it, so asking for 3 characters of one two-byte
    // character followed by "AB" gives 3 bytes.
    i += lead && i + 1 < cp932.size() ? 2 : 1;
  }
  return std::string(cp932.substr(0, i));
}

bool LooksLikeUtf8Text(std::string_view bytes) {
  bool wide = false;
  for (size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    // The length of the sequence and the range its second byte must lie in
    // (which rules out overlong forms, surrogates and values past U+10FFFF).
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (i + length > bytes.size()) return false;
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    if (second < low || second > high) return false;
    for (size_t k = 2; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if (next < 0x80 || next > 0xBF) return false;
    }
    wide = wide || length >= 3;
    i += length;
  }
  return wide;
}

}  // namespace konshu
