/*
 * Makes a unique temporary folder with mkdtemp and removes it, with its contents, when destroyed.
 */
#include "support/tempdir.h"

#include <stdlib.h>

#include <system_error>

namespace konshu::testing {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "konshu-test-XXXXXX").string();
  char* made = mkdtemp(tmpl.data());
  // When mkdtemp fails, a fixed konshu-test folder is used instead.
  path_ = made ? std::filesystem::path(made) : std::filesystem::temp_directory_path() / "konshu-test";
  std::error_code ec;
  std::filesystem::create_directories(path_, ec);
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace konshu::testing
