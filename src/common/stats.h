#pragma once
// The shipped statistics files of OPTION1N: fixed-length text records looked
// up by a key at the start of each record, the first record in file order
// winning. Numeric fields are read as the number their leading digits give
// (blanks read as 0, see LeadingNumber). The program never writes the full
// files; they are opened read-only, and a missing file has no records.
//
// Record count = file length / record length rounded to the nearest whole
// number (a tie goes to the even number); a last record cut short by the end
// of the file reads with blanks in its missing bytes.
//
// Repeated fields are numbered from 0: "TurfBabaValue[0]" is the value for
// going "0"/"1", "[1]" for "2", "[2]" for "3", "[3]" for "4";
// "TurfDistanceValue[0]" up to 1600 m, "[1]" 1601-2200 m, "[2]" other.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/fileresult.h"
#include "common/layout.h"

namespace konshu {

// RaceHorseStatsRecord, 228 bytes: PedigreeNo (1, 10), FlatCount (23, 6),
// HurdleCount (29, 6), FlatAmount (35, 9), HurdleAmount (44, 9), Crlf (227, 2).
const Layout& RaceHorseStatsLayout();
// BreedingHorseStatsRecord, 402 bytes: BreedingNo (1, 10), FlatCount (35, 6),
// HurdleCount (41, 6), FlatAmount (47, 9), HurdleAmount (56, 9),
// FlatAmount2 (65, 9), HurdleAmount2 (74, 9), HurdleValue (119, 6),
// TurfBabaValue[0..3] (125 + 6i), DirtBabaValue[0..3] (149 + 6i),
// HurdleBabaValue[0..3] (173 + 6i), TurfDistanceValue[0..2] (197 + 6i),
// DirtDistanceValue[0..2] (215 + 6i), Crlf (401, 2).
const Layout& BreedingHorseStatsLayout();
// PersonStatsRecord, 121 bytes: PersonCode (1, 5), TurfValue (30, 6),
// DirtValue (36, 6), HurdleValue (42, 6), Crlf (120, 2).
const Layout& PersonStatsLayout();
// DamFoalRecord, 22 bytes: DamBreedingNo (1, 10), FoalPedigreeNo (11, 10), Crlf (21, 2).
const Layout& DamFoalLayout();

// The fields the factor items read, each found once by its name in the
// layout tables above. A repeated field is given by its first element
// (Field::Element(i) is element i).
struct StatsFields {
  // Racehorse and breeding-horse records alike.
  struct Counts {
    Field flatCount, hurdleCount, flatAmount, hurdleAmount;
  };
  Counts raceHorse, breedingHorse;
  // Breeding-horse records.
  Field flatAmount2, hurdleAmount2, hurdleValue;
  Field turfBabaValue, dirtBabaValue, hurdleBabaValue, turfDistanceValue, dirtDistanceValue;
  // Person (jockey and trainer) records.
  Field personTurfValue, personDirtValue, personHurdleValue;
};
const StatsFields& StatsFieldsOf();

// The files, relative to the application folder.
inline constexpr const char* kRaceHorseStatsFile = "OPTION1N/KYOSOBA.dat";
inline constexpr const char* kRaceHorseStatsWeekFile = "OPTION1N/KYOSOBATHISWEEK.dat";
inline constexpr const char* kSireStatsFile = "OPTION1N/STALLION.dat";
inline constexpr const char* kMareStatsFile = "OPTION1N/MARE.dat";
inline constexpr const char* kDamStatsFile = "OPTION1N/HAHAUMA.dat";
inline constexpr const char* kDamStatsWeekFile = "OPTION1N/HAHAUMATHISWEEK.dat";
inline constexpr const char* kJockeyStatsFile = "OPTION1N/KISHUSEISEI.dat";
inline constexpr const char* kTrainerStatsFile = "OPTION1N/CHOKYOSEISEI.dat";
inline constexpr const char* kDamFoalFile = "OPTION1N/HNSKOPTION1N.dat";

// The layout of the records of a statistics file by its record length
// (228, 402, 121 or 22); nullptr for any other length.
const Layout* StatsLayoutForLength(int recordLength);

// The record count of a statistics file of `sizeBytes` bytes.
int64_t StatsRecordCount(int64_t sizeBytes, int recordLength);

// The records of a statistics file that holds `bytes`, as the lookups read
// them (a last record cut short is counted and padded as above).
std::vector<std::string> StatsRecordsOf(std::string_view bytes, int recordLength);

// Reads every record of a statistics file (read-only; none when missing).
std::vector<std::string> ReadStatsRecords(const std::filesystem::path& path, int recordLength);
// The same, with whether the file was read whole: a file cut mid-record or
// whose records do not end in CR LF is not, and a step never computes from
// it (its records are still given as the lookups read them).
ReadResult ReadStatsInput(const std::filesystem::path& path, int recordLength, std::vector<std::string>& records);
// The same records handed over one by one, none held; after a read that
// failed, the records handed over before it count for nothing.
ReadResult ForEachStatsRecord(const std::filesystem::path& path, int recordLength,
                              const std::function<void(std::string_view)>& each);

// The first record, in file order, whose key field (the layout's first
// field, compared byte for byte over its full width) equals `key`; nullopt
// when none does or the file is missing. `relativeName` is resolved under
// `folder` without regard to case.
std::optional<Record> FindStatsRecord(const std::filesystem::path& folder, std::string_view relativeName,
                                      const Layout& layout, std::string_view key);

// A statistics file read once and indexed by key, for the lookups of one job.
// Find gives what FindStatsRecord gives for the file as it was read.
class StatsIndex {
 public:
  StatsIndex(const std::filesystem::path& folder, std::string_view relativeName, const Layout& layout);
  // The same from all the file holds, read once by the job (as a whole
  // file of its records, with result() read whole).
  StatsIndex(std::string_view bytes, const Layout& layout);
  // An index a job fills as it reads the file (Add); with `keys`, of the
  // records whose key is one of them alone: the only keys the job looks up,
  // so that the others are not kept.
  explicit StatsIndex(const Layout& layout);
  StatsIndex(const Layout& layout, std::unordered_set<std::string> keys);
  // Adds whole records of the file, in file order.
  void Add(std::string_view records);
  std::optional<Record> Find(std::string_view key) const;
  const std::string* FindBytes(std::string_view key) const;
  size_t size() const { return records_.size(); }
  bool fileFound() const { return found_; }
  // Whether the file was read whole (absent, unreadable or not whole).
  ReadResult result() const { return result_; }

 private:
  void IndexRecords();
  const Layout* layout_;
  std::unordered_set<std::string> keys_;
  bool allKeys_ = true;
  bool found_ = false;
  ReadResult result_;
  std::vector<std::string> records_;
  std::unordered_map<std::string, size_t> first_;  // key -> first record
};

// A horse's place among its dam's foals, "01" to "21", from HNSKOPTION1N.dat:
// the dam's first record i, then records i .. i + 20 (never past the end);
// the first whose FoalPedigreeNo equals the horse's gives offset n and the
// result n + 1 in two digits. A dam that is not listed, or a foal not among
// those 21 records, gives "01".
std::string FindDamFoalOrder(const std::filesystem::path& folder, std::string_view pedigreeNo,
                             std::string_view damBreedingNo);

// The dam-foal file read once, for the whole horse-master table of a build.
class DamFoalIndex {
 public:
  explicit DamFoalIndex(const std::filesystem::path& folder);
  // The same from all the file holds, read once by the job.
  static DamFoalIndex Of(std::string bytes);
  std::string Order(std::string_view pedigreeNo, std::string_view damBreedingNo) const;
  // Whether the dam-foal file was read whole.
  ReadResult result() const { return result_; }

 private:
  DamFoalIndex() = default;
  void IndexDams();
  std::string_view Dam(size_t r) const;   // DamBreedingNo of record r + 1
  std::string_view Foal(size_t r) const;  // FoalPedigreeNo of record r + 1
  ReadResult result_;
  std::string records_;  // the records, one after another, each whole
  size_t count_ = 0;
  std::unordered_map<std::string, size_t> firstOfDam_;
};

}  // namespace konshu
