#pragma once
// Runs a program of this build (konshu, konshu-sample) as a separate
// process, the way a user runs it, for the end-to-end tests.
#include <filesystem>
#include <string>
#include <vector>

namespace konshu::testing {

struct ProgramOutcome {
  int exitCode = -1;
  std::vector<std::string> out;  // standard output, by lines
  std::string err;               // standard error
};

// A text quoted for the shell.
std::string ShellQuoted(const std::string& s);

// Runs `program` from the build folder with `args` (already quoted where
// needed) and no standard input; its output goes through files in `workDir`.
ProgramOutcome RunBuiltProgram(const std::string& program, const std::string& args,
                               const std::filesystem::path& workDir);

}  // namespace konshu::testing
