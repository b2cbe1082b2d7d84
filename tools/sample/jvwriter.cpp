/*
 * Renders the sample world's races, horses and jockeys as fixed-width delivery records: RA, SE,
 * HR, UM, KS and O1 to O6. Each writer method opens a Rec over a layout from jvrecords, which
 * pre-fills blanks, record type, data kind and CR LF. Fields are then set by name through
 * CachedField, and stretches the layout leaves unnamed are reached through Run objects, which
 * rebase a small inner layout just after a named field. Japanese text passes through JapaneseField
 * (CP932, full-width padding), numbers through Digits, and payouts and odds come from
 * MakeOddsBook.
 */
#include "sample/jvwriter.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <unordered_map>
#include <stdexcept>
#include <string_view>

#include "common/codec.h"
#include "common/jvrecords.h"
#include "common/layout.h"
#include "sample/calendar.h"
#include "sample/names.h"
#include "sample/oddsbook.h"

namespace konshu::sample {
namespace {

// The two-byte CP932 blank that JapaneseField pads with.
const std::string kFullBlank = "\x81\x40";

// CP932 bytes in these ranges start a two-byte character, and JapaneseField never splits one.
bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Negatives become 0, and a value too wide for the field becomes all nines: Digits(7, 3) gives
// "007", and Digits(12345, 4) gives "9999".
std::string Digits(int64_t v, int width) {
  if (v < 0) v = 0;
  std::string s = std::to_string(v);
  if (static_cast<int>(s.size()) > width) return std::string(static_cast<size_t>(width), '9');
  return std::string(static_cast<size_t>(width) - s.size(), '0') + s;
}

// The unnamed run of a layout that starts right after the named field
// `before`, as a layout of its own whose positions count inside the run.
class Run {
 public:
  // Finds the unnamed row that begins exactly where `before` ends and requires its width × count
  // to equal the inner layout's size. Any mismatch, or no such row, throws, so a changed outer
  // layout fails on first use instead of writing into the wrong bytes.
  Run(const Layout& outer, std::string_view before, Layout inner) : inner_(std::move(inner)) {
    const int start = outer[before].end();
    for (const LayoutRow& row : outer.rows()) {
      if (row.name.empty() && row.pos == start) {
        if (row.width * row.count != inner_.size())
          throw std::logic_error("run after " + std::string(before) + " is not " + inner_.name());
        // Inner positions count from 1, so base_ = start - 1 makes inner position 1 land on start.
        base_ = start - 1;
        return;
      }
    }
    throw std::logic_error("no unnamed run after " + std::string(before));
  }
  // Every accessor looks up in the inner layout and shifts the position by base_; widths are
  // unchanged.
  Field operator[](std::string_view name) const {
    Field f = inner_[name];
    f.pos += base_;
    return f;
  }
  Field At(std::string_view group, int i, std::string_view member) const {
    Field f = inner_.At(group, i, member);
    f.pos += base_;
    return f;
  }
  Field At(std::string_view name, int i) const {
    Field f = inner_.At(name, i);
    f.pos += base_;
    return f;
  }

 private:
  Layout inner_;
  int base_ = 0;
};

const Run& RaceNamesRun() {
  // Function-local statics: each Run is built and checked on the first call, then reused.
  static const Run run(RaceDetailLayout(), "RaceName",
                       Layout("race names", 522,
                              {{"Subtitle", 1, 60},
                               {"Bracket", 61, 60},
                               {"LatinName", 121, 120},
                               {"LatinSubtitle", 241, 120},
                               {"LatinBracket", 361, 120},
                               {"Short20", 481, 20},
                               {"Short12", 501, 12},
                               {"Short6", 513, 6},
                               {"NameKind", 519, 1},
                               {"Edition", 520, 3}}));
  return run;
}

const Run& RunnerTailRun() {
  static const Run run(RaceRunnerLayout(), "TimeDiff",
                       Layout("runner forecast", 18,
                              {{"UpdateKind", 1, 1},
                               {"ForecastKind", 2, 1},
                               {"ForecastTime", 3, 5},
                               {"ErrorPlus", 8, 4},
                               {"ErrorMinus", 12, 4},
                               {"ForecastRank", 16, 2},
                               {"StyleJudgement", 18, 1}}));
  return run;
}

const Run& PayoutFlagsRun() {
  static const Run run(PayoutLayout(), "StarterCount",
                       Layout("payout flags", 71,
                              {{"Pool", 1, 3, 9, {{"NotEstablished", 0, 1}, {"Special", 1, 1}, {"Refund", 2, 1}}},
                               {"RefundHorse", 28, 1, 28},
                               {"RefundFrame", 56, 1, 8},
                               {"RefundSameFrame", 64, 1, 8}}));
  return run;
}

const Run& HorseDatesRun() {
  static const Run run(HorseMasterLayout(), "PedigreeNo",
                       Layout("horse dates", 17, {{"DeregFlag", 1, 1}, {"RegDate", 2, 8}, {"DeregDate", 10, 8}}));
  return run;
}

const Run& HorseNamesRun() {
  static const Run run(HorseMasterLayout(), "BirthDate",
                       Layout("horse names", 158,
                              {{"Name", 1, 36},
                               {"KanaName", 37, 36},
                               {"LatinName", 73, 60},
                               {"InTraining", 133, 1},
                               {"Reserved", 134, 19},
                               {"Symbol", 153, 2},
                               {"Sex", 155, 1},
                               {"Breed", 156, 1},
                               {"Coat", 157, 2}}));
  return run;
}

const Run& HorseStableRun() {
  // The stable fields follow the name of the last (14th) pedigree entry.
  static const Run run(HorseMasterLayout(), "Pedigree[13].Name",
                       Layout("horse stable", 14, {{"Affiliation", 1, 1}, {"TrainerCode", 2, 5}, {"TrainerShort", 7, 8}}));
  return run;
}

const Run& HorseCareerRun() {
  static const Run run(HorseMasterLayout(), "Birthplace",
                       Layout("horse career", 625,
                              {{"OwnerCode", 1, 6},
                               {"OwnerName", 7, 64},
                               {"PrizeTotal", 71, 9, 6},
                               {"AllCounts", 125, 3, 6},
                               {"CentralCounts", 143, 3, 6},
                               {"TrackCounts", 161, 3, 42},
                               {"GoingCounts", 287, 3, 72},
                               {"DistanceCounts", 503, 3, 36},
                               {"StyleCounts", 611, 3, 4},
                               {"RegisteredRaces", 623, 3}}));
  return run;
}

const Run& JockeyDatesRun(bool stored) {
  // Stored and delivered jockey masters differ in layout, so each gets its own Run over the same
  // inner fields; both are built on the first call, whichever form is asked for.
  static const Run delivered(JockeyMasterDeliveredLayout(), "KishuCode",
                             Layout("jockey dates", 17, {{"DeregFlag", 1, 1}, {"LicenceDate", 2, 8}, {"LicenceEnd", 10, 8}}));
  static const Run kept(JockeyMasterLayout(), "KishuCode",
                        Layout("jockey dates", 17, {{"DeregFlag", 1, 1}, {"LicenceDate", 2, 8}, {"LicenceEnd", 10, 8}}));
  return stored ? kept : delivered;
}

Layout JockeyNamesLayout() {
  return Layout("jockey names", 186,
                {{"Name", 1, 34}, {"Reserved", 35, 34}, {"KanaName", 69, 30}, {"ShortName", 99, 8}, {"LatinName", 107, 80}});
}

const Run& JockeyNamesRun(bool stored) {
  static const Run delivered(JockeyMasterDeliveredLayout(), "BirthDate", JockeyNamesLayout());
  static const Run kept(JockeyMasterLayout(), "BirthDate", JockeyNamesLayout());
  return stored ? kept : delivered;
}

Layout JockeyClassLayout() { return Layout("jockey class", 2, {{"Apprentice", 1, 1}, {"Affiliation", 2, 1}}); }

const Run& JockeyClassRun(bool stored) {
  static const Run delivered(JockeyMasterDeliveredLayout(), "QualificationCode", JockeyClassLayout());
  static const Run kept(JockeyMasterLayout(), "QualificationCode", JockeyClassLayout());
  return stored ? kept : delivered;
}

Layout JockeyHistoryLayout() {
  // Member offsets count from 0 inside each group entry, unlike the 1-based top-level positions.
  const std::vector<LayoutMember> ride = {{"RaceId", 0, 16},     {"Starters", 16, 2}, {"PedigreeNo", 18, 10},
                                          {"HorseName", 28, 36}, {"Place", 64, 2},    {"Abnormality", 66, 1}};
  const std::vector<LayoutMember> win = {
      {"RaceId", 0, 16}, {"Starters", 16, 2}, {"PedigreeNo", 18, 10}, {"HorseName", 28, 36}};
  const std::vector<LayoutMember> graded = {{"RaceId", 0, 16},     {"RaceName", 16, 60}, {"Short20", 76, 20},
                                            {"Short12", 96, 12},   {"Short6", 108, 6},   {"Grade", 114, 1},
                                            {"Starters", 115, 2},  {"PedigreeNo", 117, 10}, {"HorseName", 127, 36}};
  // The groups tile the 764 bytes: FirstRide fills 14-147 (2 × 67), FirstWin fills 148-275 (2 ×
  // 64), and GradedWin fills 276-764 (3 × 163).
  return Layout("jockey history", 764,
                {{"TrainerCode", 1, 5},
                 {"TrainerShort", 6, 8},
                 {"FirstRide", 14, 67, 2, ride},
                 {"FirstWin", 148, 64, 2, win},
                 {"GradedWin", 276, 163, 3, graded}});
}

const Run& JockeyHistoryRun(bool stored) {
  static const Run delivered(JockeyMasterDeliveredLayout(), "InvitedRegion", JockeyHistoryLayout());
  static const Run kept(JockeyMasterLayout(), "InvitedRegion", JockeyHistoryLayout());
  return stored ? kept : delivered;
}

Layout WinPlaceHeadLayout() {
  return Layout("sale flags", 4, {{"WinSale", 1, 1}, {"PlaceSale", 2, 1}, {"BracketSale", 3, 1}, {"PlacesPaid", 4, 1}});
}

const Run& WinPlaceHeadRun() {
  static const Run run(WinPlaceOddsLayout(), "StarterCount", WinPlaceHeadLayout());
  return run;
}

const Run& WinPlaceVotesRun() {
  static const Run run(WinPlaceOddsLayout(), "WakurenOdds[35]",
                       Layout("vote totals", 33, {{"Win", 1, 11}, {"Place", 12, 11}, {"Bracket", 23, 11}}));
  return run;
}

// Field places by name, looked up without making a string each time.
struct ViewHash {
  using is_transparent = void;
  // With is_transparent, find takes a string_view directly, so no std::string is built to look up
  // a cached name.
  size_t operator()(std::string_view v) const { return std::hash<std::string_view>{}(v); }
};
using FieldCache = std::unordered_map<std::string, Field, ViewHash, std::equal_to<>>;

Field CachedField(const Layout& layout, std::string_view name) {
  // One cache per thread and per Layout address; two Layout objects with the same content keep
  // separate caches.
  static thread_local std::unordered_map<const Layout*, FieldCache> caches;
  FieldCache& cache = caches[&layout];
  auto it = cache.find(name);
  if (it != cache.end()) return it->second;
  const Field f = layout[name];
  cache.emplace(std::string(name), f);
  return f;
}

// A record being filled: blanks, type, kind, CR LF, then fields by name.
class Rec {
 public:
  // Holds a reference to the layout, which must outlive the Rec; the bytes start as blanks of the
  // layout's full size.
  Rec(const Layout& layout, std::string_view type, char kind) : layout_(layout), bytes_(static_cast<size_t>(layout.size()), ' ') {
    Put(layout["RecordType"], type);
    Put(layout["DataKind"], std::string_view(&kind, 1));
    Put(layout["Crlf"], "\r\n");
  }
  void Put(Field f, std::string_view bytes) { PutField(bytes_, f, bytes); }
  void Put(std::string_view name, std::string_view bytes) { Put(CachedField(layout_, name), bytes); }
  // Numbers are zero-padded, or filled with nines, to the field's width through Digits.
  void Num(Field f, int64_t v) { Put(f, Digits(v, f.width)); }
  void Num(std::string_view name, int64_t v) { Num(CachedField(layout_, name), v); }
  void Jp(Field f, const std::string& utf8) { Put(f, JapaneseField(utf8, f.width)); }
  void Jp(std::string_view name, const std::string& utf8) { Jp(CachedField(layout_, name), utf8); }
  void Fill(Field f, char c) { Put(f, std::string(static_cast<size_t>(f.width), c)); }
  const Layout& layout() const { return layout_; }
  // Moves the bytes out, leaving the Rec empty, so it is called once, after the last Put.
  std::string Take() { return std::move(bytes_); }

 private:
  const Layout& layout_;
  std::string bytes_;
};

void PutRaceId(Rec& r, const Race& race) { r.Put("RaceId", race.JvRaceId()); }

void PutCreated(Rec& r, int day) { r.Put("CreatedDate", DateText(day)); }

// Turns tenths of a second into one minutes digit followed by three digits of tenths: 1234 tenths
// gives 2 minutes and 34 left, "2034" (2:03.4). Zero or less gives "0000"; the minutes stop at 9
// and the rest at 999.
std::string TimeText(int tenths) {
  if (tenths <= 0) return "0000";
  const int minutes = std::min(tenths / 600, 9);
  const int rest = tenths - minutes * 600;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d%03d", minutes, std::min(rest, 999));
  return buf;
}

char SexOfHorse(const Horse& h) { return h.sex; }

}  // namespace

// Results are cached per thread, keyed by the text, a \x01 separator and the width. Only whole
// characters that fit are copied, then the field is padded with two-byte blanks and, if one byte
// is still free, an ASCII blank: a single two-byte character in width 5 gives 2 bytes, a full
// blank, then ' '.
std::string JapaneseField(const std::string& utf8, int width) {
  static thread_local std::unordered_map<std::string, std::string> cache;
  std::string key = utf8;
  key += '\x01';
  key += std::to_string(width);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  const std::string cp = Utf8ToCp932(utf8);
  std::string out;
  size_t i = 0;
  while (i < cp.size()) {
    // A lead byte in the last position is copied as a single byte, so the loop never reads past
    // the end.
    const size_t len = IsLeadByte(static_cast<unsigned char>(cp[i])) && i + 1 < cp.size() ? 2 : 1;
    if (static_cast<int>(out.size() + len) > width) break;
    out.append(cp, i, len);
    i += len;
  }
  while (static_cast<int>(out.size()) + 2 <= width) out += kFullBlank;
  if (static_cast<int>(out.size()) < width) out += ' ';
  cache.emplace(std::move(key), out);
  return out;
}

std::string JvWriter::RaceDetail(const Race& race, char kind, int createdDay) const {
  const Layout& L = RaceDetailLayout();
  Rec r(L, "RA", kind);
  PutCreated(r, createdDay);
  PutRaceId(r, race);
  const int wd = WeekdayOf(race.day);
  // Indexed by WeekdayOf, where 0 is Sunday, so Saturday writes '1' and Sunday writes '2'.
  static const char weekdayCode[7] = {'2', '4', '5', '6', '7', '8', '1'};  // Sunday..Saturday
  r.Put("WeekdayCode", std::string_view(&weekdayCode[wd], 1));
  r.Put("SpecialRaceNo", race.special ? race.specialNo : "0000");
  r.Jp("RaceName", race.name);
  const Run& names = RaceNamesRun();
  r.Jp(names["Subtitle"], "");
  r.Jp(names["Bracket"], "");
  r.Put(names["LatinName"], race.latinName);
  r.Put(names["LatinSubtitle"], "");
  r.Put(names["LatinBracket"], "");
  // The first 10, 6 and 3 characters fill the 20-, 12- and 6-byte short names at two bytes each.
  r.Jp(names["Short20"], Utf8Prefix(race.name, 10));
  r.Jp(names["Short12"], Utf8Prefix(race.name, 6));
  r.Jp(names["Short6"], Utf8Prefix(race.name, 3));
  r.Put(names["NameKind"], race.special ? "1" : "0");
  // Only grades A to C get a nonzero edition: 10 + the race number.
  r.Num(names["Edition"], race.grade == 'A' || race.grade == 'B' || race.grade == 'C' ? 10 + race.raceNo : 0);
  r.Put("GradeCode", std::string_view(&race.grade, 1));
  r.Put("GradeCodeBefore", " ");
  r.Put("RaceKindCode", race.kindCode);
  r.Put("RaceSymbolCode", race.symbol);
  r.Put("WeightRuleCode", std::string_view(&race.weightRule, 1));
  for (int i = 0; i < 5; ++i) r.Put(L.At("ConditionCode", i), race.conditions[static_cast<size_t>(i)]);
  r.Jp("ConditionName", "");
  r.Num("Distance", race.distance);
  r.Num("DistanceBefore", 0);
  r.Put("TrackCode", race.trackCode);
  r.Put("TrackCodeBefore", "00");
  r.Put("CourseKind", race.courseKind);
  r.Put("CourseKindBefore", "  ");
  for (int i = 0; i < 7; ++i) r.Num(L.At("MainPrize", i), i < 5 ? race.prize[static_cast<size_t>(i)] : 0);
  for (int i = 0; i < 5; ++i) r.Num(L.At("MainPrizeBefore", i), 0);
  for (int i = 0; i < 5; ++i) r.Num(L.At("AddedPrize", i), 0);
  for (int i = 0; i < 3; ++i) r.Num(L.At("AddedPrizeBefore", i), 0);
  r.Num("StartTime", race.startTime);
  r.Num("StartTimeBefore", 0);
  const int registered = static_cast<int>(race.runners.size());
  // Kinds 7 and 9 show weather and going; only kind 7 shows running data. Kind 1 gives no starter
  // count, and other kinds count every registered runner.
  const bool results = kind == '7' || kind == '9';
  const bool ran = kind == '7';
  r.Num("RegisteredCount", registered);
  // For example, 16 registered with 2 scratched gives StarterCount 14 on kind 7 and 16 on kind 2.
  r.Num("StarterCount", kind == '1' ? 0 : ran ? race.Starters() : registered);
  r.Num("FinisherCount", ran ? race.Starters() : 0);
  r.Put("TenkoCode", results ? std::string_view(&race.weather, 1) : "0");
  r.Put("TurfBabaCode", results ? std::string_view(&race.turfGoing, 1) : "0");
  r.Put("DirtBabaCode", results ? std::string_view(&race.dirtGoing, 1) : "0");
  for (int i = 0; i < 25; ++i)
    r.Num(L.At("LapTime", i), ran && i < race.lapCount ? race.laps[static_cast<size_t>(i)] : 0);
  r.Put("HurdleMileTime", ran && race.track == Track::Jump ? TimeText(race.mileTime) : "0000");
  r.Num("First3F", ran ? race.first3F : 0);
  r.Num("First4F", ran ? race.first4F : 0);
  r.Num("Last3F", ran ? race.last3F : 0);
  r.Num("Last4F", ran ? race.last4F : 0);
  for (int i = 0; i < 4; ++i) {
    const int corner = ran ? race.cornerNo[static_cast<size_t>(i)] : 0;
    r.Num(L.At("CornerPassing", i, "Corner"), corner);
    // A corner that is given gets 1 in its lap count and its passing order text; an absent corner
    // stays 0 and blank.
    r.Num(L.At("CornerPassing", i, "Laps"), corner ? 1 : 0);
    r.Put(L.At("CornerPassing", i, "Order"), corner ? race.cornerText[static_cast<size_t>(i)] : "");
  }
  r.Put("RecordUpdateKind", "0");
  return r.Take();
}

std::string JvWriter::RaceRunner(const Race& race, size_t index, char kind, int createdDay) const {
  const Layout& L = RaceRunnerLayout();
  const Runner& run = race.runners[index];
  // The horse, trainer and owner indices index the world tables directly, so they must be in
  // range.
  const Horse& h = w_.horses[static_cast<size_t>(run.horse)];
  const Trainer& t = w_.trainers[static_cast<size_t>(h.trainer)];
  const Owner& o = w_.owners[static_cast<size_t>(h.owner)];
  // The entries name the jockey and weight as declared; a change after them
  // shows in the later records with the declared ones as "before".
  const bool changed = kind == '7' || kind == '9';
  // Records that are not results name the declared jockey (jockeyBefore when set); result kinds
  // name the jockey who rode.
  const int jockeyIndex = !changed && run.jockeyBefore >= 0 ? run.jockeyBefore : run.jockey;
  const Jockey& j = w_.jockeys[static_cast<size_t>(jockeyIndex)];
  Rec r(L, "SE", kind);
  PutCreated(r, createdDay);
  PutRaceId(r, race);
  const bool registration = kind == '1';
  r.Num("FrameNo", registration ? 0 : run.frame);
  r.Num("Umaban", registration ? 0 : run.umaban);
  r.Put("PedigreeNo", h.pedigreeNo);
  r.Jp("HorseName", h.name);
  r.Put("UmakigoCode", h.symbol);
  r.Put("SexCode", std::string(1, SexOfHorse(h)));
  r.Put("BreedCode", "1");
  r.Put("CoatCode", h.coat);
  r.Num("Barei", run.age);
  r.Put("AffiliationCode", std::string(1, t.affiliation));
  r.Put("TrainerCode", t.code);
  r.Jp("TrainerShortName", t.shortName);
  r.Put("BanusiCode", o.code);
  r.Jp("BanusiName", o.name);
  r.Jp("SilksText", o.silks);
  r.Put("Reserved1", "");
  // carriedBefore > 0 marks a weight change: entries show that declared weight, and results show
  // the actual weight with the declared one as "before".
  const int declaredWeight = !changed && run.carriedBefore > 0 ? run.carriedBefore : run.carried;
  r.Num("Futanjuryou", declaredWeight);
  r.Num("FutanjuryouBefore", changed && run.carriedBefore > 0 ? run.carriedBefore : 0);
  r.Put("BlinkerCode", std::string(1, run.blinker));
  r.Put("Reserved2", " ");
  r.Put("KishuCode", j.code);
  r.Jp("KishuShortName", j.shortName);
  if (changed && run.jockeyBefore >= 0) {
    const Jockey& before = w_.jockeys[static_cast<size_t>(run.jockeyBefore)];
    r.Put("KishuCodeBefore", before.code);
    r.Jp("KishuShortNameBefore", before.shortName);
    r.Put("ApprenticeCodeBefore", std::string(1, before.apprentice));
  } else {
    r.Put("KishuCodeBefore", "00000");
    r.Jp("KishuShortNameBefore", "");
    r.Put("ApprenticeCodeBefore", "0");
  }
  // On entries with a jockey change, the apprentice code is the declared jockey's; otherwise it is
  // the runner's own.
  r.Put("ApprenticeCode", std::string(1, changed || run.jockeyBefore < 0 ? run.apprentice : j.apprentice));
  // Only kind 7 and a horse that was not scratched count as having run; every running field below
  // is zero or blank otherwise.
  const bool ran = kind == '7' && !run.scratched;
  if (ran) {
    r.Num("Bataijuu", run.weight);
    // A first run has no previous body weight, so sign and change stay blank.
    if (run.firstRun) {
      r.Put("WeightChangeSign", " ");
      r.Put("WeightChange", "   ");
    } else {
      r.Put("WeightChangeSign", run.weightChange > 0 ? "+" : run.weightChange < 0 ? "-" : " ");
      r.Num("WeightChange", run.weightChange < 0 ? -run.weightChange : run.weightChange);
    }
  } else {
    r.Num("Bataijuu", 0);
    r.Put("WeightChangeSign", " ");
    r.Num("WeightChange", 0);
  }
  // A scratching is marked only on the result kinds 7 and 9.
  r.Put("AbnormalityCode", run.scratched && (kind == '7' || kind == '9') ? "1" : "0");
  r.Num("ArrivalOrder", ran ? run.arrival : 0);
  r.Num("FinishOrder", ran ? run.finish : 0);
  r.Put("DeadHeatKind", ran && run.deadHeat > 0 ? "1" : "0");
  r.Num("DeadHeatCount", ran ? run.deadHeat : 0);
  r.Put("SohaTime", ran ? TimeText(run.timeTenths) : "0000");
  r.Put("MarginCode", ran ? run.margin : "   ");
  r.Put("MarginCodePlus", "   ");
  r.Put("MarginCodePlusPlus", "   ");
  for (int c = 0; c < 4; ++c) r.Num(L.At("CornerOrder", c), ran ? run.corners[static_cast<size_t>(c)] : 0);
  r.Num("TanshoOdds", ran ? run.oddsTenths : 0);
  r.Num("TanshoNinki", ran ? run.ninki : 0);
  r.Num("MainPrize", ran ? run.mainPrize : 0);
  r.Num("AddedPrize", 0);
  r.Put("Reserved3", "   ");
  r.Put("Reserved4", "   ");
  r.Num("Last4F", ran ? run.last4F : 0);
  r.Num("Last3F", ran ? run.last3F : 0);
  // The horse placed against it: the second (or the other winner of a dead
  // heat) for the winner, the winner for the others.
  if (ran) {
    // The first loop finds another winner, which happens in a dead heat. Only a sole winner falls
    // back to the horse that finished second; any other runner gets the winner.
    const Runner* other = nullptr;
    for (const Runner& x : race.runners)
      if (!other && !x.scratched && &x != &run && x.finish == 1) other = &x;
    if (run.finish == 1 && !other)
      for (const Runner& x : race.runners)
        if (!x.scratched && x.finish == 2) other = &x;
    if (other) {
      const Horse& oh = w_.horses[static_cast<size_t>(other->horse)];
      r.Put(L.At("PlacedHorse", 0, "PedigreeNo"), oh.pedigreeNo);
      r.Jp(L.At("PlacedHorse", 0, "HorseName"), oh.name);
    }
  }
  // When the horse ran, slot 0 was just written, so zeroing starts at slot 1; otherwise all three
  // slots are zeroed.
  for (int k = ran ? 1 : 0; k < 3; ++k) {
    r.Num(L.At("PlacedHorse", k, "PedigreeNo"), 0);
    r.Jp(L.At("PlacedHorse", k, "HorseName"), "");
  }
  if (ran) {
    char buf[8];
    const int d = std::min(std::abs(run.timeDiff), 999);
    // The lead of the first past the post is negative; horses sharing first are 0 behind.
    std::snprintf(buf, sizeof buf, "%c%03d", run.arrival == 1 && run.deadHeat == 0 ? '-' : '+', d);
    r.Put("TimeDiff", buf);
  } else {
    r.Put("TimeDiff", "0000");
  }
  const Run& tail = RunnerTailRun();
  r.Put(tail["UpdateKind"], "0");
  r.Put(tail["ForecastKind"], ran ? "1" : "0");
  // The time shifts by finish % 3 - 1 tenths (finish 1: 0, finish 2: +1, finish 3: -1) and gets a
  // leading "0" to fill five characters.
  r.Put(tail["ForecastTime"], ran ? "0" + TimeText(run.timeTenths + (run.finish % 3) - 1) : "00000");
  r.Num(tail["ErrorPlus"], ran ? 3 : 0);
  r.Num(tail["ErrorMinus"], ran ? 3 : 0);
  r.Num(tail["ForecastRank"], ran ? run.ninki : 0);
  // Style indices count from 0, so the judgement written is style + 1.
  r.Num(tail["StyleJudgement"], ran ? w_.horses[static_cast<size_t>(run.horse)].style + 1 : 0);
  return r.Take();
}

std::string JvWriter::Payout(const Race& race, char kind, int createdDay) const {
  const Layout& L = PayoutLayout();
  Rec r(L, "HR", kind);
  PutCreated(r, createdDay);
  PutRaceId(r, race);
  const OddsBook book = MakeOddsBook(race, OddsView::Final);
  const int registered = static_cast<int>(race.runners.size());
  const int starters = race.Starters();
  r.Num("RegisteredCount", registered);
  r.Num("StarterCount", starters);
  const Run& flags = PayoutFlagsRun();
  for (int i = 0; i < 9; ++i) {
    r.Put(flags.At("Pool", i, "NotEstablished"), "0");
    r.Put(flags.At("Pool", i, "Special"), "0");
    // One scratched runner sets the refund flag on all nine pools.
    r.Put(flags.At("Pool", i, "Refund"), race.Starters() < registered ? "1" : "0");
  }
  for (int i = 0; i < 28; ++i) {
    // The flag is indexed by runner position, and positions past the registered count stay "0".
    const bool refunded = i < registered && race.runners[static_cast<size_t>(i)].scratched;
    r.Put(flags.At("RefundHorse", i), refunded ? "1" : "0");
  }
  for (int i = 0; i < 8; ++i) {
    r.Put(flags.At("RefundFrame", i), "0");
    r.Put(flags.At("RefundSameFrame", i), "0");
  }
  // Horses by confirmed place. Horses of a dead heat share a place and
  // between them fill it and the places after it: each combination of the
  // horses that can fill the first two (three) positions is paid.
  std::vector<const Runner*> placed;
  for (const Runner& x : race.runners)
    if (!x.scratched && x.finish >= 1) placed.push_back(&x);
  std::sort(placed.begin(), placed.end(), [](const Runner* x, const Runner* y) {
    return x->finish != y->finish ? x->finish < y->finish : x->umaban < y->umaban;
  });
  // A horse finishing f with deadHeat n fills positions f to f + n: two horses tied for first each
  // have finish 1 and deadHeat 1, so both fill 1 and 2, and the exactas are (a, b) and (b, a).
  auto fills = [](const Runner* x, int position) {
    return x->finish <= position && position <= x->finish + x->deadHeat;
  };
  std::vector<std::pair<int, int>> exactas;
  std::vector<std::array<int, 3>> trifectas;
  for (const Runner* x : placed)
    for (const Runner* y : placed) {
      if (y == x || !fills(x, 1) || !fills(y, 2)) continue;
      exactas.push_back({x->umaban, y->umaban});
      for (const Runner* z : placed)
        if (z != x && z != y && fills(z, 3)) trifectas.push_back({x->umaban, y->umaban, z->umaban});
    }
  // Sorted so that entries are written in horse-number order.
  std::sort(exactas.begin(), exactas.end());
  std::sort(trifectas.begin(), trifectas.end());
  std::set<std::pair<int, int>> quinellas, wides, brackets;
  std::set<std::array<int, 3>> trios;
  auto pairOf = [](int x, int y) { return std::make_pair(std::min(x, y), std::max(x, y)); };
  // Quinellas are the exactas with order dropped; the set merges (a, b) and (b, a).
  for (const auto& [x, y] : exactas) quinellas.insert(pairOf(x, y));
  for (std::array<int, 3> t : trifectas) {
    std::sort(t.begin(), t.end());
    trios.insert(t);
  }
  // Wide: every pair of the first three (only the first two below eight starters).
  if (starters >= 8) {
    // Each trio gives its three pairs, and the set merges pairs shared between trios.
    for (const std::array<int, 3>& t : trios) wides.insert({{t[0], t[1]}, {t[0], t[2]}, {t[1], t[2]}});
  } else {
    // Below eight starters, the wide pairs are exactly the quinella pairs.
    wides = quinellas;
  }
  if (book.bracketSold)
    for (const auto& [x, y] : quinellas)
      brackets.insert(
          pairOf(race.runners[static_cast<size_t>(x - 1)].frame, race.runners[static_cast<size_t>(y - 1)].frame));

  // Odds in tenths × 10 give yen per 100-yen stake: odds 35 (3.5) pays 350.
  auto yen = [](int tenths) { return static_cast<int64_t>(tenths) * 10; };
  // Entry k of a bet type, while the record has room for it.
  auto entry = [&](std::string_view group, int k, const std::string& kumi, int64_t haito, int ninki) {
    static const std::map<std::string_view, int> slots = {{"Tansho", 3}, {"Fukusho", 5},    {"Wakuren", 3},
                                                          {"Umaren", 3}, {"Wide", 7},       {"Umatan", 6},
                                                          {"Sanrenpuku", 3}, {"Sanrentan", 6}};
    // Combinations past the bet type's slot count are left out of the record.
    if (k >= slots.at(group)) return;
    const bool single = group == "Tansho" || group == "Fukusho";
    r.Put(L.At(group, k, single ? "Umaban" : "Kumi"), kumi);
    r.Num(L.At(group, k, "Haito"), haito);
    r.Num(L.At(group, k, "Ninki"), ninki);
  };
  int k = 0;
  for (const Runner* x : placed)
    if (x->finish == 1)
      entry("Tansho", k++, Digits(x->umaban, 2), yen(book.win[static_cast<size_t>(x->umaban)]),
            book.winNinki[static_cast<size_t>(x->umaban)]);
  k = 0;
  for (const Runner* x : placed) {
    const size_t u = static_cast<size_t>(x->umaban);
    // Place payouts go to finishes up to book.places, at no less than 100 yen.
    if (x->finish <= book.places)
      entry("Fukusho", k++, Digits(x->umaban, 2), std::max<int64_t>(100, yen(book.placeLow[u])), book.placeNinki[u]);
  }
  k = 0;
  for (const auto& [f, g] : brackets)
    entry("Wakuren", k++, std::to_string(f) + std::to_string(g), yen(book.bracket[static_cast<size_t>(f * 9 + g)]),
          book.bracketNinki[static_cast<size_t>(f * 9 + g)]);
  k = 0;
  for (const auto& [x, y] : quinellas) {
    const size_t key = static_cast<size_t>(OddsBook::Pair(x, y));
    entry("Umaren", k++, Digits(x, 2) + Digits(y, 2), yen(book.quinella[key]), book.quinellaNinki[key]);
  }
  k = 0;
  for (const auto& [x, y] : wides) {
    const size_t key = static_cast<size_t>(OddsBook::Pair(x, y));
    entry("Wide", k++, Digits(x, 2) + Digits(y, 2), std::max<int64_t>(100, yen(book.wideLow[key])), book.wideNinki[key]);
  }
  k = 0;
  for (const auto& [x, y] : exactas) {
    const size_t key = static_cast<size_t>(OddsBook::Pair(x, y));
    entry("Umatan", k++, Digits(x, 2) + Digits(y, 2), yen(book.exacta[key]), book.exactaNinki[key]);
  }
  k = 0;
  for (const std::array<int, 3>& t : trios) {
    const size_t key = static_cast<size_t>(OddsBook::Triple(t[0], t[1], t[2]));
    const std::string kumi = Digits(t[0], 2) + Digits(t[1], 2) + Digits(t[2], 2);
    entry("Sanrenpuku", k++, kumi, yen(book.trio[key]), book.trioNinki[key]);
  }
  k = 0;
  for (const std::array<int, 3>& t : trifectas) {
    const size_t key = static_cast<size_t>(OddsBook::Triple(t[0], t[1], t[2]));
    const std::string kumi = Digits(t[0], 2) + Digits(t[1], 2) + Digits(t[2], 2);
    entry("Sanrentan", k++, kumi, yen(book.trifecta[key]), book.trifectaNinki[key]);
  }
  return r.Take();
}

std::string JvWriter::HorseMaster(const Horse& h, char kind, int createdDay) const {
  const Layout& L = HorseMasterLayout();
  Rec r(L, "UM", kind);
  PutCreated(r, createdDay);
  r.Put("PedigreeNo", h.pedigreeNo);
  const Run& dates = HorseDatesRun();
  r.Put(dates["DeregFlag"], kind == '9' ? "1" : "0");
  r.Put(dates["RegDate"], DateText(h.birthDay + 400 + h.birthDay % 60));
  r.Put(dates["DeregDate"], kind == '9' ? DateText(createdDay) : "00000000");
  r.Put("BirthDate", DateText(h.birthDay));
  const Run& names = HorseNamesRun();
  r.Jp(names["Name"], h.name);
  r.Put(names["KanaName"], Utf8ToCp932(ToHalfWidthKana(h.name)));
  std::string latin = h.latin;
  for (char& ch : latin) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  r.Put(names["LatinName"], latin);
  r.Put(names["InTraining"], kind == '9' ? "0" : "1");
  r.Put(names["Reserved"], "");
  r.Put(names["Symbol"], h.symbol);
  r.Put(names["Sex"], std::string(1, h.sex));
  r.Put(names["Breed"], "1");
  r.Put(names["Coat"], h.coat);
  // Three generations: sire, dam, then their parents, then the grandparents.
  const BreedingHorse& s = w_.breeding[static_cast<size_t>(h.sire)];
  const BreedingHorse& d = w_.breeding[static_cast<size_t>(h.dam)];
  auto at = [&](int i) -> const BreedingHorse* { return i >= 0 ? &w_.breeding[static_cast<size_t>(i)] : nullptr; };
  const BreedingHorse* ss = at(s.sire);
  const BreedingHorse* sd = at(s.dam);
  const BreedingHorse* ds = at(d.sire);
  const BreedingHorse* dd = at(d.dam);
  const BreedingHorse* tree[14] = {&s,
                                   &d,
                                   ss,
                                   sd,
                                   ds,
                                   dd,
                                   ss ? at(ss->sire) : nullptr,
                                   ss ? at(ss->dam) : nullptr,
                                   sd ? at(sd->sire) : nullptr,
                                   sd ? at(sd->dam) : nullptr,
                                   ds ? at(ds->sire) : nullptr,
                                   ds ? at(ds->dam) : nullptr,
                                   dd ? at(dd->sire) : nullptr,
                                   dd ? at(dd->dam) : nullptr};
  for (int i = 0; i < 14; ++i) {
    const BreedingHorse* b = tree[i];
    r.Put(L.At("Pedigree", i, "BreedingNo"), b ? b->no : "0000000000");
    r.Jp(L.At("Pedigree", i, "Name"), b ? b->name : "");
  }
  const Trainer& t = w_.trainers[static_cast<size_t>(h.trainer)];
  const Run& stable = HorseStableRun();
  r.Put(stable["Affiliation"], std::string(1, t.affiliation));
  r.Put(stable["TrainerCode"], t.code);
  r.Jp(stable["TrainerShort"], t.shortName);
  r.Jp("InvitedRegion", "");
  const Breeder& br = w_.breeders[static_cast<size_t>(h.breeder)];
  r.Put("BreederCode", br.code);
  r.Jp("BreederName", br.name);
  r.Jp("Birthplace", h.birthplace);
  const Owner& o = w_.owners[static_cast<size_t>(h.owner)];
  const Run& career = HorseCareerRun();
  r.Put(career["OwnerCode"], o.code);
  r.Jp(career["OwnerName"], o.name);
  const int64_t flatPrize = h.priorPrize + h.prize;
  const int64_t jumpPrize = h.priorJumpPrize + h.jumpPrize;
  const int64_t totals[6] = {flatPrize, jumpPrize, 0, 0, flatPrize + jumpPrize, 0};
  for (int i = 0; i < 6; ++i) r.Num(career.At("PrizeTotal", i), totals[i]);
  const int starts = h.priorStarts + h.priorJumpStarts + h.starts;
  const int wins = h.wins + h.cls;
  const int counts[6] = {std::min(wins, starts), 0, 0, 0, 0, std::max(0, starts - std::min(wins, starts))};
  for (int i = 0; i < 6; ++i) {
    r.Num(career.At("AllCounts", i), counts[i]);
    r.Num(career.At("CentralCounts", i), counts[i]);
  }
  for (int i = 0; i < 42; ++i) r.Num(career.At("TrackCounts", i), 0);
  for (int i = 0; i < 72; ++i) r.Num(career.At("GoingCounts", i), 0);
  for (int i = 0; i < 36; ++i) r.Num(career.At("DistanceCounts", i), 0);
  for (int i = 0; i < 4; ++i) r.Num(career.At("StyleCounts", i), i == h.style ? starts : 0);
  r.Num(career["RegisteredRaces"], 1);
  return r.Take();
}

std::string JvWriter::JockeyMaster(const Jockey& j, bool stored, int birthDay, int createdDay) const {
  const Layout& L = stored ? JockeyMasterLayout() : JockeyMasterDeliveredLayout();
  Rec r(L, "KS", '2');
  PutCreated(r, createdDay);
  r.Put("KishuCode", j.code);
  const Run& dates = JockeyDatesRun(stored);
  r.Put(dates["DeregFlag"], "0");
  r.Put(dates["LicenceDate"], DateText(j.licenceDay));
  r.Put(dates["LicenceEnd"], "00000000");
  r.Put("BirthDate", DateText(birthDay));
  const Run& names = JockeyNamesRun(stored);
  r.Jp(names["Name"], j.name);
  r.Jp(names["Reserved"], "");
  r.Put(names["KanaName"], Utf8ToCp932(ToHalfWidthKana(j.kana)));
  r.Jp(names["ShortName"], j.shortName);
  r.Put(names["LatinName"], j.latin);
  r.Put("SexCode", std::string(1, j.sex));
  r.Put("QualificationCode", std::string(1, j.qualification));
  const Run& cls = JockeyClassRun(stored);
  r.Put(cls["Apprentice"], std::string(1, j.apprentice));
  r.Put(cls["Affiliation"], std::string(1, j.affiliation));
  r.Jp("InvitedRegion", "");
  const Run& hist = JockeyHistoryRun(stored);
  r.Num(hist["TrainerCode"], 0);
  r.Jp(hist["TrainerShort"], "");
  for (int i = 0; i < 2; ++i) {
    r.Num(hist.At("FirstRide", i, "RaceId"), 0);
    r.Num(hist.At("FirstRide", i, "Starters"), 0);
    r.Num(hist.At("FirstRide", i, "PedigreeNo"), 0);
    r.Jp(hist.At("FirstRide", i, "HorseName"), "");
    r.Num(hist.At("FirstRide", i, "Place"), 0);
    r.Put(hist.At("FirstRide", i, "Abnormality"), "0");
    r.Num(hist.At("FirstWin", i, "RaceId"), 0);
    r.Num(hist.At("FirstWin", i, "Starters"), 0);
    r.Num(hist.At("FirstWin", i, "PedigreeNo"), 0);
    r.Jp(hist.At("FirstWin", i, "HorseName"), "");
  }
  for (int i = 0; i < 3; ++i) {
    r.Num(hist.At("GradedWin", i, "RaceId"), 0);
    for (const char* f : {"RaceName", "Short20", "Short12", "Short6", "HorseName"}) r.Jp(hist.At("GradedWin", i, f), "");
    r.Put(hist.At("GradedWin", i, "Grade"), " ");
    r.Num(hist.At("GradedWin", i, "Starters"), 0);
    r.Num(hist.At("GradedWin", i, "PedigreeNo"), 0);
  }
  const int year = CivilFromDays(createdDay).year;
  for (int y = 0; y < 3; ++y) {
    r.Num(L.At("YearStats", y, "Year"), y == 2 ? 0 : year - y);
    // Ten-digit prize totals as delivered; the stored form keeps their first nine digits.
    const int64_t flat = (y == 2 ? 40 : 10 - 3 * y) * static_cast<int64_t>(j.wins + 1) * 7700000 / 10;
    const int64_t values[4] = {flat, j.qualification != '2' ? flat / 5 : 0, flat / 20, 0};
    const char* names4[4] = {"MainPrizeFlat", "MainPrizeHurdle", "AddedPrizeFlat", "AddedPrizeHurdle"};
    for (int k = 0; k < 4; ++k) {
      const std::string ten = Digits(values[k], 10);
      r.Put(L.At("YearStats", y, names4[k]), stored ? ten.substr(0, 9) : ten);
    }
    std::string flatCounts;
    const int rides = j.rides * (y == 2 ? 6 : 1);
    const int wins = j.wins * (y == 2 ? 6 : 1);
    const int places = j.places * (y == 2 ? 6 : 1);
    const int split[6] = {wins, (places - wins) / 2, places - wins - (places - wins) / 2, 0, 0, std::max(0, rides - places)};
    for (int k = 0; k < 6; ++k) flatCounts += Digits(split[k], 6);
    r.Put(L.At("YearStats", y, "FlatFinishCounts"), flatCounts);
    r.Put(L.At("YearStats", y, "HurdleFinishCounts"), std::string(36, '0'));
    r.Put(L.At("YearStats", y, "CourseFinishCounts"), std::string(720, '0'));
    r.Put(L.At("YearStats", y, "DistanceFinishCounts"), std::string(216, '0'));
  }
  return r.Take();
}

std::vector<std::string> JvWriter::Odds(const Race& race, OddsView view, char kind, int createdDay) const {
  const OddsBook book = MakeOddsBook(race, view);
  const int registered = static_cast<int>(race.runners.size());
  int starters = 0;
  // Starters are counted from the odds book, not from the runners.
  for (int u = 1; u <= registered; ++u) starters += book.Runs(u) ? 1 : 0;
  // Final odds are announced at the race date's mmdd plus its start time; any other view at the
  // created date's mmdd plus 1700.
  const std::string announced = view == OddsView::Final
                                    ? DateText(race.day).substr(4, 4) + Digits(race.startTime, 4)
                                    : DateText(createdDay).substr(4, 4) + "1700";
  auto header = [&](Rec& r) {
    PutCreated(r, createdDay);
    PutRaceId(r, race);
    r.Put("AnnouncedTime", announced);
    r.Num("RegisteredCount", registered);
    r.Num("StarterCount", starters);
  };
  // A horse that was scratched shows dashes where its odds would stand.
  auto oddsText = [&](bool scratched, int tenths, int width) {
    // Dashes fill the field's full width, so every entry keeps its length.
    return scratched ? std::string(static_cast<size_t>(width), '-') : Digits(tenths, width);
  };
  auto isOut = [&](int u) { return u >= 1 && u <= registered && !book.Runs(u); };
  std::vector<std::string> out;

  {  // O1
    const Layout& L = WinPlaceOddsLayout();
    Rec r(L, "O1", kind);
    header(r);
    const Run& head = WinPlaceHeadRun();
    r.Put(head["WinSale"], "7");
    // The value 7 marks a pool as sold; place and bracket take 0 when the book has no places or no
    // bracket sale.
    r.Put(head["PlaceSale"], book.places > 0 ? "7" : "0");
    r.Put(head["BracketSale"], book.bracketSold ? "7" : "0");
    r.Num(head["PlacesPaid"], book.places);
    const Field fuku0 = L.At("FukushoOdds", 0);
    const Field waku0 = L.At("WakurenOdds", 0);
    for (int k = 0; k < 28; ++k) {
      const int u = k + 1;
      if (u > registered) continue;  // no such horse: the entry stays blank
      const bool gone = isOut(u);
      r.Num(L.At("TanshoOdds", k, "Umaban"), u);
      r.Put(L.At("TanshoOdds", k, "Odds"), oddsText(gone, book.win[static_cast<size_t>(u)], 4));
      r.Put(L.At("TanshoOdds", k, "Ninki"), oddsText(gone, book.winNinki[static_cast<size_t>(u)], 2));
      // Each place entry is one string: horse number (2), low odds (4), high odds (4) and
      // popularity (2). The position steps from entry 0 by its width.
      const Field f{fuku0.pos + k * fuku0.width, fuku0.width};
      r.Put(f, Digits(u, 2) + oddsText(gone, book.placeLow[static_cast<size_t>(u)], 4) +
                   oddsText(gone, book.placeHigh[static_cast<size_t>(u)], 4) +
                   oddsText(gone, book.placeNinki[static_cast<size_t>(u)], 2));
    }
    int k = 0;
    // k counts every frame pair with f ≤ g, 36 in all, sold or not, so each pair keeps a fixed
    // slot up to WakurenOdds[35].
    for (int f = 1; f <= 8; ++f) {
      for (int g = f; g <= 8; ++g, ++k) {
        const int odds = book.bracket[static_cast<size_t>(f * 9 + g)];
        if (!book.bracketSold || odds == 0) continue;
        const Field e{waku0.pos + k * waku0.width, waku0.width};
        r.Put(e, std::to_string(f) + std::to_string(g) + Digits(odds, 5) +
                     Digits(book.bracketNinki[static_cast<size_t>(f * 9 + g)], 2));
      }
    }
    const Run& votes = WinPlaceVotesRun();
    // A made-up pool that changes with race number and field size; place and bracket scale from
    // it.
    const int64_t pool = 1000000 + static_cast<int64_t>(race.raceNo) * 123457 + registered * 1009;
    r.Num(votes["Win"], pool);
    r.Num(votes["Place"], pool * 6 / 5);
    r.Num(votes["Bracket"], book.bracketSold ? pool / 2 : 0);
    out.push_back(r.Take());
  }

  // O2, O4, O5, O6: every combination of eighteen horse numbers in order;
  // an entry whose horses are not in the race stays blank.
  auto combination = [&](const Layout& L, const char* type, const char* group, int count, int horsesPer, bool ordered,
                         const std::vector<int>& odds, const std::vector<int>& ninki, int64_t pool) {
    Rec r(L, type, kind);
    header(r);
    const Field kumi0 = L.At(group, 0, "Kumi");
    const Field odds0 = L.At(group, 0, "Odds");
    const Field ninki0 = L.At(group, 0, "Ninki");
    // The stride between entries is taken from the first two entries' Kumi positions, so entries
    // are addressed without a name lookup each.
    const int step = L.At(group, 1, "Kumi").pos - kumi0.pos;
    // Built for each record: the single sale flag sits right after StarterCount.
    const Run sale(L, "StarterCount", Layout("sale flag", 1, {{"Sale", 1, 1}}));
    r.Put(sale["Sale"], "7");
    int k = 0;
    auto entry = [&](const std::vector<int>& hs) {
      // k advances for every combination, even skipped ones, so each keeps its fixed slot:
      // quinella (1, 2) is slot 0, (1, 3) is slot 1, and (17, 18) is slot 152.
      const int at = k++;
      if (at >= count) return;
      for (int u : hs)
        if (u > registered) return;
      bool gone = false;
      for (int u : hs) gone = gone || isOut(u);
      // Horse numbers form a base-19 key: (3, 7) gives 64, and (1, 2, 3) gives (19 + 2) × 19 + 3 =
      // 402.
      int key = hs[0] * 19 + hs[1];
      if (horsesPer == 3) key = key * 19 + hs[2];
      std::string kumiText;
      for (int u : hs) kumiText += Digits(u, 2);
      r.Put(Field{kumi0.pos + at * step, kumi0.width}, kumiText);
      r.Put(Field{odds0.pos + at * step, odds0.width}, oddsText(gone, odds[static_cast<size_t>(key)], odds0.width));
      r.Put(Field{ninki0.pos + at * step, ninki0.width}, oddsText(gone, ninki[static_cast<size_t>(key)], ninki0.width));
    };
    // The loops give C(18,2) = 153 quinellas, 18 × 17 = 306 exactas, C(18,3) = 816 trios and 18 ×
    // 17 × 16 = 4896 trifectas, matching the counts passed below.
    for (int a = 1; a <= 18; ++a)
      for (int b = ordered ? 1 : a + 1; b <= 18; ++b) {
        if (a == b) continue;
        if (horsesPer == 2) {
          entry({a, b});
          continue;
        }
        for (int c = ordered ? 1 : b + 1; c <= 18; ++c) {
          if (c == a || c == b) continue;
          entry({a, b, c});
        }
      }
    // The vote total follows the last entry.
    const Run votes(L, std::string(group) + "[" + std::to_string(count - 1) + "].Ninki",
                    Layout("vote total", 11, {{"Votes", 1, 11}}));
    r.Num(votes["Votes"], pool);
    return r.Take();
  };
  // Each bet type's pool is a fixed multiple of this base.
  const int64_t base = 2000000 + static_cast<int64_t>(race.raceNo) * 98765;
  out.push_back(combination(QuinellaOddsLayout(), "O2", "UmarenOdds", 153, 2, false, book.quinella, book.quinellaNinki, base));
  out.push_back(combination(ExactaOddsLayout(), "O4", "UmatanOdds", 306, 2, true, book.exacta, book.exactaNinki, base / 2));
  out.push_back(combination(TrioOddsLayout(), "O5", "SanrenpukuOdds", 816, 3, false, book.trio, book.trioNinki, base * 2));
  out.push_back(combination(TrifectaOddsLayout(), "O6", "SanrentanOdds", 4896, 3, true, book.trifecta, book.trifectaNinki, base * 3));
  return out;
}

}  // namespace konshu::sample
