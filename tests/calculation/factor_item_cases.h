#pragma once
// What the factor-item tests share: runs built from a base of fields, the
// table of cases, and statistics records written into a test folder.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/exrecord.h"
#include "common/layout.h"
#include "common/recordfile.h"

namespace konshu::testcases {

using Fields = std::vector<std::pair<std::string, std::string>>;

// An extended-structure record with `base` set, then `over`.
inline Record RunWith(const Fields& base, const Fields& over) {
  Record r = NewExtendedStructureRecord();
  for (const auto& [name, value] : base) r.Set(name, value);
  for (const auto& [name, value] : over) r.Set(name, value);
  return r;
}

struct Case {
  const char* what;
  std::vector<Fields> runs;  // oldest first; the last one is categorised
  std::string code;
};

// A statistics record of `layout`: blanks, a key and some fields.
inline std::string StatsRecord(const Layout& layout, const Fields& fields) {
  Record r(layout, std::string(static_cast<size_t>(layout.size()), ' '));
  for (const auto& [name, value] : fields) r.Set(name, value);
  r.Set("Crlf", "\r\n");
  return r.bytes();
}

// Writes the records back to back as `folder`/OPTION1N/`name`.
inline bool WriteStatsFile(const std::filesystem::path& folder, const char* name,
                           const std::vector<std::string>& records) {
  std::string bytes;
  for (const auto& r : records) bytes += r;
  std::filesystem::create_directories(folder / "OPTION1N");
  return WriteFileBytes(folder / "OPTION1N" / name, bytes);
}

}  // namespace konshu::testcases
