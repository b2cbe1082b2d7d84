/*
 * Collects a job's notes and turns them into closing text. Notes keeps one vector sorted by rank:
 * Place inserts in order, Find and Of fetch the first note of a rank, and the Add, Count, Take and
 * Insert calls all go through them. NoteText renders a single note with its item limit,
 * ClosingText::Text appends each untold note to the words, and MessageHead fits the same parts
 * into a column budget measured by TextColumns.
 */
#include "common/notes.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

namespace konshu {
namespace {

constexpr std::string_view kOpen = "（", kClose = "）", kEllipsis = "…";

// The length in bytes of the UTF-8 character at `at`.
size_t CharLength(std::string_view s, size_t at) {
  const auto lead = static_cast<unsigned char>(s[at]);
  // Continuation or stray bytes below 0xC0 count as one byte, so the scan always advances.
  const size_t n = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  // Clamped so a sequence cut short at the end never reads past the text.
  return std::min(n, s.size() - at);
}

// The text up to `columns` wide, cut between characters.
std::string_view LeftColumns(std::string_view s, size_t columns) {
  size_t at = 0, used = 0;
  while (at < s.size()) {
    const size_t n = CharLength(s, at);
    const size_t w = TextColumns(s.substr(at, n));
    // Stops before the first character that would overflow, so a two-column character never shows
    // half.
    if (used + w > columns) break;
    used += w;
    at += n;
  }
  return s.substr(0, at);
}

}  // namespace

std::string NoteText(const Note& note, size_t limit) {
  if (limit == 0) limit = note.shown;
  std::string text(kOpen);
  text += note.label;
  if (!note.counter.empty()) {
    text += ' ';
    // With count -1 the number of items is shown: three items and counter "件" give " 3件".
    text += std::to_string(note.count >= 0 ? note.count : static_cast<int64_t>(note.items.size()));
    text += note.counter;
  }
  if (!note.items.empty()) text += note.colon;
  // Seven items with limit 5 name five and end " … ほか 2件".
  const size_t named = std::min(limit, note.items.size());
  for (size_t i = 0; i < named; ++i) {
    text += ' ';
    if (note.quoted) text += '"';
    text += note.items[i];
    if (note.quoted) text += '"';
  }
  if (named < note.items.size()) {
    text += " ";
    text += kEllipsis;
    text += " ほか " + std::to_string(note.items.size() - named) + "件";
  }
  text += note.after;
  text += kClose;
  return text;
}

Note* Notes::Find(int rank) {
  for (Note& n : notes_)
    if (n.rank == rank) return &n;
  return nullptr;
}

Note& Notes::Place(Note note) {
  // Inserted before the first higher rank, so notes of equal rank keep the order they arrived in.
  auto at = std::find_if(notes_.begin(), notes_.end(), [&](const Note& n) { return n.rank > note.rank; });
  return *notes_.insert(at, std::move(note));
}

Note& Notes::Of(const Note& kind, int64_t count) {
  // An existing note is returned as it is; `count` only applies to a newly made one.
  if (Note* note = Find(kind.rank)) return *note;
  Note made = kind;
  // The kind's own items are dropped; only its words are copied.
  made.items.clear();
  made.count = count;
  return Place(std::move(made));
}

void Notes::Add(const Note& kind, std::string item) { Of(kind, -1).items.push_back(std::move(item)); }

void Notes::AddOnce(const Note& kind, std::string item) {
  const Note* note = Find(kind.rank);
  // Only the first note of that rank is searched for a duplicate.
  if (note && std::find(note->items.begin(), note->items.end(), item) != note->items.end()) return;
  Add(kind, std::move(item));
}

void Notes::Add(Note note) { Place(std::move(note)); }

// A new note starts at 0, so Count with 2 and then 3 leaves 5.
void Notes::Count(const Note& kind, int64_t n) { Of(kind, 0).count += n; }

void Notes::Take(Notes other) {
  for (Note& n : other.notes_) {
    // A note without items is placed as a note of its own even when one of its rank exists; items
    // join the first note of that rank, which keeps its own words and count.
    Note* mine = n.items.empty() ? nullptr : Find(n.rank);
    if (!mine) {
      Place(std::move(n));
      continue;
    }
    for (std::string& item : n.items) mine->items.push_back(std::move(item));
  }
}

void Notes::Insert(const Note& kind, size_t at, std::vector<std::string> items) {
  if (items.empty()) return;
  std::vector<std::string>& mine = Of(kind, -1).items;
  // An `at` past the end appends.
  const auto where = mine.begin() + static_cast<std::ptrdiff_t>(std::min(at, mine.size()));
  mine.insert(where, std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
}

std::vector<std::string> Notes::Remove(const Note& kind) {
  // Only the first note of that rank is taken out.
  auto it = std::find_if(notes_.begin(), notes_.end(), [&](const Note& n) { return n.rank == kind.rank; });
  if (it == notes_.end()) return {};
  std::vector<std::string> items = std::move(it->items);
  notes_.erase(it);
  return items;
}

std::vector<std::string> Notes::Items(const Note& kind) const {
  for (const Note& n : notes_)
    if (n.rank == kind.rank) return n.items;
  return {};
}

bool Notes::Has(const Note& kind) const {
  return std::any_of(notes_.begin(), notes_.end(), [&](const Note& n) { return n.rank == kind.rank; });
}

bool ClosingText::ShowsNote() const {
  return std::any_of(notes.all().begin(), notes.all().end(), [](const Note& n) { return !n.told; });
}

std::string ClosingText::Text(size_t limit) const {
  std::string out = text;
  for (const Note& n : notes.all())
    if (!n.told) out += NoteText(n, limit);
  return out;
}

// EMFILE is the per-process limit, ENFILE the system-wide one.
bool IsDescriptorShortage(int error) { return error == EMFILE || error == ENFILE; }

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

std::string MessageHead(const ClosingText& closing, size_t columns, size_t itemLimit) {
  std::vector<std::string> parts = {closing.text};
  for (const Note& n : closing.notes.all())
    if (!n.told) parts.push_back(NoteText(n, std::max<size_t>(itemLimit, 1)));
  const size_t ellipsis = TextColumns(kEllipsis);
  std::string head;
  size_t used = 0;
  for (size_t i = 0; i < parts.size(); ++i) {
    const size_t width = TextColumns(parts[i]);
    // Room for the "…" that tells of what follows, unless nothing does.
    const size_t room = i + 1 == parts.size() ? columns : (columns > ellipsis ? columns - ellipsis : 0);
    if (used + width <= room) {
      head += parts[i];
      used += width;
      continue;
    }
    // Words too wide before the first note are cut; a note that does not
    // fit is left out whole.
    if (i == 0) head += LeftColumns(parts[i], columns > ellipsis ? columns - ellipsis : 0);
    // Parts after the first that does not fit are dropped, even shorter ones: with columns 20,
    // words of 10 and a note of 12, the words fit in 18 and the note, being last, overflows 20,
    // giving the words then "…".
    head += kEllipsis;
    break;
  }
  return head;
}

}  // namespace konshu
