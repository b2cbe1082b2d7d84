#include "sample/sample_week.h"

#include <chrono>
#include <cstdio>
#include <deque>
#include <optional>
#include <system_error>

#include "common/jvrecords.h"
#include "common/oddsentries.h"
#include "common/recordfile.h"
#include "sample/calendar.h"
#include "sample/factor_weights.h"
#include "sample/jvwriter.h"
#include "sample/statsfiles.h"

namespace konshu::sample {
namespace {

constexpr const char* kWeekDataSet = "TOKURACETCVNRCVN";
constexpr const char* kOddsDataSet = "TOKURACETCOVRCOV";

// Files are kept in a deque so that a file being filled stays where it is
// while later ones are added.
class FileList {
 public:
  // A data-set file; the sequence number keeps the name order the delivery order.
  std::string& DataSetFile(const char* dataSet, const std::string& tag, int day) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s/%04d_%s_%s.jvd", dataSet, ++seq_, tag.c_str(), DateText(day).c_str());
    files_.push_back({buf, {}});
    return files_.back().bytes;
  }
  std::string& Named(const std::string& name) {
    files_.push_back({name, {}});
    return files_.back().bytes;
  }
  std::vector<ReplayFile> Take() {
    std::vector<ReplayFile> out;
    out.reserve(files_.size());
    for (ReplayFile& f : files_) out.push_back(std::move(f));
    return out;
  }

 private:
  std::deque<ReplayFile> files_;
  int seq_ = 0;
};

void AppendRace(const JvWriter& jv, std::string& out, const Race& race, char kind, int made) {
  out += jv.RaceDetail(race, kind, made);
  for (size_t i = 0; i < race.runners.size(); ++i) out += jv.RaceRunner(race, i, kind, made);
}

}  // namespace

int DefaultSaturday() { return DaysFromCivil({2026, 12, 12}); }

World SampleWorld(const SampleOptions& options) {
  WorldOptions o;
  o.seed = options.seed;
  o.saturday = options.saturday != 0 ? options.saturday : DefaultSaturday();
  o.weeksBack = options.weeksBack;
  o.scale = options.scale;
  return BuildWorld(o);
}

namespace {

// The week data delivered by Friday: the start of both roots' data set.
void AddFridayWeekData(const World& w, const JvWriter& jv, FileList& list) {
  const int sat = w.saturday;

  // Past results, one file per race day.
  for (size_t i = 0; i < w.pastRaces.size();) {
    const int day = w.pastRaces[i].day;
    std::string& out = list.DataSetFile(kWeekDataSet, "RA7SE7", day);
    for (; i < w.pastRaces.size() && w.pastRaces[i].day == day; ++i) AppendRace(jv, out, w.pastRaces[i], '7', day);
  }
  // This week: special registrations on the Sunday before, entries on
  // Thursday (Saturday's races) and Friday (Sunday's).
  {
    std::string& out = list.DataSetFile(kWeekDataSet, "RA1SE1", sat - 6);
    for (const Race& race : w.weekRaces)
      if (race.special) AppendRace(jv, out, race, '1', sat - 6);
  }
  for (int d = 0; d < 2; ++d) {
    const int made = sat - 2 + d;
    std::string& out = list.DataSetFile(kWeekDataSet, "RA2SE2", made);
    for (const Race& race : w.weekRaces)
      if (race.day == sat + d) AppendRace(jv, out, race, '2', made);
  }
  // Horse masters in two files: the second brings one horse again, and a
  // deletion (data kind 9) of a horse that is not running this week.
  {
    std::vector<int> week;
    for (size_t i = 0; i < w.horses.size(); ++i)
      if (w.horses[i].ofTheWeek) week.push_back(static_cast<int>(i));
    const size_t half = week.size() / 2;
    std::string& first = list.DataSetFile(kWeekDataSet, "UM", sat - 2);
    for (size_t k = 0; k < half; ++k) first += jv.HorseMaster(w.horses[static_cast<size_t>(week[k])], '1', sat - 2);
    std::string& second = list.DataSetFile(kWeekDataSet, "UM", sat - 1);
    for (size_t k = half; k < week.size(); ++k) second += jv.HorseMaster(w.horses[static_cast<size_t>(week[k])], '1', sat - 1);
    if (w.duplicateMasterHorse >= 0) second += jv.HorseMaster(w.horses[static_cast<size_t>(w.duplicateMasterHorse)], '1', sat - 1);
    if (w.deletedMasterHorse >= 0) second += jv.HorseMaster(w.horses[static_cast<size_t>(w.deletedMasterHorse)], '9', sat - 1);
  }
  {
    std::string& out = list.DataSetFile(kWeekDataSet, "KS", sat - 1);
    for (const Jockey& j : w.jockeys)
      if (j.inWeekFile) out += jv.JockeyMaster(j, false, j.birthDay, sat - 1);
  }
}

// The odds records of a race with every odds text in asterisks: the odds
// of a race that is no longer sold.
std::vector<std::string> Unsold(std::vector<std::string> records) {
  for (std::string& r : records) {
    const Layout* layout = LayoutForRecordType(std::string_view(r).substr(0, 2));
    if (!layout || layout == &WinPlaceOddsLayout()) continue;
    const OddsEntryFields& f = OddsEntriesOf(*layout);
    for (int k = 0; k < f.entries; ++k) {
      const Field odds = f.Odds(k);
      if (r.compare(static_cast<size_t>(odds.pos - 1), static_cast<size_t>(odds.width), std::string(static_cast<size_t>(odds.width), ' ')) != 0)
        PutField(r, odds, std::string(static_cast<size_t>(odds.width), '*'));
    }
  }
  return records;
}

// An earlier announcement of a few races' odds, in a file of the odds data
// set before the race days' files: the later lines of those races replace it.
void AddEarlyOdds(const World& w, const JvWriter& jv, FileList& list) {
  const int sat = w.saturday;
  std::string& out = list.DataSetFile(kOddsDataSet, "O2O4O5O6", sat - 2);
  int taken = 0;
  for (const Race& race : w.weekRaces) {
    if (race.day != sat || taken++ >= 3) continue;
    for (const std::string& r : jv.Odds(race, OddsView::BeforeRaceDay, '1', sat - 2))
      if (r.compare(0, 2, "O1") != 0) out += r;
  }
}

// The race days' real-time records of one day as the service has them after
// the races: results (kind 7) and payouts, the cancelled race and the
// scratched horse with data kind 9.
void AddDayResults(const World& w, const JvWriter& jv, int day, FileList& list) {
  std::string& out = list.Named("0B12/" + DateText(day));
  for (const Race& race : w.weekRaces) {
    if (race.day != day) continue;
    out += jv.RaceDetail(race, race.cancelled ? '9' : '7', race.day);
    for (size_t k = 0; k < race.runners.size(); ++k) {
      const char kind = race.cancelled || race.runners[k].scratched ? '9' : '7';
      out += jv.RaceRunner(race, k, kind, race.day);
    }
    if (!race.cancelled) out += jv.Payout(race, '1', race.day);
  }
}

// The rest of a root after the Friday week data.
void AddRootRest(const World& w, const JvWriter& jv, bool monday, FileList& list) {
  const int sat = w.saturday;
  if (monday) {
    for (int d = 0; d < 2; ++d) {
      std::string& out = list.DataSetFile(kWeekDataSet, "RA7SE7", sat + d);
      // The cancelled race comes as its race record with data kind 9.
      for (const Race& race : w.weekRaces) {
        if (race.day != sat + d) continue;
        if (race.cancelled)
          out += jv.RaceDetail(race, '9', sat + d);
        else
          AppendRace(jv, out, race, '7', sat + d);
      }
    }
    for (int d = 0; d < 2; ++d) {
      std::string& out = list.DataSetFile(kWeekDataSet, "HR", sat + d);
      for (const Race& race : w.weekRaces)
        if (race.day == sat + d && !race.cancelled) out += jv.Payout(race, '2', sat + d);
    }
  }

  // Odds: the data set per race day, and the same records per race as real-time data.
  const OddsView view = monday ? OddsView::Final : OddsView::BeforeRaceDay;
  std::vector<std::vector<std::string>> odds;
  for (const Race& race : w.weekRaces)
    odds.push_back(jv.Odds(race, view, monday ? '4' : '1', monday ? race.day : sat - 1));
  AddEarlyOdds(w, jv, list);
  for (int d = 0; d < 2; ++d) {
    std::string& out = list.DataSetFile(kOddsDataSet, "O1O2O4O5O6", sat + d);
    for (size_t i = 0; i < w.weekRaces.size(); ++i)
      if (w.weekRaces[i].day == sat + d)
        for (const std::string& r : odds[i]) out += r;
  }
  for (size_t i = 0; i < w.weekRaces.size(); ++i) {
    std::string& out = list.Named("0B30/" + w.weekRaces[i].JvRaceId());
    const bool unsold = monday && w.weekRaces[i].cancelled;
    for (const std::string& r : unsold ? Unsold(odds[i]) : odds[i]) out += r;
  }
  if (monday)
    for (int d = 0; d < 2; ++d) AddDayResults(w, jv, sat + d, list);
}

// Sunday morning: Friday's data sets; the real-time odds as the day shows
// them (the final view, the cancelled race in asterisks); Saturday's day
// data as Monday has it, and Sunday's with the race cards (kind 2) and the
// cancelled race (kind 9), without payouts.
void AddSundayRest(const World& w, const JvWriter& jv, FileList& list) {
  const int sat = w.saturday;
  AddEarlyOdds(w, jv, list);
  for (int d = 0; d < 2; ++d) {
    std::string& out = list.DataSetFile(kOddsDataSet, "O1O2O4O5O6", sat + d);
    for (const Race& race : w.weekRaces)
      if (race.day == sat + d)
        for (const std::string& r : jv.Odds(race, OddsView::BeforeRaceDay, '1', sat - 1)) out += r;
  }
  for (const Race& race : w.weekRaces) {
    std::string& out = list.Named("0B30/" + race.JvRaceId());
    const std::vector<std::string> odds = jv.Odds(race, OddsView::Final, '3', sat + 1);
    for (const std::string& r : race.cancelled ? Unsold(odds) : odds) out += r;
  }
  AddDayResults(w, jv, sat, list);
  std::string& out = list.Named("0B12/" + DateText(sat + 1));
  for (const Race& race : w.weekRaces) {
    if (race.day != sat + 1) continue;
    const char kind = race.cancelled ? '9' : '2';
    out += jv.RaceDetail(race, kind, sat + 1);
    for (size_t k = 0; k < race.runners.size(); ++k) out += jv.RaceRunner(race, k, kind, sat + 1);
  }
}

}  // namespace

std::vector<ReplayFile> ReplayRootFiles(const World& w, bool monday) {
  const JvWriter jv(w);
  FileList list;
  AddFridayWeekData(w, jv, list);
  AddRootRest(w, jv, monday, list);
  return list.Take();
}

std::vector<ReplayFile> SundayRootFiles(const World& w) {
  const JvWriter jv(w);
  FileList list;
  AddFridayWeekData(w, jv, list);
  AddSundayRest(w, jv, list);
  return list.Take();
}

bool WriteSampleWeek(const SampleOptions& options, std::string* error) {
  auto fail = [&](const std::string& message) {
    if (error) *error = message;
    return false;
  };
  const int saturday = options.saturday != 0 ? options.saturday : DefaultSaturday();
  if (WeekdayOf(saturday) != 6) return fail(DateText(saturday) + " is not a Saturday");
  if (options.weeksBack < 0 || options.weeksBack > 104) return fail("--weeks-back must be 0 to 104");
  if (options.scale < 1 || options.scale > 4) return fail("--scale must be 1 to 4");
  if (options.out.empty()) return fail("no output folder");

  std::filesystem::path codeTable = options.codeTable;
#ifdef KONSHU_SOURCE_DIR
  if (codeTable.empty()) codeTable = std::filesystem::path(KONSHU_SOURCE_DIR) / "data" / "CodeTable.csv";
#endif
  std::string table;
  if (!ReadWholeFile(codeTable, table)) return fail("cannot read the code table " + codeTable.string());

  SampleOptions o = options;
  o.saturday = saturday;
  const World world = SampleWorld(o);

  std::error_code ec;
  const std::filesystem::path app = options.out / "app";
  std::filesystem::create_directories(app / "JRACODE", ec);
  std::filesystem::create_directories(app / "OPTION1N", ec);
  if (ec) return fail("cannot create " + app.string() + ": " + ec.message());
  if (!WriteFileBytes(app / "JRACODE" / "CodeTable.csv", table)) return fail("cannot write the code table");
  if (!WriteStatisticsFiles(world, app / "OPTION1N")) return fail("cannot write the statistics files");
  WriteSampleFactorWeights(app / "OPTION1N", static_cast<uint32_t>(options.seed));
  // The factor weights count as installed on the Saturday of the week.
  {
    using namespace std::chrono;
    const sys_seconds when = sys_days(days(saturday)) + hours(12);
    std::filesystem::last_write_time(app / "OPTION1N" / "KYOSOBA.dat", file_clock::from_sys(when), ec);
  }

  const JvWriter jv(world);
  FileList friday;
  AddFridayWeekData(world, jv, friday);
  FileList monday(friday);
  FileList sunday(friday);
  AddRootRest(world, jv, false, friday);
  AddRootRest(world, jv, true, monday);
  AddSundayRest(world, jv, sunday);
  const std::pair<const char*, FileList*> roots[] = {
      {"replay-friday", &friday}, {"replay-monday", &monday}, {"replay-sunday", &sunday}};
  for (const auto& [rootName, files] : roots) {
    const std::filesystem::path root = options.out / rootName;
    std::filesystem::remove_all(root, ec);
    for (const ReplayFile& f : files->Take()) {
      const std::filesystem::path path = root / f.name;
      std::filesystem::create_directories(path.parent_path(), ec);
      if (!WriteFileBytes(path, f.bytes)) return fail("cannot write " + path.string());
    }
  }
  return true;
}

}  // namespace konshu::sample
