#pragma once
// What the command-line tests of a small week share: an application folder
// with the files the program ships that the steps read, a replay root with
// one race of one runner, and a run of the program's steps on them.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/recordfile.h"
#include "support/record_builder.h"
#include "support/run_program.h"

namespace konshu::testing {

// The shipped files of OPTION1N the calculation reads, empty, and with
// `codeTable` the shipped code table, which step ⑥ and the archive jobs read.
inline void WriteShippedFiles(const std::filesystem::path& app, bool codeTable = true) {
  std::filesystem::create_directories(app / "OPTION1N");
  for (const char* name : {"KYOSOBA.dat", "STALLION.dat", "MARE.dat", "HAHAUMA.dat", "KISHUSEISEI.dat",
                           "CHOKYOSEISEI.dat", "HNSKOPTION1N.dat", "KS20190101NEW.dat"})
    ASSERT_TRUE(WriteFileBytes(app / "OPTION1N" / name, ""));
  if (!codeTable) return;
  std::filesystem::create_directories(app / "JRACODE");
  std::filesystem::copy_file(std::filesystem::path(KONSHU_SOURCE_DIR) / "data" / "CodeTable.csv",
                             app / "JRACODE" / "CodeTable.csv", std::filesystem::copy_options::overwrite_existing);
}

// The records of race `raceId` of data kind `kind` with one runner, `horse`,
// and the horse's master, naming `dam` as its dam when one is given.
inline std::vector<std::string> OneRunnerRace(const std::string& raceId, char kind, const std::string& horse,
                                              const std::string& dam = {}) {
  RecordBuilder master = RecordBuilder::Of("UM", '1');
  master.Raw("PedigreeNo", horse);
  if (!dam.empty()) master.Raw("Pedigree[1].BreedingNo", dam);
  return {RecordBuilder::Of("RA", kind).Raw("RaceId", raceId).bytes(),
          RecordBuilder::Of("SE", kind).Raw("RaceId", raceId).Raw("Umaban", "01").Raw("PedigreeNo", horse).bytes(),
          master.bytes()};
}

// The replay root's data set: `records` as its one recorded file, in place
// of what it held.
inline void WriteWeekReplay(const std::filesystem::path& root, const std::vector<std::string>& records) {
  std::filesystem::remove_all(root / "TOKURACETCVNRCVN");
  ASSERT_TRUE(WriteReplayFile(root / "TOKURACETCVNRCVN" / "RA01", records));
}

// `konshu run --folder app --source root --steps steps` (without --source
// for an empty root) in `work`; with `openError`, through the test program
// in which every open of a file named `name` fails with that error.
inline ProgramOutcome RunSteps(const std::filesystem::path& work, const std::filesystem::path& app,
                               const std::filesystem::path& root, const std::string& steps, int openError = 0,
                               const std::string& name = {}) {
  std::string args = "run --folder " + ShellQuoted(app.string());
  if (!root.empty()) args += " --source " + ShellQuoted(root.string());
  args += " --steps " + steps;
  if (openError == 0) return RunBuiltProgram("konshu", args, work);
  return RunBuiltProgram("konshu-open-errors", std::to_string(openError) + " " + ShellQuoted(name) + " " + args, work);
}

}  // namespace konshu::testing
