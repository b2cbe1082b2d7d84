/*
 * Runs the sample generator into dir, then konshu run on one or two application folders, each with
 * its own replay folder. Each root's exit code and output lines are kept.
 */
#include "support/sample_week_roots.h"

#include "support/run_program.h"

namespace konshu::testing {

namespace {

namespace fs = std::filesystem;

// root.app must be set before the call, since the command is built from it.
void RunRoot(const fs::path& dir, const fs::path& source, const std::string& steps, SampleRootRun& root) {
  const ProgramOutcome run = RunBuiltProgram(
      "konshu",
      "run --folder " + ShellQuoted(root.app.string()) + " --source " + ShellQuoted(source.string()) + " --steps " + steps,
      dir);
  root.exitCode = run.exitCode;
  root.out = run.out;
}

}  // namespace

SampleWeekRoots RunSampleWeekRoots(const std::filesystem::path& dir, const std::string& steps) {
  SampleWeekRoots roots;
  roots.sampleExit = RunBuiltProgram("konshu-sample", "--out " + ShellQuoted(dir.string()), dir).exitCode;
  // When the generator fails, both roots keep exit code -1 and no output.
  if (roots.sampleExit != 0) return roots;
  // The copy is made before either run, so Monday starts from the same fresh folder as Friday.
  fs::copy(dir / "app", dir / "app-monday", fs::copy_options::recursive);
  for (SampleRootRun* root : {&roots.friday, &roots.monday}) {
    // The pointer comparison picks Monday's application and replay folders.
    const bool isMonday = root == &roots.monday;
    root->app = dir / (isMonday ? "app-monday" : "app");
    RunRoot(dir, dir / (isMonday ? "replay-monday" : "replay-friday"), steps, *root);
  }
  return roots;
}

SampleWeekRoots RunSampleMonday(const std::filesystem::path& dir, const std::string& steps) {
  SampleWeekRoots roots;
  roots.sampleExit = RunBuiltProgram("konshu-sample", "--out " + ShellQuoted(dir.string()), dir).exitCode;
  if (roots.sampleExit != 0) return roots;
  roots.monday.app = dir / "app";
  RunRoot(dir, dir / "replay-monday", steps, roots.monday);
  return roots;
}

}  // namespace konshu::testing
