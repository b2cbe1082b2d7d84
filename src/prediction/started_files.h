#pragma once
// The files a job gathers over several steps (a day's sheet or formation
// file, appended race after race): each is written under its temporary name
// from the first time the job names it and put in the place of the old file
// only when the job is done with it, so that a failure or a kill never
// leaves a previously complete file cut. A second run gives the same files.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/replacefile.h"

namespace konshu {

class StartedFiles {
 public:
  struct Started {
    std::filesystem::path path;  // where this step writes: the file's temporary
    bool isNew = false;          // the first time the job names the file (its head lines go first)
  };

  StartedFiles() = default;
  StartedFiles(StartedFiles&&) noexcept = default;
  StartedFiles& operator=(StartedFiles&&) noexcept = default;
  // Started files not yet committed are dropped: the old files stay.
  ~StartedFiles() = default;

  // The first time `file` is named: its temporary made anew and empty (one
  // left by an interrupted job is removed), isNew. Afterwards: the same
  // temporary, to append to. A temporary that cannot be made counts as a
  // failed write.
  Started Start(const std::filesystem::path& file);
  bool Contains(const std::filesystem::path& file) const;
  // Where `file`'s contents as the job has them now can be read: its
  // temporary once started, else the file itself.
  std::filesystem::path Current(const std::filesystem::path& file) const;
  // A write to the file failed: its new contents are dropped at Commit.
  void Failed(const std::filesystem::path& file);

  // Puts every started file whose writes all succeeded in the place of its
  // old file; drops the others. Returns the files (as named to Start) that
  // stayed as they were, in name order. The set is empty afterwards.
  std::vector<std::filesystem::path> Commit();

 private:
  struct Entry {
    std::filesystem::path file;
    std::unique_ptr<FileReplacement> replacement;
    bool failed = false;
  };
  static std::string Key(const std::filesystem::path& file) { return file.lexically_normal().string(); }
  std::map<std::string, Entry> entries_;
};

}  // namespace konshu
