#include "common/replacefile.h"

#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <system_error>
#include <unordered_map>

#include "common/paths.h"
#include "common/recordfile.h"

namespace konshu {
namespace {

int SystemExchange(const char* from, const char* to) {
  return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE);
}

ExchangeCall& Exchange() {
  static ExchangeCall call = SystemExchange;
  return call;
}

// The reasons of the latest refused replacements, by target.
std::mutex& RefusalsMutex() {
  static std::mutex m;
  return m;
}
std::unordered_map<std::string, std::string>& Refusals() {
  static std::unordered_map<std::string, std::string> reasons;
  return reasons;
}

// The system's reason for a refusal, in the words the notes use.
const char* RefusalText(int error) {
  switch (error) {
    case EPERM: return "許可されていない操作です";
    case EACCES: return "許可がありません";
    default: return nullptr;
  }
}

// Keeps why `target` was refused (or forgets an earlier refusal).
void NoteOutcome(const std::filesystem::path& target, int error) {
  const char* reason = RefusalText(error);
  std::lock_guard<std::mutex> lock(RefusalsMutex());
  auto& reasons = Refusals();
  if (reason != nullptr) reasons[target.string()] = reason;
  else if (!reasons.empty()) reasons.erase(target.string());
}

enum class Outcome {
  kPut,          // the new contents are in place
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
// `error` is the system's error of a failure.
Outcome PutInPlace(const std::filesystem::path& temporary, const std::filesystem::path& target, int& error) {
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
      if (S_ISDIR(st.st_mode)) {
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
    if (Exchange()(temporary.c_str(), target.c_str()) == 0) {
      if (::unlink(temporary.c_str()) == 0 || errno != EISDIR) return Outcome::kPut;  // else a stale temporary at most
      // A folder had taken the file's place since the listing: put it back.
      error = EISDIR;
      if (Exchange()(temporary.c_str(), target.c_str()) == 0) return Outcome::kFailed;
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

// Writes all of `bytes` to the new file `fd` and closes it.
bool WriteAndClose(int fd, std::string_view bytes) {
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes) == bytes.size();
  if (::close(fd) != 0) ok = false;
  return ok;
}

}  // namespace

std::filesystem::path TemporaryBeside(const std::filesystem::path& target) {
  std::filesystem::path t = target;
  t += ".tmp";
  return t;
}

bool ReplaceFileWhole(const std::filesystem::path& target, std::string_view bytes) {
  FileReplacement replacement(target);
  if (!WriteAndClose(replacement.OpenTemporary(), bytes)) return false;
  return replacement.Commit();
}

FileReplacement::FileReplacement(std::filesystem::path target)
    : target_(std::move(target)), temporary_(TemporaryBeside(target_)) {}

FileReplacement::~FileReplacement() {
  if (!done_) RemoveTemporary(temporary_);
}

int FileReplacement::OpenTemporary() { return CreateNewFile(temporary_); }

bool FileReplacement::Commit() {
  if (done_) return false;
  done_ = true;
  int error = 0;
  const Outcome outcome = PutInPlace(temporary_, target_, error);
  NoteOutcome(target_, error);
  switch (outcome) {
    case Outcome::kPut:
      NoteFileCreated(target_);
      NoteFileRemoved(temporary_);
      return true;
    case Outcome::kFailed:
      RemoveTemporary(temporary_);
      return false;
    case Outcome::kFolderMoved:
      NoteFileRemoved(temporary_);  // the folder is asked for, not listed
      return false;
  }
  return false;
}

void FileReplacement::Abandon() {
  if (done_) return;
  done_ = true;
  RemoveTemporary(temporary_);
}

std::string RefusalReason(const std::filesystem::path& target) {
  std::lock_guard<std::mutex> lock(RefusalsMutex());
  const auto& reasons = Refusals();
  auto it = reasons.find(target.string());
  return it == reasons.end() ? std::string() : it->second;
}

std::string RefusalNote(const std::filesystem::path& target) {
  const std::string reason = RefusalReason(target);
  return reason.empty() ? reason : "（" + reason + "）";
}

void SetExchangeCallForTesting(ExchangeCall call) { Exchange() = call != nullptr ? call : SystemExchange; }

}  // namespace konshu
