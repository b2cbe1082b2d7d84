/*
 * Snapshots a folder tree as a map from each entry's relative path to its bytes, so two snapshots
 * compare with ==.
 */
#include "support/folder_contents.h"

#include "support/file_bytes.h"

namespace konshu::testing {

std::map<std::string, std::string> FolderContents(const std::filesystem::path& folder) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  // The first iterator error ends the walk and keeps the entries seen so far; a missing folder
  // gives an empty map.
  for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().lexically_relative(folder).generic_string();
    if (it->is_directory(ec)) {
      out[name] = "<folder>";
    } else {
      // A file that cannot be read is recorded as "<unreadable>" instead of being dropped.
      out[name] = ReadFileBytes(it->path()).value_or("<unreadable>");
    }
  }
  return out;
}

}  // namespace konshu::testing
