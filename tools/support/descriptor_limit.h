#pragma once
// Few file descriptors for tests: while a DescriptorLimit lives, this
// process can open only `spare` more descriptors (a further open fails with
// EMFILE), as under a low `ulimit -n`. The free numbers below the highest
// descriptor the process holds are taken for the time.
#include <sys/resource.h>

#include <vector>

namespace konshu::testing {

class DescriptorLimit {
 public:
  explicit DescriptorLimit(int spare);
  ~DescriptorLimit();
  DescriptorLimit(const DescriptorLimit&) = delete;
  DescriptorLimit& operator=(const DescriptorLimit&) = delete;

 private:
  rlimit previous_{};
  std::vector<int> taken_;
};

}  // namespace konshu::testing
