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
// What a trusted folder listing says of the target spares asking first.
bool PutInPlace(const std::filesystem::path& temporary, const std::filesystem::path& target) {
  const KnownEntry known = KnownInListing(target);
  if (known == KnownEntry::kFolder) return false;
  bool exists = known == KnownEntry::kFile;
  if (known == KnownEntry::kUnknown) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) return false;
      exists = true;
    } else if (errno != ENOENT) {
      return false;
    }
  }
  // A missing target the listing did not know of makes the plain rename
  // fail when it is a folder, and replaces it whole when it is a file.
  if (exists) {
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
      if (::unlink(temporary.c_str()) != 0 && errno == EISDIR) {
        // A folder had taken the file's place since the listing: put it back.
        ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE);
        return false;
      }
      return true;  // a failed removal leaves only a stale temporary
    }
    if (errno != EINVAL && errno != ENOTSUP && errno != ENOSYS && errno != ENOENT) return false;
  }
  return ::rename(temporary.c_str(), target.c_str()) == 0;
}

// Removes the temporary unless the trusted listing of its folder says it is
// not there.
void RemoveTemporary(const std::filesystem::path& temporary) {
  if (KnownInListing(temporary) == KnownEntry::kAbsent) return;
  RemoveFileQuietly(temporary);
  NoteFileRemoved(temporary);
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
  RemoveTemporary(temporary_);
}

FileReplacement::~FileReplacement() {
  if (done_) return;
  RemoveFileQuietly(temporary_);  // written to without a note: always removed
  NoteFileRemoved(temporary_);
}

bool FileReplacement::Commit() {
  if (done_) return false;
  done_ = true;
  const bool put = PutInPlace(temporary_, target_);
  if (put) NoteFileCreated(target_);
  else RemoveFileQuietly(temporary_);
  NoteFileRemoved(temporary_);
  return put;
}

void FileReplacement::Abandon() {
  if (done_) return;
  done_ = true;
  RemoveFileQuietly(temporary_);
  NoteFileRemoved(temporary_);
}

}  // namespace konshu
