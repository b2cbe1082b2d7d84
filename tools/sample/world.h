#pragma once
// The simulated world of the sample week: people, breeding horses, racehorses
// and the races they run, past races and this week's. Everything here is
// plain data; the record writers turn it into JV-Data records. Texts are
// UTF-8 except where a member says CP932.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace konshu::sample {

struct WorldOptions {
  uint64_t seed = 1;
  int saturday = 0;    // days since 1970-01-01; must be a Saturday
  int weeksBack = 26;  // weekends of past races before the week
  int scale = 1;       // 1 to 4: three racecourses per scale step
};

enum class Track { Turf, Dirt, Jump };

struct Person {
  std::string code;        // five digits
  std::string name;        // kanji, family and given name with a full-width blank between
  std::string kana;        // full-width katakana reading
  std::string latin;
  std::string shortName;   // up to four characters
  int birthDay = 0;        // days since 1970-01-01
  char sex = '1';          // 1 male, 2 female
  char affiliation = '1';  // 1 east (Miho), 2 west (Ritto), 3 local
  double skill = 0;
};

struct Jockey : Person {
  char qualification = '2';  // 1 flat and jumps, 2 flat, 3 jumps
  char apprentice = '0';     // weight allowance code, 0 none
  int licenceDay = 0;
  bool local = false;             // rides at the local courses only
  bool inWeekFile = false;        // delivered in this week's KS
  bool inShippedMaster = true;    // in OPTION1N's jockey master
  int shippedBirthDay = 0;        // birth date the shipped master gives (normally the same)
  // Counts for the statistics files.
  int rides = 0, wins = 0, places = 0;
  std::array<int, 3> ridesBy{}, placesBy{};  // turf, dirt, jumps
};

struct Trainer : Person {
  int runners = 0, places = 0;
  std::array<int, 3> runnersBy{}, placesBy{};
};

struct BreedingHorse {
  std::string no;     // breeding number, ten digits
  std::string name;   // katakana
  std::string latin;
  bool male = true;
  int birthYear = 2000;
  int sire = -1;      // index into World::breeding, -1 unknown
  int dam = -1;
  std::vector<int> foals;  // racehorses (World::horses) that are its foals, in foal order
  int otherFoals = 0;      // foals outside the racehorse population, placed before them
  double influence = 0;    // what it passes to its foals
  double turfBias = 0;
};

struct Horse {
  std::string pedigreeNo;  // ten digits
  std::string name;        // katakana, at most nine characters
  std::string latin;
  char sex = '1';          // 1 colt or horse, 2 filly or mare, 3 gelding
  int birthDay = 0;
  int birthYear = 2000;
  std::string coat = "03";
  int sire = -1, dam = -1; // World::breeding
  int trainer = 0;
  int owner = 0;           // World::owners
  int breeder = 0;         // World::breeders
  std::string birthplace;
  std::string symbol = "00";  // horse-symbol code
  bool local = false;      // a horse of the local courses
  bool jumper = false;
  double ability = 0;
  double turfPref = 0;     // positive: turf, negative: dirt
  int bestDistance = 1600;
  int style = 1;           // 0 leads, 1 close up, 2 mid-field, 3 comes from behind
  int baseWeight = 470;    // body weight in kilograms
  // Career before the past races of the sample (for the statistics files).
  int priorStarts = 0, priorJumpStarts = 0;
  int64_t priorPrize = 0, priorJumpPrize = 0;  // 100 yen
  // Running state of the simulation.
  int cls = 0;             // 0 maiden, 1 to 3 win classes, 4 open
  int starts = 0, wins = 0;
  int64_t prize = 0;       // 100 yen, won in the sample's races
  int jumpStarts = 0;
  int64_t jumpPrize = 0;
  int lastRunDay = -100000;
  int lastWeight = 0;
  bool retired = false;
  bool ofTheWeek = false;
};

struct Owner {
  std::string code;   // six digits
  std::string name;
  std::string silks;
};

struct Breeder {
  std::string code;   // eight digits
  std::string name;
};

struct Runner {
  int horse = 0;
  int umaban = 0;
  int frame = 0;
  int jockey = 0;
  int jockeyBefore = -1;   // the jockey named in the entries when it changed, else -1
  int carried = 550;       // tenths of a kilogram
  int carriedBefore = 0;   // when the weight changed after the entries, else 0
  char apprentice = '0';
  int age = 3;
  char blinker = '0';
  int weight = 0;          // body weight, kg (0 when unknown)
  int weightChange = 0;
  bool firstRun = false;
  bool scratched = false;
  // Results.
  int finish = 0;          // confirmed place 1.. (0 scratched); horses in a dead heat share it
  int arrival = 0;         // place past the post; differs from `finish` after a demotion
  int deadHeat = 0;        // other horses sharing its place
  int timeTenths = 0;
  double time = 0;         // seconds, unrounded
  int last3F = 0, last4F = 0;  // tenths
  std::array<int, 4> corners{};
  std::string margin = "   ";
  int timeDiff = 0;        // tenths behind the winner (winner: negative lead over the second)
  int mainPrize = 0;       // 100 yen
  // Market.
  double strength = 0;     // what the market sees
  int oddsTenths = 0;      // final win odds
  int ninki = 0;
  // Race-day performance.
  double perf = 0;
  double early = 0;
};

struct Race {
  int day = 0;             // days since 1970-01-01
  std::string venue;       // racecourse code
  int meeting = 1, nichiji = 1, raceNo = 1;
  bool thisWeek = false;
  bool local = false;
  bool special = false;
  bool newcomer = false;
  std::string name;        // special races; empty otherwise
  std::string latinName;
  std::string specialNo = "0000";
  char grade = ' ';
  std::string kindCode = "13";  // 11 two-year-olds, 12 three, 13 three and up, 18 jumps
  std::string symbol = "000";
  char weightRule = '4';
  std::array<std::string, 5> conditions{"000", "000", "000", "000", "000"};
  int cls = 0;
  Track track = Track::Turf;
  int distance = 1600;
  std::string trackCode = "17";
  std::string courseKind = "  ";
  int startTime = 1000;    // hhmm
  char weather = '1';
  char turfGoing = '1';
  char dirtGoing = '1';
  std::array<int, 5> prize{};   // 100 yen, places 1 to 5
  std::vector<Runner> runners;  // in horse-number order (runners[i].umaban == i + 1)
  bool cancelled = false;       // cancelled on race day
  int deadHeatAt = 0;           // place two horses share (0: none)
  bool demotion = false;        // the first past the post is placed second
  // Results of the leader.
  std::array<int, 25> laps{};
  int lapCount = 0;
  int first3F = 0, first4F = 0, last3F = 0, last4F = 0, mileTime = 0;
  std::array<std::string, 4> cornerText;  // passing orders
  std::array<int, 4> cornerNo{};          // corner numbers of the four entries, 0 unused

  std::string JvRaceId() const;
  std::string RaceKey() const;
  int Starters() const;
};

struct World {
  WorldOptions options;
  int saturday = 0, sunday = 0;
  std::vector<Jockey> jockeys;
  std::vector<Trainer> trainers;
  std::vector<Owner> owners;
  std::vector<Breeder> breeders;
  std::vector<BreedingHorse> breeding;
  std::vector<int> sires;          // active stallions (indexes into breeding)
  std::vector<int> dams;           // dams of racehorses
  std::vector<Horse> horses;
  std::vector<Race> pastRaces;     // in date order (JRA and local)
  std::vector<Race> weekRaces;     // Saturday then Sunday, racecourse, race number
  int cancelledRace = -1;          // index into weekRaces
  int scratchRace = -1, scratchUmaban = 0;
  int jockeyChangeRace = -1, jockeyChangeUmaban = 0;
  // Races of the Monday week with unusual results, and the small fields
  // (indexes into weekRaces).
  int deadHeatFirstRace = -1, deadHeatThirdRace = -1, demotionRace = -1;
  int sixRunnerRace = -1, fiveRunnerRace = -1, sevenRunnerRace = -1;
  int duplicateMasterHorse = -1;   // horse whose master record comes twice
  int deletedMasterHorse = -1;     // horse whose master record comes with data kind 9
  int twoBirthDatesJockey = -1;    // jockey in both masters with different birth dates
};

World BuildWorld(const WorldOptions& options);

// Harville probabilities from win probabilities: the chance that horses
// a, b (and c) finish first, second (and third) in that order.
double ExactaProb(const std::vector<double>& p, int a, int b);
double TrifectaProb(const std::vector<double>& p, int a, int b, int c);

// Frame numbers of JRA's rule for a field of n horses (index 0 = horse 1).
std::vector<int> FramesFor(int n);

}  // namespace konshu::sample
