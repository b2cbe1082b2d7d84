#pragma once
// The notes a job adds to its closing status text when it skipped or lost
// something, each in the form "（…）" after the documented text.
#include <cstddef>
#include <string>
#include <vector>

namespace konshu {

// How many items a note names before it stops with "ほか".
inline constexpr size_t kNoteItemLimit = 5;

// The first `limit` items, each after a blank, followed by " ほか" when
// there are more: a note names what failed without growing with it.
std::string FirstFewItems(const std::vector<std::string>& items, size_t limit = kNoteItemLimit);

// The same for values shown in double quotes.
std::string FirstFewQuoted(const std::vector<std::string>& values, size_t limit = kNoteItemLimit);

}  // namespace konshu
