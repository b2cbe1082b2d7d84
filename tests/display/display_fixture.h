/*
 * DisplayFixture pairs a PredictionFolder with a PredictionsState set up for the single race kKey,
 * so tests can call StartRaceDisplay and ShowSelectedRace on it. HorseBuilder makes one horse
 * record per runner, with every float slot zeroed and its run fields set by name. The Write
 * helpers put the horse file at RaceFileName(kKey). They put the sort, bet and odds files in
 * KAIME, under names prefixed with the race key.
 */
#pragma once
// A predictions window's state after a run, over an application folder that
// holds one race's files, for the race display.
#include <string>
#include <vector>

#include "common/exrecord.h"
#include "common/folderlistings.h"
#include "common/horserecord.h"
#include "common/numtext.h"
#include "common/textlines.h"
#include "display/race_display.h"
#include "prediction/week_fixture.h"

namespace konshu::testing {

inline constexpr const char* kKey = "202612140501";   // race key
// HorseBuilder writes this id into each horse's run 0, and the bet tests' payouts carry it, so
// both belong to kKey.
inline constexpr const char* kId = "2026121405050801";  // its race id

// A horse record of race kKey; every field blank.
struct HorseBuilder {
  // Starts from a record of spaces at the full horse record length.
  Record rec{HorseRaceRecordLayout(), std::string(kHorseRaceRecordLength, ' ')};
  explicit HorseBuilder(int umaban) {
    Run("RunRaceId", 0, kId);
    Run("RunFrameNo", 0, "1");
    Run("RunUmaban", 0, std::string(umaban < 10 ? "0" : "") + std::to_string(umaban));
    // For horse 1 this gives pedigree "2023000001", the number seen before "EX.dat" in the grid
    // cells.
    Run("RunPedigreeNo", 0, "20230000" + std::string(umaban < 10 ? "0" : "") + std::to_string(umaban));
    Run("RunDistance", 0, "1600");
    // The singles of every run are set to 0.0, so they read as zero instead of as the bytes of
    // four spaces.
    for (int k = 0; k < kHorseRaceTableRuns; ++k)
      for (int d = 0; d < kHorseRaceSpeedSlots; ++d) SetSingle(rec, HorseSpeedValueField(k, d), 0.0f);
    for (int k = 0; k < kHorseRaceTableRuns; ++k)
      for (int d = 0; d < kHorseRaceWeightSlots; ++d) {
        SetSingle(rec, HorseAgariWeightField(k, d), 0.0f);
        SetSingle(rec, HorsePaceWeightField(k, d), 0.0f);
      }
    SetSingle(rec, HorseRaceRecordLayout()["Correction"], 0.0f);
  }
  HorseBuilder& Run(const char* name, int k, const std::string& value) {
    // Finds the named field's run-0 place and moves it to run k before writing.
    rec.Set(HorseRunField(HorseRaceRecordLayout().At(name, 0), k), value);
    return *this;
  }
  HorseBuilder& Speed(int k, int slot, float v) {
    SetSingle(rec, HorseSpeedValueField(k, slot), v);
    return *this;
  }
};

struct DisplayFixture {
  PredictionFolder folder;
  PredictionsState run;
  DisplayFixture() {
    // One race, with its title, distance, level and list entry "01R " plus the key.
    run.RaceCount = 1;
    run.RaceKeys.push_back(kKey);
    RaceInfoRow info{};
    info[kInfoRaceTitle] = "T";
    info[kInfoDistance] = "1600";
    info[kInfoRaceLevel] = " 7";
    run.RaceInfo.push_back(info);
    run.List1Items.push_back(std::string("01R ") + kKey);
  }
  void WriteHorses(const std::vector<HorseBuilder>& horses) const {
    std::string bytes;
    // The horses' records are joined in vector order, one after another, into one file.
    for (const auto& h : horses) bytes += h.rec.bytes();
    EXPECT_TRUE(WriteFileBytes(ResolveInFolder(folder.path(), RaceFileName(kKey)), bytes));
  }
  // The sort file with the given ranks, line h for horse h.
  void WriteRanks(const std::vector<std::string>& ranks) const {
    std::vector<std::string> lines;
    for (size_t i = 0; i < ranks.size(); ++i)
      lines.push_back(std::to_string(i + 1) + ",\"1\",\" 1\",\"" + ranks[i] + "\",\"x\"");
    EXPECT_TRUE(WriteLineFile(folder / "KAIME" / (std::string(kKey) + "SORT.dat"), lines, LineWriter::Mode::Truncate));
  }
  void WriteLines(const std::string& name, const std::vector<std::string>& lines) const {
    EXPECT_TRUE(WriteLineFile(folder / "KAIME" / (std::string(kKey) + name), lines, LineWriter::Mode::Truncate));
  }
  // A bet sort file with the given labels.
  void WriteBets(const std::string& name, const std::vector<std::string>& labels) const {
    std::vector<std::string> lines;
    // For label "0307" the line is "202612140501","K","0307",1.
    for (const auto& l : labels) lines.push_back(std::string("\"") + kKey + "\",\"K\",\"" + l + "\",1");
    WriteLines(name, lines);
  }
  // Odds tables whose line n holds n / 10.
  void WriteIndexOdds() const {
    for (const char* name : {"UMARENODDS.dat", "UMATANODDS.dat"}) WriteLines(name, IndexOdds(361));
    for (const char* name : {"SANRENODDS.dat", "SANRENTANODDS.dat"}) WriteLines(name, IndexOdds(6859));
  }
  static std::vector<std::string> IndexOdds(int n) {
    std::vector<std::string> lines;
    for (int i = 0; i < n; ++i) lines.push_back(std::to_string(i / 10) + "." + std::to_string(i % 10));
    return lines;
  }
};

}  // namespace konshu::testing
