// The archive weekends of the sample: one Monday-shaped root per weekend
// before the week, newest first, whose week is that weekend's JRA races with
// entries, results, payouts and masters, and whose past results all lie
// before it; no odds and no real-time data.
#include "sample/archive_weeks.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "common/jvrecords.h"
#include "common/layout.h"
#include "sample/calendar.h"

namespace konshu {
namespace {

using sample::DateText;

struct RootRecords {
  std::map<std::string, int> types;                 // record type -> count
  std::set<std::string> fileKinds;                  // the tag of each data-set file ("RA7SE7", "UM", ...)
  std::map<char, std::set<std::string>> raceDates;  // data kind of RA -> race dates
  std::set<std::string> raceIds[2];                 // entries (kind 2) and results on the weekend (kind 7)
  std::set<std::string> payoutIds;
  bool otherFolders = false;
};

RootRecords Read(const sample::ArchiveRoot& root, const std::string& saturday, const std::string& sunday) {
  static const std::map<std::string, size_t> sizes = {{"RA", 1272}, {"SE", 555}, {"HR", 719}, {"UM", 1609}, {"KS", 4173}};
  RootRecords out;
  for (const sample::ReplayFile& f : root.files) {
    if (f.name.rfind("TOKURACETCVNRCVN/", 0) != 0) out.otherFolders = true;
    const size_t tag = f.name.find('_');
    out.fileKinds.insert(f.name.substr(tag + 1, f.name.rfind('_') - tag - 1));
    for (size_t at = 0; at < f.bytes.size();) {
      const std::string type = f.bytes.substr(at, 2);
      auto size = sizes.find(type);
      if (size == sizes.end()) {
        ADD_FAILURE() << "record type " << type << " in " << f.name;
        break;
      }
      ++out.types[type];
      const std::string_view bytes = std::string_view(f.bytes).substr(at, size->second);
      if (type == "RA") {
        const Record ra(RaceDetailLayout(), bytes);
        const std::string date = ra.Get("RaceId.Year") + ra.Get("RaceId.MonthDay");
        const char kind = bytes[2];
        out.raceDates[kind].insert(date);
        const std::string id = date + ra.Get("RaceId.VenueCode") + ra.Get("RaceId.RaceNo");
        if (kind == '2') out.raceIds[0].insert(id);
        if (kind == '7' && (date == saturday || date == sunday)) out.raceIds[1].insert(id);
      }
      if (type == "HR") {
        const Record hr(PayoutLayout(), bytes);
        out.payoutIds.insert(hr.Get("RaceId.Year") + hr.Get("RaceId.MonthDay") + hr.Get("RaceId.VenueCode") +
                             hr.Get("RaceId.RaceNo"));
      }
      at += size->second;
    }
  }
  return out;
}

TEST(ArchiveWeekRoots, OneMondayShapedRootPerWeekendBeforeTheWeek) {
  sample::SampleOptions options;
  const sample::World world = sample::SampleWorld(options);
  const std::vector<sample::ArchiveRoot> roots = sample::ArchiveWeekRoots(world, 2);
  ASSERT_EQ(roots.size(), 2u);
  EXPECT_EQ(roots[0].name, "replay-archive-20261205");
  EXPECT_EQ(roots[1].name, "replay-archive-20261128");

  for (const sample::ArchiveRoot& root : roots) {
    SCOPED_TRACE(root.name);
    const std::string sat = DateText(root.saturday), sun = DateText(root.saturday + 1);
    const RootRecords r = Read(root, sat, sun);
    EXPECT_FALSE(r.otherFolders);
    EXPECT_EQ(r.fileKinds, (std::set<std::string>{"RA7SE7", "RA2SE2", "UM", "KS", "HR"}));
    // Entries only for the weekend; results for the weekend and before it.
    EXPECT_EQ(r.raceDates.at('2'), (std::set<std::string>{sat, sun}));
    EXPECT_EQ(*r.raceDates.at('7').rbegin(), sun);
    EXPECT_EQ(r.raceDates.size(), 2u) << "only entries and results";
    // Three racecourses a day, twelve races each; every race has its entries, results and payout.
    EXPECT_EQ(r.raceIds[0].size(), 72u);
    EXPECT_EQ(r.raceIds[1], r.raceIds[0]);
    EXPECT_EQ(r.payoutIds, r.raceIds[0]);
    for (const std::string& id : r.raceIds[0]) {
      const int venue = std::stoi(id.substr(8, 2));
      EXPECT_TRUE(venue >= 1 && venue <= 10) << id;
    }
    EXPECT_GT(r.types.at("UM"), 0);
    EXPECT_GT(r.types.at("KS"), 0);
  }
  EXPECT_TRUE(sample::ArchiveWeekRoots(world, 0).empty());
}

TEST(WriteArchiveWeeks, WeeksBeyondThePastRacesAreRefused) {
  sample::SampleOptions options;
  options.weeksBack = 3;
  std::string error;
  EXPECT_FALSE(sample::WriteArchiveWeeks(options, 4, &error));
  EXPECT_EQ(error, "--archive-weeks must be 0 to --weeks-back");
  EXPECT_FALSE(sample::WriteArchiveWeeks(options, -1, &error));
  EXPECT_TRUE(sample::WriteArchiveWeeks(options, 0, &error));  // nothing written, no folder needed
}

}  // namespace
}  // namespace konshu
