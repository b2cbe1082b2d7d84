#include "common/notes.h"

namespace konshu {
namespace {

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

bool ClosingTextNamesFailure(std::string_view closingText, bool failed) {
  return failed && closingText.find("（") != std::string_view::npos;
}

std::string FirstFewQuoted(const std::vector<std::string>& values, size_t limit) {
  return FirstFew(values, limit, true);
}

}  // namespace konshu
