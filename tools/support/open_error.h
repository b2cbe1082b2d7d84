#pragma once
// Opens of inputs that fail as the system fails them where a test running
// as root cannot make them fail (refused, no descriptor left in the process
// or the system): while an OpenError lives, every open of an input whose
// file name is `name` (any input when empty), and every listing of a
// folder of that name, fails with `error` (see io_faults.h). A file that is
// not there is still told absent, as it is where the system fails an open.
#include <string>

#include "support/io_faults.h"

namespace konshu::testing {

class OpenError {
 public:
  explicit OpenError(int error, std::string name = {}) { SetOpenErrorForTesting(error, std::move(name)); }
  ~OpenError() { SetOpenErrorForTesting(0); }
  OpenError(const OpenError&) = delete;
  OpenError& operator=(const OpenError&) = delete;
};

}  // namespace konshu::testing
