/*
 * Builds a simulated racing world from WorldOptions: jockeys, trainers, owners and breeders, a
 * pedigree of breeding horses, a run of past race weeks whose results feed each horse's record,
 * and the current week's races with fixed special cases. BuildWorld clamps the scale and hands the
 * options to Builder, whose Build calls MakePeople, MakeBreeding, Simulate and MarkWeek in that
 * order, each later stage reading what earlier ones stored in the World. All random draws come
 * from Rng streams forked from options.seed. A race goes from its card template through SetUpRace,
 * ChooseRunners, FillRunners, AssignJockeys and ApplyApprentices to FinishRace, which runs it,
 * prices it and, for past races, tallies it into the records. The free functions give race keys,
 * ordered-finish probabilities and post-position frames.
 */
#include "sample/world.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

#include "sample/calendar.h"
#include "sample/names.h"

namespace konshu::sample {

// The date text from DateText, the venue code, then meeting, nichiji and race number as two digits
// each, taken modulo 100 so none can widen the key; meeting 5, nichiji 2, race 11 end the key in
// "050211".
std::string Race::JvRaceId() const {
  char buf[32];
  const std::string date = DateText(day);
  std::snprintf(buf, sizeof buf, "%s%s%02d%02d%02d", date.c_str(), venue.c_str(), meeting % 100, nichiji % 100,
                raceNo % 100);
  return buf;
}

// Like JvRaceId but without meeting and nichiji: the date, the venue and the two-digit race
// number.
std::string Race::RaceKey() const {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%s%02d", DateText(day).c_str(), venue.c_str(), raceNo % 100);
  return buf;
}

// Counts runners whose scratched flag is clear; the race's cancelled flag is not consulted.
int Race::Starters() const {
  int n = 0;
  for (const Runner& r : runners)
    if (!r.scratched) ++n;
  return n;
}

// Probability that a wins and b comes second: a's win chance times b's share of the chance left
// once a is out. With p = {0.5, 0.3, 0.2}, a = 0, b = 1 gives 0.5 * 0.3 / 0.5 = 0.3. When p[a] is
// 1 or more nothing is left to share and the result is 0.
double ExactaProb(const std::vector<double>& p, int a, int b) {
  const double rest = 1.0 - p[static_cast<size_t>(a)];
  if (rest <= 0) return 0;
  return p[static_cast<size_t>(a)] * p[static_cast<size_t>(b)] / rest;
}

// Chains the same step once more: a first, then b among the rest, then c among what is left after
// a and b. With p = {0.5, 0.3, 0.2} and a, b, c = 0, 1, 2 the result is 0.5 * 0.6 * 1.0 = 0.3; a
// zero or negative remainder at either step returns 0.
double TrifectaProb(const std::vector<double>& p, int a, int b, int c) {
  const double pa = p[static_cast<size_t>(a)], pb = p[static_cast<size_t>(b)], pc = p[static_cast<size_t>(c)];
  const double r1 = 1.0 - pa, r2 = 1.0 - pa - pb;
  if (r1 <= 0 || r2 <= 0) return 0;
  return pa * (pb / r1) * (pc / r2);
}

// Gives the frame number of each horse number 1..n. Up to eight runners each has a frame of its
// own; a negative n yields an empty vector.
std::vector<int> FramesFor(int n) {
  std::vector<int> frames(static_cast<size_t>(std::max(n, 0)));
  if (n <= 8) {
    for (int i = 0; i < n; ++i) frames[static_cast<size_t>(i)] = i + 1;
    return frames;
  }
  // Above eight every frame holds base horses and the last extra frames hold one more, so the
  // outer frames fill first. For n = 13: base 1, extra 5, frames 1 to 3 hold one horse and frames
  // 4 to 8 two, 3 + 10 = 13 horses.
  const int base = n / 8, extra = n % 8;
  int horse = 0;
  for (int f = 1; f <= 8; ++f) {
    const int size = base + (f > 8 - extra ? 1 : 0);
    for (int k = 0; k < size; ++k) frames[static_cast<size_t>(horse++)] = f;
  }
  return frames;
}

namespace {

// Fixed races of the week: day (0 Saturday, 1 Sunday), racecourse in code
// order (0 to 2), race number.
struct WeekRace {
  int day, venue, raceNo;
  // Position in the week's race list, which RaceDay fills day by day, racecourse by racecourse in
  // sorted code order, twelve races each; perDay is the races of one day. At scale 1 perDay is 36
  // and kDemotion {1, 1, 11} lands at 36 + 12 + 10 = 58.
  int Index(int perDay) const { return day * perDay + venue * 12 + raceNo - 1; }
  // k is the zero-based race index used by RaceDay's loop, raceNo the one-based race number.
  bool Is(int d, int v, int k) const { return d == day && v == venue && k + 1 == raceNo; }
};
// These fixed races are read in two places: FixedFieldSize forces their field sizes while the week
// is built, and SetUpWeekEvents marks their events before the week is run, so both must name the
// same day, racecourse index and race.
constexpr WeekRace kScratchRace{0, 0, 3};      // eight registered, one scratched
constexpr WeekRace kSixRunners{0, 1, 2};
constexpr WeekRace kDeadHeatFirst{0, 1, 5};
constexpr WeekRace kDeadHeatThird{0, 2, 9};
constexpr WeekRace kJockeyChange{1, 0, 5};
constexpr WeekRace kSevenRunners{1, 0, 8};
constexpr WeekRace kDemotion{1, 1, 11};
constexpr WeekRace kFiveRunners{1, 2, 3};
constexpr WeekRace kCancelled{1, 2, 7};

// The field size a fixed race of the week has, else 0.
int FixedFieldSize(int day, int venue, int k) {
  if (kScratchRace.Is(day, venue, k)) return 8;
  if (kSevenRunners.Is(day, venue, k)) return 7;
  if (kSixRunners.Is(day, venue, k)) return 6;
  if (kFiveRunners.Is(day, venue, k)) return 5;
  return 0;
}

// Local stands for races at the regional racecourses run by LocalDay; the other three decide age
// and jump eligibility in Eligible.
enum class AgeGroup { Two, ThreeUp, Jump, Local };

struct Template {
  AgeGroup group = AgeGroup::ThreeUp;
  // Class 0 to 4; 4 marks the open main race, which takes horses of class 3 and up.
  int cls = 0;
  bool newcomer = false;
  Track track = Track::Turf;
  bool special = false;
  // A blank grade means ungraded; CardFor gives every special race still blank the grade 'E'.
  char grade = ' ';
};

// Race distances a racecourse offers per surface; the dirt-only regional courses have empty turf
// and jump lists, which SetUpRace answers with 1600.
struct VenueInfo {
  const char* code;
  bool leftHanded;
  std::vector<int> turf, dirt, jump;
};

// Linear search of a fixed table built once on first call; an unknown code falls back to the fifth
// entry, the "06" racecourse.
const VenueInfo& Venue(const std::string& code) {
  static const std::vector<VenueInfo> venues = {
      {"01", false, {1200, 1500, 1800, 2000, 2600}, {1000, 1700, 2400}, {2750}},
      {"03", false, {1200, 1800, 2000, 2600}, {1150, 1700}, {2750, 2770}},
      {"04", true, {1200, 1400, 1600, 1800, 2000, 2200}, {1200, 1800}, {2850, 3250}},
      {"05", true, {1400, 1600, 1800, 2000, 2400}, {1300, 1400, 1600, 2100}, {3000, 3110}},
      {"06", false, {1200, 1600, 1800, 2000, 2200, 2500}, {1200, 1800}, {2880, 3200, 3570}},
      {"07", true, {1200, 1400, 1600, 2000, 2200}, {1200, 1400, 1800, 1900}, {3000, 3300}},
      {"08", false, {1200, 1400, 1600, 1800, 2000, 2200, 2400}, {1200, 1400, 1800, 1900}, {2910, 3170}},
      {"09", false, {1200, 1400, 1600, 1800, 2000, 2200, 2400}, {1200, 1400, 1800, 2000}, {2970, 3140}},
      {"10", false, {1200, 1800, 2000, 2600}, {1000, 1700, 2400}, {2860, 3390}},
      // The fourth scale step's racecourses (see VenuesOfBlock).
      {"02", false, {1000, 1200, 1800, 2000, 2600}, {1000, 1700, 2400}, {2750}},
      {"35", true, {1000, 1600, 1700, 2400}, {1000, 1200, 1600, 2000}, {2800}},
      {"36", true, {1200, 1600, 2000}, {850, 1300, 1600, 2000}, {2900}},
      {"44", false, {}, {1200, 1600, 1800, 2000}, {}},
      {"45", true, {}, {900, 1400, 1500, 2100}, {}},
      {"43", true, {}, {1200, 1600, 1800}, {}},
      {"50", false, {}, {1230, 1400, 1700}, {}},
      {"30", false, {}, {1200, 1600, 1800}, {}},
  };
  for (const VenueInfo& v : venues)
    if (code == v.code) return v;
  return venues[4];
}

// Turf codes depend on the course's direction and the outer course, dirt only on the direction,
// jump on the racecourse itself. The return after the switch covers a Track value none of the
// cases names.
std::string TrackCodeFor(const std::string& venue, Track track, bool outer) {
  const bool left = Venue(venue).leftHanded;
  switch (track) {
    case Track::Turf: return left ? (outer ? "12" : "11") : (outer ? "18" : "17");
    case Track::Dirt: return left ? "23" : "24";
    case Track::Jump: return venue == "06" ? "51" : (venue == "09" || venue == "08") ? "54" : "52";
  }
  return "17";
}

// Win prize by template. Regional races pay 30000 + 15000 per class, so class 2 pays 60000; graded
// races pay a fixed amount; the rest pay by class.
int64_t WinPrize(const Template& t, bool local) {
  if (local) return 30000 + 15000 * t.cls;
  if (t.group == AgeGroup::Jump) {
    switch (t.grade) {
      case 'F': return 660000;
      case 'G': return 400000;
      case 'H': return 300000;
      default: return t.cls == 0 ? 100000 : (t.special ? 180000 : 160000);
    }
  }
  int64_t v = 0;
  switch (t.grade) {
    case 'A': v = 700000; break;
    case 'B': v = 620000; break;
    case 'C': v = 430000; break;
    case 'L': v = 250000; break;
    default:
      if (t.newcomer) v = 72000;
      else if (t.cls == 0) v = 59000;
      else if (t.cls == 1) v = t.group == AgeGroup::Two ? 85000 : 78000;
      else if (t.cls == 2) v = 112000;
      else if (t.cls == 3) v = 152000;
      else v = 240000;
      // Only ungraded races get the tenth more for a special race, in integer division: a special
      // class 2 race pays 112000 + 11200 = 123200.
      if (t.special) v += v / 10;
  }
  return v;
}

// Class and condition codes of JV-Data for a template.
std::string ConditionOf(const Template& t) {
  // Jump races have only a maiden code and an open code; flat classes 4 and above share the open
  // code "999" with open jumps.
  if (t.group == AgeGroup::Jump) return t.cls == 0 ? "703" : "999";
  if (t.newcomer) return "701";
  switch (t.cls) {
    case 0: return "703";
    case 1: return "005";
    case 2: return "010";
    case 3: return "016";
    default: return "999";
  }
}

// Holds the world under construction and every generator state the stages share. Build moves the
// world out at the end, so one Builder yields one World.
class Builder {
 public:
  // sim_ is forked from rng_ in the initializer list, which works because rng_ is declared before
  // sim_ and so is constructed first. The two race days are consecutive day numbers.
  explicit Builder(const WorldOptions& options) : rng_(options.seed), sim_(rng_.Fork(7)) {
    w_.options = options;
    w_.saturday = options.saturday;
    w_.sunday = options.saturday + 1;
  }

  // The order is required: Simulate's NewHorse reads sires, trainers, owners and breeders and
  // needs br_, which MakeBreeding sets, and MarkWeek reads the week's races that Simulate fills.
  World Build() {
    MakePeople();
    MakeBreeding();
    Simulate();
    MarkWeek();
    return std::move(w_);
  }

 private:
  // ---- people -------------------------------------------------------
  void MakePeople() {
    Rng r = rng_.Fork(1);
    // Three racecourses per scale step; jockeys and trainers are made per racecourse, so the
    // people grow with the week.
    const int venues = 3 * w_.options.scale;
    int code = 1001;
    const int year = CivilFromDays(w_.saturday).year;
    // Captures code and r by reference, so each call advances the shared code counter by 1 to 3,
    // keeping jockey codes distinct and rising; regional jockeys take the same counter plus 30000.
    auto makeJockey = [&](char qualification, bool local) {
      Jockey j;
      char buf[24];
      std::snprintf(buf, sizeof buf, "%05d", local ? 30000 + code : code);
      code += r.Int(1, 3);
      j.code = buf;
      const bool female = r.Chance(0.06);
      const PersonName n = MakePersonName(r, female);
      j.name = n.kanji;
      j.kana = n.kana;
      j.latin = n.latin;
      j.shortName = n.shortName;
      j.sex = female ? '2' : '1';
      const int age = r.Int(19, 52);
      j.birthDay = DaysFromCivil({year - age, r.Int(1, 12), r.Int(1, 28)});
      // Licensed on 1 March of the year they turned 18, but not before 1990.
      j.licenceDay = DaysFromCivil({std::max(year - age + 18, 1990), 3, 1});
      j.shippedBirthDay = j.birthDay;
      j.qualification = qualification;
      j.local = local;
      j.affiliation = local ? '3' : (r.Chance(0.5) ? '1' : '2');
      // Jockeys aged 25 to 41 get a small lift on top of the normal draw.
      j.skill = r.Normal() * 0.35 + (age > 24 && age < 42 ? 0.1 : -0.05);
      // Only central jockeys aged 19 to 21 get an apprentice level, '1' to '3'.
      if (!local && age <= 21) j.apprentice = static_cast<char>('1' + r.Int(0, 2));
      w_.jockeys.push_back(j);
    };
    for (int v = 0; v < venues; ++v) {
      // Qualification '2' rides only flat races and '3' only jump races, '1' both, as
      // AssignJockeys filters them; at scale 1 this makes 90, 42 and 12 jockeys.
      for (int i = 0; i < 30; ++i) makeJockey('2', false);
      for (int i = 0; i < 14; ++i) makeJockey('1', false);
      for (int i = 0; i < 4; ++i) makeJockey('3', false);
    }
    // Two apprentices licensed this year: they are not in the shipped master.
    for (int i = 0; i < 2; ++i) {
      // Made with the common lambda, then given a birth date at 18 and a licence from this year,
      // overriding what the lambda drew.
      makeJockey('2', false);
      Jockey& j = w_.jockeys.back();
      j.birthDay = DaysFromCivil({year - 18, r.Int(1, 12), r.Int(1, 28)});
      j.shippedBirthDay = j.birthDay;
      j.licenceDay = DaysFromCivil({year, 3, 1});
      j.apprentice = '3';
      j.inShippedMaster = false;
      j.inWeekFile = true;
    }
    // Regional jockeys come last; JockeyGroups leaves them out and AssignJockeys adds them only
    // for regional races.
    for (int i = 0; i < 24; ++i) makeJockey('2', true);

    // Central trainers take the first 40 per racecourse of the trainer list; codes step by 3 with
    // an offset of 0 to 2, so they stay distinct and rising. NewHorse relies on these coming
    // before the regional trainers.
    for (int i = 0; i < 40 * venues; ++i) {
      Trainer t;
      char buf[24];
      std::snprintf(buf, sizeof buf, "%05d", 1000 + i * 3 + r.Int(0, 2));
      t.code = buf;
      const PersonName n = MakePersonName(r, r.Chance(0.03));
      t.name = n.kanji;
      t.kana = n.kana;
      t.latin = n.latin;
      t.shortName = n.shortName;
      t.affiliation = i % 2 == 0 ? '1' : '2';
      t.birthDay = DaysFromCivil({year - r.Int(35, 68), r.Int(1, 12), r.Int(1, 28)});
      t.skill = r.Normal() * 0.25;
      w_.trainers.push_back(t);
    }
    // Regional trainers are appended after the central ones and their indices kept in
    // localTrainers_; no skill is drawn for them.
    for (int i = 0; i < 8; ++i) {  // local trainers
      Trainer t;
      char buf[24];
      std::snprintf(buf, sizeof buf, "%05d", 30000 + i * 7 + 1);
      t.code = buf;
      const PersonName n = MakePersonName(r, false);
      t.name = n.kanji;
      t.kana = n.kana;
      t.latin = n.latin;
      t.shortName = n.shortName;
      t.affiliation = '3';
      t.birthDay = DaysFromCivil({year - r.Int(35, 68), r.Int(1, 12), r.Int(1, 28)});
      w_.trainers.push_back(t);
      localTrainers_.push_back(static_cast<int>(w_.trainers.size()) - 1);
    }
    for (int i = 0; i < 150 * w_.options.scale; ++i) {
      Owner o;
      char buf[24];
      // Each code steps by 37 with an offset below 31, so owner codes never collide.
      std::snprintf(buf, sizeof buf, "%06d", 100000 + i * 37 + r.Int(0, 30));
      o.code = buf;
      o.name = MakeOwnerName(r);
      o.silks = MakeSilks(r);
      w_.owners.push_back(o);
    }
    for (int i = 0; i < 60; ++i) {
      Breeder b;
      char buf[24];
      // Steps of 113 with an offset up to 100 keep breeder codes distinct.
      std::snprintf(buf, sizeof buf, "%08d", 300000 + i * 113 + r.Int(0, 100));
      b.code = buf;
      b.name = MakeBreederName(r);
      w_.breeders.push_back(b);
    }
  }

  // ---- breeding horses ---------------------------------------------
  std::string NextBreedingNo(bool male) {
    // Uses br_, so it may only run once MakeBreeding has pointed br_ at a stream.
    char buf[32];
    const int seq = male ? ++maleSeq_ : ++femaleSeq_;
    // Sex prefix, then six digits of the per-sex sequence times 7 plus 0 to 6, so numbers rise and
    // never repeat within a sex: the third male gets a number from 21 to 27.
    std::snprintf(buf, sizeof buf, "%s%06d", male ? "1120" : "1220", seq * 7 + static_cast<int>(br_->Next() % 7));
    return buf;
  }

  // Creates a breeding horse with depth generations of ancestors above it and returns its index.
  // Parents are pushed before the horse itself, so ancestors always sit at lower indices.
  int NewBreeding(bool male, int birthYear, int depth) {
    BreedingHorse b;
    b.no = NextBreedingNo(male);
    const KanaName n = namer_.Next(*br_);
    b.name = n.kana;
    b.latin = n.latin;
    b.male = male;
    b.birthYear = birthYear;
    b.influence = br_->Normal() * 0.3;
    b.turfBias = br_->Normal() * 0.5;
    if (depth > 0) {
      // Above depth 1 the sire is a new horse; at depth 1 it is drawn from the foundation sires
      // once these exist, so the 40 sires made with depth 2 carry foundation sires as grandsires.
      b.sire = foundation_.empty() || depth > 1 ? NewBreeding(true, birthYear - br_->Int(5, 14), depth - 1)
                                                : br_->Of(foundation_);
      b.dam = NewBreeding(false, birthYear - br_->Int(4, 12), depth - 1);
    }
    w_.breeding.push_back(b);
    return static_cast<int>(w_.breeding.size()) - 1;
  }

  // r lives only in this function, so br_ points at it just while the founding stock is made and
  // is then moved to breedRng_, forked from r, before r goes out of scope; later breeding and
  // horse draws go through breedRng_.
  void MakeBreeding() {
    Rng r = rng_.Fork(2);
    br_ = &r;
    const int year = CivilFromDays(w_.saturday).year;
    // Twelve foundation sires first, with no ancestry, so later depth-1 sires can draw from them.
    for (int i = 0; i < 12; ++i) foundation_.push_back(NewBreeding(true, year - br_->Int(25, 35), 0));
    for (int i = 0; i < 40; ++i) w_.sires.push_back(NewBreeding(true, year - br_->Int(8, 22), 2));
    for (int i = 0; i < 30; ++i) broodmareSires_.push_back(NewBreeding(true, year - br_->Int(18, 30), 1));
    breedRng_ = r.Fork(3);
    br_ = &breedRng_;
  }

  // Returns a dam for a foal born in birthYear. A quarter of the time, up to four tries, an
  // existing dam is reused if she has fewer than five foals and is at least four years older than
  // the foal.
  int DamFor(int birthYear) {
    // Some dams have more than one foal in the population.
    if (!w_.dams.empty() && br_->Chance(0.25)) {
      for (int tries = 0; tries < 4; ++tries) {
        const int d = br_->Of(w_.dams);
        const BreedingHorse& b = w_.breeding[static_cast<size_t>(d)];
        if (b.foals.size() < 5 && b.birthYear + 4 <= birthYear) return d;
      }
    }
    // Otherwise a new dam 5 to 14 years older than the foal, by one of the broodmare sires and out
    // of a new dam with one generation above; otherFoals records 0 to 7 foals outside the sample.
    BreedingHorse b;
    b.no = NextBreedingNo(false);
    const KanaName n = namer_.Next(*br_);
    b.name = n.kana;
    b.latin = n.latin;
    b.male = false;
    b.birthYear = birthYear - br_->Int(5, 14);
    b.sire = br_->Of(broodmareSires_);
    b.dam = NewBreeding(false, b.birthYear - br_->Int(5, 12), 1);
    b.influence = br_->Normal() * 0.3;
    b.turfBias = br_->Normal() * 0.4;
    b.otherFoals = br_->Int(0, 7);
    w_.breeding.push_back(b);
    const int d = static_cast<int>(w_.breeding.size()) - 1;
    w_.dams.push_back(d);
    return d;
  }

  std::string NextPedigreeNo(int birthYear) {
    // One counter per birth year, created at zero on first use.
    int& seq = pedigreeSeq_[birthYear];
    ++seq;
    char buf[32];
    // Birth year, the digit 1, then five digits of the counter times 3 plus 0 to 2: the first
    // horse of 2017 gets a number from 2017100003 to 2017100005. The modulo wraps the five digits
    // once the counter passes 33333.
    std::snprintf(buf, sizeof buf, "%04d1%05d", birthYear, (seq * 3 + static_cast<int>(br_->Next() % 3)) % 100000);
    return buf;
  }

  // Class 0 averages -1.0 and each class adds 0.6, up to 1.4 at class 4.
  static double ClassMean(int cls) { return -1.0 + 0.6 * cls; }

  int NewHorse(AgeGroup group, int cls, Track track, int distance, int raceYear) {
    Rng& r = *br_;
    Horse h;
    int birthYear = raceYear - 3;
    switch (group) {
      case AgeGroup::Two: birthYear = raceYear - 2; break;
      // The smaller of two draws from 0 to 4 favours three-year-olds: it is 0 with probability
      // 9/25.
      case AgeGroup::ThreeUp: birthYear = raceYear - 3 - std::min(r.Int(0, 4), r.Int(0, 4)); break;
      case AgeGroup::Jump: birthYear = raceYear - r.Int(4, 8); break;
      case AgeGroup::Local: birthYear = raceYear - r.Int(3, 7); break;
    }
    h.birthDay = DaysFromCivil({birthYear, r.Int(2, 5), r.Int(1, 28)});
    h.birthYear = birthYear;
    h.pedigreeNo = NextPedigreeNo(birthYear);
    const KanaName n = namer_.Next(r);
    h.name = n.kana;
    h.latin = n.latin;
    h.local = group == AgeGroup::Local;
    h.jumper = group == AgeGroup::Jump;
    // 45 % are '2'; two-year-olds are otherwise always '1', older horses '1' three times in four,
    // else '3'.
    h.sex = r.Chance(0.45) ? '2' : (group == AgeGroup::Two || r.Chance(0.75) ? '1' : '3');
    static const std::vector<std::string> coats = {"01", "02", "03", "03", "03", "04", "04", "05", "06", "07"};
    h.coat = r.Of(coats);
    h.sire = r.Of(w_.sires);
    h.dam = DamFor(birthYear);
    const BreedingHorse& s = w_.breeding[static_cast<size_t>(h.sire)];
    const BreedingHorse& d = w_.breeding[static_cast<size_t>(h.dam)];
    h.cls = cls;
    // Class mean plus a personal spread plus half the sum of sire and dam influence.
    h.ability = ClassMean(cls) + r.Normal() * 0.45 + 0.5 * (s.influence + d.influence);
    const double sign = track == Track::Turf ? 1.0 : track == Track::Dirt ? -1.0 : 0.0;
    // Turf races lean the new horse's preference to +0.6, dirt races to -0.6, jump races not at
    // all; the sire's turf bias adds on top and the result is held to -1.5..1.5.
    h.turfPref = std::clamp(sign * 0.6 + r.Normal() * 0.5 + 0.3 * s.turfBias, -1.5, 1.5);
    // Best distance scatters about the race it was made for and stays within 1000 to 3600.
    h.bestDistance = std::clamp(distance + static_cast<int>(r.Normal() * 250), 1000, 3600);
    h.style = r.Int(0, 3);
    h.baseWeight = r.Int(420, 530) - (h.sex == '2' ? 15 : 0);
    if (h.local) {
      h.trainer = r.Of(localTrainers_);
      h.symbol = "00";
    } else {
      // Picks among the central trainers only, which occupy the indices before the regional ones.
      h.trainer = r.Int(0, static_cast<int>(w_.trainers.size() - localTrainers_.size()) - 1);
      static const std::vector<std::string> symbols = {"00", "00", "00", "00", "00", "00", "01", "03", "04", "05", "06"};
      h.symbol = r.Of(symbols);
    }
    h.owner = r.Int(0, static_cast<int>(w_.owners.size()) - 1);
    h.breeder = r.Int(0, static_cast<int>(w_.breeders.size()) - 1);
    h.birthplace = MakeBirthplace(r);
    const int age = raceYear - birthYear;
    if (age >= 3) {
      // Horses of three and up start with a record: more starts for higher class and older age,
      // and prize per start rising with class.
      h.priorStarts = cls * 3 + r.Int(1, 8) + (age - 3) * 3;
      h.priorPrize = static_cast<int64_t>(h.priorStarts) * (2000 + cls * 9000 + r.Int(0, 6000));
    }
    if (h.jumper) {
      h.priorJumpStarts = cls > 0 ? r.Int(1, 8) : r.Int(0, 2);
      h.priorJumpPrize = static_cast<int64_t>(h.priorJumpStarts) * r.Int(3000, 30000);
    }
    // One horse in a hundred never ran on the flat before the sample.
    if (r.Chance(0.01) && h.jumper) h.priorStarts = 0, h.priorPrize = 0;
    w_.horses.push_back(h);
    const int index = static_cast<int>(w_.horses.size()) - 1;
    // Registering the foal lets DamFor cap each reused dam at five foals.
    w_.breeding[static_cast<size_t>(h.dam)].foals.push_back(index);
    return index;
  }

  // ---- the race calendar -------------------------------------------
  std::vector<std::string> VenuesOfBlock(int block) const {
    static const std::array<std::array<const char*, 3>, 3> sets = {{{"06", "09", "07"}, {"05", "08", "03"}, {"04", "10", "01"}}};
    std::vector<std::string> out;
    // The three sets rotate with the block, first set index being minus block modulo 3 kept
    // non-negative: block 0 starts at set 0, block 1 at set 2, block -1 at set 1. Each scale step
    // up to 3 adds the next set, so scale 3 uses all nine.
    const int first = ((-block) % 3 + 3) % 3;
    for (int k = 0; k < std::min(w_.options.scale, 3); ++k)
      for (const char* v : sets[static_cast<size_t>((first + k) % 3)]) out.push_back(v);
    // Of the ten central racecourses only Hakodate is left for a fourth
    // step: two regional racecourses with a central card make up its three,
    // so that the week can grow once more for the benchmarks.
    if (w_.options.scale >= 4)
      for (const char* v : {"02", "35", "36"}) out.push_back(v);
    return out;
  }

  // Builds the twelve race templates of one racecourse's day. The slots are fixed in kind and only
  // some details are drawn, so race k of every card has a comparable field.
  std::vector<Template> CardFor(Rng& r, int jumps, bool thisWeek, int venueIndex, bool sunday) {
    std::vector<Template> card(12);
    auto flat = [&](AgeGroup g, int cls, Track t) {
      Template x;
      x.group = g;
      x.cls = cls;
      x.track = t;
      return x;
    };
    const Track any = r.Chance(0.5) ? Track::Turf : Track::Dirt;
    // With two jumps on the card race 1 is a jump maiden; race 4 is always a jump race.
    card[0] = jumps == 2 ? flat(AgeGroup::Jump, 0, Track::Jump) : flat(AgeGroup::Two, 0, Track::Dirt);
    card[1] = flat(AgeGroup::Two, 0, Track::Turf);
    card[2] = flat(AgeGroup::ThreeUp, 1, Track::Dirt);
    card[3] = flat(AgeGroup::Jump, r.Chance(0.5) ? 0 : 1, Track::Jump);
    card[4] = flat(AgeGroup::Two, 0, Track::Turf);
    card[4].newcomer = true;
    card[5] = flat(AgeGroup::Two, 0, Track::Dirt);
    card[5].newcomer = r.Chance(0.3);
    card[6] = flat(AgeGroup::ThreeUp, 1, Track::Dirt);
    card[7] = flat(AgeGroup::ThreeUp, 1, Track::Turf);
    card[8] = flat(AgeGroup::Two, 1, Track::Turf);
    card[8].special = true;
    card[9] = flat(AgeGroup::ThreeUp, 2, any);
    card[9].special = true;
    // Race 11 is the main race: class 4, special, on turf seven times in ten.
    card[10] = flat(AgeGroup::ThreeUp, 4, r.Chance(0.7) ? Track::Turf : Track::Dirt);
    card[10].special = true;
    card[11] = flat(AgeGroup::ThreeUp, r.Chance(0.5) ? 2 : 3, r.Chance(0.5) ? Track::Dirt : Track::Turf);
    // The main race and an open jump race may be graded.
    static const std::vector<char> grades = {'E', 'E', 'L', 'C', 'C', 'B'};
    card[10].grade = r.Of(grades);
    if (card[3].cls > 0 && r.Chance(0.5)) {
      card[3].special = true;
      card[3].grade = r.Chance(0.2) ? 'H' : 'E';
    }
    if (thisWeek) {
      // This week's graded races are fixed, so that the week always shows them.
      static const std::array<std::array<char, 3>, 2> mains = {{{'C', 'L', 'E'}, {'B', 'A', 'C'}}};
      // The week's main races take grades by day and by racecourse index modulo 3; Sunday's second
      // racecourse gets 'A', which also makes that race a two-year-old turf race.
      card[10].grade = mains[sunday ? 1 : 0][static_cast<size_t>(venueIndex % 3)];
      if (card[10].grade == 'A') card[10].group = AgeGroup::Two, card[10].track = Track::Turf;
      // Saturday's first racecourse always has an open special jump graded 'H' as race 4.
      if (!sunday && venueIndex == 0) {
        card[3].cls = 1;
        card[3].special = true;
        card[3].grade = 'H';
      }
    }
    // Runs last so that both the drawn and the fixed specials get a grade.
    for (Template& t : card)
      if (t.special && t.grade == ' ') t.grade = 'E';
    return card;
  }

  // ---- choosing runners --------------------------------------------
  bool Eligible(const Horse& h, const Template& t, int raceYear, int day) const {
    // A horse must have rested at least 13 days since its last run.
    if (h.retired || h.lastRunDay == day) return false;
    if (day - h.lastRunDay < 13) return false;
    const int age = raceYear - h.birthYear;
    switch (t.group) {
      case AgeGroup::Two:
        // Age is the calendar-year difference, so two-year-olds race only in Two, jumpers only in
        // Jump and regional horses only in Local.
        if (h.jumper || h.local || age != 2) return false;
        break;
      case AgeGroup::ThreeUp:
        if (h.jumper || h.local || age < 3) return false;
        break;
      case AgeGroup::Jump:
        if (!h.jumper || age < 3) return false;
        break;
      case AgeGroup::Local:
        return h.local && age >= 3;
    }
    // Newcomer races take only unraced class 0 horses.
    if (t.newcomer) return h.starts == 0 && h.cls == 0;
    // Jump maidens take class 0 jumpers, open jumps any jumper of class 1 and up.
    if (t.group == AgeGroup::Jump) return t.cls == 0 ? h.cls == 0 : h.cls >= 1;
    if (t.cls >= 4) return h.cls >= 3;
    if (t.group == AgeGroup::Two && t.cls >= 1) return h.cls >= 1;
    // Otherwise a horse fits its own class or the one above it: a class 2 race takes class 1 and
    // class 2 horses.
    return h.cls == t.cls || h.cls == t.cls - 1;
  }

  double SelectWeight(const Horse& h, const Template& t, int distance, int day) const {
    const int rest = day - h.lastRunDay;
    // Unraced horses 0.8; after a run, under 21 days rest 0.15, under 35 days 0.6, up to 90 days
    // 1.0, longer 0.4.
    double w = h.starts == 0 ? 0.8 : rest < 21 ? 0.15 : rest < 35 ? 0.6 : rest <= 90 ? 1.0 : 0.4;
    if (t.track == Track::Turf) w *= std::exp(0.8 * h.turfPref);
    if (t.track == Track::Dirt) w *= std::exp(-0.8 * h.turfPref);
    const double dd = (distance - h.bestDistance) / 500.0;
    // A Gaussian fall-off with 500 m scale: 500 m away from the best distance multiplies the
    // weight by exp(-1), about 0.37.
    w *= std::exp(-dd * dd);
    // Horses moving up a class are picked much less in ordinary flat races.
    if (t.cls < 4 && t.group != AgeGroup::Jump && h.cls < t.cls) w *= 0.15;
    return w;
  }

  // Runners of a race: horses that may run, and now and then a horse new to
  // the sample (coming back from a long rest, or a newcomer), so that the
  // population renews itself as horses retire.
  std::vector<int> ChooseRunners(const Template& t, int target, int distance, int raceYear, int day,
                                 int busy, double freshShare = 0.08) {
    // Scans the whole population for each race, skipping horses already marked busy with this
    // mark.
    std::vector<int> candidates;
    std::vector<double> weights;
    for (int i = 0; i < static_cast<int>(w_.horses.size()); ++i) {
      const Horse& h = w_.horses[static_cast<size_t>(i)];
      if (IsBusy(i, busy) || !Eligible(h, t, raceYear, day)) continue;
      candidates.push_back(i);
      weights.push_back(SelectWeight(h, t, distance, day));
    }
    std::vector<int> chosen;
    int fresh = 0;
    // Each of the target slots either becomes a new horse with probability freshShare or takes a
    // weighted pick; a picked horse's weight is set to 0 so it is not picked twice. A negative
    // pick, which the code treats as no candidate left, also becomes a new horse, so the field
    // always reaches target.
    for (int k = 0; k < target; ++k) {
      if (sim_.Chance(freshShare)) {
        ++fresh;
        continue;
      }
      const int pick = sim_.Pick(weights);
      if (pick < 0) {
        ++fresh;
        continue;
      }
      chosen.push_back(candidates[static_cast<size_t>(pick)]);
      weights[static_cast<size_t>(pick)] = 0;
    }
    for (int k = 0; k < fresh; ++k) {
      // New horses enter at the race's class, at 0 for newcomer races, and at 3 or 4 for the main
      // race so they pass Eligible next time.
      const int cls = t.newcomer ? 0 : t.group == AgeGroup::Jump ? t.cls : t.cls >= 4 ? sim_.Int(3, 4) : t.cls;
      chosen.push_back(NewHorse(t.group, cls, t.track, distance, raceYear));
    }
    return chosen;
  }

  // ---- one race ----------------------------------------------------
  static double CenterSpeed(Track track, int d) {
    // A pace in metres per second for an average horse; RunRace divides the distance by it for
    // seconds. Turf 1600 m gives 16.93, about 94.5 s, and turf 2400 m gives 16.31.
    switch (track) {
      case Track::Turf:
        return d <= 2000 ? 16.93 - 0.00095 * (d - 1600) : 16.55 - 0.0006 * (d - 2000);
      case Track::Dirt: return 16.0 - 0.0009 * (d - 1800);
      case Track::Jump: return 15.0 - 0.0004 * (d - 3000);
    }
    return 16.5;
  }

  static double GoingFactor(Track track, char going) {
    // Going '1' to '4' becomes 0 to 3; each wetter step makes turf and jump 0.6 % slower and dirt
    // 0.2 % faster, so going '3' on turf gives 0.988.
    const int g = going - '1';
    if (track == Track::Dirt) return 1.0 + 0.002 * g;  // wet dirt is faster
    return 1.0 - 0.006 * g;
  }

  static double Last3FRatio(Track track, int d) {
    // How much faster than the whole race's pace the last 600 m run: turf 1.00 at 1300 m rising to
    // the 1.08 cap at 2100 m, dirt 0.975 at 1200 m and 0.999 at 1800 m.
    if (track == Track::Turf) return std::min(0.99 + 0.0001 * (d - 1200), 1.08);
    if (track == Track::Dirt) return 0.975 + 0.00004 * (d - 1200);
    return 1.0;
  }

  static std::string MarginCode(double seconds) {
    // Converts seconds to lengths at 0.17 s a length and returns the code of the first step the
    // lengths are below; 0.3 s is 1.76 lengths and gives "134". Beyond 15 lengths the code is "T
    // ".
    const double lengths = seconds / 0.17;
    struct Step {
      double below;
      const char* code;
    };
    static const Step steps[] = {{0.1, "H  "}, {0.2, "A  "}, {0.35, "K  "}, {0.6, " 12"}, {0.85, " 34"},
                                 {1.15, "1  "}, {1.35, "114"}, {1.65, "112"}, {1.9, "134"}, {2.25, "2  "},
                                 {2.75, "212"}, {3.25, "3  "}, {3.75, "312"}, {4.5, "4  "}, {5.5, "5  "},
                                 {6.5, "6  "}, {7.5, "7  "}, {8.5, "8  "}, {9.5, "9  "}, {15.0, "Z  "}};
    for (const Step& s : steps)
      if (lengths < s.below) return s.code;
    return "T  ";
  }

  // By calendar year alone, matching the age rules of Eligible.
  int AgeAt(const Horse& h, int day) const { return CivilFromDays(day).year - h.birthYear; }

  // Peak at four and five years.
  static double AgeEffect(int age) {
    switch (age) {
      case 2: return -0.45;
      case 3: return -0.1;
      case 4:
      case 5: return 0;
      case 6: return -0.1;
      default: return -0.3;
    }
  }

  // A runner's expected form: ability and age, surface preference, a distance penalty of 0.5 at
  // 800 m off the best distance, jockey and trainer skill, and 0.08 lost per 10 units carried over
  // 560, so carrying 580 costs 0.16.
  double Expected(const Race& race, const Runner& run) const {
    const Horse& h = w_.horses[static_cast<size_t>(run.horse)];
    double e = h.ability + AgeEffect(run.age);
    if (race.track == Track::Turf) e += 0.3 * h.turfPref;
    if (race.track == Track::Dirt) e -= 0.3 * h.turfPref;
    const double dd = (race.distance - h.bestDistance) / 800.0;
    e -= 0.5 * dd * dd;
    e += 0.3 * w_.jockeys[static_cast<size_t>(run.jockey)].skill;
    e += 0.2 * w_.trainers[static_cast<size_t>(h.trainer)].skill;
    e -= 0.08 * (run.carried - 560) / 10.0;
    return e;
  }

  void RunRace(Race& race) {
    Rng& r = sim_;
    const int d = race.distance;
    const char going = race.track == Track::Dirt ? race.dirtGoing : race.turfGoing;
    const double vc = CenterSpeed(race.track, d) * GoingFactor(race.track, going);
    std::vector<int> order;
    for (size_t i = 0; i < race.runners.size(); ++i) {
      Runner& run = race.runners[i];
      // Drawn before the scratched check, so every runner consumes this draw; MakeOdds prices the
      // race from strength while the finish comes from the separately drawn perf, so the favourite
      // need not win.
      run.strength = Expected(race, run) + r.Normal() * 0.35;
      if (run.scratched) continue;
      run.perf = Expected(race, run) + r.Normal() * 0.55;
      const Horse& h = w_.horses[static_cast<size_t>(run.horse)];
      // early orders the runners for MakeCorners: higher style values race further back.
      run.early = h.style + r.Normal() * 0.7;
      const double v = vc * (1.0 + 0.005 * run.perf);
      run.time = d / v;
      const double styleAdj = (h.style - 1.5) * 0.01;
      const double share = race.track == Track::Jump ? 200.0 : 600.0;
      const double ratio = Last3FRatio(race.track, d);
      // The last 600 m, or 200 m for jumps, at the runner's pace raised by the race's finishing
      // ratio and shifted by style; stored in tenths of a second.
      const double l3 = share / (v * ratio * (1.0 + styleAdj + r.Normal() * 0.008));
      run.last3F = static_cast<int>(std::lround(l3 * 10));
      run.last4F = run.last3F + static_cast<int>(std::lround(200.0 / (v * (1.0 + r.Normal() * 0.01)) * 10));
      order.push_back(static_cast<int>(i));
    }
    // Finish order by time, ties by list index, so equal times still give a fixed order.
    std::sort(order.begin(), order.end(), [&](int a, int b) {
      const double ta = race.runners[static_cast<size_t>(a)].time, tb = race.runners[static_cast<size_t>(b)].time;
      return ta != tb ? ta < tb : a < b;
    });
    // A dead heat: the horse behind the shared place crosses the line with the one before it.
    const size_t tied = static_cast<size_t>(race.deadHeatAt);
    // deadHeatAt is the zero-based place that ties with the one before: 1 ties second with first
    // and 3 ties fourth with third; 0 means none.
    if (tied >= 1 && tied < order.size())
      race.runners[static_cast<size_t>(order[tied])].time = race.runners[static_cast<size_t>(order[tied - 1])].time;
    for (size_t k = 0; k < order.size(); ++k) {
      Runner& run = race.runners[static_cast<size_t>(order[k])];
      run.finish = static_cast<int>(k) + 1;
      run.timeTenths = static_cast<int>(std::lround(run.time * 10));
      if (k == 0) {
        run.margin = "   ";
      } else {
        const Runner& ahead = race.runners[static_cast<size_t>(order[k - 1])];
        run.margin = MarginCode(run.time - ahead.time);
      }
      // Only the first five places earn prize money; the prize array holds five shares.
      if (k < 5) run.mainPrize = race.prize[k];
    }
    if (tied >= 1 && tied < order.size()) {
      Runner& ahead = race.runners[static_cast<size_t>(order[tied - 1])];
      Runner& run = race.runners[static_cast<size_t>(order[tied])];
      run.finish = ahead.finish;
      run.margin = "D  ";
      run.deadHeat = ahead.deadHeat = 1;
      // The two places' prizes are shared.
      if (tied <= 5) run.mainPrize = ahead.mainPrize = (race.prize[tied - 1] + (tied < 5 ? race.prize[tied] : 0)) / 2;
    }
    // arrival keeps the order past the post; the demotion below changes only finish and prize, so
    // both orders stay available.
    for (Runner& run : race.runners) run.arrival = run.finish;
    // A demotion: the first past the post is placed behind the second.
    if (race.demotion && order.size() >= 2) {
      Runner& first = race.runners[static_cast<size_t>(order[0])];
      Runner& second = race.runners[static_cast<size_t>(order[1])];
      std::swap(first.finish, second.finish);
      std::swap(first.mainPrize, second.mainPrize);
    }
    // With no starters there is no winner, and the times, laps and corners are left unset.
    if (order.empty()) return;
    const Runner& winner = race.runners[static_cast<size_t>(order[0])];
    for (size_t k = 0; k < order.size(); ++k) {
      Runner& run = race.runners[static_cast<size_t>(order[k])];
      if (k == 0) {
        // The winner's difference is its time minus the second's, so it is zero or negative: 945
        // against 948 tenths gives -3.
        run.timeDiff = order.size() > 1 ? winner.timeTenths - race.runners[static_cast<size_t>(order[1])].timeTenths : 0;
      } else {
        run.timeDiff = run.timeTenths - winner.timeTenths;
      }
    }
    // Time at the point where the last part starts, and the leader's laps.
    int first3 = 1 << 30, first4 = 1 << 30;
    for (int i : order) {
      const Runner& run = race.runners[static_cast<size_t>(i)];
      first3 = std::min(first3, run.timeTenths - run.last3F);
      first4 = std::min(first4, run.timeTenths - run.last4F);
    }
    const int total = winner.timeTenths;
    race.last3F = total - first3;
    race.last4F = total - first4;
    if (race.track == Track::Jump) {
      race.lapCount = 0;
      race.mileTime = static_cast<int>(std::lround(total * 1600.0 / d));
      race.first3F = race.first4F = 0;
    } else {
      // MakeLaps reads race.last3F and last4F, so they must be set first.
      MakeLaps(race, total, r);
    }
    MakeCorners(race, order, r);
  }

  void MakeLaps(Race& race, int total, Rng& r) {
    const int d = race.distance;
    // One lap per 200 m, rounded up and capped at 25: 1800 m gives 9, 1150 m gives 6.
    const int n = std::min((d + 199) / 200, 25);
    race.lapCount = n;
    std::vector<int> laps(static_cast<size_t>(n), 0);
    // The last three laps make the leader's last part, the fourth from last
    // the rest of its last four; the first lap (100 m when the distance is
    // not a whole number of furlongs) and the laps between share the rest.
    const int l3 = race.last3F;
    const int a = l3 / 3 - r.Int(0, 3);
    const int b = l3 / 3 - r.Int(0, 3);
    laps[static_cast<size_t>(n - 3)] = a;
    laps[static_cast<size_t>(n - 2)] = b;
    laps[static_cast<size_t>(n - 1)] = l3 - a - b;
    laps[static_cast<size_t>(n - 4)] = race.last4F - race.last3F;
    // Up to five laps the first lap takes whatever is left; longer races give the first lap 6.2 to
    // 7.0 s for a part furlong or 12.0 to 12.8 s for a whole one.
    const int middleCount = n - 5;
    if (middleCount <= 0) {
      laps[0] = total - race.last4F;
    } else {
      laps[0] = d % 200 != 0 ? 62 + r.Int(0, 8) : 120 + r.Int(0, 8);
      int rest = total - laps[0] - race.last4F;
      for (int k = 0; k < middleCount; ++k) {
        const int left = middleCount - k;
        // The middle laps share the remainder evenly with ±0.2 s noise, and the last of them takes
        // what is left, so the laps always add up to the winner's time.
        const int v = left == 1 ? rest : rest / left + r.Int(-2, 2);
        laps[static_cast<size_t>(1 + k)] = v;
        rest -= v;
      }
    }
    race.laps.fill(0);
    for (int k = 0; k < n; ++k) race.laps[static_cast<size_t>(k)] = laps[static_cast<size_t>(k)];
    // first3F and first4F are read from the laps just made.
    race.first3F = laps[0] + laps[1] + laps[2];
    race.first4F = race.first3F + laps[3];
  }

  void MakeCorners(Race& race, const std::vector<int>& order, Rng& r) {
    const int n = static_cast<int>(order.size());
    // Rank by early position and by the time at the start of the last part.
    std::vector<int> byEarly(order), byLate(order);
    std::sort(byEarly.begin(), byEarly.end(), [&](int a, int b) {
      return race.runners[static_cast<size_t>(a)].early < race.runners[static_cast<size_t>(b)].early;
    });
    std::sort(byLate.begin(), byLate.end(), [&](int a, int b) {
      const Runner& x = race.runners[static_cast<size_t>(a)];
      const Runner& y = race.runners[static_cast<size_t>(b)];
      const int fx = x.timeTenths - x.last3F, fy = y.timeTenths - y.last3F;
      return fx != fy ? fx < fy : a < b;
    });
    std::unordered_map<int, double> rankEarly, rankLate;
    for (int k = 0; k < n; ++k) {
      rankEarly[byEarly[static_cast<size_t>(k)]] = k;
      rankLate[byLate[static_cast<size_t>(k)]] = k;
    }
    // Flat races up to 1400 m report only corners 3 and 4, stored in the first two entries; longer
    // races and all jumps report four.
    const bool twoCorners = race.track != Track::Jump && race.distance <= 1400;
    race.cornerNo = twoCorners ? std::array<int, 4>{3, 4, 0, 0} : std::array<int, 4>{1, 2, 3, 4};
    for (int c = 0; c < 4; ++c) race.cornerText[static_cast<size_t>(c)].clear();
    for (int e = 0; e < 4; ++e) {
      const int corner = race.cornerNo[static_cast<size_t>(e)];
      if (corner == 0) continue;
      // Later corners lean more on the late ranking: corner 1 uses only the early one, corner 4
      // takes 85 % of the late one, and noise lets the order change between corners.
      const double late = corner == 1 ? 0.0 : corner == 2 ? 0.15 : corner == 3 ? 0.5 : 0.85;
      std::vector<std::pair<double, int>> pos;
      for (int i : order) {
        const double x = (1 - late) * rankEarly[i] + late * rankLate[i] + r.Normal() * 0.6;
        pos.push_back({x, i});
      }
      std::sort(pos.begin(), pos.end());
      std::string text;
      for (size_t k = 0; k < pos.size(); ++k) {
        Runner& run = race.runners[static_cast<size_t>(pos[k].second)];
        run.corners[static_cast<size_t>(corner - 1)] = static_cast<int>(k) + 1;
        if (k > 0) {
          const double gap = pos[k].first - pos[k - 1].first;
          // Gaps in mixed rank units choose the separator: above 2.2 "=", above 1.0 "-", else ",".
          text += gap > 2.2 ? "=" : gap > 1.0 ? "-" : ",";
        }
        text += std::to_string(run.umaban);
      }
      // The corner text is cut to 70 characters.
      race.cornerText[static_cast<size_t>(e)] = text.substr(0, 70);
    }
  }

  // ---- the season ----------------------------------------------------
  void SetUpRace(Race& race, const Template& t, Rng& r, std::unordered_map<char, int>& specialCount) {
    race.special = t.special;
    race.newcomer = t.newcomer;
    race.grade = t.grade;
    race.cls = t.cls;
    race.track = t.track;
    const VenueInfo& vi = Venue(race.venue);
    const std::vector<int>& ds = t.track == Track::Turf ? vi.turf : t.track == Track::Dirt ? vi.dirt : vi.jump;
    // Distance drawn from the racecourse's list for the surface; a surface without distances gets
    // 1600, and two-year-olds never race beyond 2000.
    race.distance = ds.empty() ? 1600 : r.Of(ds);
    if (t.group == AgeGroup::Two && race.distance > 2000) race.distance = 2000;
    // Only turf races of 1600 m and more may use the outer course, four times in ten.
    const bool outer = t.track == Track::Turf && race.distance >= 1600 && r.Chance(0.4);
    race.trackCode = TrackCodeFor(race.venue, t.track, outer);
    race.courseKind = t.track == Track::Turf ? (r.Chance(0.5) ? "A " : "B ") : "  ";
    switch (t.group) {
      case AgeGroup::Two: race.kindCode = "11"; break;
      case AgeGroup::ThreeUp: race.kindCode = "13"; break;
      case AgeGroup::Jump: race.kindCode = "18"; break;
      case AgeGroup::Local: race.kindCode = "13"; break;
    }
    const std::string cond = ConditionOf(t);
    // Two-year-old races carry the condition code in the first and last of five slots, other races
    // in the last four.
    if (t.group == AgeGroup::Two) {
      race.conditions = {cond, "000", "000", "000", cond};
    } else {
      race.conditions = {"000", cond, cond, cond, cond};
    }
    // Two-year-old ordinary races '3', specials '2' or '1', other races '4'; grades A and F fix
    // the rule by age. FillRunners computes carried weights from this rule.
    race.weightRule = t.group == AgeGroup::Two && !t.special ? '3' : t.special ? (r.Chance(0.5) ? '2' : '1') : '4';
    if (t.grade == 'A' || t.grade == 'F') race.weightRule = t.group == AgeGroup::Two ? '3' : '4';
    race.symbol = t.group == AgeGroup::Jump ? "000" : t.special ? (r.Chance(0.5) ? "A01" : "N04") : "A01";
    // LocalDay sets race.local before calling, so its races get "000".
    if (race.local) race.symbol = "000";
    if (t.special) {
      const SpecialRaceName sn = MakeSpecialRaceName(r, t.group == AgeGroup::Jump, t.grade != 'E');
      race.name = sn.name;
      race.latinName = sn.latin;
      char buf[24];
      // The counter counts specials per grade over the day, as RaceDay and LocalDay pass one map
      // per day: the first special of a grade gets "1001", and the modulo keeps four digits.
      std::snprintf(buf, sizeof buf, "%04d", 1000 + (++specialCount[t.grade]) % 9000);
      race.specialNo = buf;
    }
    const int64_t win = WinPrize(t, race.local);
    static const int shares[5] = {100, 40, 25, 15, 10};
    // Places one to five get 100, 40, 25, 15 and 10 % of the win prize.
    for (int k = 0; k < 5; ++k) race.prize[static_cast<size_t>(k)] = static_cast<int>(win * shares[k] / 100);
  }

  // Jockeys of one day at one racecourse.
  std::vector<std::vector<int>> JockeyGroups(int venues, Rng& r) {
    std::vector<std::vector<int>> groups(static_cast<size_t>(venues));
    // Each qualification is shuffled and dealt round-robin over the racecourses, so every
    // racecourse gets a similar share of each kind; 92 jockeys of '2' over three racecourses give
    // 31, 31 and 30.
    for (char q : {'2', '1', '3'}) {
      std::vector<int> js;
      for (int i = 0; i < static_cast<int>(w_.jockeys.size()); ++i)
        if (!w_.jockeys[static_cast<size_t>(i)].local && w_.jockeys[static_cast<size_t>(i)].qualification == q)
          js.push_back(i);
      r.Shuffle(js);
      for (size_t k = 0; k < js.size(); ++k) groups[k % static_cast<size_t>(venues)].push_back(js[k]);
    }
    return groups;
  }

  void AssignJockeys(Race& race, const std::vector<int>& group, Rng& r) {
    std::vector<int> pool;
    for (int j : group) {
      const Jockey& jk = w_.jockeys[static_cast<size_t>(j)];
      const bool jump = race.track == Track::Jump;
      // Jump races drop flat-only jockeys ('2'), flat races drop jump-only ones ('3').
      if (jump ? jk.qualification == '2' : jk.qualification == '3') continue;
      pool.push_back(j);
    }
    if (race.local) {
      for (int i = 0; i < static_cast<int>(w_.jockeys.size()); ++i)
        if (w_.jockeys[static_cast<size_t>(i)].local) pool.push_back(i);
    }
    std::unordered_set<int> used;
    for (Runner& run : race.runners) {
      const Horse& h = w_.horses[static_cast<size_t>(run.horse)];
      std::vector<double> weights;
      for (int j : pool) {
        const Jockey& jk = w_.jockeys[static_cast<size_t>(j)];
        // A jockey already used in this race gets weight 0, so no jockey rides twice while others
        // are free.
        double wgt = used.count(j) ? 0.0 : 1.0;
        if (race.local && jk.local != h.local) wgt *= 0.02;
        // Skill counts more the better the horse: weight exp(0.8 * skill * (ability + 0.4)), so
        // stronger horses tend to get the better jockeys.
        wgt *= std::exp(0.8 * jk.skill * (h.ability - ClassMean(1)));
        weights.push_back(wgt);
      }
      int k = r.Pick(weights);
      // A negative pick, as when every weight is zero, falls back to the first jockey of the pool.
      if (k < 0) k = 0;
      run.jockey = pool[static_cast<size_t>(k)];
      used.insert(run.jockey);
    }
  }

  void FillRunners(Race& race, const std::vector<int>& horses, Rng& r) {
    const int n = static_cast<int>(horses.size());
    std::vector<int> draw(horses);
    // The shuffle decides horse numbers, and FramesFor turns them into frames.
    r.Shuffle(draw);
    const std::vector<int> frames = FramesFor(n);
    race.runners.clear();
    for (int k = 0; k < n; ++k) {
      Runner run;
      run.horse = draw[static_cast<size_t>(k)];
      run.umaban = k + 1;
      run.frame = frames[static_cast<size_t>(k)];
      const Horse& h = w_.horses[static_cast<size_t>(run.horse)];
      run.age = AgeAt(h, race.day);
      const bool filly = h.sex == '2';
      if (race.track == Track::Jump) {
        // Jumps carry 600, 580 for fillies, and open jumps under rules other than '4' add 0 to 30.
        run.carried = (filly ? 580 : 600) + (race.cls > 0 && race.weightRule != '4' ? r.Int(0, 3) * 10 : 0);
      } else if (race.weightRule == '1') {
        // Under rule '1' weight follows ability, 550 plus 15 per ability unit within 500..590,
        // rounded down to a multiple of 5: ability 0.8 gives 562, then 560.
        run.carried = std::clamp(550 + static_cast<int>(std::lround(h.ability * 15)), 500, 590);
        run.carried -= run.carried % 5;
      } else if (run.age == 2) {
        run.carried = filly ? 540 : 560;
      } else {
        // Three-year-olds 560, older horses 570, fillies 20 less; rule '2' adds 0, 10 or 20.
        run.carried = (run.age == 3 ? 560 : 570) - (filly ? 20 : 0);
        if (race.weightRule == '2') run.carried += r.Int(0, 2) * 10;
      }
      run.blinker = r.Chance(0.12) ? '1' : '0';
      run.firstRun = h.starts == 0;
      const int base = h.lastWeight > 0 ? h.lastWeight : h.baseWeight;
      // Body weight moves by an even amount up to 10 from the last race, or from the base weight
      // for a first start, and stays within 380..580.
      run.weight = std::clamp(base + 2 * r.Int(-5, 5), 380, 580);
      run.weightChange = h.lastWeight > 0 ? run.weight - h.lastWeight : 0;
      race.runners.push_back(run);
    }
  }

  // Must run after AssignJockeys, as it reads each runner's jockey. Special and jump races give no
  // allowance; otherwise the jockey's level '1', '2' or '3' takes 10, 20 or 30 off carried, so 560
  // with level '3' becomes 530.
  void ApplyApprentices(Race& race) {
    for (Runner& run : race.runners) {
      const Jockey& j = w_.jockeys[static_cast<size_t>(run.jockey)];
      run.apprentice = j.apprentice;
      if (race.special || race.track == Track::Jump || j.apprentice == '0') {
        run.apprentice = race.special || race.track == Track::Jump ? '0' : j.apprentice;
        continue;
      }
      const int cut = j.apprentice == '1' ? 10 : j.apprentice == '2' ? 20 : 30;
      run.carried -= cut;
    }
  }

  // Writes one past race into the records that later races read: starts, last run day and weight,
  // prize, class, retirement, and jockey and trainer counts.
  void Tally(const Race& race) {
    for (const Runner& run : race.runners) {
      if (run.scratched) continue;
      Horse& h = w_.horses[static_cast<size_t>(run.horse)];
      h.starts += 1;
      h.lastRunDay = race.day;
      h.lastWeight = run.weight;
      if (race.track == Track::Jump) {
        h.jumpStarts += 1;
        h.jumpPrize += run.mainPrize;
      } else {
        // Jump prize and flat prize are kept apart.
        h.prize += run.mainPrize;
      }
      if (run.finish == 1) {
        h.wins += 1;
        // A central win moves a horse up one class, to at most 4; a jump win makes it at least
        // class 1.
        if (!race.local) h.cls = std::min(h.cls + 1, 4);
        if (race.track == Track::Jump) h.cls = std::max(h.cls, 1);
      }
      // Each start retires the horse with 8 % chance, which the new horses of ChooseRunners make
      // up for.
      if (sim_.Chance(0.08)) h.retired = true;
      // Surface index for the per-surface counts: 0 turf, 1 dirt, 2 jump; places count the first
      // three by finish after any demotion.
      const size_t t = race.track == Track::Turf ? 0 : race.track == Track::Dirt ? 1 : 2;
      Jockey& j = w_.jockeys[static_cast<size_t>(run.jockey)];
      j.rides += 1;
      j.ridesBy[t] += 1;
      if (run.finish == 1) j.wins += 1;
      if (run.finish <= 3) j.places += 1, j.placesBy[t] += 1;
      Trainer& tr = w_.trainers[static_cast<size_t>(h.trainer)];
      tr.runners += 1;
      tr.runnersBy[t] += 1;
      if (run.finish <= 3) tr.places += 1, tr.placesBy[t] += 1;
    }
  }

  void Weather(Rng& r, char& weather, char& turf, char& dirt) {
    const double x = r.Real();
    // Weather '1' to '5' with chances 55, 30, 8, 5 and 2 %.
    weather = x < 0.55 ? '1' : x < 0.85 ? '2' : x < 0.93 ? '3' : x < 0.98 ? '4' : '5';
    // wet is the going step: rain brings 0 to 3 steps, clear weather one step in ten. Dirt can be
    // one step wetter than turf, both capped at '4'; weather '4' with wet 2 gives turf '3' and
    // dirt '3' or '4'.
    const int wet = weather == '3' ? r.Int(1, 3) : weather == '4' ? r.Int(0, 2) : weather == '5' ? 2 : (r.Chance(0.1) ? 1 : 0);
    turf = static_cast<char>('1' + std::min(wet, 3));
    dirt = static_cast<char>('1' + std::min(wet + (r.Chance(0.3) ? 1 : 0), 3));
  }

  void RaceDay(int day, bool thisWeek, int sNumber, std::vector<Race>& out) {
    Rng r = sim_.Fork(static_cast<uint64_t>(day) * 31 + 5);
    // block is sNumber divided by 4 rounded down and pos the remainder 0 to 3: sNumber -5 gives
    // block -2 and pos 3, sNumber 1 gives block 0 and pos 1.
    const int block = sNumber >= 0 ? sNumber / 4 : -((-sNumber + 3) / 4);
    const int pos = sNumber - 4 * block;
    const bool sunday = WeekdayOf(day) == 0;
    // Saturday is the odd day of the position's pair and Sunday the even: pos 1 gives nichiji 3
    // and 4.
    const int nichiji = 2 * pos + (sunday ? 2 : 1);
    // Racecourses in code order, the order in which the data service lists
    // a day's races and payouts.
    std::vector<std::string> venues = VenuesOfBlock(block);
    // Sorting makes the racecourse index v match the racecourse order the fixed WeekRace values
    // and their Index assume.
    std::sort(venues.begin(), venues.end());
    const auto groups = JockeyGroups(static_cast<int>(venues.size()), r);
    const int raceYear = CivilFromDays(day).year;
    // A horse runs once a day, and once in the week.
    const int busy = thisWeek ? kWeekMark : day;
    std::unordered_map<char, int> specialCount;
    for (size_t v = 0; v < venues.size(); ++v) {
      const int jumps = r.Chance(0.4) ? 2 : 1;
      const std::vector<Template> card = CardFor(r, jumps, thisWeek, static_cast<int>(v), sunday);
      char weather, turf, dirt;
      Weather(r, weather, turf, dirt);
      for (int k = 0; k < 12; ++k) {
        Race race;
        race.day = day;
        race.venue = venues[v];
        // Meeting 5 for blocks 0 to 2, one less every three blocks back, never below 1: block -2
        // gives 4.
        race.meeting = std::max(1, 5 + static_cast<int>(std::floor(block / 3.0)));
        race.nichiji = nichiji;
        race.raceNo = k + 1;
        race.thisWeek = thisWeek;
        race.weather = weather;
        race.turfGoing = turf;
        race.dirtGoing = dirt;
        static const int starts[12] = {1000, 1030, 1100, 1130, 1200, 1240, 1310, 1340, 1410, 1445, 1525, 1610};
        // Start times follow the fixed table, 5 later per racecourse within each group of three.
        race.startTime = starts[k] + static_cast<int>(v % 3) * 5;
        SetUpRace(race, card[static_cast<size_t>(k)], r, specialCount);
        // Field size about 13 with spread 3, held to 8..18; a normal draw of 0.5 gives 15.
        int target = std::min(18, std::max(8, static_cast<int>(std::lround(13 + r.Normal() * 3))));
        if (race.track == Track::Jump) target = std::min(target, 14);
        if (thisWeek)
          if (const int fixed = FixedFieldSize(sunday ? 1 : 0, static_cast<int>(v), k)) target = fixed;
        // Runners are marked busy at once, so later races of the day or week cannot take them
        // again.
        const std::vector<int> horses = ChooseRunners(card[static_cast<size_t>(k)], target, race.distance, raceYear, day, busy);
        for (int h : horses) MarkBusy(h, busy);
        FillRunners(race, horses, r);
        AssignJockeys(race, groups[v], r);
        ApplyApprentices(race);
        out.push_back(std::move(race));
      }
    }
  }

  // Two evening races, 10 and 11, at one regional racecourse chosen by index; runners are regional
  // horses plus up to four central visitors, all carrying no apprentice allowance.
  void LocalDay(int day, int index, std::vector<Race>& out) {
    Rng r = sim_.Fork(static_cast<uint64_t>(day) * 17 + 3);
    static const std::vector<std::string> venues = {"44", "45", "43", "50", "30"};
    const std::string venue = venues[static_cast<size_t>(index) % venues.size()];
    const int raceYear = CivilFromDays(day).year;
    const int busy = day;
    std::unordered_map<char, int> specialCount;
    for (int k = 0; k < 2; ++k) {
      Race race;
      race.day = day;
      race.venue = venue;
      race.local = true;
      race.meeting = 1 + index % 12;
      race.nichiji = 1 + index % 5;
      race.raceNo = 10 + k;
      Template t;
      t.group = AgeGroup::Local;
      t.cls = 2;
      t.track = Track::Dirt;
      Weather(r, race.weather, race.turfGoing, race.dirtGoing);
      race.startTime = 1900 + 40 * k;
      SetUpRace(race, t, r, specialCount);
      race.kindCode = "13";
      const int target = r.Int(10, 13);
      // freshShare 0 makes new regional horses only when eligible ones run out, which is how the
      // regional population first appears.
      std::vector<int> horses = ChooseRunners(t, target - 4, race.distance, raceYear, day, busy, 0.0);
      // JRA horses that like dirt come to the local courses too.
      std::vector<int> visitors;
      std::vector<double> weights;
      for (int i = 0; i < static_cast<int>(w_.horses.size()); ++i) {
        const Horse& h = w_.horses[static_cast<size_t>(i)];
        // Visitors are central flat horses of class 1 and up, at least three years old, already
        // raced, not preferring turf and rested at least 20 days.
        if (IsBusy(i, busy) || h.starts == 0 || h.turfPref > 0 || h.cls < 1 || h.retired || h.jumper || h.local) continue;
        if (raceYear - h.birthYear < 3 || day - h.lastRunDay < 20) continue;
        visitors.push_back(i);
        weights.push_back(1.0);
      }
      for (int m = 0; m < 4; ++m) {
        const int pick = r.Pick(weights);
        if (pick < 0) break;
        horses.push_back(visitors[static_cast<size_t>(pick)]);
        weights[static_cast<size_t>(pick)] = 0;
      }
      for (int h : horses) MarkBusy(h, busy);
      FillRunners(race, horses, r);
      std::vector<int> none;
      // An empty group leaves the pool with the regional jockeys only.
      AssignJockeys(race, none, r);
      for (Runner& run : race.runners) run.apprentice = '0';
      out.push_back(std::move(race));
    }
  }

  void Simulate() {
    // A negative weeksBack runs no past weeks.
    const int weeks = std::max(w_.options.weeksBack, 0);
    for (int w = weeks; w >= 1; --w) {
      const int sat = w_.saturday - 7 * w;
      // Every third week, from w = 1 back, has a regional day three days before its Saturday: with
      // 12 weeks these are weeks 10, 7, 4 and 1.
      if (w % 3 == 1) {
        const size_t first = w_.pastRaces.size();
        LocalDay(sat - 3, w, w_.pastRaces);
        // Past races are run and tallied as each day is built, so the next day's selection sees
        // the updated records.
        for (size_t i = first; i < w_.pastRaces.size(); ++i) FinishRace(w_.pastRaces[i], true);
      }
      for (int d = 0; d < 2; ++d) {
        const size_t first = w_.pastRaces.size();
        // The week w back gets position 1 - w, so the previous week is 0 and this week, below, is
        // 1.
        RaceDay(sat + d, false, 1 - w, w_.pastRaces);
        for (size_t i = first; i < w_.pastRaces.size(); ++i) FinishRace(w_.pastRaces[i], true);
      }
    }
    // The week's races are all built before any is run, so SetUpWeekEvents can mark scratches,
    // dead heats and the demotion before RunRace reads them; they are not tallied. The cancelled
    // race is still run here; only its flag is set.
    for (int d = 0; d < 2; ++d) RaceDay(w_.saturday + d, true, 1, w_.weekRaces);
    SetUpWeekEvents();
    for (Race& race : w_.weekRaces) FinishRace(race, false);
  }

  // record is false for this week, so its results never enter the horses', jockeys' or trainers'
  // records.
  void FinishRace(Race& race, bool record) {
    RunRace(race);
    MakeOdds(race);
    if (record) Tally(race);
  }

  void MakeOdds(Race& race) {
    // Final win odds from what the market sees; a scratched horse has none.
    std::vector<double> p(race.runners.size(), 0.0);
    double sum = 0;
    for (size_t i = 0; i < race.runners.size(); ++i) {
      if (race.runners[i].scratched) continue;
      // Market chance from strength through a softmax: each weight is exp(1.5 * strength) over the
      // sum of all starters.
      p[i] = std::exp(1.5 * race.runners[i].strength);
      sum += p[i];
    }
    std::vector<int> order;
    for (size_t i = 0; i < race.runners.size(); ++i) {
      Runner& run = race.runners[i];
      if (run.scratched) {
        run.oddsTenths = 0;
        run.ninki = 0;
        continue;
      }
      const double prob = p[i] / sum;
      // Odds in tenths are 0.8 divided by the chance, rounded down and held to 11..9999: a chance
      // of 0.25 gives 32.
      run.oddsTenths = std::clamp(static_cast<int>(std::floor(0.8 / prob * 10)), 11, 9999);
      order.push_back(static_cast<int>(i));
    }
    std::sort(order.begin(), order.end(), [&](int a, int b) {
      const int oa = race.runners[static_cast<size_t>(a)].oddsTenths, ob = race.runners[static_cast<size_t>(b)].oddsTenths;
      return oa != ob ? oa < ob : a < b;
    });
    // Popularity ranks odds from shortest, ties by list index.
    for (size_t k = 0; k < order.size(); ++k) race.runners[static_cast<size_t>(order[k])].ninki = static_cast<int>(k) + 1;
  }

  void SetUpWeekEvents() {
    Rng r = rng_.Fork(11);
    // Races per day at this scale: twelve per racecourse, three racecourses per step; scale 4
    // gives 144, matching the twelve racecourses VenuesOfBlock returns.
    const int perDay = 12 * 3 * w_.options.scale;
    // A horse of the first race day's first racecourse, race 3, is scratched.
    w_.scratchRace = kScratchRace.Index(perDay);
    Race& sr = w_.weekRaces[static_cast<size_t>(w_.scratchRace)];
    // The scratched horse number is drawn among all runners of that race, which FixedFieldSize
    // makes eight.
    w_.scratchUmaban = r.Int(1, static_cast<int>(sr.runners.size()));
    sr.runners[static_cast<size_t>(w_.scratchUmaban - 1)].scratched = true;
    // Race 7 of Sunday's third racecourse is cancelled.
    w_.cancelledRace = kCancelled.Index(perDay);
    w_.weekRaces[static_cast<size_t>(w_.cancelledRace)].cancelled = true;
    // Dead heats for first and for third, a demotion of the first past the
    // post, and the small fields the entries made.
    w_.deadHeatFirstRace = kDeadHeatFirst.Index(perDay);
    w_.weekRaces[static_cast<size_t>(w_.deadHeatFirstRace)].deadHeatAt = 1;
    w_.deadHeatThirdRace = kDeadHeatThird.Index(perDay);
    w_.weekRaces[static_cast<size_t>(w_.deadHeatThirdRace)].deadHeatAt = 3;
    w_.demotionRace = kDemotion.Index(perDay);
    w_.weekRaces[static_cast<size_t>(w_.demotionRace)].demotion = true;
    w_.sixRunnerRace = kSixRunners.Index(perDay);
    w_.fiveRunnerRace = kFiveRunners.Index(perDay);
    w_.sevenRunnerRace = kSevenRunners.Index(perDay);
    // A jockey change after the entries: race 5 of Sunday's first racecourse.
    w_.jockeyChangeRace = kJockeyChange.Index(perDay);
    Race& jr = w_.weekRaces[static_cast<size_t>(w_.jockeyChangeRace)];
    w_.jockeyChangeUmaban = r.Int(1, static_cast<int>(jr.runners.size()));
    Runner& changed = jr.runners[static_cast<size_t>(w_.jockeyChangeUmaban - 1)];
    std::unordered_set<int> riding;
    for (const Runner& run : jr.runners) riding.insert(run.jockey);
    // Takes the first jockey by index who is central, not jump-only, not riding in this race and
    // not an apprentice; the earlier jockey and carried weight are kept in the Before fields for
    // the output.
    for (int j = 0; j < static_cast<int>(w_.jockeys.size()); ++j) {
      const Jockey& jk = w_.jockeys[static_cast<size_t>(j)];
      if (jk.local || jk.qualification == '3' || riding.count(j) || jk.apprentice != '0') continue;
      changed.jockeyBefore = changed.jockey;
      changed.carriedBefore = changed.carried;
      // Adds 10 to carried when the replaced jockey was an apprentice.
      if (w_.jockeys[static_cast<size_t>(changed.jockey)].apprentice != '0') changed.carried += 10;
      changed.jockey = j;
      changed.apprentice = '0';
      break;
    }
  }

  void MarkWeek() {
    Rng r = rng_.Fork(13);
    // Marks each horse and each jockey of the week, including replaced jockeys, scratched horses
    // and the cancelled race's runners.
    std::unordered_set<int> weekJockeys;
    for (const Race& race : w_.weekRaces) {
      for (const Runner& run : race.runners) {
        w_.horses[static_cast<size_t>(run.horse)].ofTheWeek = true;
        weekJockeys.insert(run.jockey);
        if (run.jockeyBefore >= 0) weekJockeys.insert(run.jockeyBefore);
      }
    }
    std::vector<int> sorted(weekJockeys.begin(), weekJockeys.end());
    // Sorting by index makes the choices below independent of the unordered set's iteration order.
    std::sort(sorted.begin(), sorted.end());
    for (int j : sorted) w_.jockeys[static_cast<size_t>(j)].inWeekFile = true;
    // Three jockeys of the week come only from the shipped master.
    int veterans = 0;
    // Starts at the eleventh jockey and steps by nine, taking out at most three who are in the
    // shipped master and not apprentices; these are then found only in the shipped master.
    for (size_t k = 10; k < sorted.size() && veterans < 3; k += 9) {
      Jockey& jk = w_.jockeys[static_cast<size_t>(sorted[k])];
      if (!jk.inShippedMaster || jk.apprentice != '0') continue;
      jk.inWeekFile = false;
      ++veterans;
    }
    // One jockey is in both masters with different birth dates.
    for (int j : sorted) {
      Jockey& jk = w_.jockeys[static_cast<size_t>(j)];
      if (jk.inWeekFile && jk.inShippedMaster) {
        // The shipped birth date is set one to three years and 1 to 20 days earlier than the true
        // one, for the first jockey by index in both masters.
        jk.shippedBirthDay = jk.birthDay - 365 * r.Int(1, 3) - r.Int(1, 20);
        w_.twoBirthDatesJockey = j;
        break;
      }
    }
    // A horse of the week whose master record comes twice, and a horse not
    // of the week whose master record is a deletion.
    for (int i = 0; i < static_cast<int>(w_.horses.size()); ++i) {
      // The first horse by index that is in the week and has raced in the sample.
      if (w_.horses[static_cast<size_t>(i)].ofTheWeek && w_.horses[static_cast<size_t>(i)].starts > 0) {
        w_.duplicateMasterHorse = i;
        break;
      }
    }
    for (int i = 0; i < static_cast<int>(w_.horses.size()); ++i) {
      const Horse& h = w_.horses[static_cast<size_t>(i)];
      // The first central horse by index that is not in the week and has raced.
      if (!h.ofTheWeek && !h.local && h.starts > 0) {
        w_.deletedMasterHorse = i;
        break;
      }
    }
  }

  // Root stream; stages fork from it by fixed numbers so their draws are kept apart.
  Rng rng_;
  // Shared by runner choice, race running, retirement and the per-day forks, so its draws follow
  // the order of the races.
  Rng sim_;
  // Placeholder until MakeBreeding replaces it with a fork of the breeding stream.
  Rng breedRng_{0};
  // The stream breeding and new horses draw from; null until MakeBreeding.
  Rng* br_ = nullptr;
  World w_;
  HorseNamer namer_;
  // Sires without ancestry, drawn as grandsires of the stallions.
  std::vector<int> foundation_;
  // Sires drawn for the new dams made by DamFor.
  std::vector<int> broodmareSires_;
  // Indices of the regional trainers in the trainer list.
  std::vector<int> localTrainers_;
  std::unordered_map<int, int> pedigreeSeq_;
  // Per horse, the mark of the day (or of this week) it already runs.
  static constexpr int kWeekMark = -1;
  // Grows on demand; a horse beyond its end counts as not busy.
  std::vector<int> busyMark_;
  bool IsBusy(int horse, int mark) const {
    return static_cast<size_t>(horse) < busyMark_.size() && busyMark_[static_cast<size_t>(horse)] == mark;
  }
  void MarkBusy(int horse, int mark) {
    // New slots take a fill value that is neither kWeekMark nor any day mark used here.
    if (busyMark_.size() <= static_cast<size_t>(horse)) busyMark_.resize(static_cast<size_t>(horse) + 1, -1000000);
    busyMark_[static_cast<size_t>(horse)] = mark;
  }
  // Per-sex counters for breeding numbers.
  int maleSeq_ = 0, femaleSeq_ = 0;
};

}  // namespace

World BuildWorld(const WorldOptions& options) {
  WorldOptions o = options;
  // Scale is held to 1..4, so 0 becomes 1 and 7 becomes 4 before anything is built.
  o.scale = std::clamp(o.scale, 1, 4);
  return Builder(o).Build();
}

}  // namespace konshu::sample
