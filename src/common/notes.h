#pragma once
// The notes a job adds to its closing status text when it skipped or lost
// something, each shown in the form "（…）" after the documented text. A
// note is kept as data (its words, its items and their count) until it is
// shown, and NoteText is the one place that turns a note into text: the
// status box, the command line and the failure box each show the same
// notes, cut to a number of items of their own. A job failed exactly when
// its closing text holds a note.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace konshu {

// How many items a list of a closing text names before it stops with
// "… ほか N件" (N the items left out).
inline constexpr size_t kNoteItemLimit = 5;
// A list that names all of its items.
inline constexpr size_t kAllItems = SIZE_MAX;

// One note: "（<label>[ <count><counter>][<colon> <item> <item> …]<after>）".
// A note made to describe a kind of note (its words, no items) serves as
// that kind: Notes::Add files an item under the note of the same rank.
struct Note {
  int rank = 0;                    // where the note stands among its job's notes (lower first)
  std::string label{};             // the words that open it
  std::string counter{};           // with a counter, " <count><counter>" follows the label
  std::string colon = ":";         // between the label (and count) and the items, when it has items
  bool quoted = false;             // the items shown in double quotes
  size_t shown = kNoteItemLimit;   // items the closing text names; the rest are counted
  std::string after{};             // words after the items
  // Told by a message while the job ran: the job failed, and its closing
  // text does not show the note (the label is the message).
  bool told = false;
  std::vector<std::string> items{};  // UTF-8
  int64_t count = -1;              // the count shown; -1: the number of items
};

// "読めないファイル N件: …": the inputs of a job that are there but could
// not be read whole, each "<name>（<reason>）", at `rank` among its notes.
inline Note UnreadFilesNote(int rank) { return Note{.rank = rank, .label = "読めないファイル", .counter = "件"}; }

// The text of `note` naming at most `limit` items (its own `shown` when
// `limit` is 0), the rest told as " … ほか N件".
std::string NoteText(const Note& note, size_t limit = 0);

// The notes of a job, in the order of their ranks.
class Notes {
 public:
  // Files `item` under the note of `kind`'s rank, made from `kind` when the
  // job has none yet.
  void Add(const Note& kind, std::string item);
  // The same, unless the note already names `item`.
  void AddOnce(const Note& kind, std::string item);
  // Adds a note of its own after those of its rank (or a count to a note
  // without items of the same rank).
  void Add(Note note);
  // Adds `n` to the count of the note of `kind`'s rank (made when absent).
  void Count(const Note& kind, int64_t n);
  // The notes of `other`: items go to the note of their rank, the other
  // notes are added.
  void Take(Notes other);
  // Puts `items` into the note of `kind`'s rank before its item `at`.
  void Insert(const Note& kind, size_t at, std::vector<std::string> items);
  // Takes the note of `kind`'s rank out; its items.
  std::vector<std::string> Remove(const Note& kind);

  bool empty() const { return notes_.empty(); }
  const std::vector<Note>& all() const { return notes_; }
  // The items of the note of `kind`'s rank (none when there is no such note).
  std::vector<std::string> Items(const Note& kind) const;
  bool Has(const Note& kind) const;

 private:
  Note* Find(int rank);
  Note& Place(Note note);
  // The note of `kind`'s rank, made from `kind` (without items, counting
  // from `count`) when there is none.
  Note& Of(const Note& kind, int64_t count);
  std::vector<Note> notes_;
};

// A job's closing status text: its documented words and its notes.
struct ClosingText {
  std::string text;
  Notes notes;

  // The job failed: it has a note, shown or told.
  bool Failed() const { return !notes.empty(); }
  // A note the text shows (not one a message told).
  bool ShowsNote() const;
  // The text as a status box shows it: each list cut to its note's `shown`
  // items, or to `limit` (kAllItems: the whole text).
  std::string Text(size_t limit = 0) const;
};

// Whether the error says the process or the system has no file descriptor
// left to open a file with.
bool IsDescriptorShortage(int error);

// How wide a UTF-8 text is in half-width columns: an ASCII or half-width
// katakana character takes one, any other two.
size_t TextColumns(std::string_view utf8);

// The head of a long closing text for a box of little room (UTF-8): the
// documented words and the first notes, each list naming at most
// `itemLimit` items with the count of the rest. The whole is at most
// `columns` wide; where the notes do not fit, it ends with "…" after the
// last whole note, and words too wide on their own are cut there.
std::string MessageHead(const ClosingText& closing, size_t columns, size_t itemLimit = kNoteItemLimit);

}  // namespace konshu
