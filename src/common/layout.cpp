/*
 * Layout tables, field access and record copying. The Layout constructor expands each named row
 * into full names (repeats as "[i]", group members as ".Member") in layout order and indexes them,
 * while Check walks the raw rows separately. Lookups by name go through that index, and At builds
 * element names in a per-thread buffer. ExtractField, FieldBytes and PutField cut and fill bytes
 * by 1-based position. Record pairs a layout with exactly size() bytes, and CopyFieldsByName moves
 * same-named leaves through a plan cached per pair of layout ids.
 */
#include "common/layout.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <stdexcept>

namespace konshu {
namespace {

// Ids start at 1, so 0 is never a layout's id.
uint64_t NextLayoutId() {
  static uint64_t next = 0;
  return ++next;
}

}  // namespace

Layout::Layout(std::string recordName, int size, std::vector<LayoutRow> rows)
    : name_(std::move(recordName)), size_(size), id_(NextLayoutId()), rows_(std::move(rows)) {
  for (const LayoutRow& row : rows_) {
    if (row.name.empty()) continue;
    for (int i = 0; i < row.count; ++i) {
      // A row "MainPrize" with count 5 yields "MainPrize[0]" to "MainPrize[4]"; with count 1 the
      // bare name is kept.
      std::string base = row.count > 1 ? row.name + "[" + std::to_string(i) + "]" : row.name;
      // Element i lies at pos + i * width: pos 100, width 9, i = 3 gives 127.
      Field whole{row.pos + i * row.width, row.width};
      flat_.emplace_back(base, whole);
      // Kept parallel to flat_ so Leaves can skip the whole of a group and keep only its members.
      isGroup_.push_back(!row.members.empty());
      for (const LayoutMember& m : row.members) {
        flat_.emplace_back(base + "." + m.name, Field{whole.pos + m.offset, m.width});
        isGroup_.push_back(false);
      }
    }
  }
  // emplace keeps the first entry for a name, so a duplicated name resolves to the earlier field.
  for (const auto& [n, f] : flat_) index_.emplace(n, f);
}

std::string Layout::Check() const {
  // The first row must start at position 1; next is where the following row must begin.
  int next = 1;
  for (const LayoutRow& row : rows_) {
    const std::string label = row.name.empty() ? "(unnamed at " + std::to_string(row.pos) + ")" : row.name;
    if (row.pos != next) {
      return name_ + "." + label + " starts at " + std::to_string(row.pos) + ", expected " + std::to_string(next);
    }
    if (row.width <= 0 || row.count <= 0) return name_ + "." + label + " has no width";
    if (!row.members.empty()) {
      int off = 0;
      for (const LayoutMember& m : row.members) {
        if (m.offset != off) {
          return name_ + "." + label + "." + m.name + " at offset " + std::to_string(m.offset) + ", expected " +
                 std::to_string(off);
        }
        off += m.width;
      }
      if (off != row.width) return name_ + "." + label + " members fill " + std::to_string(off) + " of " + std::to_string(row.width);
    }
    // A row at 1 of width 2 and count 3 covers bytes 1 to 6, so the next row must start at 7.
    next = row.pos + row.width * row.count;
  }
  // next - 1 is the last byte the rows cover, which must equal the record size.
  if (next - 1 != size_) {
    return name_ + " fields add up to " + std::to_string(next - 1) + " bytes, expected " + std::to_string(size_);
  }
  return {};
}

bool Layout::Has(std::string_view fieldName) const { return index_.find(fieldName) != index_.end(); }

Field Layout::operator[](std::string_view fieldName) const {
  auto it = index_.find(fieldName);
  if (it == index_.end()) throw std::out_of_range(name_ + " has no field " + std::string(fieldName));
  return it->second;
}

namespace {

// "Name[i]" and "Name[i].Member", made in one buffer kept for the next name.
std::string_view ElementName(std::string_view name, int index, const std::string_view* member = nullptr) {
  // The returned view points into this buffer and stays valid only until the next call on the same
  // thread; both At overloads use it at once for the lookup.
  thread_local std::string key;
  key.assign(name);
  key += '[';
  char digits[16];
  // Sixteen characters hold any int in decimal, sign included.
  const auto end = std::to_chars(digits, digits + sizeof digits, index).ptr;
  key.append(digits, end);
  key += ']';
  if (member != nullptr) {
    key += '.';
    key += *member;
  }
  return key;
}

}  // namespace

Field Layout::At(std::string_view fieldName, int index) const { return (*this)[ElementName(fieldName, index)]; }

Field Layout::At(std::string_view group, int index, std::string_view member) const {
  return (*this)[ElementName(group, index, &member)];
}

std::string Layout::NameOf(Field f) const {
  for (const auto& [n, field] : flat_) {
    // Matches on place, not name, scanning in layout order; a group and a member of the same place
    // and width resolve to the group.
    if (field.pos == f.pos && field.width == f.width) return n;
  }
  return {};
}

std::vector<std::pair<std::string, Field>> Layout::Leaves() const {
  std::vector<std::pair<std::string, Field>> out;
  for (size_t i = 0; i < flat_.size(); ++i) {
    if (!isGroup_[i]) out.push_back(flat_[i]);
  }
  return out;
}

std::string ExtractField(std::string_view record, int pos, int width) {
  // Prefilled with blanks, so a field past the end of a short record reads as blanks; a negative
  // width gives "".
  std::string out(static_cast<size_t>(std::max(width, 0)), ' ');
  if (pos < 1 || width <= 0) return out;
  size_t start = static_cast<size_t>(pos - 1);
  if (start >= record.size()) return out;
  // A 10-byte record with pos 9 and width 4: start 8, n 2, and the last two bytes stay blank.
  size_t n = std::min(static_cast<size_t>(width), record.size() - start);
  out.replace(0, n, record.substr(start, n));
  return out;
}

void PutField(std::string& record, Field f, std::string_view value) {
  if (f.pos < 1 || f.width <= 0) return;
  size_t start = static_cast<size_t>(f.pos - 1);
  size_t end = start + static_cast<size_t>(f.width);
  // Bytes added before the field are zero, while the unused tail of the field itself is
  // blank-filled below.
  if (record.size() < end) record.resize(end, '\0');
  const size_t n = std::min(value.size(), static_cast<size_t>(f.width));
  char* at = record.data() + start;
  // memmove, because the value may be a view into this same record.
  if (n > 0) std::memmove(at, value.data(), n);
  std::memset(at + n, ' ', static_cast<size_t>(f.width) - n);
}

Record::Record(const Layout& layout) : layout_(&layout), bytes_(static_cast<size_t>(layout.size()), '\0') {}

// Unlike Record(layout), which zero-fills, short input is padded with blanks here.
Record::Record(const Layout& layout, std::string_view bytes) : layout_(&layout), bytes_(bytes.substr(0, static_cast<size_t>(layout.size()))) {
  if (bytes_.size() < static_cast<size_t>(layout.size())) bytes_.resize(static_cast<size_t>(layout.size()), ' ');
}

void Record::Assign(std::string_view bytes) {
  const size_t size = static_cast<size_t>(layout_->size());
  bytes_.assign(bytes.substr(0, size));
  if (bytes_.size() < size) bytes_.resize(size, ' ');
}

void Record::Clear() { bytes_.assign(static_cast<size_t>(layout_->size()), '\0'); }

std::string_view Record::View(std::string_view fieldName) const { return View((*layout_)[fieldName]); }

void Record::Set(std::string_view fieldName, std::string_view value) { PutField(bytes_, (*layout_)[fieldName], value); }

namespace {

// The pairs of fields (source, target) that share a name, in the target's
// layout order; worked out once per pair of layouts.
const std::vector<std::pair<Field, Field>>& CopyPlan(const Layout& from, const Layout& to) {
  // std::map nodes do not move, so references returned from earlier calls stay valid as plans are
  // added.
  static std::map<std::pair<uint64_t, uint64_t>, std::vector<std::pair<Field, Field>>> plans;
  auto key = std::make_pair(from.id(), to.id());
  auto it = plans.find(key);
  if (it != plans.end()) return it->second;
  std::vector<std::pair<Field, Field>> plan;
  for (const auto& [name, field] : to.Leaves()) {
    // Only names both layouts have; the source and target widths may differ, and Set pads or cuts.
    if (from.Has(name)) plan.emplace_back(from[name], field);
  }
  return plans.emplace(key, std::move(plan)).first->second;
}

}  // namespace

void CopyFieldsByName(const Record& from, Record& to) {
  // Set(Field) writes in place since the record already holds its full size.
  for (const auto& [source, target] : CopyPlan(from.layout(), to.layout())) to.Set(target, from.View(source));
}

}  // namespace konshu
