#pragma once
// Faults and counts of the program's file calls, for tests. A test program
// that uses any of these links io_faults.cpp, which puts its own open,
// opendir, write and pwrite (and their 64-bit and *at forms), renameat2,
// clock_gettime and stat in front of the system's: each hands the call on to
// the system's unless a fault or a call is planted. The shipped program has
// none of this: its calls go straight to the system.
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
#include <sys/stat.h>

#include <ctime>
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

// Puts `call` in the place of every later exchange of two names in one step
// (renameat2 with RENAME_EXCHANGE, both names taken from the working
// folder) the program's own code makes, to see what a file system that
// cannot exchange, or one that refuses, does; null puts the system's back.
// A planted call that exchanges for real calls renameat2 itself: while it
// runs, its thread's calls go to the system.
using ExchangeCall = int (*)(const char* from, const char* to);
void SetExchangeCallForTesting(ExchangeCall call);

// Puts `clock` in the place of every later reading of the clock file
// systems stamp their changes with (clock_gettime of
// CLOCK_REALTIME_COARSE), and `status` in the place of every later stat,
// that the program's own code makes: a test plays a clock that has moved
// on, or a file system that stamps whole seconds, without waiting. Null
// puts the system's call back. While a planted call runs, its thread's
// calls go to the system.
using StampClockCall = timespec (*)();
using FolderStatusCall = int (*)(const char* path, struct stat* status);
void SetListingClockForTesting(StampClockCall clock, FolderStatusCall status);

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
