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

}  // namespace konshu
