#include "support/factor_item_fixture.h"

#include <filesystem>
#include <stdexcept>

#include "common/exrecord.h"
#include "common/recordfile.h"

namespace konshu::testing {

Record RunWith(const Fields& base, const Fields& over) {
  Record r = NewExtendedStructureRecord();
  for (const auto& [name, value] : base) r.Set(name, value);
  for (const auto& [name, value] : over) r.Set(name, value);
  return r;
}

std::string StatsRecord(const Layout& layout, const Fields& fields) {
  Record r(layout, std::string(static_cast<size_t>(layout.size()), ' '));
  for (const auto& [name, value] : fields) r.Set(name, value);
  r.Set("Crlf", "\r\n");
  return r.bytes();
}

StatsFolder::StatsFolder(const Files& files) {
  struct Slot {
    const char* relativeName;
    const Layout& layout;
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
    for (const Slot& s : slots) {
      if (std::string("OPTION1N\\") + name != s.relativeName) continue;
      indexes_.push_back(std::make_unique<StatsIndex>(dir_.path(), s.relativeName, s.layout));
      context_.*s.member = indexes_.back().get();
    }
  }
}

std::string LastRunCode(int item, const FactorItemContext& context, const std::vector<Fields>& runs,
                        Record (*makeRun)(const Fields&)) {
  std::vector<Record> records;
  for (const Fields& f : runs) records.push_back(makeRun(f));
  return CategorizeItem(item, context, records, static_cast<int>(records.size()));
}

}  // namespace konshu::testing
