#pragma once
// Rebuilt files are replaced whole: the new contents go to a temporary name
// beside the file and take its place in one step (an exchange with the old
// file, or a rename when there is none), only when the whole write
// succeeded. A full disk, a failing write or a killed job then leaves
// the previous complete file, never a torn one.
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/fileresult.h"

namespace konshu {

// The temporary name beside `target` that its new contents are written to.
std::filesystem::path TemporaryBeside(const std::filesystem::path& target);


// What a step that stops at a file it cannot open or write throws: the file
// and the system's error of the call that failed. what() reads
// "<doing> <file><note>", as "cannot write /…/x.txt（許可がありません）".
class FileWriteError : public std::runtime_error {
 public:
  FileWriteError(std::string doing, std::filesystem::path file, int error);
  const std::string& doing() const { return doing_; }
  const std::filesystem::path& file() const { return file_; }
  int error() const { return error_; }

 private:
  std::string doing_;
  std::filesystem::path file_;
  int error_;
};

// Writes `bytes` as the whole new contents of `target`. On failure `target`
// is as it was and no temporary file is left.
WriteResult ReplaceFileWhole(const std::filesystem::path& target, std::string_view bytes);

// A file written piece by piece under its temporary name, then put in place
// by Commit. The temporary is made anew by OpenTemporary (or by a writer that
// makes its file with CreateNewFile): a temporary left behind by an earlier,
// interrupted job, or a link put under its name, is removed then and never
// written through. A replacement neither committed nor kept is removed when
// it goes out of scope.
class FileReplacement {
 public:
  explicit FileReplacement(std::filesystem::path target);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  const std::filesystem::path& target() const { return target_; }
  const std::filesystem::path& temporary() const { return temporary_; }

  // Makes the temporary anew, empty, and opens it for writing
  // (CreateNewFile): the descriptor is the caller's to close; -1 on failure
  // (result() then says why).
  int OpenTemporary();
  // Makes the temporary anew holding `bytes`, whole and closed, for a later
  // Commit: a job that replaces several files writes them all aside first.
  WriteResult Write(std::string_view bytes);
  // The latest step of this replacement that failed (OpenTemporary, Write
  // or Commit), or written when none did.
  WriteResult result() const { return result_; }

  // Puts the temporary in the target's place (the old file, if any, is
  // removed); on failure the temporary is removed and the target stays as it
  // was. Failed also when a folder stands in the target's place, and with
  // the same failure when OpenTemporary or the latest Write failed: what
  // was not written whole is never put in place.
  WriteResult Commit();
  // Drops the new contents: the target stays as it was.
  void Abandon();

 private:
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  bool done_ = false;
  WriteResult result_;
};

// Whether the old file a replacement takes out of its target's place may be
// written over as a later target's new file.
enum class OldFile {
  kMayBeRead,  // something may still read it (a mapping, say): it is removed
  kFree,       // nothing reads it any more: the chain may write it over
};

// Replaces many files whole, one after another, each as ReplaceFileWhole
// does. Where the caller says a target's old file is free, the chain does not
// free its space: the old file the exchange takes out is kept, renamed to the
// next target's temporary name, written over with that target's new contents,
// cut to their length and exchanged in turn. Only the last one is removed,
// by Finish or when the chain goes out of scope. Every other old file is
// removed as ReplaceFileWhole removes it, never written over. A failure, a
// call out of turn or a killed job leaves each target with its old or its
// new contents whole, and at most one temporary behind (the next job's
// temporary of that name removes it). The kept file is written only when,
// under its new name and opened without following a link, it is still the
// very file taken out, a plain file of this user with no other name and the
// mode of a new file; else a new temporary is made as FileReplacement does.
// Targets are taken one at a time by one thread; the kept file lives under
// the latest target's temporary name until the next Replace.
class FileReplacementChain {
 public:
  FileReplacementChain() = default;
  ~FileReplacementChain();
  FileReplacementChain(const FileReplacementChain&) = delete;
  FileReplacementChain& operator=(const FileReplacementChain&) = delete;

  // Writes `bytes` as the whole new contents of `target`. On failure
  // `target` is as it was. The chain goes on after a failure.
  WriteResult Replace(const std::filesystem::path& target, std::string_view bytes, OldFile old = OldFile::kMayBeRead);

  // The same for contents written piece by piece: Open gives the temporary
  // of `target`, already `length` bytes long (the kept old file cut or
  // grown to that length, or a new file), for the caller to write the
  // `length` bytes from its start and close; -1 on failure (result() says
  // why). Put then puts it in `target`'s place, when `written`, the result
  // of the caller's writes and close, says every byte was written and the
  // close succeeded; else the target stays as it was and Put gives back
  // that failure. One target at a
  // time: a Put puts only what the latest Open made for that very target.
  // A Put without its Open fails and changes no target; an Open before the
  // latest one was put drops that one's temporary (its target stays as it
  // was).
  int Open(const std::filesystem::path& target, uint64_t length, OldFile old = OldFile::kMayBeRead);
  WriteResult Put(const std::filesystem::path& target, WriteResult written);

  // Removes the kept old file and a temporary opened and never put, if any.
  void Finish();

  // The latest Open or Put when it failed, else written.
  WriteResult result() const { return result_; }

 private:
  int OpenKept(const std::filesystem::path& temporary, struct stat& st);
  void Keep(const std::filesystem::path& temporary, const struct stat& st);
  void DropOpened();

  // The target between Open and Put (empty when none), what is to become of
  // its old file, and what fstat said of its temporary, when it did.
  std::filesystem::path opened_;
  OldFile openedOld_ = OldFile::kMayBeRead;
  struct stat made_ {};
  bool madeKnown_ = false;

  std::filesystem::path kept_;  // empty when no old file is kept
  uint64_t keptDevice_ = 0;
  uint64_t keptInode_ = 0;
  unsigned newMode_ = 0;        // the permissions of a new temporary; 0 until one is made
  WriteResult result_;
};

}  // namespace konshu
