#include "common/oddsentries.h"

#include <map>
#include <mutex>
#include <string>

#include "common/numtext.h"

namespace konshu {
namespace {

// The name of the entry group of a layout: the one row with members.
const LayoutRow* EntryGroup(const Layout& layout) {
  for (const LayoutRow& row : layout.rows())
    if (row.count > 1 && !row.members.empty()) return &row;
  return nullptr;
}

OddsEntryFields Resolve(const Layout& layout) {
  OddsEntryFields f;
  f.layout = &layout;
  const LayoutRow* group = EntryGroup(layout);
  if (!group) return f;
  f.entries = group->count;
  f.step = group->width;
  f.kumi0 = layout.At(group->name, 0, "Kumi");
  f.odds0 = layout.At(group->name, 0, "Odds");
  f.horses = f.kumi0.width / 2;
  return f;
}

bool AllOf(std::string_view text, char c) {
  for (char x : text)
    if (x != c) return false;
  return true;
}

}  // namespace

const OddsEntryFields& OddsEntriesOf(const Layout& layout) {
  static std::mutex mutex;
  static std::map<uint64_t, OddsEntryFields> resolved;
  std::lock_guard<std::mutex> lock(mutex);
  auto it = resolved.find(layout.id());
  if (it == resolved.end()) it = resolved.emplace(layout.id(), Resolve(layout)).first;
  return it->second;
}

float OddsTextValue(std::string_view text) {
  if (text.empty() || AllOf(text, '0') || AllOf(text, '-') || AllOf(text, '*') || AllOf(text, ' ')) return 0.0f;
  // Plain digits, the common form, without the general reader's copy. Up
  // to 18 digits fit a 64-bit whole number; longer texts go to the general
  // reader.
  constexpr size_t kWholeDigits = 18;
  int64_t tenths = 0;
  bool digitsOnly = text.size() <= kWholeDigits;
  for (char c : digitsOnly ? text : std::string_view()) {
    if (c < '0' || c > '9') {
      digitsOnly = false;
      break;
    }
    tenths = tenths * 10 + (c - '0');
  }
  const double value = digitsOnly ? static_cast<double>(tenths) : LeadingNumber(text);
  return static_cast<float>(value / 10.0);
}

}  // namespace konshu
