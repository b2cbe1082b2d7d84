#include "support/sample_week_roots.h"

#include "support/run_program.h"

namespace konshu::testing {

SampleWeekRoots RunSampleWeekRoots(const std::filesystem::path& dir, const std::string& steps) {
  namespace fs = std::filesystem;
  SampleWeekRoots roots;
  roots.sampleExit = RunBuiltProgram("konshu-sample", "--out " + ShellQuoted(dir.string()), dir).exitCode;
  if (roots.sampleExit != 0) return roots;
  fs::copy(dir / "app", dir / "app-monday", fs::copy_options::recursive);
  for (SampleRootRun* root : {&roots.friday, &roots.monday}) {
    const bool isMonday = root == &roots.monday;
    root->app = dir / (isMonday ? "app-monday" : "app");
    const fs::path source = dir / (isMonday ? "replay-monday" : "replay-friday");
    const ProgramOutcome run = RunBuiltProgram(
        "konshu",
        "run --folder " + ShellQuoted(root->app.string()) + " --source " + ShellQuoted(source.string()) +
            " --steps " + steps,
        dir);
    root->exitCode = run.exitCode;
    root->out = run.out;
  }
  return roots;
}

}  // namespace konshu::testing
