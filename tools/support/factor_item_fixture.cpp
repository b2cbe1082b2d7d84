/*
 * Builds inputs for factor-item tests. TurfRun gives an extended-structure race record with fixed
 * default fields that a test overrides. StatsRecord lays fields into a blank fixed-width
 * statistics record. StatsFolder writes such records into OPTION1N files under its own directory,
 * opens a StatsIndex for each file it recognises and links it into its FactorItemContext.
 * LastRunCode turns a list of runs into records and asks CategorizeItem for the item's code
 * against that context.
 */
#include "support/factor_item_fixture.h"

#include <filesystem>
#include <stdexcept>

#include "common/exrecord.h"
#include "common/recordfile.h"

namespace konshu::testing {

Record TurfRun(const Fields& over) {
  static const Fields base = {
      {"DataKind", "7"},          {"RaceId.Year", "2024"},      {"RaceId.MonthDay", "0601"},
      {"RaceId.VenueCode", "05"}, {"RaceId.MeetingNo", "03"},   {"RaceId.Nichiji", "04"},
      {"RaceId.RaceNo", "11"},    {"FrameNo", "3"},             {"Umaban", "05"},
      {"PedigreeNo", "2020100001"}, {"BirthDate.Year", "2020"}, {"BirthDate.Month", "03"},
      {"BirthDate.Day", "15"},    {"SireBreedingNo", "1110000001"}, {"DamBreedingNo", "2220000001"},
      {"UmakigoCode", "00"},      {"SexCode", "1"},             {"TrainerCode", "01001"},
      {"Futanjuryou", "550"},     {"KishuCode", "01234"},       {"KishuBirthDate.Year", "1995"},
      {"ApprenticeCode", "0"},    {"Bataijuu", "480"},          {"AbnormalityCode", "0"},
      {"ArrivalOrder", "04"},     {"SohaTime", "1345"},         {"MarginCode", "   "},
      {"TanshoOdds", "0035"},     {"MainPrize", "00000000"},    {"Last3F", "345"},
      {"TimeDiff", "+003"},       {"GradeCode", " "},           {"RaceSymbolCode", "000"},
      {"Distance", "1600"},       {"TrackCode", "11"},          {"CourseKind", "A "},
      {"StartTime", "1245"},      {"RegisteredCount", "16"},    {"TenkoCode", "1"},
      {"TurfBabaCode", "1"},      {"DirtBabaCode", " "},
  };
  Record r = NewExtendedStructureRecord();
  for (const auto& [name, value] : base) r.Set(name, value);
  // `over` is applied after the defaults, so any field it names replaces the default value.
  for (const auto& [name, value] : over) r.Set(name, value);
  return r;
}

std::string StatsRecord(const Layout& layout, const Fields& fields) {
  // Every byte starts as a blank, so fields left out stay blank. Crlf is set after the given
  // fields, so the terminator is always written last.
  Record r(layout, std::string(static_cast<size_t>(layout.size()), ' '));
  for (const auto& [name, value] : fields) r.Set(name, value);
  r.Set("Crlf", "\r\n");
  return r.bytes();
}

StatsFolder::StatsFolder(const Files& files) {
  struct Slot {
    const char* relativeName;
    const Layout& layout;
    // The FactorItemContext member that receives the index opened for this file.
    const StatsIndex* FactorItemContext::*member;
  };
  const Slot slots[] = {
      {kJockeyStatsFile, PersonStatsLayout(), &FactorItemContext::jockeys},
      {kTrainerStatsFile, PersonStatsLayout(), &FactorItemContext::trainers},
      {kSireStatsFile, BreedingHorseStatsLayout(), &FactorItemContext::stallions},
      {kMareStatsFile, BreedingHorseStatsLayout(), &FactorItemContext::mares},
      {kRaceHorseStatsWeekFile, RaceHorseStatsLayout(), &FactorItemContext::horsesThisWeek},
  };
  std::filesystem::create_directories(dir_.path() / "OPTION1N");
  for (const auto& [name, records] : files) {
    std::string bytes;
    for (const std::string& r : records) bytes += r;
    if (!WriteFileBytes(dir_.path() / "OPTION1N" / name, bytes))
      throw std::runtime_error("cannot write OPTION1N/" + name);
    // A written file whose name matches no slot gets no index, and its context member is left as
    // it was.
    for (const Slot& s : slots) {
      if (std::string("OPTION1N/") + name != s.relativeName) continue;
      // indexes_ owns each index; the context keeps only the raw pointer, valid while this folder
      // lives.
      indexes_.push_back(std::make_unique<StatsIndex>(dir_.path(), s.relativeName, s.layout));
      context_.*s.member = indexes_.back().get();
    }
  }
}

std::string LastRunCode(int item, const FactorItemContext& context, const std::vector<Fields>& runs,
                        Record (*makeRun)(const Fields&)) {
  std::vector<Record> records;
  // Records keep the order of `runs`, each built by the given maker such as TurfRun.
  for (const Fields& f : runs) records.push_back(makeRun(f));
  return CategorizeItem(item, context, records, static_cast<int>(records.size()));
}

}  // namespace konshu::testing
