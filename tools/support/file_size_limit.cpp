#include "support/file_size_limit.h"

#include <csignal>

namespace konshu::testing {

FileSizeLimit::FileSizeLimit(uint64_t bytes) {
  // Without the signal the write returns EFBIG instead of ending the process.
  previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
  getrlimit(RLIMIT_FSIZE, &previous_);
  rlimit limit = previous_;
  limit.rlim_cur = static_cast<rlim_t>(bytes);
  setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
  setrlimit(RLIMIT_FSIZE, &previous_);
  std::signal(SIGXFSZ, previousHandler_);
}

}  // namespace konshu::testing
