#pragma once
// Fixed-layout records: one table of fields per record kind, cut and filled by
// 1-based byte position and width. Readers and writers name fields; no code
// outside a layout table uses a literal offset.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace konshu {

// A field's place in a record: 1-based byte position and width in bytes.
struct Field {
  int pos = 0;
  int width = 0;
  int end() const { return pos + width; }  // position just past the field
  // Element i (from 0) of a repeated field whose first element this is: the
  // elements lie back to back.
  Field Element(int i) const { return Field{pos + i * width, width}; }
};

// A member of a group: offset inside one element (0-based) and width.
struct LayoutMember {
  std::string name;
  int offset = 0;
  int width = 0;
};

// One row of a layout table. `width` is the width of one element; a row with
// count > 1 is a repeated field or group (elements back to back). A row with
// members is a group; its members are reached as "Name.Member" (count 1) or
// "Name[i].Member" (count > 1, i from 0). A row whose name is empty is a run
// of bytes no part of the program reads by name.
struct LayoutRow {
  std::string name;
  int pos = 0;
  int width = 0;
  int count = 1;
  std::vector<LayoutMember> members = {};
};

class Layout {
 public:
  // Builds the name index. Does not throw on a bad table; Check() says what is wrong.
  Layout(std::string recordName, int size, std::vector<LayoutRow> rows);

  const std::string& name() const { return name_; }
  int size() const { return size_; }
  // A number no other layout of this run of the program has.
  uint64_t id() const { return id_; }
  const std::vector<LayoutRow>& rows() const { return rows_; }

  // "" when the rows are contiguous from position 1, every group's members
  // fill their element exactly and the rows add up to the record size;
  // otherwise a description of the first fault.
  std::string Check() const;

  bool Has(std::string_view fieldName) const;
  // The field by its full name ("RaceId.Year", "MainPrize[3]",
  // "CornerPassing[2].Order"). An unknown name throws std::out_of_range.
  Field operator[](std::string_view fieldName) const;
  Field At(std::string_view fieldName, int index) const;
  Field At(std::string_view group, int index, std::string_view member) const;

  // The full name of the first named field at that place ("" for none).
  std::string NameOf(Field f) const;

  // Every named field in layout order (repeats expanded, groups followed by
  // their members), as full names with their places.
  const std::vector<std::pair<std::string, Field>>& Fields() const { return flat_; }
  // Only the leaves: named fields that are not themselves groups.
  std::vector<std::pair<std::string, Field>> Leaves() const;

 private:
  std::string name_;
  int size_;
  uint64_t id_;
  std::vector<LayoutRow> rows_;
  std::vector<std::pair<std::string, Field>> flat_;
  std::vector<bool> isGroup_;
  // Found by a string_view without making a string of it.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, Field, NameHash, std::equal_to<>> index_;
};

// Cuts `width` bytes at 1-based `pos`. Bytes missing from a short input are
// returned as blanks, so a short record reads as blank fields.
std::string ExtractField(std::string_view record, int pos, int width);
inline std::string ExtractField(std::string_view record, Field f) {
  return ExtractField(record, f.pos, f.width);
}
// The bytes of the field the record holds, without a copy: shorter than the
// field (empty at the least) when the record ends first.
inline std::string_view FieldBytes(std::string_view record, Field f) {
  const size_t start = static_cast<size_t>(f.pos - 1);
  if (f.pos < 1 || f.width <= 0 || start >= record.size()) return {};
  return record.substr(start, static_cast<size_t>(f.width));
}

// Writes `value` into the field left-aligned, fills the rest with blanks and
// cuts a longer value at the width. The record grows with zero bytes when it
// is shorter than the field's end.
void PutField(std::string& record, Field f, std::string_view value);
// The same, without a call when the record holds the whole field (a shorter
// record grows as PutField grows it).
inline void PutFieldInPlace(std::string& record, Field f, std::string_view value) {
  if (f.pos < 1 || f.width <= 0 || record.size() < static_cast<size_t>(f.end() - 1)) return PutField(record, f, value);
  const size_t n = value.size() < static_cast<size_t>(f.width) ? value.size() : static_cast<size_t>(f.width);
  char* at = record.data() + (f.pos - 1);
  if (n > 0) std::memmove(at, value.data(), n);
  std::memset(at + n, ' ', static_cast<size_t>(f.width) - n);
}

// A record in its stored form: the bytes of one fixed-length record and its
// layout. A new record holds zero bytes (positions no step writes).
class Record {
 public:
  explicit Record(const Layout& layout);
  // Takes the bytes as they are, blank-padded to the layout's size when short
  // and cut when long.
  Record(const Layout& layout, std::string_view bytes);
  // Takes other bytes of the same layout as the constructor does, in the
  // storage the record already has.
  void Assign(std::string_view bytes);
  // Zero bytes again, as a new record.
  void Clear();

  const Layout& layout() const { return *layout_; }
  const std::string& bytes() const { return bytes_; }
  std::string& bytes() { return bytes_; }

  std::string_view View(std::string_view fieldName) const;
  std::string_view View(Field f) const {
    return std::string_view(bytes_).substr(static_cast<size_t>(f.pos - 1), static_cast<size_t>(f.width));
  }
  std::string Get(std::string_view fieldName) const { return std::string(View(fieldName)); }
  std::string Get(Field f) const { return std::string(View(f)); }
  void Set(std::string_view fieldName, std::string_view value);
  void Set(Field f, std::string_view value) { PutFieldInPlace(bytes_, f, value); }

 private:
  const Layout* layout_;
  std::string bytes_;
};

// Fills every field of `to` that has a field of the same name in `from`:
// the value left-aligned, blank-filled, cut at the width of `to`'s field.
// Leaves only (not groups) are copied, in `to`'s layout order.
void CopyFieldsByName(const Record& from, Record& to);

}  // namespace konshu
