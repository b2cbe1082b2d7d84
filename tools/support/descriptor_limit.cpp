/*
 * Caps a test process's descriptors. The constructor fills each free number below the highest held
 * descriptor with /dev/null, then lowers the soft RLIMIT_NOFILE so only `spare` numbers above it
 * stay usable. The destructor restores the limit and closes the fillers.
 */
#include "support/descriptor_limit.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace konshu::testing {

namespace {

// The highest descriptor the process holds now.
int HighestDescriptor() {
  int highest = 2;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd", ec))
    highest = std::max(highest, std::atoi(e.path().filename().string().c_str()));
  return highest;
}

}  // namespace

DescriptorLimit::DescriptorLimit(int spare) {
  const int highest = HighestDescriptor();
  // New descriptors take the lowest free numbers: the holes first.
  for (;;) {
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd < 0) break;
    // An open landing above `highest` means no holes remain, so it is closed and filling stops.
    if (fd > highest) {
      ::close(fd);
      break;
    }
    taken_.push_back(fd);
  }
  getrlimit(RLIMIT_NOFILE, &previous_);
  rlimit limit = previous_;
  // For example, with highest 5 and spare 3 the limit is 9, leaving 6, 7 and 8 free.
  limit.rlim_cur = static_cast<rlim_t>(highest + 1 + spare);
  setrlimit(RLIMIT_NOFILE, &limit);
}

DescriptorLimit::~DescriptorLimit() {
  setrlimit(RLIMIT_NOFILE, &previous_);
  for (int fd : taken_) ::close(fd);
}

}  // namespace konshu::testing
