#pragma once
// Opens of inputs that fail as the system fails them where a test running
// as root cannot make them fail (refused, no descriptor left in the process
// or the system): while an OpenError lives, every open of an input whose
// file name is `name` (any input when empty) fails with `error`.
#include <string>

#include "common/fileresult.h"

namespace konshu::testing {

class OpenError {
 public:
  explicit OpenError(int error, std::string name = {}) { SetOpenErrorForTesting(error, std::move(name)); }
  ~OpenError() { SetOpenErrorForTesting(0); }
  OpenError(const OpenError&) = delete;
  OpenError& operator=(const OpenError&) = delete;
};

}  // namespace konshu::testing
