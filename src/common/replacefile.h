#pragma once
// Rebuilt files are replaced whole: the new contents go to a temporary name
// beside the file and take its place in one step (an exchange with the old
// file, or a rename when there is none), only when the whole write
// succeeded. A full disk, a failing write or a killed job then leaves
// the previous complete file, never a torn one.
#include <filesystem>
#include <string_view>

namespace konshu {

// The temporary name beside `target` that its new contents are written to.
std::filesystem::path TemporaryBeside(const std::filesystem::path& target);

// Writes `bytes` as the whole new contents of `target`. False on failure;
// `target` is then as it was and no temporary file is left.
bool ReplaceFileWhole(const std::filesystem::path& target, std::string_view bytes);

// A file written piece by piece under its temporary name (open `temporary()`
// with any writer), then put in place by Commit. A replacement neither
// committed nor kept is removed when it goes out of scope.
class FileReplacement {
 public:
  // Removes a temporary left behind by an earlier, interrupted job.
  explicit FileReplacement(std::filesystem::path target);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  const std::filesystem::path& target() const { return target_; }
  const std::filesystem::path& temporary() const { return temporary_; }

  // Puts the temporary in the target's place (the old file, if any, is
  // removed); on failure the temporary is removed and the target stays as it
  // was. False on failure, also when a folder stands in the target's place.
  bool Commit();
  // Drops the new contents: the target stays as it was.
  void Abandon();

 private:
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  bool done_ = false;
};

}  // namespace konshu
