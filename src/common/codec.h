#pragma once
// CP932 (Windows Shift-JIS) <-> UTF-8. Records and files stay CP932 bytes;
// text is converted only for display and for the texts the program writes.
#include <string>
#include <string_view>

namespace konshu {

// Converts CP932 bytes to UTF-8. Bytes that are not valid CP932 become U+FFFD.
std::string Cp932ToUtf8(std::string_view cp932);

// Converts UTF-8 to CP932. Characters CP932 cannot hold become '?'.
std::string Utf8ToCp932(std::string_view utf8);

// The first `chars` characters of CP932 bytes (a lead byte and the byte after
// it count as one character; a lead byte at the very end counts alone).
std::string Cp932Left(std::string_view cp932, size_t chars);

// True when `bytes` are well-formed UTF-8 holding at least one character
// of three or four bytes (every kana and kanji is one): a text saved as
// UTF-8 where CP932 was expected. CP932 text with Japanese in it is never
// such (its double-byte characters mostly begin with bytes that cannot
// begin a UTF-8 character), and plain ASCII is not taken for UTF-8.
bool LooksLikeUtf8Text(std::string_view bytes);

}  // namespace konshu
