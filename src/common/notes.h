#pragma once
// The notes a job adds to its closing status text when it skipped or lost
// something, each in the form "（…）" after the documented text.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace konshu {

// How many items a note names before it stops with "ほか".
inline constexpr size_t kNoteItemLimit = 5;

// The first `limit` items, each after a blank, followed by " ほか" when
// there are more: a note names what failed without growing with it.
std::string FirstFewItems(const std::vector<std::string>& items, size_t limit = kNoteItemLimit);

// The same for values shown in double quotes.
std::string FirstFewQuoted(const std::vector<std::string>& values, size_t limit = kNoteItemLimit);

// Whether the error says the process or the system has no file descriptor
// left to open a file with.
bool IsDescriptorShortage(int error);

// Whether a job's closing text names a failure: the job failed (`failed`,
// its result's judgement, which the command line's exit code 1 tells) and
// the text carries a note. A failure that an error message told while the
// job ran leaves the text without a note; a note of a job that did not fail
// (empty lines passed over) names no failure.
bool ClosingTextNamesFailure(std::string_view closingText, bool failed);

// How wide a UTF-8 text is in half-width columns: an ASCII or half-width
// katakana character takes one, any other two.
size_t TextColumns(std::string_view utf8);

// The head of a long message for a box of little room (UTF-8 in and out):
// the text before its notes and its first notes. Each list of names in a
// note, after the note's first colon and parted by "、" or by blanks, keeps
// its first `itemLimit` names followed by " … ほか N件" (N the names left
// out). The whole is at most `columns` wide; where the notes do not fit,
// it ends with "…" after the last whole note, and a text too wide on its
// own is cut there. A text that needs none of this is returned as it is.
std::string MessageHead(std::string_view text, size_t columns, size_t itemLimit = kNoteItemLimit);

}  // namespace konshu
