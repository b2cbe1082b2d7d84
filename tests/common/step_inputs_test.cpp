// A step's table of inputs: which inputs stop the step, and how each is
// named, for every need and every state a file can be found in.
#include "common/step_inputs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/recordfile.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

// The inputs of `table` a step reading them cannot go on with.
std::vector<InputProblem> Checked(const InputTable& table, const std::filesystem::path& folder) {
  std::vector<DeclaredRead> reads;
  return ReadInputs(table, folder, reads);
}

TEST(StepInputs, WhatStopsAStepFollowsFromItsNeed) {
  const std::string record = std::string(8, 'x') + "\r\n";
  const struct {
    const char* state;
    std::string bytes;  // "<absent>", "<folder>" or the file's bytes
    // The note after the name for a required input, one that may be empty
    // and an optional one ("" when it does not stop the step).
    std::string required, mayBeEmpty, optional;
  } cases[] = {
      {"whole", record + record, "", "", ""},
      {"absent", "<absent>", "（ファイルがありません）", "（ファイルがありません）", ""},
      {"empty", "", "（ファイルが空です）", "", ""},
      {"a folder", "<folder>", "（フォルダです）", "（フォルダです）", "（フォルダです）"},
      {"cut", record + "xx", "（長さがレコードの倍数ではありません）", "（長さがレコードの倍数ではありません）",
       "（長さがレコードの倍数ではありません）"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    testing::TempDir dir;
    for (const char* name : {"r.dat", "m.dat", "o.dat"}) {
      if (c.bytes == "<folder>") {
        std::filesystem::create_directories(dir / name / "inside");
      } else if (c.bytes != "<absent>") {
        ASSERT_TRUE(WriteFileBytes(dir / name, c.bytes));
      }
    }
    const Unmarked plain{"records of x"};
    const InputTable table = {StepInput::Records("r.dat", record.size(), InputNeed::kRequired, plain),
                              StepInput::Records("m.dat", record.size(), InputNeed::kMayBeEmpty, plain),
                              StepInput::Records("o.dat", record.size(), InputNeed::kOptional, plain)};
    std::vector<std::string> expected;
    if (!c.required.empty()) expected.push_back("r.dat" + c.required);
    if (!c.mayBeEmpty.empty()) expected.push_back("m.dat" + c.mayBeEmpty);
    if (!c.optional.empty()) expected.push_back("o.dat" + c.optional);
    EXPECT_EQ(NamedInputs(Checked(table, dir.path())), expected);
    // A step that maps its inputs for its work checks that read instead,
    // with the same answers.
    std::vector<std::string> mapped;
    for (const StepInput& input : table) {
      const MappedFile map(dir / input.file);
      const ReadResult read = CheckAsDeclared(input, map.result(), map.view());
      if (const auto problem = ProblemOfRead(input, read, map.view().size())) mapped.push_back(problem->Named());
    }
    EXPECT_EQ(mapped, expected);
  }
}

// A line file is whole only with its last line ended; an empty one has no
// line to lack its end.
TEST(StepInputs, ALineFileIsReadAsLines) {
  testing::TempDir dir;
  const InputTable table = {StepInput::Lines("a.txt", InputNeed::kRequired),
                            StepInput::Lines("b.txt", InputNeed::kMayBeEmpty),
                            StepInput::Bytes("c.txt", InputNeed::kRequired),
                            StepInput::Lines("d.txt", InputNeed::kOptional),
                            StepInput::Bytes("e.txt", InputNeed::kRequired)};
  ASSERT_TRUE(WriteFileBytes(dir / "a.txt", "one\r\ntwo"));
  ASSERT_TRUE(WriteFileBytes(dir / "b.txt", ""));
  ASSERT_TRUE(WriteFileBytes(dir / "c.txt", "two"));
  // A line of NUL bytes in the middle of a text: no CP932 line holds one.
  ASSERT_TRUE(WriteFileBytes(dir / "d.txt", "one\r\n" + std::string(40, '\0') + "\r\ntwo\r\n"));
  ASSERT_TRUE(WriteFileBytes(dir / "e.txt", std::string(40, '\0')));
  EXPECT_EQ(NamedInputs(Checked(table, dir.path())),
            (std::vector<std::string>{"a.txt（最後の行に行末がありません）", "d.txt（NULバイトがあります）"}));
}

// A row of records names the kind its records carry, or says why its
// layout has none: a table cannot be made to hand on records unchecked.
TEST(StepInputs, ARowOfRecordsNamesItsMarks) {
  EXPECT_THROW(StepInput::Records("r.dat", 10, InputNeed::kRequired, RecordMarks{}), std::logic_error);
  EXPECT_THROW(StepInput::Records("r.dat", 10, InputNeed::kRequired, Unmarked{""}), std::logic_error);
  // A record of another kind in the middle of the file stops the step.
  testing::TempDir dir;
  const std::string ra = "RA" + std::string(6, 'x') + "\r\n", se = "SE" + std::string(6, 'x') + "\r\n";
  ASSERT_TRUE(WriteFileBytes(dir / "r.dat", ra + se + ra));
  const InputTable table = {StepInput::Records("r.dat", ra.size(), InputNeed::kRequired, RecordMarks{.kindPos = 1, .kind = "RA", .keyPos = 1, .key = {}})};
  EXPECT_EQ(NamedInputs(Checked(table, dir.path())), std::vector<std::string>{"r.dat（種別の違うレコードがあります）"});
}

}  // namespace
}  // namespace konshu
