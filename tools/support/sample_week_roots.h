#pragma once
// The sample week as the user runs it, for the end-to-end tests: konshu-sample
// writes the week into a folder, the fresh application folder is copied for
// Monday, then `konshu run --steps STEPS` runs on the Friday root (app) and on
// the Monday root (app-monday).
#include <filesystem>
#include <string>
#include <vector>

namespace konshu::testing {

struct SampleRootRun {
  std::filesystem::path app;
  int exitCode = -1;
  std::vector<std::string> out;
};

struct SampleWeekRoots {
  int sampleExit = -1;  // the generator's; the roots are not run unless 0
  SampleRootRun friday, monday;
};

SampleWeekRoots RunSampleWeekRoots(const std::filesystem::path& dir, const std::string& steps);

// The sample week written into `dir`, then `konshu run --steps STEPS` on its
// Monday root in the fresh application folder `dir`/app (for the window
// tests, which look at a Monday's files).
SampleWeekRoots RunSampleMonday(const std::filesystem::path& dir, const std::string& steps);

}  // namespace konshu::testing
