/*
 * Provides a temporary application folder for prediction tests and builders for the record files
 * they read. PredictionFolder creates the output folders and a CP932 code table, points AppFolder
 * at the folder for its lifetime, and restores the earlier folder when destroyed. The free
 * functions return RecordBuilder values preset with race, runner or payout fields. A test can
 * change fields on these before taking their bytes and passing them to Write.
 */
#pragma once
// An application folder for the prediction run: the output folders, a small
// code table, and writers for the week's record files.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/codec.h"
#include "common/appfolder.h"
#include "common/recordfile.h"
#include "support/record_builder.h"
#include "support/tempdir.h"

namespace konshu::testing {

class PredictionFolder {
 public:
  PredictionFolder() {
    for (const char* f :
         {"RACE", "KAIME", "SOKUDO", "JRACODE", "UMAGOTOEXTHISWEEKN", "UMAREN", "WIDE", "UMATAN", "SANRENPUKU", "SANRENTAN"})
      std::filesystem::create_directories(dir_.path() / f);
    EXPECT_TRUE(WriteFileBytes(dir_.path() / "JRACODE" / "CodeTable.csv", Utf8ToCp932(kCodeTable)));
    // The global folder is switched only after the code table exists, so any reader started from
    // here already finds JRACODE/CodeTable.csv.
    AppFolder::Set(dir_.path());
  }
  ~PredictionFolder() { AppFolder::Set(previous_); }

  const std::filesystem::path& path() const { return dir_.path(); }
  std::filesystem::path operator/(const std::string& name) const { return dir_.path() / name; }

  // Records are joined with nothing between them, so each record's bytes must already end as the
  // reader expects.
  void Write(const std::string& name, const std::vector<std::string>& records) const {
    std::string bytes;
    for (const std::string& r : records) bytes += r;
    EXPECT_TRUE(WriteFileBytes(dir_.path() / name, bytes));
  }
  // An absent file reads as "<missing>", so a comparison fails instead of throwing.
  std::string Read(const std::string& name) const { return ReadFileBytes(dir_.path() / name).value_or("<missing>"); }

  static constexpr const char* kCodeTable =
      "2001,05,東京競馬場,東,東京,東京,tokyo,\r\n"
      "2001,06,中山競馬場,中,中山,中山,nakayama,\r\n"
      "2005,13,サラ３上,,サラ系３歳上,,,\r\n"
      "2007,703,未勝利,,,,,\r\n"
      "2007,005,１勝クラス,,,,,\r\n"
      "2003,A,Ｇ１（重賞）,,,,,\r\n"
      "2003,B,Ｇ２,,,,,\r\n"
      "2009,10,芝・左,芝左,,,,\r\n"
      "2009,24,ダート・右,ダート右,,,,\r\n"
      "2009,51,障害・芝,障芝,,,,\r\n"
      "2010,1,良,,,,,\r\n"
      "2010,3,重,,,,,\r\n"
      "2011,1,晴,,,,,\r\n"
      "2011,2,曇,,,,,\r\n"
      "2202,1,牡馬,,,,,\r\n"
      "2202,2,牝馬,,,,,\r\n";

 private:
  // Declared before dir_ and set by its initialiser before the constructor body, so it holds the
  // folder in effect before AppFolder::Set runs.
  std::string previous_ = AppFolder::Get();
  TempDir dir_;
};

// A race record of race id `id` (16 digits).
inline RecordBuilder RaceRecord(char kind, const std::string& id) {
  // Each code resolves through a kCodeTable row: RaceKindCode 13 in group 2005, ConditionCode 703
  // in 2007, GradeCode A in 2003, TrackCode 10 in 2009, TenkoCode 1 in 2011, and baba codes 1 and
  // 3 in 2010.
  RecordBuilder b = RecordBuilder::Of("RA", kind);
  b.Raw("RaceId", id)
      .Raw("RaceKindCode", "13")
      .Raw("ConditionCode[4]", "703")
      .Raw("GradeCode", "A")
      .Raw("TrackCode", "10")
      .Raw("TenkoCode", "1")
      .Raw("TurfBabaCode", "1")
      .Raw("DirtBabaCode", "3")
      .Raw("StartTime", "1540")
      .Raw("Distance", "1600")
      .Text("RaceName", "日本ダービー");
  return b;
}

// A runner record.
inline RecordBuilder RunnerRecord(const std::string& id, const std::string& umaban, const std::string& pedigree,
                                  const std::string& name = "テストホース") {
  RecordBuilder b = RecordBuilder::Of("SE", '2');
  b.Raw("RaceId", id).Raw("FrameNo", "1").Raw("Umaban", umaban).Raw("PedigreeNo", pedigree).Text("HorseName", name);
  return b;
}

// A payout record of race id `id`.
inline std::string PayoutRecord(const std::string& id) {
  return RecordBuilder::Of("HR", '2').Raw("RaceId", id).bytes();
}

}  // namespace konshu::testing
