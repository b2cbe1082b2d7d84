#pragma once
// The files a job gathers over several steps (a day's sheet or formation
// file, appended race after race): each is written under its temporary name
// from the first time the job names it and put in the place of the old file
// only when the job is done with it, so that a failure or a kill never
// leaves a previously complete file cut. A second run gives the same files.
//
// The temporaries written through Append and Rewrite stay open between
// steps (at most kMaxOpen at a time, fewer when the process may open few
// files, none when it may open fewer than four more, the least recently used
// closed first), and every write reaches the file at once: what the job has written so far can be read back at any
// time.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/replacefile.h"

namespace konshu {

class StartedFiles {
 public:
  struct Started {
    std::filesystem::path path;  // where this step writes: the file's temporary
    bool isNew = false;          // the first time the job names the file (its head lines go first)
  };
  static constexpr int kMaxOpen = 48;

  StartedFiles();
  StartedFiles(StartedFiles&& other) noexcept = default;
  StartedFiles& operator=(StartedFiles&& other) noexcept;
  // Started files not yet committed are dropped: the old files stay.
  ~StartedFiles();

  // The first time `file` is named: its temporary made anew and empty (one
  // left by an interrupted job is removed), isNew. Afterwards: the same
  // temporary, to append to by its name. A temporary that cannot be made
  // counts as a failed write.
  Started Start(const std::filesystem::path& file);
  // Names `file` as started (its temporary is made at the first write, or
  // empty at Commit) without opening anything; true the first time.
  bool Name(const std::filesystem::path& file);
  // Starts `file` if need be and opens its temporary for Append and Rewrite:
  // whether this is the first time the job names it, or nullopt when the
  // temporary cannot be made (a failed write).
  std::optional<bool> Open(const std::filesystem::path& file);
  // Appends `bytes` to the file's new contents, starting it if need be.
  // When the write fails the file's new contents are dropped.
  WriteResult Append(const std::filesystem::path& file, std::string_view bytes);
  // `bytes` become the whole of the file's new contents so far.
  WriteResult Rewrite(const std::filesystem::path& file, std::string_view bytes);

  bool Contains(const std::filesystem::path& file) const;
  // Where `file`'s contents as the job has them now can be read: its
  // temporary once started, else the file itself.
  std::filesystem::path Current(const std::filesystem::path& file) const;
  // A write to the file failed as `written` says: its new contents are
  // dropped at Commit.
  void Failed(const std::filesystem::path& file, WriteResult written);
  // The first step that failed the file (making, opening or writing its
  // temporary), or written while none did.
  WriteResult Result(const std::filesystem::path& file) const;

  // A file that stayed as it was, and why.
  struct NotWritten {
    std::filesystem::path file;  // as named to Start
    WriteResult result;          // the step that failed
  };
  // Puts every started file whose writes all succeeded in the place of its
  // old file; drops the others. Returns the files that stayed as they were,
  // in name order. The set is empty afterwards.
  std::vector<NotWritten> Commit();

 private:
  struct Entry {
    std::filesystem::path file;
    std::unique_ptr<FileReplacement> replacement;
    int error = 0;           // of the first step that failed the file
    bool made = false;       // the temporary exists
    int fd = -1;             // kept open for Append and Rewrite
    uint64_t size = 0;       // of the temporary, while sizeKnown
    bool sizeKnown = false;  // false once written to by its name
    uint64_t lastUse = 0;
  };
  static std::string Key(const std::filesystem::path& file) { return file.lexically_normal().string(); }
  Entry& EntryFor(const std::filesystem::path& file, bool* isNew);
  // Makes the temporary (empty) if it is not there yet; false on failure.
  static bool Make(Entry& entry);
  // The step that the entry's errno tells of failed: the entry fails.
  static void Fail(Entry& entry);
  // Closes the least recently used open temporary; false when none is open.
  bool CloseOldest();
  // The entry's open temporary, opened (and one other closed) if need be;
  // -1 and the entry failed when it cannot be opened.
  int Descriptor(Entry& entry);
  WriteResult WriteAt(Entry& entry, std::string_view bytes, bool whole);
  // Closes the entry's temporary when more are open than may stay open
  // (none may when the process can open few files).
  void KeepOrClose(Entry& entry);
  // Closes the entry's temporary; a failed close fails the entry.
  void CloseDescriptor(Entry& entry);
  void CloseAll();

  mutable std::map<std::string, Entry> entries_;  // Current makes a named temporary
  int open_ = 0;
  int maxOpen_ = -1;  // temporaries kept open at most; -1 until the first is opened
  uint64_t uses_ = 0;
};

}  // namespace konshu
