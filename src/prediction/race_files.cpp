#include "prediction/race_files.h"

#include <cerrno>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <vector>

#include "common/exrecord.h"
#include "common/folderlistings.h"
#include "common/horserecord.h"
#include "common/appfolder.h"
#include "common/codec.h"
#include "common/jvrecords.h"
#include "common/keys.h"
#include "common/numtext.h"
#include "common/recordfile.h"
#include "common/weekfiles.h"
#include "prediction/race_list.h"

namespace konshu {
namespace {

constexpr int64_t kOldestYearMonth = 201101;

// A per-run field copied from the extended-structure record: its place in
// that record and its first element in the horse race record.
struct RunCopy {
  Field from;
  Field firstTo;
  int stride;  // bytes from one run's element to the next
};

struct Places {
  std::vector<RunCopy> runFields;
  Field exAgari, exPace, exSpeed;          // slot 0 of each table
  std::vector<std::pair<Field, Field>> facts;  // this week's facts: from, to
  Field exRaceYear, exMonthDay, exBirthYear, barei, correction;
  Field runPedigree0, runTrack0, runGoing0;
  Field runFrame0, runUmaban0;
};

const Places& P() {
  static const Places p = [] {
    const Layout& ex = ExtendedStructureLayout();
    const Layout& h = HorseRaceRecordLayout();
    Places p;
    auto run = [&](const char* from, const char* to) {
    const Field first = h.At(to, 0);
    p.runFields.push_back({ex[from], first, first.width});
  };
    run("RaceId", "RunRaceId");
    run("FrameNo", "RunFrameNo");
    run("Umaban", "RunUmaban");
    run("PedigreeNo", "RunPedigreeNo");
    run("KishuShortName", "RunKishuShortName");
    run("Distance", "RunDistance");
    run("TrackCode", "RunTrackCode");
    run("RegisteredCount", "RunRegisteredCount");
    run("ArrivalOrder", "RunArrivalOrder");
    run("FinishOrder", "RunFinishOrder");
    run("SohaTime", "RunSohaTime");
    run("TanshoNinki", "RunTanshoNinki");
    run("TanshoOdds", "RunTanshoOdds");
    run("Last3F", "RunLast3F");
    run("TrainerShortName", "RunTrainerShortName");
    const int going = h.At("RunGoing", 0).width;
    for (const char* code : {"TenkoCode", "TurfBabaCode", "DirtBabaCode"})
      p.runFields.push_back({ex[code], h.At("RunGoing", 0, code), going});
    p.exAgari = ex.At("AgariFW", 0);
    p.exPace = ex.At("PaceFW", 0);
    p.exSpeed = ex.At("SpeedValue", 0);
    auto fact = [&](Field from, const char* to) { p.facts.push_back({from, h[to]}); };
    fact(ex["BreederName"], "BreederName");
    fact(ex["SireName"], "SireName");
    fact(ex["SexCode"], "SexCode");
    fact(ex["Futanjuryou"], "Futanjuryou");
    fact(ex["Bataijuu"], "Bataijuu");
    fact(ex["WeightChangeSign"], "WeightChangeSign");
    fact(ex["WeightChange"], "WeightChange");
    fact(ex["AbnormalityCode"], "AbnormalityCode");
    fact(ex["StartTime"], "StartTime");
    // The sample counts behind factor items 6 (jockey), 19 (trainer), 20
    // (sire's sire), 21 (dam's sire) and 18 (breeder).
    fact(ex.At("SpeedText", 6), "KishuSamples");
    fact(ex.At("SpeedText", 8), "TrainerSamples");
    fact(ex.At("SpeedText", 9), "SireSireSamples");
    fact(ex.At("SpeedText", 10), "DamSireSamples");
    fact(ex.At("SpeedText", 7), "BreederSamples");
    p.exRaceYear = ex["RaceId.Year"];
    p.exMonthDay = ex["RaceId.MonthDay"];
    p.exBirthYear = ex["BirthDate.Year"];
    p.barei = h["Barei"];
    p.correction = h["Correction"];
    p.runPedigree0 = h.At("RunPedigreeNo", 0);
    p.runTrack0 = h.At("RunTrackCode", 0);
    p.runGoing0 = h.At("RunGoing", 0);
    p.runFrame0 = h.At("RunFrameNo", 0);
    p.runUmaban0 = h.At("RunUmaban", 0);
    return p;
  }();
  return p;
}

// Copies `count` bytes from one record's bytes into another's.
void CopyBytes(const std::string& from, int fromPos, std::string& to, int toPos, int count) {
  to.replace(static_cast<size_t>(toPos - 1), static_cast<size_t>(count), from, static_cast<size_t>(fromPos - 1),
             static_cast<size_t>(count));
}

void CopyRun(const Record& ex, Record& horse, int k) {
  const Places& p = P();
  for (const RunCopy& c : p.runFields)
    horse.Set(Field{c.firstTo.pos + k * c.stride, c.firstTo.width}, ex.View(c.from));
  std::string& to = horse.bytes();
  const std::string& from = ex.bytes();
  CopyBytes(from, p.exAgari.pos, to, HorseAgariWeightField(k, 0).pos, 4 * kHorseRaceWeightSlots);
  CopyBytes(from, p.exPace.pos, to, HorsePaceWeightField(k, 0).pos, 4 * kHorseRaceWeightSlots);
  CopyBytes(from, p.exSpeed.pos, to, HorseSpeedValueField(k, 0).pos, 4 * kHorseRaceSpeedSlots);
}

void CopyWeekFacts(const Record& ex, Record& horse) {
  const Places& p = P();
  for (const auto& [from, to] : p.facts) horse.Set(to, ex.View(from));
  const std::optional<int64_t> raceYear = WholeNumber(ex.View(p.exRaceYear));
  const std::optional<int64_t> birthYear = WholeNumber(ex.View(p.exBirthYear));
  if (raceYear && birthYear) horse.Set(p.barei, RightChars(WholeText(*raceYear + 100 - *birthYear), 2));
}

// Whether a copied value is a number the prediction can use: finite, and
// small enough that a thousand times it (the external index's speed, the
// largest whole number made of it) is still a whole number. Anything else
// comes only from a damaged file.
bool UsableValue(float v) {
  return std::isfinite(v) && CheckedWholePart(static_cast<double>(v * 1000.0f)).has_value();
}

// Whether every single-precision value that CompleteHorseRecord would copy
// from the file (the weights and speed values of its newest records) is a
// number it can use.
bool CopiedValuesAreNumbers(std::string_view exFileBytes) {
  const Places& p = P();
  const size_t length = static_cast<size_t>(kExtendedStructureLength);
  const size_t count = exFileBytes.size() / length;
  const std::pair<Field, int> tables[] = {
      {p.exAgari, kHorseRaceWeightSlots}, {p.exPace, kHorseRaceWeightSlots}, {p.exSpeed, kHorseRaceSpeedSlots}};
  for (size_t k = 0; k < count && k < static_cast<size_t>(kHorseRaceRuns); ++k) {
    const std::string_view record = exFileBytes.substr((count - 1 - k) * length, length);
    for (const auto& [first, slots] : tables)
      for (int s = 0; s < slots; ++s)
        if (!UsableValue(ReadSingleLE(record.substr(static_cast<size_t>(first.pos - 1 + 4 * s), 4)))) return false;
  }
  return true;
}

}  // namespace

std::string KaimeFileName(std::string_view raceKey, std::string_view suffix) {
  return "KAIME/" + std::string(raceKey) + std::string(suffix) + ".dat";
}

Record HorseRecordFromRunner(const Record& runner) {
  Record horse(HorseRaceRecordLayout());
  StartHorseRecord(runner, horse);
  return horse;
}

void StartHorseRecord(const Record& runner, Record& horse) {
  const Places& p = P();
  horse.Clear();
  horse.Set(p.runFrame0, runner.View("FrameNo"));
  horse.Set(p.runUmaban0, runner.View("Umaban"));
  horse.Set(p.runPedigree0, runner.View("PedigreeNo"));
  horse.Set("HorseName", runner.View("HorseName"));
  horse.Set("Crlf", "\r\n");
}

int CompleteHorseRecord(Record& horse, std::string_view exFileBytes) {
  const Places& p = P();
  const Layout& exLayout = ExtendedStructureLayout();
  const int64_t count = static_cast<int64_t>(exFileBytes.size()) / kExtendedStructureLength;
  int copied = 0;
  for (int64_t r = count; r >= 1; --r) {
    const int64_t k = count - r;
    if (k >= kHorseRaceRuns) break;
    const Record ex(exLayout, exFileBytes.substr(static_cast<size_t>((r - 1) * kExtendedStructureLength),
                                                 kExtendedStructureLength));
    const std::string yearMonth = std::string(ex.View(p.exRaceYear)) + std::string(ex.View(p.exMonthDay).substr(0, 2));
    const std::optional<int64_t> ym = WholeNumber(yearMonth);
    if (!ym || yearMonth.size() != 6 || *ym < kOldestYearMonth) break;
    CopyRun(ex, horse, static_cast<int>(k));
    if (k == 0) CopyWeekFacts(ex, horse);
    ++copied;
  }
  SetSingle(horse, p.correction, 0.0f);
  return copied;
}

std::string WeatherGoingText(const CodeTable& table, const Record& horse) {
  const Places& p = P();
  const std::string_view going = horse.View(p.runGoing0);
  const std::string_view track = horse.View(p.runTrack0);
  return LookupCodeText(table, "2011", going.substr(0, 1), 2) +
         LookupCodeText(table, "2010", GoingCodeFor(track, going.substr(1, 1), going.substr(2, 1), "49"), 2);
}

RaceFileBuilder::RaceFileBuilder(PredictionsState& state, RunProblems& problems)
    : state_(state),
      runnerOf_(static_cast<size_t>(state.RaceCount) + 1),
      exFolder_(AppFile(weekfiles::kExtendedFolder)),
      runner_(RaceRunnerLayout()),
      horse_(HorseRaceRecordLayout()) {
  for (auto& race : runnerOf_) race.fill(kNoRunner);
  std::unordered_map<std::string, std::vector<int>> racesOfKey;
  for (int i = 1; i <= state.RaceCount; ++i) racesOfKey[state.RaceKeys[static_cast<size_t>(i)]].push_back(i);

  // The runner file holds the past seasons too: only the runners of listed
  // races are kept. A later runner record of the same race and horse number
  // replaces an earlier one.
  const Layout& se = RaceRunnerLayout();
  const Field year = se["RaceId.Year"], monthDay = se["RaceId.MonthDay"], venue = se["RaceId.VenueCode"],
              raceNo = se["RaceId.RaceNo"], umabanField = se["Umaban"], pedigreeField = se["PedigreeNo"];
  const size_t runnerLength = static_cast<size_t>(se.size());
  std::string key;
  int32_t last = kNoRunner;
  runnerRead_ = ForEachRecordAsDeclared(PredictionInputs()[kRunnersRow], [&](std::string_view bytes) {
    auto part = [&](Field f) { return bytes.substr(static_cast<size_t>(f.pos - 1), static_cast<size_t>(f.width)); };
    key.assign(part(year)).append(part(monthDay)).append(part(venue)).append(part(raceNo));
    auto races = racesOfKey.find(key);
    if (races == racesOfKey.end()) return;
    const std::string_view umaban = part(umabanField);
    const std::string_view pedigree = part(pedigreeField);
    const std::optional<int64_t> n = WholeNumber(umaban);
    if (!n || *n < 1 || *n > kMaxHorseNumber || !IsPedigreeNo(pedigree)) {
      problems.notes.Add(run_notes::kUnwrittenRunners,
                         Cp932ToUtf8(races->first + "/" + std::string(umaban) + "/" + std::string(pedigree)));
      return;
    }
    last = static_cast<int32_t>(runners_.size());
    runners_.append(bytes);
    for (int i : races->second) runnerOf_[static_cast<size_t>(i)][static_cast<size_t>(*n)] = last;
  });
  if (last != kNoRunner) state.SeRecordBuf.Assign(std::string_view(runners_).substr(static_cast<size_t>(last), runnerLength));
}

const std::string* RaceFileBuilder::Build(int i, const FolderIndex& raceFolder, RunProblems& problems) {
  const Places& p = P();
  const auto& race = runnerOf_[static_cast<size_t>(i)];
  int highest = 0;
  for (int h = 1; h <= kMaxHorseNumber; ++h)
    if (race[static_cast<size_t>(h)] != kNoRunner) highest = h;
  const std::string& raceKey = state_.RaceKeys[static_cast<size_t>(i)];
  if (highest == 0) {  // a race without runners: its race file empty
    problems.notes.Add(run_notes::kRacesWithoutRunners, raceKey);
    raceBytes_.clear();
    WriteRunFile(raceFolder.Resolve(raceKey + ".dat"), raceBytes_, RaceFileName(raceKey), problems);
    return &raceBytes_;
  }
  const size_t runnerLength = static_cast<size_t>(runner_.layout().size());
  raceBytes_.assign(static_cast<size_t>(highest) * kHorseRaceRecordLength, '\0');
  for (int h = 1; h <= highest; ++h) {
    const int32_t at = race[static_cast<size_t>(h)];
    if (at == kNoRunner) continue;
    runner_.Assign(std::string_view(runners_).substr(static_cast<size_t>(at), runnerLength));
    StartHorseRecord(runner_, horse_);
    const std::string pedigree(horse_.View(p.runPedigree0));
    const ReadResult exRead = ex_.Read(exFolder_.Resolve(ExtendedStructureLeafName(pedigree)));
    // A file the system could not read (no descriptor left, refused, a
    // read error) may be whole: its horse is not ranked last for it. The
    // race stops there, named with the reason, and no file of it is written.
    if (exRead.systemFailed()) {
      problems.notes.Add(run_notes::kUnreadFiles, ExtendedStructureFileName(pedigree) + exRead.Note());
      problems.notes.Add(run_notes::kStoppedAtRace, raceKey);
      return nullptr;
    }
    // Missing, empty, cut, holding a record that is not this horse's (zero
    // bytes, a record of another kind, another horse's) or values that are
    // no numbers: the horse keeps run 0 only and ranks last. Something else
    // than a file in its place is named as what it is.
    const std::string_view ex = ex_.view();
    const bool whole = !ex.empty() &&
                       CheckRecords(ex, kExtendedStructureLength, false, ExtendedStructureMarks(pedigree)) &&
                       CopiedValuesAreNumbers(ex);
    if (exRead.unreadable())
      NoteUnreadInput(problems, ExtendedStructureFileName(pedigree), exRead);
    else if (!whole)
      problems.notes.Add(run_notes::kRunnersWithoutPast, raceKey + "/" + ZeroPadded(h, 2));
    if (CompleteHorseRecord(horse_, whole ? ex : std::string_view()) > 0)
      state_.RaceInfo[static_cast<size_t>(i)][kInfoWeatherGoing] = WeatherGoingText(state_.codeTable, horse_);
    raceBytes_.replace(static_cast<size_t>(h - 1) * kHorseRaceRecordLength, kHorseRaceRecordLength, horse_.bytes());
  }
  state_.HorseRecordBuf.Assign(horse_.bytes());
  // A file that cannot be written is named; the race goes on from the bytes
  // built for it, never from an older file left in its place.
  WriteRunFile(raceFolder.Resolve(raceKey + ".dat"), raceBytes_, RaceFileName(raceKey), problems);
  return &raceBytes_;
}

void BuildRaceFiles(PredictionsState& state, const FolderIndex& raceFolder, RunProblems& problems) {
  RaceFileBuilder builder(state, problems);
  for (int i = 1; i <= state.RaceCount; ++i)
    if (!builder.Build(i, raceFolder, problems)) return;
}

void EmptyValueFiles(PredictionsState& state, const FolderIndex& kaimeFolder) {
  for (int i = 1; i <= state.RaceCount; ++i)
    state.startedFiles.Name(kaimeFolder.Resolve(state.RaceKeys[static_cast<size_t>(i)] + ".dat"));
}

}  // namespace konshu
