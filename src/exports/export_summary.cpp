/*
 * Counts the regular files in each of five export folders under the application folder and joins
 * the counts into one line. A folder that cannot be opened counts 0, and a read error ends that
 * folder's count.
 */
#include "exports/export_summary.h"

#include <system_error>

#include "common/folderlistings.h"

namespace konshu {

std::string ExportFileCountLine(const std::filesystem::path& appFolder) {
  std::string line = "files:";
  const char* const folders[] = {"TEKICHU", "TANFUKU", "TANFUKU2", "TANSHO", "SOKUDO"};
  for (const char* folder : folders) {
    int64_t count = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(ResolveInFolder(appFolder, folder), ec), end; !ec && it != end;
         it.increment(ec))
      if (it->is_regular_file(ec)) ++count;
    // The first folder follows "files:" after a space and the rest after a comma, as in "files:
    // TEKICHU 3, TANFUKU 0".
    line += std::string(folder == folders[0] ? " " : ", ") + folder + " " + std::to_string(count);
  }
  return line;
}

}  // namespace konshu
