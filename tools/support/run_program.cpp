/*
 * Runs a built program through the shell, with its output sent to files in workDir, then reads
 * those files back into a ProgramOutcome.
 */
#include "support/run_program.h"

#include <sys/wait.h>

#include <cstdlib>

#include "support/file_bytes.h"
#include "common/textlines.h"

namespace konshu::testing {

// An embedded quote closes the quoting, adds an escaped quote and reopens, so it's becomes
// 'it'\''s'.
std::string ShellQuoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

ProgramOutcome RunBuiltProgram(const std::string& program, const std::string& args,
                               const std::filesystem::path& workDir) {
  const std::filesystem::path exe = std::filesystem::path(KONSHU_BINARY_DIR) / program;
  const std::filesystem::path out = workDir / (program + ".stdout");
  const std::filesystem::path err = workDir / (program + ".stderr");
  const std::string command = ShellQuoted(exe.string()) + " " + args + " >" + ShellQuoted(out.string()) + " 2>" +
                              ShellQuoted(err.string()) + " </dev/null";
  const int status = std::system(command.c_str());
  ProgramOutcome o;
  // -1 when the process did not exit normally.
  o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // A missing output file reads as empty.
  o.out = SplitLines(ReadFileBytes(out).value_or(""));
  o.err = ReadFileBytes(err).value_or("");
  return o;
}

}  // namespace konshu::testing
