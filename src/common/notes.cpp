#include "common/notes.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

namespace konshu {
namespace {

constexpr std::string_view kOpen = "（", kClose = "）", kComma = "、", kEllipsis = "…";

// The length in bytes of the UTF-8 character at `at`.
size_t CharLength(std::string_view s, size_t at) {
  const auto lead = static_cast<unsigned char>(s[at]);
  const size_t n = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  return std::min(n, s.size() - at);
}

bool At(std::string_view s, size_t at, std::string_view what) { return s.substr(at, what.size()) == what; }

// The text up to `columns` wide, cut between characters.
std::string_view LeftColumns(std::string_view s, size_t columns) {
  size_t at = 0, used = 0;
  while (at < s.size()) {
    const size_t n = CharLength(s, at);
    const size_t w = TextColumns(s.substr(at, n));
    if (used + w > columns) break;
    used += w;
    at += n;
  }
  return s.substr(0, at);
}

// The text cut into runs outside notes and whole notes "（…）" (nested
// parentheses stay inside their note; an unclosed one runs to the end).
std::vector<std::string_view> TopLevelParts(std::string_view text) {
  std::vector<std::string_view> parts;
  size_t start = 0, depth = 0;
  for (size_t at = 0; at < text.size(); at += CharLength(text, at)) {
    if (At(text, at, kOpen)) {
      if (depth++ == 0 && at > start) {
        parts.push_back(text.substr(start, at - start));
        start = at;
      }
    } else if (At(text, at, kClose) && depth > 0 && --depth == 0) {
      parts.push_back(text.substr(start, at + kClose.size() - start));
      start = at + kClose.size();
    }
  }
  if (start < text.size()) parts.push_back(text.substr(start));
  return parts;
}

// A note whose list names more than `limit` items, cut after the first
// `limit` with the count of the rest; any other part as it is.
std::string ShortenedNote(std::string_view note, size_t limit) {
  if (!note.starts_with(kOpen)) return std::string(note);
  const size_t end = note.ends_with(kClose) && note.size() >= kOpen.size() + kClose.size() ? note.size() - kClose.size()
                                                                                           : note.size();
  // The list starts after the note's own first colon.
  size_t listStart = std::string_view::npos;
  bool comma = false;
  size_t depth = 0;
  for (size_t at = kOpen.size(); at < end; at += CharLength(note, at)) {
    if (At(note, at, kOpen)) {
      ++depth;
    } else if (At(note, at, kClose)) {
      if (depth > 0) --depth;
    } else if (depth == 0 && listStart == std::string_view::npos) {
      if (note[at] == ':') listStart = at + 1;
      if (At(note, at, "：")) listStart = at + std::string_view("：").size();
    } else if (depth == 0 && At(note, at, kComma)) {
      comma = true;
    }
  }
  if (listStart == std::string_view::npos) return std::string(note);
  // The items, parted by "、" where the list has one, else by blanks
  // (a blank inside double quotes belongs to its item).
  std::vector<std::pair<size_t, size_t>> items;  // [begin, end) in `note`
  size_t itemStart = listStart;
  bool quoted = false;
  depth = 0;
  const auto close = [&](size_t at) {
    if (at > itemStart) items.emplace_back(itemStart, at);
  };
  for (size_t at = listStart; at < end;) {
    const size_t n = CharLength(note, at);
    bool parts = false;
    if (At(note, at, kOpen)) {
      ++depth;
    } else if (At(note, at, kClose)) {
      if (depth > 0) --depth;
    } else if (note[at] == '"' && !comma) {
      quoted = !quoted;
    } else if (depth == 0 && !quoted) {
      parts = comma ? At(note, at, kComma) : note[at] == ' ';
    }
    if (parts) {
      close(at);
      itemStart = at + n;
    }
    at += n;
  }
  close(end);
  // A list already cut ends in "ほか": its count of the rest is not known.
  const bool cutBefore = !items.empty() && note.substr(items.back().first, items.back().second - items.back().first) == "ほか";
  if (cutBefore) items.pop_back();
  if (items.size() <= limit || limit == 0) return std::string(note);
  std::string out(note.substr(0, items[limit - 1].second));
  out += " ";
  out += kEllipsis;
  out += " ほか";
  if (!cutBefore) out += " " + std::to_string(items.size() - limit) + "件";
  out += note.substr(end);
  return out;
}

std::string FirstFew(const std::vector<std::string>& items, size_t limit, bool quoted) {
  std::string out;
  for (size_t i = 0; i < items.size() && i < limit; ++i) {
    out += ' ';
    if (quoted) out += '"';
    out += items[i];
    if (quoted) out += '"';
  }
  if (items.size() > limit) out += " ほか";
  return out;
}

}  // namespace

std::string FirstFewItems(const std::vector<std::string>& items, size_t limit) { return FirstFew(items, limit, false); }

bool IsDescriptorShortage(int error) { return error == EMFILE || error == ENFILE; }

bool ClosingTextNamesFailure(std::string_view closingText, bool failed) {
  return failed && closingText.find("（") != std::string_view::npos;
}

size_t TextColumns(std::string_view utf8) {
  size_t columns = 0;
  for (size_t at = 0; at < utf8.size(); at += CharLength(utf8, at)) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    // U+FF61..U+FF9F, the half-width katakana, are EF BD A1..EF BE 9F.
    const bool halfKana = CharLength(utf8, at) == 3 && lead == 0xEF &&
                          ((static_cast<unsigned char>(utf8[at + 1]) == 0xBD && static_cast<unsigned char>(utf8[at + 2]) >= 0xA1) ||
                           static_cast<unsigned char>(utf8[at + 1]) == 0xBE);
    columns += lead < 0x80 || halfKana ? 1 : 2;
  }
  return columns;
}

std::string MessageHead(std::string_view text, size_t columns, size_t itemLimit) {
  const std::vector<std::string_view> parts = TopLevelParts(text);
  const size_t ellipsis = TextColumns(kEllipsis);
  std::string head;
  size_t used = 0;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string part = ShortenedNote(parts[i], itemLimit);
    const size_t width = TextColumns(part);
    // Room for the "…" that tells of what follows, unless nothing does.
    const size_t room = i + 1 == parts.size() ? columns : (columns > ellipsis ? columns - ellipsis : 0);
    if (used + width <= room) {
      head += part;
      used += width;
      continue;
    }
    // A text too wide before its first note is cut; a note that does not
    // fit is left out whole.
    if (i == 0) head += LeftColumns(part, columns > ellipsis ? columns - ellipsis : 0);
    head += kEllipsis;
    break;
  }
  return head;
}

std::string FirstFewQuoted(const std::vector<std::string>& values, size_t limit) {
  return FirstFew(values, limit, true);
}

}  // namespace konshu
