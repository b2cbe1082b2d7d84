#include "common/replacefile.h"

#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "common/folderlistings.h"
#include "common/recordfile.h"

namespace konshu {
namespace {

// Swaps the names `from` and `to` in one step.
int Exchange(const std::filesystem::path& from, const std::filesystem::path& to) {
  return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE);
}

enum class Outcome {
  kPut,          // the new contents are in place
  kPutOldKept,   // the same, and the old file is kept under the temporary's name
  kFailed,       // the target is as it was; the temporary holds the new contents
  kFolderMoved,  // a folder that took the file's place could not be put back:
                 // it stays under the temporary's name and is never removed
};

// Puts the complete temporary in the place of `target`. An existing file is
// swapped with the temporary in one step and the temporary, which then holds
// the old contents, is removed: renaming over the old file would make the
// file system write the new contents out before the rename returns, which
// costs more than the exchange and the removal. A missing target is a plain
// rename, as is a file system that cannot exchange. A folder or anything else
// that is not a plain file in the target's place is left alone (failure).
// What a trusted folder listing says of the target spares asking first.
// `error` is the system's error of a failure. With `kept`, the old file an
// exchange takes out is kept under the temporary's name instead of being
// removed, and `kept` holds what it is (or a zero mode when it is gone).
Outcome PutInPlace(const std::filesystem::path& temporary, const std::filesystem::path& target, int& error,
                   struct stat* kept) {
  error = 0;
  const KnownEntry known = KnownInListing(target);
  if (known == KnownEntry::kFolder) {
    error = EISDIR;
    return Outcome::kFailed;
  }
  bool exists = known == KnownEntry::kFile;
  if (known == KnownEntry::kUnknown) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0) {
      // A link to a folder stands for the folder, as in the folder listings.
      struct stat through {};
      if (S_ISDIR(st.st_mode) ||
          (S_ISLNK(st.st_mode) && ::stat(target.c_str(), &through) == 0 && S_ISDIR(through.st_mode))) {
        error = EISDIR;
        return Outcome::kFailed;
      }
      exists = true;
    } else if (errno != ENOENT) {
      error = errno;
      return Outcome::kFailed;
    }
  }
  // A missing target the listing did not know of makes the plain rename
  // fail when it is a folder, and replaces it whole when it is a file.
  if (exists) {
    if (Exchange(temporary, target) == 0) {
      if (kept != nullptr) {
        if (::lstat(temporary.c_str(), kept) != 0) {
          kept->st_mode = 0;
          return Outcome::kPut;
        }
        if (!S_ISDIR(kept->st_mode)) return Outcome::kPutOldKept;
      } else if (::unlink(temporary.c_str()) == 0 || errno != EISDIR) {
        return Outcome::kPut;  // else a stale temporary at most
      }
      // A folder had taken the file's place since the listing: put it back.
      error = EISDIR;
      if (Exchange(temporary, target) == 0) return Outcome::kFailed;
      return Outcome::kFolderMoved;
    }
    if (errno != EINVAL && errno != ENOTSUP && errno != ENOSYS && errno != ENOENT) {
      error = errno;
      return Outcome::kFailed;
    }
  }
  if (::rename(temporary.c_str(), target.c_str()) == 0) return Outcome::kPut;
  error = errno;
  return Outcome::kFailed;
}

// Removes the temporary: a file, never a folder.
void RemoveTemporary(const std::filesystem::path& temporary) {
  ::unlink(temporary.c_str());
  NoteFileRemoved(temporary);
}

// Puts the complete temporary in the place of `target` (PutInPlace) and
// tells the folder listings; `error` is the system's error of a failure. On
// failure the temporary is left for the caller to remove or keep.
Outcome Settle(const std::filesystem::path& temporary, const std::filesystem::path& target, struct stat* kept,
               int& error) {
  const Outcome outcome = PutInPlace(temporary, target, error, kept);
  if (outcome != Outcome::kPut && outcome != Outcome::kPutOldKept && error == 0) error = EIO;
  switch (outcome) {
    case Outcome::kPut:
      NoteFileCreated(target);
      NoteFileRemoved(temporary);
      break;
    case Outcome::kPutOldKept:
      NoteFileCreated(target);
      break;
    case Outcome::kFailed:
      break;
    case Outcome::kFolderMoved:
      NoteFileRemoved(temporary);  // the folder is asked for, not listed
      break;
  }
  return outcome;
}

// Writes all of `bytes` to the new file `fd` and closes it: the error of
// the write or the close that failed.
WriteResult WriteAndClose(int fd, std::string_view bytes) {
  WriteResult result;
  if (WriteAll(fd, bytes) != bytes.size()) result = WriteResult::FromErrno();
  if (::close(fd) != 0 && result) result = WriteResult::FromErrno();
  return result;
}

}  // namespace

std::filesystem::path TemporaryBeside(const std::filesystem::path& target) {
  std::filesystem::path t = target;
  t += ".tmp";
  return t;
}


FileWriteError::FileWriteError(std::string doing, std::filesystem::path file, int error)
    : std::runtime_error(doing + " " + file.string() + FailureNote(error)),
      doing_(std::move(doing)),
      file_(std::move(file)),
      error_(error) {}

WriteResult ReplaceFileWhole(const std::filesystem::path& target, std::string_view bytes) {
  FileReplacement replacement(target);
  if (const WriteResult written = replacement.Write(bytes); !written) return written;
  return replacement.Commit();
}

FileReplacement::FileReplacement(std::filesystem::path target)
    : target_(std::move(target)), temporary_(TemporaryBeside(target_)) {}

FileReplacement::~FileReplacement() {
  if (!done_) RemoveTemporary(temporary_);
}

int FileReplacement::OpenTemporary() {
  const int fd = CreateNewFile(temporary_);
  if (fd < 0) result_ = WriteResult::FromErrno();
  return fd;
}

WriteResult FileReplacement::Write(std::string_view bytes) {
  const int fd = OpenTemporary();
  if (fd < 0) return result_;
  result_ = WriteAndClose(fd, bytes);
  return result_;
}

WriteResult FileReplacement::Commit() {
  if (done_) return result_ ? WriteResult::Failed(EINVAL) : result_;
  done_ = true;
  // Contents that could not be made or written whole never take the
  // target's place.
  if (!result_) {
    RemoveTemporary(temporary_);
    return result_;
  }
  int error = 0;
  const Outcome outcome = Settle(temporary_, target_, nullptr, error);
  if (outcome == Outcome::kFailed) RemoveTemporary(temporary_);
  if (outcome == Outcome::kPut) return {};
  result_ = WriteResult::Failed(error);
  return result_;
}

void FileReplacement::Abandon() {
  if (done_) return;
  done_ = true;
  RemoveTemporary(temporary_);
}

FileReplacementChain::~FileReplacementChain() { Finish(); }

void FileReplacementChain::Finish() {
  DropOpened();
  if (kept_.empty()) return;
  RemoveTemporary(kept_);
  kept_.clear();
}

// The temporary opened and not put is removed, never kept: its descriptor
// may still be written through.
void FileReplacementChain::DropOpened() {
  if (opened_.empty()) return;
  RemoveTemporary(TemporaryBeside(opened_));
  opened_.clear();
  madeKnown_ = false;
}

void FileReplacementChain::Keep(const std::filesystem::path& temporary, const struct stat& st) {
  if (!S_ISREG(st.st_mode)) {
    RemoveTemporary(temporary);  // a link that stood in the target's place, say
    return;
  }
  kept_ = temporary;
  keptDevice_ = static_cast<uint64_t>(st.st_dev);
  keptInode_ = static_cast<uint64_t>(st.st_ino);
}

// Renames the kept file to `temporary` and opens it for writing, or -1 when
// there is none or it is not fit to be written over (then nothing is kept).
// The name is opened without following a link, and without waiting on
// anything that is not a plain file (O_NONBLOCK, which a plain file's writes
// ignore); what is opened must be the very file that was kept, with no other
// name, this user's and with a new file's mode: writing over it then changes
// nothing but what a new temporary would hold.
int FileReplacementChain::OpenKept(const std::filesystem::path& temporary, struct stat& st) {
  if (kept_.empty()) return -1;
  const std::filesystem::path from = std::move(kept_);
  kept_.clear();
  if (::rename(from.c_str(), temporary.c_str()) != 0) {
    RemoveTemporary(from);
    return -1;
  }
  NoteFileRemoved(from);
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_dev) == keptDevice_ &&
      static_cast<uint64_t>(st.st_ino) == keptInode_ && st.st_nlink == 1 && st.st_uid == ::geteuid() &&
      (st.st_mode & 07777) == newMode_)
    return fd;
  ::close(fd);
  return -1;
}

WriteResult FileReplacementChain::Replace(const std::filesystem::path& target, std::string_view bytes, OldFile old) {
  const int fd = Open(target, bytes.size(), old);
  if (fd < 0) return result_;
  return Put(target, WriteAndClose(fd, bytes));
}

int FileReplacementChain::Open(const std::filesystem::path& target, uint64_t length, OldFile old) {
  DropOpened();
  result_ = {};
  const std::filesystem::path temporary = TemporaryBeside(target);
  int fd = OpenKept(temporary, made_);
  madeKnown_ = fd >= 0;
  if (fd >= 0) {
    // Cut or grown to the new length first: the writes then go over the
    // old file's space and nothing is freed after them.
    if (::ftruncate(fd, static_cast<off_t>(length)) != 0) {
      ::close(fd);
      fd = -1;
      madeKnown_ = false;
    }
  }
  if (fd < 0) {
    // Whatever is under the temporary's name (a kept file found unfit
    // included) is removed and a new file made.
    fd = CreateNewFile(temporary);
    if (fd < 0) {
      result_ = WriteResult::FromErrno();
      return -1;
    }
    madeKnown_ = ::fstat(fd, &made_) == 0;
    if (madeKnown_ && newMode_ == 0) newMode_ = made_.st_mode & 07777;
  }
  opened_ = target;
  openedOld_ = old;
  return fd;
}

WriteResult FileReplacementChain::Put(const std::filesystem::path& target, WriteResult written) {
  // Only what the latest Open made for this very target is put in place:
  // under another target's temporary name may lie anything.
  if (opened_.empty() || opened_ != target) {
    result_ = WriteResult::Failed(EINVAL);
    return result_;
  }
  opened_.clear();
  const std::filesystem::path temporary = TemporaryBeside(target);
  const bool known = madeKnown_;
  madeKnown_ = false;
  if (!written) {
    result_ = written;
    // The target is as it was; the temporary is written over by the next.
    if (known) Keep(temporary, made_);
    else RemoveTemporary(temporary);
    return result_;
  }
  struct stat old {};
  int error = 0;
  const Outcome outcome = Settle(temporary, target, openedOld_ == OldFile::kFree ? &old : nullptr, error);
  result_ = error == 0 ? WriteResult() : WriteResult::Failed(error);
  switch (outcome) {
    case Outcome::kPut:
      return {};
    case Outcome::kPutOldKept:
      Keep(temporary, old);
      return {};
    case Outcome::kFailed:
      if (known) Keep(temporary, made_);
      else RemoveTemporary(temporary);
      return result_;
    case Outcome::kFolderMoved:
      return result_;
  }
  return result_;
}

}  // namespace konshu
