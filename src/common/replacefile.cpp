#include "common/replacefile.h"

#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "common/paths.h"
#include "common/recordfile.h"

namespace konshu {
namespace {

// Puts the complete temporary in the place of `target`. An existing file is
// swapped with the temporary in one step and the temporary, which then holds
// the old contents, is removed: renaming over the old file would make the
// file system write the new contents out before the rename returns, which
// costs more than the exchange and the removal. A missing target is a plain
// rename, as is a file system that cannot exchange. A folder or anything else
// that is not a plain file in the target's place is left alone (failure).
bool PutInPlace(const std::filesystem::path& temporary, const std::filesystem::path& target) {
  struct stat st {};
  if (::lstat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return false;
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
      ::unlink(temporary.c_str());  // a failure here leaves only a stale temporary
      return true;
    }
    if (errno != EINVAL && errno != ENOTSUP && errno != ENOSYS && errno != ENOENT) return false;
  } else if (errno != ENOENT) {
    return false;
  }
  return ::rename(temporary.c_str(), target.c_str()) == 0;
}

}  // namespace

std::filesystem::path TemporaryBeside(const std::filesystem::path& target) {
  std::filesystem::path t = target;
  t += ".tmp";
  return t;
}

bool ReplaceFileWhole(const std::filesystem::path& target, std::string_view bytes) {
  FileReplacement replacement(target);
  if (!WriteFileBytes(replacement.temporary(), bytes)) return false;
  return replacement.Commit();
}

FileReplacement::FileReplacement(std::filesystem::path target)
    : target_(std::move(target)), temporary_(TemporaryBeside(target_)) {
  RemoveFileQuietly(temporary_);
}

FileReplacement::~FileReplacement() {
  if (!done_) RemoveFileQuietly(temporary_);
}

bool FileReplacement::Commit() {
  if (done_) return false;
  done_ = true;
  if (PutInPlace(temporary_, target_)) {
    NoteFileCreated(target_);
    return true;
  }
  RemoveFileQuietly(temporary_);
  return false;
}

void FileReplacement::Abandon() {
  if (done_) return;
  done_ = true;
  RemoveFileQuietly(temporary_);
}

}  // namespace konshu
