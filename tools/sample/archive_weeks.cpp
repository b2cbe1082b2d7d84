/*
 * Builds, for each weekend before the sample world's Saturday, an in-memory replay root of
 * delivery files, and writes those roots to disk. ArchiveWeekRoots calls Root once per weekend and
 * shares one JvWriter between the calls. Root picks that weekend's non-local races and adds files
 * through DataSetFiles in delivery order: past results for each day before Saturday, entries of
 * kind 2, horse and jockey masters, results of kind 7, then payouts. WriteArchiveWeeks clears each
 * root's folder and writes every file beneath options.out.
 */
#include "sample/archive_weeks.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <system_error>

#include "common/recordfile.h"
#include "sample/calendar.h"
#include "sample/jvwriter.h"

namespace konshu::sample {
namespace {

class DataSetFiles {
 public:
  // Appends into the root's own file vector, so a reference that Add returns points into that
  // vector.
  explicit DataSetFiles(std::vector<ReplayFile>& files) : files_(files) {}
  // A file of the week's data set; the sequence number keeps the delivery order.
  std::string& Add(const char* tag, int day) {
    char name[96];
    // The pre-incremented counter numbers files from 0001 in the order they are added; for
    // example, the third file, tagged UM, becomes <folder>/0003_UM_<yyyymmdd>.jvd.
    std::snprintf(name, sizeof name, "TOKURACETCVNRCVN/%04d_%s_%s.jvd", ++seq_, tag, DateText(day).c_str());
    files_.push_back({name, {}});
    // The returned reference stays valid only while files_ does not reallocate, which is why Root
    // reserves capacity before the first Add.
    return files_.back().bytes;
  }

 private:
  std::vector<ReplayFile>& files_;
  int seq_ = 0;
};

// One RA record for the race, followed by one SE record for each of its runners in runner order.
std::string RaceRecords(const JvWriter& jv, const Race& race, char kind, int made) {
  std::string out = jv.RaceDetail(race, kind, made);
  for (size_t i = 0; i < race.runners.size(); ++i) out += jv.RaceRunner(race, i, kind, made);
  return out;
}

ArchiveRoot Root(const World& w, const JvWriter& jv, int sat) {
  ArchiveRoot root{"replay-archive-" + DateText(sat), sat, {}};
  // The weekend's JRA races, Saturday then Sunday, by racecourse and race number.
  std::vector<const Race*> week;
  for (const Race& r : w.pastRaces)
    if (!r.local && (r.day == sat || r.day == sat + 1)) week.push_back(&r);
  std::stable_sort(week.begin(), week.end(), [](const Race* a, const Race* b) {
    if (a->day != b->day) return a->day < b->day;
    if (a->venue != b->venue) return a->venue < b->venue;
    return a->raceNo < b->raceNo;
  });
  // Each day before Saturday that has races takes one file, and there can be no more such days
  // than there are past races; the other eight files are two entry files, UM, KS, two result files
  // and two payout files, so the vector never grows past this capacity.
  root.files.reserve(w.pastRaces.size() + 8);  // the strings filled below stay in place
  DataSetFiles files(root.files);

  // Relies on pastRaces being ordered by day: it stops at the first race on or after Saturday, and
  // the inner loop gathers each run of races with the same day into one file.
  for (size_t i = 0; i < w.pastRaces.size() && w.pastRaces[i].day < sat;) {
    const int day = w.pastRaces[i].day;
    std::string& out = files.Add("RA7SE7", day);
    for (; i < w.pastRaces.size() && w.pastRaces[i].day == day; ++i) out += RaceRecords(jv, w.pastRaces[i], '7', day);
  }
  for (int d = 0; d < 2; ++d) {
    // Saturday's entries are created two days before it and Sunday's one day before Saturday, so
    // both are dated sat - 2 + d.
    std::string& out = files.Add("RA2SE2", sat - 2 + d);
    for (const Race* r : week)
      if (r->day == sat + d) out += RaceRecords(jv, *r, '2', sat - 2 + d);
  }
  // The sets drop repeats and order by index, so each horse and jockey gets exactly one master
  // record even if it runs several times.
  std::set<int> horses, jockeys;
  for (const Race* r : week)
    for (const Runner& x : r->runners) {
      horses.insert(x.horse);
      jockeys.insert(x.jockey);
    }
  std::string& um = files.Add("UM", sat - 1);
  for (int h : horses) um += jv.HorseMaster(w.horses[static_cast<size_t>(h)], '1', sat - 1);
  std::string& ks = files.Add("KS", sat - 1);
  for (int j : jockeys) {
    const Jockey& jockey = w.jockeys[static_cast<size_t>(j)];
    ks += jv.JockeyMaster(jockey, false, jockey.birthDay, sat - 1);
  }
  for (int d = 0; d < 2; ++d) {
    std::string& out = files.Add("RA7SE7", sat + d);
    for (const Race* r : week)
      if (r->day == sat + d) out += RaceRecords(jv, *r, '7', sat + d);
  }
  for (int d = 0; d < 2; ++d) {
    std::string& out = files.Add("HR", sat + d);
    for (const Race* r : week)
      if (r->day == sat + d) out += jv.Payout(*r, '2', sat + d);
  }
  return root;
}

}  // namespace

std::vector<ArchiveRoot> ArchiveWeekRoots(const World& world, int weeks) {
  const JvWriter jv(world);
  std::vector<ArchiveRoot> roots;
  // k = 1 is the weekend seven days before the world's Saturday, so the roots come out newest
  // first.
  for (int k = 1; k <= weeks; ++k) roots.push_back(Root(world, jv, world.saturday - 7 * k));
  return roots;
}

bool WriteArchiveWeeks(const SampleOptions& options, int weeks, std::string* error) {
  auto fail = [&](const std::string& message) {
    if (error) *error = message;
    return false;
  };
  // Checked before the world is built, so a bad count costs nothing; a count of 0 then returns
  // success without writing anything.
  if (weeks < 0 || weeks > options.weeksBack) return fail("--archive-weeks must be 0 to --weeks-back");
  if (weeks == 0) return true;
  const World world = SampleWorld(options);
  for (const ArchiveRoot& root : ArchiveWeekRoots(world, weeks)) {
    const std::filesystem::path dir = options.out / root.name;
    std::error_code ec;
    // The error is ignored so that a missing folder is no failure; files left from an earlier run
    // are cleared before the rewrite.
    std::filesystem::remove_all(dir, ec);
    for (const ReplayFile& f : root.files) {
      const std::filesystem::path path = dir / f.name;
      // This error is ignored too; a folder that cannot be made shows up as the write below
      // failing.
      std::filesystem::create_directories(path.parent_path(), ec);
      if (!WriteFileBytes(path, f.bytes)) return fail("cannot write " + path.string());
    }
  }
  return true;
}

}  // namespace konshu::sample
