#pragma once
// The files a prediction run has started: a file gathered over several races
// (a day's formation file, a day's sheet) is emptied the first time the run
// writes it and appended to afterwards, so a second run gives the same files.
#include <filesystem>
#include <set>
#include <string>

namespace konshu {

class StartedFiles {
 public:
  // True the first time `file` is named in this run (the caller then starts
  // it empty); false afterwards (the caller appends).
  bool Start(const std::filesystem::path& file) { return names_.insert(file.lexically_normal().string()).second; }
  bool Contains(const std::filesystem::path& file) const {
    return names_.count(file.lexically_normal().string()) != 0;
  }

 private:
  std::set<std::string> names_;
};

}  // namespace konshu
