#pragma once
// Faults and counts of the program's file calls, for tests. A test program
// that uses any of these links io_faults.cpp, which puts its own open,
// opendir, write and pwrite (and their 64-bit and *at forms) in front of the
// system's: each hands the call on to the system's unless a fault is
// planted. The shipped program has none of this: its calls go straight to
// the system.
//
// Only calls of the program's own code are looked at, never those of the
// C++ library, Qt or the C library itself (the test framework's output goes
// through the C library's streams and is never failed). An open of an input
// is an open as InputFile makes it: non-blocking, and not for writing only,
// nor truncating, nor of a folder; a listing is an opendir of anything but
// the process's own entries in /proc.
//
// A name matches a path when it is the path's file name (a folder's last
// component, for a folder named like "A/"), or the whole path; an empty
// name matches every path.
#include <filesystem>
#include <map>
#include <string>

namespace konshu {

// Makes every later open of an input, and listing of a folder, that `name`
// matches fail with the system's error `error` (refused, no descriptor
// left), as a test needs; 0 puts opens back.
void SetOpenErrorForTesting(int error, std::string name = {});
// Makes every later write (write, pwrite) of the program's own code fail
// with the system's error `error` (a full disk, say); 0 puts writes back.
void SetWriteErrorForTesting(int error);

namespace testing {

// While an OpenCounter lives, every open of an input is counted by the path
// it was asked for, whether it succeeded or failed.
class OpenCounter {
 public:
  OpenCounter();
  ~OpenCounter();
  OpenCounter(const OpenCounter&) = delete;
  OpenCounter& operator=(const OpenCounter&) = delete;

  // How many opens of inputs `name` (a file name or a whole path) matches
  // were made so far.
  int Count(const std::filesystem::path& name) const;
  // Every path opened so far, with its count.
  std::map<std::string, int> Opens() const;

 private:
  friend class IoFaults;  // counts into opens_
  std::map<std::string, int> opens_;
};

}  // namespace testing
}  // namespace konshu
