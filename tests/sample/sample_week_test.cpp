// The sample week as konshu-sample writes it, read back with the program's
// own parsers: every record parses and keeps its bytes, the filled fields are
// in range, and the simulated world holds together (races and runners,
// masters, jockeys, statistics keys, payouts, dates, times).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "acquisition/parsers.h"
#include "common/codec.h"
#include "common/jvrecords.h"
#include "common/keys.h"
#include "common/layout.h"
#include "common/numtext.h"
#include "common/recordfile.h"
#include "common/stats.h"
#include "sample/calendar.h"
#include "sample/oddsbook.h"
#include "sample/sample_week.h"
#include "sample/statsfiles.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

namespace fs = std::filesystem;
using sample::DateText;

// One record cut from a replay root, kept with the file it came from so failures can name it.
struct Line {
  std::string file;   // relative to the root
  std::string bytes;  // one whole record, CR LF included
};

// The first two bytes of a record are its type.
std::string Type(const Line& l) { return l.bytes.substr(0, 2); }
// The third byte is the data kind, for example '2' for entries, '7' for results and '9' for
// deletion, as the tests below use them.
char Kind(const Line& l) { return l.bytes[2]; }

// A file's records, cut by the size of each record's type.
std::vector<Line> SplitRecords(const std::string& name, const std::string& bytes, std::vector<std::string>& problems) {
  std::vector<Line> out;
  size_t at = 0;
  while (at < bytes.size()) {
    // The record type picks the layout, and the layout gives the fixed record size used to step
    // through the file.
    const Layout* layout = LayoutForRecordType(bytes.substr(at, 2));
    if (!layout) {
      // The first unknown type ends the scan of this file: its record boundary cannot be found, so
      // the rest is skipped and the problem recorded.
      problems.push_back(name + ": unknown record type at byte " + std::to_string(at));
      break;
    }
    const size_t size = static_cast<size_t>(layout->size());
    // A record must fit in the file and its last two bytes must be CR LF. With a 555-byte record
    // at offset 0, bytes 553 and 554 must be "\r\n", or the size or layout is wrong.
    if (at + size > bytes.size() || bytes.compare(at + size - 2, 2, "\r\n") != 0) {
      problems.push_back(name + ": record at byte " + std::to_string(at) + " does not end in CR LF at its size");
      break;
    }
    out.push_back({name, bytes.substr(at, size)});
    at += size;
  }
  return out;
}

std::vector<Line> ReadRoot(const fs::path& root, std::vector<std::string>& problems) {
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) files.push_back(e.path());
  // Sorting the paths fixes the record order across runs, which later tests depend on when a later
  // record overrides an earlier one.
  std::sort(files.begin(), files.end());
  std::vector<Line> all;
  for (const fs::path& f : files) {
    // An unreadable file reads as empty and adds no records.
    const auto lines = SplitRecords(fs::relative(f, root).string(), ReadFileBytes(f).value_or(""), problems);
    all.insert(all.end(), lines.begin(), lines.end());
  }
  return all;
}

Record Parse(const Line& l) {
  const std::string t = Type(l);
  if (t == "RA") return ParseRaceDetail(l.bytes);
  if (t == "SE") return ParseRaceRunner(l.bytes);
  if (t == "HR") return ParsePayout(l.bytes);
  if (t == "UM") return ParseHorseMaster(l.bytes);
  if (t == "KS") return ParseJockeyMaster(l.bytes);
  if (t == "O1") return ParseWinPlaceOdds(l.bytes);
  if (t == "O2") return ParseQuinellaOdds(l.bytes);
  if (t == "O4") return ParseExactaOdds(l.bytes);
  if (t == "O5") return ParseTrioOdds(l.bytes);
  // Any type not named above goes to the trifecta odds parser, which makes O6 the only other type
  // expected here.
  return ParseTrifectaOdds(l.bytes);
}

// Removes every bracketed index, so LapTime[3] becomes LapTime and YearStats[0].MainPrizeFlat
// becomes YearStats.MainPrizeFlat, the form the field lists below use.
std::string BaseName(const std::string& field) { return std::regex_replace(field, std::regex("\\[[0-9]+\\]"), ""); }

// Reads the leading number of a field and truncates it to int, so a zero-padded "0035" gives 35.
int Num(const Record& r, std::string_view field) { return static_cast<int>(LeadingNumber(r.View(field))); }

std::string Trimmed(const Record& r, std::string_view field) { return Trim(r.View(field)); }

// The whole sample week, written once for all tests of this file.
class SampleWeek : public ::testing::Test {
 protected:
  // The week is written once for the whole suite. On failure only ok_ and error_ are kept, and
  // each test's SetUp reports the error.
  static void SetUpTestSuite() {
    dir_ = new testing::TempDir();
    sample::SampleOptions o;
    o.out = dir_->path();
    std::string error;
    ok_ = sample::WriteSampleWeek(o, &error);
    error_ = error;
    if (!ok_) return;
    // All three roots share one problems_ list, so a bad record in any root fails every test.
    friday_ = ReadRoot(dir_->path() / "replay-friday", problems_);
    monday_ = ReadRoot(dir_->path() / "replay-monday", problems_);
    sunday_ = ReadRoot(dir_->path() / "replay-sunday", problems_);
    // The Monday root is split by folder: TOKURACETCVNRCVN holds the week's accumulated data and
    // 0B12 the race days' real-time data.
    for (const Line& l : monday_) {
      if (l.file.rfind("TOKURACETCVNRCVN/", 0) == 0) week_.push_back(l);
      if (l.file.rfind("0B12/", 0) == 0) day_.push_back(l);
    }
  }
  // Deleting the TempDir after the last test removes everything WriteSampleWeek wrote.
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(ok_) << error_;
    // The streamed message is evaluated only when the assertion fails, so front() is never called
    // on an empty list.
    ASSERT_TRUE(problems_.empty()) << problems_.front();
  }

  // The application folder the sample prepares lies in app under the output folder.
  static fs::path App() { return dir_->path() / "app"; }
  // Days are counted from the epoch, so Saturday() + 1 is the Sunday and DateText turns either
  // into an eight-digit date.
  static int Saturday() { return sample::DefaultSaturday(); }
  static std::string SatText() { return DateText(Saturday()); }
  static std::string SunText() { return DateText(Saturday() + 1); }
  // A record belongs to this week when its race date is the Saturday or the Sunday.
  static bool ThisWeek(const Record& r) {
    const std::string date = r.Get("RaceId.Year") + r.Get("RaceId.MonthDay");
    return date == SatText() || date == SunText();
  }
  // The records of the Monday week data set of one type.
  static std::vector<Record> Week(const std::string& type, std::function<bool(const Record&)> keep = nullptr) {
    std::vector<Record> out;
    for (const Line& l : week_)
      if (Type(l) == type) {
        Record r = Parse(l);
        if (!keep || keep(r)) out.push_back(std::move(r));
      }
    return out;
  }
  static std::vector<Record> StatsRecords(const char* file, const Layout& layout) {
    std::vector<Record> out;
    // Stats files are read as whole fixed-size records of the layout's size from OPTION1N.
    for (const std::string& b : ReadStatsRecords(App() / "OPTION1N" / file, layout.size())) out.emplace_back(layout, b);
    return out;
  }

  static testing::TempDir* dir_;
  static bool ok_;
  static std::string error_;
  static std::vector<std::string> problems_;
  static std::vector<Line> friday_, monday_, sunday_, week_, day_;
};

testing::TempDir* SampleWeek::dir_ = nullptr;
bool SampleWeek::ok_ = false;
std::string SampleWeek::error_;
std::vector<std::string> SampleWeek::problems_;
std::vector<Line> SampleWeek::friday_, SampleWeek::monday_, SampleWeek::sunday_, SampleWeek::week_, SampleWeek::day_;

// Fields that hold digits only, by record type (names without indexes).
const std::map<std::string, std::set<std::string>>& DigitFields() {
  // Names use BaseName's index-free form, so one entry covers every repeat of an array field.
  static const std::map<std::string, std::set<std::string>> fields = {
      {"RA",
       {"CreatedDate.Year", "CreatedDate.Month", "CreatedDate.Day", "RaceId.Year", "RaceId.MonthDay", "RaceId.VenueCode",
        "RaceId.MeetingNo", "RaceId.Nichiji", "RaceId.RaceNo", "WeekdayCode", "SpecialRaceNo", "RaceKindCode",
        "WeightRuleCode", "ConditionCode", "Distance", "DistanceBefore", "TrackCode", "TrackCodeBefore", "MainPrize",
        "MainPrizeBefore", "AddedPrize", "AddedPrizeBefore", "StartTime", "StartTimeBefore", "RegisteredCount",
        "StarterCount", "FinisherCount", "TenkoCode", "TurfBabaCode", "DirtBabaCode", "LapTime", "HurdleMileTime",
        "First3F", "First4F", "Last3F", "Last4F", "CornerPassing.Corner", "CornerPassing.Laps", "RecordUpdateKind"}},
      {"SE",
       {"CreatedDate.Year", "CreatedDate.Month", "CreatedDate.Day", "RaceId.Year", "RaceId.MonthDay", "RaceId.VenueCode",
        "RaceId.MeetingNo", "RaceId.Nichiji", "RaceId.RaceNo", "FrameNo", "Umaban", "PedigreeNo", "UmakigoCode", "SexCode",
        "BreedCode", "CoatCode", "Barei", "AffiliationCode", "TrainerCode", "BanusiCode", "Futanjuryou",
        "FutanjuryouBefore", "BlinkerCode", "KishuCode", "KishuCodeBefore", "ApprenticeCode", "ApprenticeCodeBefore",
        "Bataijuu", "AbnormalityCode", "ArrivalOrder", "FinishOrder", "DeadHeatKind", "DeadHeatCount", "SohaTime",
        "CornerOrder", "TanshoOdds", "TanshoNinki", "MainPrize", "AddedPrize", "Last4F", "Last3F",
        "PlacedHorse.PedigreeNo"}},
      {"HR", {"CreatedDate.Year", "CreatedDate.Month", "CreatedDate.Day", "RaceId.Year", "RaceId.MonthDay",
              "RaceId.VenueCode", "RaceId.MeetingNo", "RaceId.Nichiji", "RaceId.RaceNo", "RegisteredCount", "StarterCount"}},
      {"UM", {"CreatedDate.Year", "CreatedDate.Month", "CreatedDate.Day", "PedigreeNo", "BirthDate",
              "Pedigree.BreedingNo", "BreederCode"}},
      {"KS", {"CreatedDate.Year", "CreatedDate.Month", "CreatedDate.Day", "KishuCode", "BirthDate", "SexCode",
              "QualificationCode", "YearStats.Year", "YearStats.MainPrizeFlat", "YearStats.MainPrizeHurdle",
              "YearStats.AddedPrizeFlat", "YearStats.AddedPrizeHurdle", "YearStats.FlatFinishCounts"}},
  };
  return fields;
}

// Fields of double-byte text: they must decode from CP932 without loss.
const std::set<std::string>& TextFields() {
  static const std::set<std::string> fields = {"RaceName", "HorseName", "TrainerShortName", "BanusiName",
                                               "SilksText", "KishuShortName", "KishuShortNameBefore",
                                               "Pedigree.Name", "BreederName", "Birthplace", "PlacedHorse.HorseName"};
  return fields;
}

// Only the Friday and Monday roots are scanned; the Sunday root is checked by the Sunday-morning
// test.
TEST_F(SampleWeek, EveryRecordParsesAndKeepsItsBytesAndItsFieldsAreInRange) {
  std::map<std::string, int> seen;
  for (const std::vector<Line>* root : {&friday_, &monday_}) {
    for (const Line& l : *root) {
      const std::string type = Type(l);
      ++seen[type];
      const Record parsed = Parse(l);
      // Parsing and copying into the stored form keeps a race, runner,
      // payout or horse record byte for byte.
      if (type == "RA") {
        ASSERT_EQ(CopyRaceDetailFields(parsed).bytes(), l.bytes) << l.file;
      }
      if (type == "SE") {
        ASSERT_EQ(CopyRaceRunnerFields(parsed).bytes(), l.bytes) << l.file;
      }
      if (type == "HR") {
        ASSERT_EQ(CopyPayoutFields(parsed).bytes(), l.bytes) << l.file;
      }
      if (type == "UM") {
        ASSERT_EQ(CopyHorseMasterFields(parsed).bytes(), l.bytes) << l.file;
      }
      // The fields to look at, worked out once per record type.
      struct Check {
        std::string name;
        Field field;
        bool digits, text, mayBeBlank;
      };
      // Built from the first record of each type and reused for the rest, which assumes every
      // record of a type shares one layout.
      static std::map<std::string, std::vector<Check>> checks;
      if (!checks.count(type)) {
        std::vector<Check>& list = checks[type];
        const auto digits = DigitFields().find(type);
        for (const auto& [name, field] : parsed.layout().Leaves()) {
          const std::string base = BaseName(name);
          const bool d = digits != DigitFields().end() && digits->second.count(base) > 0;
          const bool t = TextFields().count(base) > 0;
          // A horse's first run has no weight change.
          if (d || t) list.push_back({name, field, d, t, base == "WeightChange"});
        }
      }
      for (const Check& c : checks[type]) {
        const std::string_view v = parsed.View(c.field);
        if (c.digits) {
          const bool blank = c.mayBeBlank && v.find_first_not_of(' ') == std::string_view::npos;
          // IsAsciiDigits is given the whole field length, so each byte must be a digit.
          ASSERT_TRUE(IsAsciiDigits(v, v.size()) || blank) << l.file << " " << type << " " << c.name << " = '" << v << "'";
        }
        if (c.text) {
          ASSERT_EQ(Cp932ToUtf8(v).find("\xEF\xBF\xBD"), std::string::npos) << l.file << " " << c.name;
        }
      }
    }
  }
  // Each listed type must occur at least once in the Friday and Monday roots together.
  for (const char* t : {"RA", "SE", "HR", "UM", "KS", "O1", "O2", "O4", "O5", "O6"}) {
    EXPECT_GT(seen[t], 0) << t;
  }
}

TEST_F(SampleWeek, HorseNamesAreKatakanaOfAtMostNineCharactersEachUsedByOneHorse) {
  std::map<std::string, std::string> nameOf, horseOf;
  for (const Record& r : Week("SE")) {
    std::string name = Cp932ToUtf8(r.View("HorseName"));
    const std::string blank = "\u3000";
    // Strips trailing U+3000 padding so the name's length counts only its letters.
    while (name.size() >= blank.size() && name.compare(name.size() - blank.size(), blank.size(), blank) == 0)
      name.erase(name.size() - blank.size());
    const std::u32string wide = [&] {
      std::u32string out;
      for (size_t i = 0; i < name.size();) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        // The UTF-8 lead byte gives the sequence length: below 0x80 one byte, below 0xE0 two,
        // below 0xF0 three, otherwise four. Each continuation byte then adds six bits.
        const int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(name[i + k]) & 0x3F);
        out += cp;
        i += static_cast<size_t>(len);
      }
      return out;
    }();
    ASSERT_GE(wide.size(), 1u);
    ASSERT_LE(wide.size(), 9u) << name;
    for (char32_t c : wide) {
      // Every character must lie in the katakana range U+30A1 to U+30FC.
      ASSERT_TRUE(c >= 0x30A1 && c <= 0x30FC) << name;
    }
    const std::string p = r.Get("PedigreeNo");
    // Two maps check the mapping both ways: emplace keeps the first pairing, so a horse with two
    // names or a name shared by two horses makes the stored value differ.
    auto [a, newName] = nameOf.emplace(p, name);
    ASSERT_EQ(a->second, name) << p;
    auto [b, newHorse] = horseOf.emplace(name, p);
    ASSERT_EQ(b->second, p) << name;
  }
}

TEST_F(SampleWeek, ThisWeekHasThreeCoursesOfTwelveRacesOnTwoDaysWithJumpsAndGradedRaces) {
  // Data kind 2 entry records: two days, three racecourses and twelve races give 72.
  const auto entries = Week("RA", [](const Record& r) { return r.Get("DataKind") == "2"; });
  ASSERT_EQ(entries.size(), 72u);
  std::map<std::string, int> perVenueDay, jumpsPerVenueDay;
  std::set<std::string> grades;
  std::map<int, int> smallFields;  // registered count below 8 -> races
  for (const Record& r : entries) {
    ASSERT_TRUE(ThisWeek(r));
    const std::string venueDay = r.Get("RaceId.MonthDay") + r.Get("RaceId.VenueCode");
    ++perVenueDay[venueDay];
    // Track codes are two-digit strings, so text comparison orders them as numbers: 51 and above
    // are jump tracks.
    if (r.Get("TrackCode") >= "51") ++jumpsPerVenueDay[venueDay];
    grades.insert(r.Get("GradeCode"));
    const int n = Num(r, "RegisteredCount");
    EXPECT_GE(n, 5);
    EXPECT_LE(n, 18);
    if (n < 8) ++smallFields[n];
  }
  // Exactly one race each with 5, 6 and 7 registered horses; no other field is below 8.
  EXPECT_EQ(smallFields, (std::map<int, int>{{5, 1}, {6, 1}, {7, 1}}));
  std::set<std::string> venues;
  for (const auto& [vd, n] : perVenueDay) {
    EXPECT_EQ(n, 12) << vd;
    venues.insert(vd.substr(4));
    EXPECT_GE(jumpsPerVenueDay[vd], 1) << vd;
    EXPECT_LE(jumpsPerVenueDay[vd], 2) << vd;
  }
  EXPECT_EQ(venues, (std::set<std::string>{"06", "07", "09"}));
  // Grades A, B, C and E must each appear at least once; other grades are allowed.
  for (const char* g : {"A", "B", "C", "E"}) {
    EXPECT_TRUE(grades.count(g)) << g;
  }
  // The special races are registered with data kind 1 beforehand.
  std::set<std::string> special, registered;
  for (const Record& r : entries)
    if (r.Get("GradeCode") != " ") special.insert(r.Get("RaceId"));
  for (const Record& r : Week("RA", [](const Record& r) { return r.Get("DataKind") == "1"; })) registered.insert(r.Get("RaceId"));
  EXPECT_EQ(registered, special);
}

TEST_F(SampleWeek, FramesFollowTheRuleForTheFieldSize) {
  struct Case {
    int n;
    std::vector<int> frames;
  };
  // Eight horses take one frame each. Past eight, the extra horses double up the highest frames
  // first: with 9 frame 8 takes two, with 12 frames 5 to 8 take two, and with 18 frames 7 and 8
  // take three.
  const Case cases[] = {
      {8, {1, 2, 3, 4, 5, 6, 7, 8}},
      {9, {1, 2, 3, 4, 5, 6, 7, 8, 8}},
      {12, {1, 2, 3, 4, 5, 5, 6, 6, 7, 7, 8, 8}},
      {16, {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8}},
      {17, {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 8}},
      {18, {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 7, 8, 8, 8}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sample::FramesFor(c.n), c.frames) << c.n;
  }
  std::map<std::string, int> registered;
  // Several records of one race write the same key, so the last record seen supplies the
  // registered count.
  for (const Record& r : Week("RA")) registered[r.Get("RaceId")] = Num(r, "RegisteredCount");
  for (const Record& s : Week("SE", [](const Record& r) { return r.Get("DataKind") != "1"; })) {
    const auto frames = sample::FramesFor(registered.at(s.Get("RaceId")));
    // A horse's frame is the FramesFor entry at its horse number minus one.
    ASSERT_EQ(Num(s, "FrameNo"), frames.at(static_cast<size_t>(Num(s, "Umaban") - 1))) << s.Get("RaceId");
  }
}

TEST_F(SampleWeek, EveryRunnerHasItsRaceAndEveryRunnerOfTheWeekItsMaster) {
  std::set<std::string> races;
  // The key joins race id and data kind, so a runner must have a race record of its own kind, not
  // just of its race.
  for (const Record& r : Week("RA")) races.insert(r.Get("RaceId") + r.Get("DataKind"));
  std::set<std::string> masters, deleted;
  for (const Record& u : Week("UM")) (u.Get("DataKind") == "9" ? deleted : masters).insert(u.Get("PedigreeNo"));
  for (const Record& s : Week("SE")) {
    ASSERT_TRUE(races.count(s.Get("RaceId") + s.Get("DataKind"))) << s.Get("RaceId") << " kind " << s.Get("DataKind");
    if (ThisWeek(s)) {
      ASSERT_TRUE(masters.count(s.Get("PedigreeNo"))) << s.Get("PedigreeNo");
    }
  }
  EXPECT_EQ(deleted.size(), 1u);
  for (const std::string& p : deleted) {
    EXPECT_FALSE(masters.count(p));
  }
  // One horse comes twice.
  EXPECT_EQ(Week("UM").size(), masters.size() + 1 + deleted.size());
  for (const Line& l : day_) {
    if (Type(l) != "SE") continue;
    bool found = false;
    for (const Line& r : day_)
      found = found || (Type(r) == "RA" && r.bytes.compare(11, 16, l.bytes, 11, 16) == 0);
    ASSERT_TRUE(found) << l.file;
  }
}

TEST_F(SampleWeek, EveryJockeyOfTheWeekIsInTheWeekFileOrTheShippedMaster) {
  std::map<std::string, std::string> weekBirth, shippedBirth;
  for (const Record& k : Week("KS")) weekBirth[k.Get("KishuCode")] = k.Get("BirthDate");
  // The shipped jockey master is a file of fixed records; the size must divide evenly or a record
  // is truncated.
  RecordFile shipped(App() / "OPTION1N" / "KS20190101NEW.dat", kJockeyMasterSize, RecordFile::Mode::ReadOnly);
  ASSERT_GT(shipped.Count(), 0);
  ASSERT_EQ(shipped.SizeBytes() % kJockeyMasterSize, 0);
  for (int64_t n = 1; n <= shipped.Count(); ++n) {
    const Record k(JockeyMasterLayout(), *shipped.Read(n));
    ASSERT_EQ(k.Get("RecordType"), "KS");
    ASSERT_EQ(k.Get("Crlf"), "\r\n");
    shippedBirth[k.Get("KishuCode")] = k.Get("BirthDate");
  }
  std::set<std::string> codes;
  for (const Record& s : Week("SE", ThisWeek)) {
    codes.insert(s.Get("KishuCode"));
    // "00000" means no earlier jockey, so it is not counted as a jockey code.
    if (s.Get("KishuCodeBefore") != "00000") codes.insert(s.Get("KishuCodeBefore"));
  }
  int onlyShipped = 0, onlyWeek = 0, twoBirthDates = 0;
  for (const std::string& c : codes) {
    const bool inWeek = weekBirth.count(c) > 0, inShipped = shippedBirth.count(c) > 0;
    ASSERT_TRUE(inWeek || inShipped) << c;
    onlyShipped += inShipped && !inWeek;
    onlyWeek += inWeek && !inShipped;
    twoBirthDates += inWeek && inShipped && weekBirth[c] != shippedBirth[c];
  }
  EXPECT_GT(onlyShipped, 0);
  EXPECT_GT(onlyWeek, 0);
  // Exactly one jockey appears in both sources with different birth dates.
  EXPECT_EQ(twoBirthDates, 1);
  // The shipped master keeps the first nine of the ten digits of a prize total.
  for (const Record& k : Week("KS")) {
    const std::string code = k.Get("KishuCode");
    for (int64_t n = 1; n <= shipped.Count(); ++n) {
      const Record s(JockeyMasterLayout(), *shipped.Read(n));
      if (s.Get("KishuCode") != code) continue;
      // The shipped field keeps the first nine of the week record's ten digits.
      EXPECT_EQ(s.Get("YearStats[0].MainPrizeFlat"), k.Get("YearStats[0].MainPrizeFlat").substr(0, 9));
      // The first week jockey found in the shipped master is enough, and this return ends the
      // test.
      return;
    }
  }
}

TEST_F(SampleWeek, StatisticsFilesAreKeyedOnTheWorldWithRatesAndAmountsInTheirScales) {
  const auto horses = StatsRecords("KYOSOBA.dat", RaceHorseStatsLayout());
  const auto sires = StatsRecords("STALLION.dat", BreedingHorseStatsLayout());
  const auto mares = StatsRecords("MARE.dat", BreedingHorseStatsLayout());
  const auto dams = StatsRecords("HAHAUMA.dat", BreedingHorseStatsLayout());
  const auto jockeys = StatsRecords("KISHUSEISEI.dat", PersonStatsLayout());
  const auto trainers = StatsRecords("CHOKYOSEISEI.dat", PersonStatsLayout());
  const auto foals = StatsRecords("HNSKOPTION1N.dat", DamFoalLayout());
  // Collects the set of one key field over a stats file.
  auto keys = [](const std::vector<Record>& rs, const char* f) {
    std::set<std::string> out;
    for (const Record& r : rs) out.insert(r.Get(f));
    return out;
  };
  const auto horseKeys = keys(horses, "PedigreeNo"), sireKeys = keys(sires, "BreedingNo"),
             mareKeys = keys(mares, "BreedingNo"), damKeys = keys(dams, "BreedingNo"),
             jockeyKeys = keys(jockeys, "PersonCode"), trainerKeys = keys(trainers, "PersonCode");
  std::set<std::string> foalPairs, foalDams;
  for (const Record& f : foals) foalPairs.insert(f.Get("DamBreedingNo") + f.Get("FoalPedigreeNo"));
  int missing = 0;
  for (const Record& u : Week("UM", [](const Record& r) { return r.Get("DataKind") != "9"; })) {
    const std::string p = u.Get("PedigreeNo"), sire = u.Get("Pedigree[0].BreedingNo"), dam = u.Get("Pedigree[1].BreedingNo");
    // Some week horses, but fewer than 100, have no race-horse stats record.
    missing += horseKeys.count(p) == 0;
    EXPECT_TRUE(sireKeys.count(sire)) << sire;
    // A dam must be in both the mare and the hahauma files.
    EXPECT_TRUE(mareKeys.count(dam) && damKeys.count(dam)) << dam;
    // The foal file is keyed by dam and foal together, so each live horse must be listed under its
    // own dam.
    EXPECT_TRUE(foalPairs.count(dam + p)) << dam << " " << p;
  }
  EXPECT_GT(missing, 0);
  EXPECT_LT(missing, 100);
  for (const Record& s : Week("SE", ThisWeek)) {
    EXPECT_TRUE(jockeyKeys.count(s.Get("KishuCode"))) << s.Get("KishuCode");
    EXPECT_TRUE(trainerKeys.count(s.Get("TrainerCode"))) << s.Get("TrainerCode");
  }
  // Amounts per start: horses about 100 to 50000, sires 300 to 40000;
  // some horses without flat starts; one sire whose second amount is 0.
  int noFlat = 0;
  for (const Record& h : horses) {
    const int count = Num(h, "FlatCount");
    if (count == 0) {
      ++noFlat;
      continue;
    }
    // The amount over the flat count is the amount per start; horses with no flat starts are
    // skipped before dividing.
    const double avg = LeadingNumber(h.View("FlatAmount")) / count;
    EXPECT_GE(avg, 100);
    EXPECT_LE(avg, 50000);
  }
  EXPECT_GT(noFlat, 0);
  int zeroSecond = 0;
  for (const Record& s : sires) {
    const double avg = LeadingNumber(s.View("FlatAmount")) / Num(s, "FlatCount");
    EXPECT_GE(avg, 300);
    EXPECT_LE(avg, 40000);
    zeroSecond += Num(s, "FlatAmount2") == 0;
    for (const auto& [name, field] : s.layout().Leaves()) {
      // Only leaves whose name contains Value are range-checked, each between 5000 and 45000.
      if (name.find("Value") == std::string::npos) continue;
      const int v = static_cast<int>(LeadingNumber(s.View(field)));
      EXPECT_GE(v, 5000) << name;
      EXPECT_LE(v, 45000) << name;
    }
  }
  EXPECT_EQ(zeroSecond, 1);
  for (const Record& j : jockeys)
    for (const char* f : {"TurfValue", "DirtValue", "HurdleValue"}) {
      EXPECT_GE(Num(j, f), 5000);
      EXPECT_LE(Num(j, f), 45000);
    }
  // A rate becomes six digits at 100000 to one: 0.215 gives 21500, zero-padded to 021500.
  EXPECT_EQ(sample::RateDigits(0.215), "021500");
  // A dam's foals stand together.
  std::string last;
  for (const Record& f : foals) {
    const std::string d = f.Get("DamBreedingNo");
    if (d != last) {
      // A dam seen again after another dam fails insertion, which shows her foals were split into
      // two groups.
      EXPECT_TRUE(foalDams.insert(d).second) << d << " comes in two groups";
    }
    last = d;
  }
}

// The first three of a race by its final runner records.
struct Result {
  // Holds places 1, 2 and 3. It is sized to three on the first placed horse, so an unfilled place
  // stays 0.
  std::vector<int> top;  // horse numbers of places 1, 2, 3
  std::map<int, int> frame, odds;
  int starters = 0;
};

// Races with a dead heat are left out (see the dead-heat test).
std::map<std::string, Result> Results(const std::vector<Record>& runners) {
  std::set<std::string> deadHeats;
  for (const Record& s : runners)
    if (s.Get("DeadHeatKind") != "0") deadHeats.insert(s.Get("RaceId"));
  std::map<std::string, Result> out;
  for (const Record& s : runners) {
    // Races with a dead heat are skipped, as their places do not map one horse to each slot.
    if (deadHeats.count(s.Get("RaceId"))) continue;
    Result& r = out[s.Get("RaceId")];
    const int u = Num(s, "Umaban");
    r.frame[u] = Num(s, "FrameNo");
    r.odds[u] = Num(s, "TanshoOdds");
    // Frame and odds are kept for every runner; only runners with abnormality 0 count as starters
    // and take places.
    if (s.Get("AbnormalityCode") != "0") continue;
    ++r.starters;
    const int place = Num(s, "FinishOrder");
    if (place >= 1 && place <= 3) {
      if (r.top.size() < 3) r.top.resize(3);
      r.top[static_cast<size_t>(place - 1)] = u;
    }
  }
  return out;
}

// Zero-pads a horse number to two digits, the width of one horse in a combination field.
std::string Two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

TEST_F(SampleWeek, PayoutsFollowTheFinishingOrderAndTheFieldSize) {
  const auto results = Results(Week("SE", [](const Record& r) { return ThisWeek(r) && r.Get("DataKind") == "7"; }));
  const auto payouts = Week("HR");
  // 72 races less the cancelled one leave 71 payouts; dropping the two dead-heat races leaves 69
  // results.
  ASSERT_EQ(payouts.size(), 71u);  // one race was cancelled
  ASSERT_EQ(results.size(), 69u);  // and two have a dead heat
  int smallFields = 0;
  for (const Record& h : payouts) {
    const std::string id = h.Get("RaceId");
    SCOPED_TRACE(id);
    if (!results.count(id)) continue;
    const Result& r = results.at(id);
    ASSERT_EQ(Num(h, "StarterCount"), r.starters);
    const int a = r.top[0], b = r.top[1], c = r.top[2];
    EXPECT_EQ(Num(h, "Tansho[0].Umaban"), a);
    // A win pays ten times the stored odds figure: an odds figure of 35 pays 350.
    EXPECT_EQ(LeadingNumber(h.View("Tansho[0].Haito")), r.odds.at(a) * 10);
    EXPECT_EQ(Trimmed(h, "Tansho[1].Umaban"), "");
    // The number of place slots used depends on the starters; the rest of the five must be blank.
    const int places = sample::PlacesPaid(r.starters);
    for (int k = 0; k < 5; ++k) {
      const std::string slot = "Fukusho[" + std::to_string(k) + "]";
      if (k < places) {
        EXPECT_EQ(Num(h, slot + ".Umaban"), r.top[static_cast<size_t>(k)]);
        EXPECT_GE(LeadingNumber(h.View(slot + ".Haito")), 100);
      } else {
        EXPECT_EQ(Trimmed(h, slot + ".Umaban") + Trimmed(h, slot + ".Haito"), "") << slot;
      }
    }
    // A quinella combination lists the lower number first, while exacta and trifecta keep the
    // finishing order.
    const std::string pair = Two(std::min(a, b)) + Two(std::max(a, b));
    EXPECT_EQ(h.Get("Umaren[0].Kumi"), pair);
    EXPECT_EQ(h.Get("Umatan[0].Kumi"), Two(a) + Two(b));
    std::vector<int> trio = {a, b, c};
    std::sort(trio.begin(), trio.end());
    EXPECT_EQ(h.Get("Sanrenpuku[0].Kumi"), Two(trio[0]) + Two(trio[1]) + Two(trio[2]));
    EXPECT_EQ(h.Get("Sanrentan[0].Kumi"), Two(a) + Two(b) + Two(c));
    // The frame quinella is paid only with 9 or more starters; below that its combination is
    // blank.
    if (r.starters >= 9) {
      const int f = std::min(r.frame.at(a), r.frame.at(b)), g = std::max(r.frame.at(a), r.frame.at(b));
      EXPECT_EQ(h.Get("Wakuren[0].Kumi"), std::to_string(f) + std::to_string(g));
    } else {
      EXPECT_EQ(Trimmed(h, "Wakuren[0].Kumi"), "");
    }
    std::set<std::string> wide;
    for (int k = 0; k < 7; ++k)
      if (!Trimmed(h, "Wide[" + std::to_string(k) + "].Kumi").empty()) wide.insert(h.Get("Wide[" + std::to_string(k) + "].Kumi"));
    std::set<std::string> expected = {pair};
    // With 8 or more starters, wide pays all three pairs of the first three; with fewer, only the
    // first two.
    if (r.starters >= 8) {
      expected.insert(Two(std::min(a, c)) + Two(std::max(a, c)));
      expected.insert(Two(std::min(b, c)) + Two(std::max(b, c)));
    }
    EXPECT_EQ(wide, expected);
    // Slots past the single winner of each pool must stay blank.
    for (const char* empty : {"Umaren[1].Kumi", "Umatan[1].Haito", "Sanrenpuku[2].Ninki", "Sanrentan[5].Kumi"})
      EXPECT_EQ(Trimmed(h, empty), "") << empty;
    smallFields += r.starters < 8;
  }
  // The eight-horse race that lost a horse, and the fields of 7, 6 and 5.
  EXPECT_EQ(smallFields, 4);
}

// A race of the week's final runner records and its payout record.
struct RaceResult {
  std::vector<Record> runners;
  const Record* payout = nullptr;
  // Horse numbers by confirmed place (by horse number within a place).
  std::vector<int> ByFinish() const {
    std::vector<std::pair<int, int>> placed;
    for (const Record& s : runners)
      if (s.Get("AbnormalityCode") == "0") placed.push_back({Num(s, "FinishOrder"), Num(s, "Umaban")});
    std::sort(placed.begin(), placed.end());
    std::vector<int> out;
    for (const auto& p : placed) out.push_back(p.second);
    return out;
  }
  const Record& Runner(int umaban) const {
    for (const Record& s : runners)
      if (Num(s, "Umaban") == umaban) return s;
    // Throws when the number is not in the race, which fails the test with the number in the
    // message.
    throw std::out_of_range("no horse " + std::to_string(umaban));
  }
};

// The used entries of one bet type, as "kumi" texts (horse numbers for win and place).
std::vector<std::string> Entries(const Record& h, const std::string& group, int slots) {
  // Win and place slots hold a horse number; the other pools hold a combination text.
  const std::string member = group == "Tansho" || group == "Fukusho" ? "Umaban" : "Kumi";
  std::vector<std::string> out;
  for (int k = 0; k < slots; ++k) {
    const std::string slot = group + "[" + std::to_string(k) + "]";
    if (Trimmed(h, slot + "." + member).empty()) {
      // An unused slot must also have no payout and no popularity.
      EXPECT_EQ(Trimmed(h, slot + ".Haito") + Trimmed(h, slot + ".Ninki"), "") << slot;
      continue;
    }
    EXPECT_GE(LeadingNumber(h.View(slot + ".Haito")), 100) << slot;
    out.push_back(h.Get(slot + "." + member));
  }
  return out;
}

TEST_F(SampleWeek, DeadHeatsForFirstAndThirdPayEveryCombinationTheyMake) {
  std::map<std::string, RaceResult> races;
  for (Record& s : Week("SE", [](const Record& r) { return ThisWeek(r) && r.Get("DataKind") == "7"; }))
    races[s.Get("RaceId")].runners.push_back(std::move(s));
  const auto payouts = Week("HR");
  // Stores a pointer into payouts, which outlives the loop. at() throws if a payout has no
  // runners.
  for (const Record& h : payouts) races.at(h.Get("RaceId")).payout = &h;
  // Race 5 of Saturday's second racecourse (Chukyo) and race 9 of its third (Hanshin).
  std::map<std::string, int> deadHeats;  // race -> horses in a dead heat
  for (const auto& [id, race] : races)
    for (const Record& s : race.runners)
      if (s.Get("DeadHeatKind") == "1") ++deadHeats[id.substr(4, 6) + id.substr(14, 2)];
  EXPECT_EQ(deadHeats, (std::map<std::string, int>{{"12120705", 2}, {"12120909", 2}}));

  for (const auto& [id, race] : races) {
    const std::string key = id.substr(4, 6) + id.substr(14, 2);
    if (key != "12120705" && key != "12120909") continue;
    SCOPED_TRACE(id);
    ASSERT_NE(race.payout, nullptr);
    const Record& h = *race.payout;
    const std::vector<int> order = race.ByFinish();
    ASSERT_GE(order.size(), 8u);
    const std::string A = Two(order[0]), B = Two(order[1]), C = Two(order[2]), D = Two(order[3]);
    auto sorted = [](std::vector<std::string> v) {
      std::sort(v.begin(), v.end());
      return v;
    };
    auto pair = [](const std::string& x, const std::string& y) { return std::min(x, y) + std::max(x, y); };
    auto trio = [&](std::string x, std::string y, std::string z) {
      std::vector<std::string> v = sorted({x, y, z});
      return v[0] + v[1] + v[2];
    };
    if (key == "12120705") {
      // A and B share first (A the lower number), C is third.
      for (int u : {order[0], order[1]}) {
        EXPECT_EQ(Num(race.Runner(u), "FinishOrder"), 1);
        EXPECT_EQ(race.Runner(u).Get("DeadHeatCount"), "1");
      }
      EXPECT_EQ(Num(race.Runner(order[2]), "FinishOrder"), 3);
      EXPECT_EQ(race.Runner(order[0]).Get("SohaTime"), race.Runner(order[1]).Get("SohaTime"));
      // One crossed the line first (no margin), the other with it (margin "D").
      EXPECT_EQ((std::set<std::string>{race.Runner(order[0]).Get("MarginCode"), race.Runner(order[1]).Get("MarginCode")}),
                (std::set<std::string>{"   ", "D  "}));
      EXPECT_EQ(Entries(h, "Tansho", 3), (std::vector<std::string>{A, B}));
      EXPECT_EQ(Entries(h, "Fukusho", 5), (std::vector<std::string>{A, B, C}));
      EXPECT_EQ(Entries(h, "Umaren", 3), (std::vector<std::string>{A + B}));
      // With two horses sharing first, the exacta and trifecta pay both orders of A and B.
      EXPECT_EQ(Entries(h, "Umatan", 6), (std::vector<std::string>{A + B, B + A}));
      EXPECT_EQ(Entries(h, "Wide", 7), sorted({A + B, pair(A, C), pair(B, C)}));
      EXPECT_EQ(Entries(h, "Sanrenpuku", 3), (std::vector<std::string>{trio(A, B, C)}));
      EXPECT_EQ(Entries(h, "Sanrentan", 6), (std::vector<std::string>{A + B + C, B + A + C}));
    } else {
      // A first, B second, C and D share third (C the lower number).
      for (int u : {order[2], order[3]}) {
        EXPECT_EQ(Num(race.Runner(u), "FinishOrder"), 3);
        EXPECT_EQ(race.Runner(u).Get("DeadHeatCount"), "1");
      }
      EXPECT_EQ(Num(race.Runner(order[4]), "FinishOrder"), 5);
      EXPECT_EQ(Entries(h, "Tansho", 3), (std::vector<std::string>{A}));
      EXPECT_EQ(Entries(h, "Fukusho", 5), (std::vector<std::string>{A, B, C, D}));
      EXPECT_EQ(Entries(h, "Umaren", 3), (std::vector<std::string>{pair(A, B)}));
      EXPECT_EQ(Entries(h, "Umatan", 6), (std::vector<std::string>{A + B}));
      // With C and D sharing third, wide pays every pair of the first two with each third, and A
      // with B.
      EXPECT_EQ(Entries(h, "Wide", 7), sorted({pair(A, B), pair(A, C), pair(A, D), pair(B, C), pair(B, D)}));
      EXPECT_EQ(Entries(h, "Sanrenpuku", 3), sorted({trio(A, B, C), trio(A, B, D)}));
      EXPECT_EQ(Entries(h, "Sanrentan", 6), (std::vector<std::string>{A + B + C, A + B + D}));
    }
    // The race day's real-time payout is the same record.
    int same = 0;
    for (const Line& l : day_)
      if (Type(l) == "HR" && l.bytes.substr(11) == h.bytes().substr(11)) ++same;
    EXPECT_EQ(same, 1);
  }
}

TEST_F(SampleWeek, ADemotionPaysByTheConfirmedOrder) {
  // Race 11 of Sunday's second racecourse: the first past the post is placed second.
  std::vector<Record> moved;
  // Only the demoted winner and the horse moved up have an arrival order that differs from the
  // confirmed order.
  for (Record& s : Week("SE", [](const Record& r) { return r.Get("DataKind") == "7"; }))
    if (s.Get("ArrivalOrder") != s.Get("FinishOrder")) moved.push_back(std::move(s));
  ASSERT_EQ(moved.size(), 2u);
  const std::string id = moved[0].Get("RaceId");
  EXPECT_EQ(id.substr(4, 6) + id.substr(14, 2), "12130711");
  const Record& first = Num(moved[0], "ArrivalOrder") == 1 ? moved[0] : moved[1];
  const Record& second = &first == &moved[0] ? moved[1] : moved[0];
  EXPECT_EQ(Num(first, "ArrivalOrder"), 1);
  EXPECT_EQ(Num(first, "FinishOrder"), 2);
  EXPECT_EQ(Num(second, "ArrivalOrder"), 2);
  EXPECT_EQ(Num(second, "FinishOrder"), 1);
  for (const Record& h : Week("HR", [&](const Record& r) { return r.Get("RaceId") == id; })) {
    EXPECT_EQ(h.Get("Tansho[0].Umaban"), second.Get("Umaban"));
    // The exacta follows the confirmed order, the horse moved up first.
    EXPECT_EQ(h.Get("Umatan[0].Kumi"), second.Get("Umaban") + first.Get("Umaban"));
  }
}

TEST_F(SampleWeek, PayoutsMatchTheFinalOddsOfTheirPools) {
  std::map<std::string, std::pair<Record, Record>> odds;  // race -> O2, O6
  for (const Line& l : monday_) {
    if (l.file.rfind("TOKURACETCOVRCOV/", 0) != 0) continue;
    // A race announced more than once: its last lines are the final odds.
    if (Type(l) == "O2") odds.insert_or_assign(l.bytes.substr(11, 16), std::make_pair(Parse(l), Record(QuinellaOddsLayout())));
    // at() requires each O6 to come after an O2 of its race.
    if (Type(l) == "O6") odds.at(l.bytes.substr(11, 16)).second = Parse(l);
  }
  ASSERT_EQ(odds.size(), 72u);
  for (const Record& h : Week("HR")) {
    const auto& [o2, o6] = odds.at(h.Get("RaceId"));
    auto find = [](const Record& o, const char* group, int count, const std::string& kumi) {
      for (int k = 0; k < count; ++k)
        if (o.Get(std::string(group) + "[" + std::to_string(k) + "].Kumi") == kumi)
          return LeadingNumber(o.View(std::string(group) + "[" + std::to_string(k) + "].Odds"));
      return -1.0;
    };
    // 153 slots hold every pair of 18 horses (18 × 17 / 2), and 4896 every ordered trio (18 × 17 ×
    // 16). A payout is ten times the matching odds figure.
    EXPECT_EQ(LeadingNumber(h.View("Umaren[0].Haito")), 10 * find(o2, "UmarenOdds", 153, h.Get("Umaren[0].Kumi")));
    EXPECT_EQ(LeadingNumber(h.View("Sanrentan[0].Haito")), 10 * find(o6, "SanrentanOdds", 4896, h.Get("Sanrentan[0].Kumi")));
  }
}

TEST_F(SampleWeek, TheCancelledRaceAndTheScratchedHorseShowInTheRealTimeData) {
  std::vector<Record> cancelledRaces, cancelledRunners;
  for (const Line& l : day_) {
    if (Kind(l) != '9') continue;
    (Type(l) == "RA" ? cancelledRaces : cancelledRunners).push_back(Parse(l));
  }
  ASSERT_EQ(cancelledRaces.size(), 1u);
  const std::string race = cancelledRaces[0].Get("RaceId");
  EXPECT_EQ(race.substr(0, 8), SunText());
  int scratched = 0;
  // Kind 9 runner records of races other than the cancelled one are scratched horses, and there
  // must be exactly one.
  for (const Record& s : cancelledRunners) scratched += s.Get("RaceId") != race;
  EXPECT_EQ(scratched, 1);
  // The week data has the cancelled race's entries, then its race record
  // with data kind 9, but no results or payout.
  std::vector<std::string> kinds;
  for (const Record& r : Week("RA"))
    if (r.Get("RaceId") == race) kinds.push_back(r.Get("DataKind"));
  // In file order the cancelled race has its entries, then the kind 9 record, and no kind 7
  // result.
  EXPECT_EQ(kinds, (std::vector<std::string>{"2", "9"}));
  for (const Record& s : Week("SE")) {
    if (s.Get("RaceId") == race) {
      EXPECT_EQ(s.Get("DataKind"), "2");
    }
  }
  for (const Record& h : Week("HR")) {
    EXPECT_NE(h.Get("RaceId"), race);
  }
  // The Friday root has no payouts and no results of the week.
  for (const Line& l : friday_) {
    EXPECT_NE(Type(l), "HR") << l.file;
    if (l.file.rfind("TOKURACETCVNRCVN/", 0) == 0 && (Type(l) == "RA" || Type(l) == "SE")) {
      // Bytes 11 to 18 are the race date, so no result of Saturday or later may be in Friday's
      // week data.
      EXPECT_FALSE(Kind(l) == '7' && l.bytes.substr(11, 8) >= SatText()) << l.file;
    }
  }
}

TEST_F(SampleWeek, SundayMorningHasSaturdaysResultsSundaysCardsAndTheCancellation) {
  std::map<std::string, std::string> sunday, monday;
  for (const Line& l : sunday_) sunday[l.file] += l.bytes;
  for (const Line& l : monday_) monday[l.file] += l.bytes;
  const std::string sat = "0B12/" + SatText(), sun = "0B12/" + DateText(Saturday() + 1);
  // Saturday's real-time file must already be final on Sunday morning.
  EXPECT_EQ(sunday.at(sat), monday.at(sat));
  std::map<std::string, int> kinds;  // type and kind of Sunday's day data
  std::string cancelled;
  for (const Line& l : sunday_) {
    if (l.file != sun) continue;
    ++kinds[Type(l) + Kind(l)];
    if (Type(l) == "RA" && Kind(l) == '9') cancelled = l.bytes.substr(11, 16);
  }
  EXPECT_EQ(kinds.size(), 4u);  // RA2, SE2, RA9, SE9: no results, no payouts
  EXPECT_EQ(kinds["RA9"], 1);
  // Three courses of twelve races are 36 Sunday cards; the cancelled race's card became RA9,
  // leaving 35 RA2.
  EXPECT_EQ(kinds["RA2"], 35);
  EXPECT_EQ(cancelled, "2026121309050407");
  // The cancelled race's real-time odds are asterisks; every other race has digits.
  for (const Line& l : sunday_) {
    if (l.file.rfind("0B30/", 0) != 0 || Type(l) != "O2") continue;
    const Record o = Parse(l);
    const std::string odds = o.Get("UmarenOdds[0].Odds");
    // Only the cancelled race's 0B30 file may hold asterisks.
    EXPECT_EQ(odds == "******", l.file == "0B30/" + cancelled) << l.file << " " << odds;
  }
  // The same week odds data set as Friday, the 0B30 of the final view.
  for (const Line& l : friday_) {
    if (l.file.rfind("TOKURACETCOVRCOV/", 0) == 0) {
      // Every Friday odds record must appear in the Sunday file of the same name, which may have
      // more after it.
      EXPECT_NE(sunday.at(l.file).find(l.bytes), std::string::npos) << l.file;
    }
  }
}

TEST_F(SampleWeek, AFewRacesAreAnnouncedEarlierInAnEarlierFileOfTheOddsSet) {
  std::map<std::string, std::vector<std::string>> announced;  // race -> announcement times of its O2 lines
  for (const Line& l : monday_)
    if (l.file.rfind("TOKURACETCOVRCOV/", 0) == 0 && Type(l) == "O2")
      announced[l.bytes.substr(11, 16)].push_back(l.bytes.substr(27, 8));
  int twice = 0;
  for (const auto& [race, times] : announced) {
    if (times.size() < 2) continue;
    ++twice;
    ASSERT_EQ(times.size(), 2u);
    EXPECT_LT(times[0], times[1]) << race;
  }
  // Exactly three races are announced twice, each with the earlier time first.
  EXPECT_EQ(twice, 3);
}

TEST_F(SampleWeek, MakeDatesRiseWithTheDataKindAndAlongEachHorsesRuns) {
  std::map<std::string, std::map<char, std::string>> made;  // race -> kind -> make date
  // The inner map orders kinds as characters, '1' before '2' before '7' before '9', so make dates
  // must rise in that order.
  for (const Record& r : Week("RA", ThisWeek)) made[r.Get("RaceId")][r.Get("DataKind")[0]] = r.Get("CreatedDate");
  for (const auto& [race, kinds] : made) {
    std::string last;
    for (const auto& [kind, date] : kinds) {
      EXPECT_GT(date, last) << race << " kind " << kind;
      last = date;
    }
    if (kinds.count('7')) {
      EXPECT_EQ(kinds.at('7'), race.substr(0, 8));
    }
    EXPECT_TRUE(race.substr(0, 8) == SatText() || race.substr(0, 8) == SunText());
  }
  // Runner records of one horse in the order of the sorted runner file
  // (date, kind, course, race, horse number) never go back in make date.
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> runs;
  for (const Record& s : Week("SE", [](const Record& r) { return r.Get("DataKind") != "1"; })) {
    // The key follows the sorted runner file's order, date then kind then course, race and horse
    // number, so sorting it gives that file's order.
    const std::string key = s.Get("RaceId.Year") + s.Get("RaceId.MonthDay") + s.Get("DataKind") + s.Get("RaceId.VenueCode") +
                            s.Get("RaceId.RaceNo") + s.Get("Umaban");
    runs[s.Get("PedigreeNo")].push_back({key, s.Get("CreatedDate")});
  }
  for (auto& [horse, list] : runs) {
    std::sort(list.begin(), list.end());
    for (size_t k = 1; k < list.size(); ++k) {
      ASSERT_GE(list[k].second, list[k - 1].second) << horse;
    }
  }
}

TEST_F(SampleWeek, PastRunsAreCompleteRacesAndTheWeeksHorsesHaveUpToAboutTwentyOfThem) {
  std::set<std::string> weekHorses;
  for (const Record& s : Week("SE", [](const Record& r) { return r.Get("DataKind") == "2"; })) weekHorses.insert(s.Get("PedigreeNo"));
  std::map<std::string, int> pastRuns, localRuns, runnersOf;
  std::map<std::string, int> registered;
  for (const Record& r : Week("RA", [](const Record& r) { return !ThisWeek(r); })) {
    // Past races are results only, never entries or deletions.
    EXPECT_EQ(r.Get("DataKind"), "7");
    registered[r.Get("RaceId")] = Num(r, "RegisteredCount");
  }
  for (const Record& s : Week("SE", [](const Record& r) { return !ThisWeek(r); })) {
    ++runnersOf[s.Get("RaceId")];
    ++pastRuns[s.Get("PedigreeNo")];
    // Racecourse codes of 30 and above count as local racing.
    if (s.Get("RaceId.VenueCode") >= "30") ++localRuns[s.Get("PedigreeNo")];
  }
  for (const auto& [race, n] : registered) {
    // A past race must have as many runner records as registered horses.
    EXPECT_EQ(runnersOf[race], n) << race;
  }
  int none = 0, withLocal = 0, most = 0;
  for (const std::string& p : weekHorses) {
    none += pastRuns[p] == 0;
    withLocal += localRuns[p] > 0;
    most = std::max(most, pastRuns[p]);
  }
  EXPECT_GT(none, 0);
  EXPECT_GT(withLocal, 0);
  EXPECT_GE(most, 8);
  EXPECT_LE(most, 22);
}

TEST_F(SampleWeek, TimesLapsCornersAndWeightsAgreeWithTheFinishingOrder) {
  std::map<std::string, Record> races;
  for (const Record& r : Week("RA", [](const Record& r) { return r.Get("DataKind") == "7"; })) races.emplace(r.Get("RaceId"), r);
  std::map<std::string, std::vector<Record>> runners;
  for (const Record& s : Week("SE", [](const Record& r) { return r.Get("DataKind") == "7"; })) runners[s.Get("RaceId")].push_back(s);
  auto tenths = [](const Record& s) {
    const std::string t = s.Get("SohaTime");
    // The first digit is minutes and the rest tenths of a second: "1345" gives 600 + 345 = 945
    // tenths, or 94.5 seconds.
    return (t[0] - '0') * 600 + std::stoi(t.substr(1));
  };
  int turfMiles = 0, dirt1800 = 0, jumps3000 = 0;
  for (auto& [id, list] : runners) {
    SCOPED_TRACE(id);
    const Record& race = races.at(id);
    const std::string track = race.Get("TrackCode");
    const int distance = Num(race, "Distance");
    std::vector<const Record*> order;
    for (const Record& s : list)
      if (s.Get("AbnormalityCode") == "0") order.push_back(&s);
    // Times follow the order past the post; a dead heat shares its place and time.
    std::stable_sort(order.begin(), order.end(), [](const Record* x, const Record* y) {
      const int ax = Num(*x, "ArrivalOrder"), ay = Num(*y, "ArrivalOrder");
      // Ties in arrival order put the horse without margin "D  " first, the one that crossed the
      // line first.
      return ax != ay ? ax < ay : x->Get("MarginCode") != "D  " && y->Get("MarginCode") == "D  ";
    });
    ASSERT_EQ(static_cast<int>(order.size()), Num(race, "StarterCount"));
    const int win = tenths(*order[0]);
    const bool sharedFirst = order[1]->Get("DeadHeatKind") == "1" && Num(*order[1], "ArrivalOrder") == 1;
    for (size_t k = 0; k < order.size(); ++k) {
      const Record& s = *order[k];
      if (k > 0 && Num(s, "ArrivalOrder") == Num(*order[k - 1], "ArrivalOrder")) {
        ASSERT_EQ(s.Get("DeadHeatKind") + s.Get("DeadHeatCount"), "11");
        ASSERT_EQ(order[k - 1]->Get("DeadHeatKind") + order[k - 1]->Get("DeadHeatCount"), "11");
        ASSERT_EQ(tenths(s), tenths(*order[k - 1]));
        ASSERT_EQ(s.Get("MarginCode"), "D  ");
      } else {
        ASSERT_EQ(Num(s, "ArrivalOrder"), static_cast<int>(k) + 1);
      }
      if (k > 0) {
        ASSERT_GE(tenths(s), tenths(*order[k - 1]));
        // TimeDiff is the gap to the winner in tenths, with a plus sign and three digits, for
        // example 950 − 945 gives +005.
        ASSERT_EQ(s.Get("TimeDiff"), "+" + ZeroPadded(tenths(s) - win, 3));
        ASSERT_NE(Trimmed(s, "MarginCode"), "");
      }
      const int l3 = Num(s, "Last3F");
      if (track < "51") {
        EXPECT_GE(l3, 320);
        EXPECT_LE(l3, 410);
      }
      for (int c = 0; c < 4; ++c) {
        EXPECT_LE(Num(s, "CornerOrder[" + std::to_string(c) + "]"), static_cast<int>(order.size()));
      }
    }
    // The winner's TimeDiff is the gap to the second horse, marked "-", or "+" when first is
    // shared and the gap is 0.
    ASSERT_EQ(order[0]->Get("TimeDiff"), (sharedFirst ? "+" : "-") + ZeroPadded(tenths(*order[1]) - win, 3));
    if (track < "51") {
      int sum = 0, last3 = 0;
      // One lap per 200 metres, rounded up: 1600 metres gives 8 laps and 1700 gives 9. The laps
      // add up to the winning time, and the last three to Last3F.
      const int n = (distance + 199) / 200;
      for (int k = 0; k < n; ++k) sum += Num(race, "LapTime[" + std::to_string(k) + "]");
      for (int k = n - 3; k < n; ++k) last3 += Num(race, "LapTime[" + std::to_string(k) + "]");
      EXPECT_EQ(sum, win);
      EXPECT_EQ(last3, Num(race, "Last3F"));
      EXPECT_EQ(Num(race, "LapTime[" + std::to_string(n) + "]"), 0);
    }
    // Track codes below 23 are turf, 23 to 50 dirt, and 51 and above jumps.
    const bool turf = track < "23", dirt = track >= "23" && track < "51";
    if (turf && distance == 1600) {
      ++turfMiles;
      EXPECT_GE(win, 925);
      EXPECT_LE(win, 965);
    }
    if (dirt && distance == 1800) {
      ++dirt1800;
      EXPECT_GE(win, 1100);
      EXPECT_LE(win, 1145);
    }
    if (!turf && !dirt && distance == 3000) {
      ++jumps3000;
      EXPECT_GE(win, 1800);
    }
  }
  EXPECT_GT(turfMiles + dirt1800 + jumps3000, 10);
  // A horse's weight change is its weight against its previous run.
  std::map<std::string, std::vector<const Record*>> byHorse;
  for (auto& [id, list] : runners)
    for (const Record& s : list)
      if (s.Get("AbnormalityCode") == "0") byHorse[s.Get("PedigreeNo")].push_back(&s);
  int checked = 0;
  for (auto& [p, list] : byHorse) {
    // Sorting by race id orders each horse's runs by date.
    std::sort(list.begin(), list.end(), [](const Record* x, const Record* y) { return x->Get("RaceId") < y->Get("RaceId"); });
    for (size_t k = 1; k < list.size(); ++k) {
      const int change = Num(*list[k], "Bataijuu") - Num(*list[k - 1], "Bataijuu");
      // The sign is "+" for a gain, "-" for a loss and a blank for no change; WeightChange holds
      // the size.
      const std::string sign = change > 0 ? "+" : change < 0 ? "-" : " ";
      ASSERT_EQ(list[k]->Get("WeightChangeSign"), sign) << p;
      ASSERT_EQ(Num(*list[k], "WeightChange"), std::abs(change)) << p;
      ++checked;
    }
  }
  EXPECT_GT(checked, 1000);
}

TEST_F(SampleWeek, TheApplicationFolderIsReadyWithCodeTableStatisticsAndAFreshFileDate) {
  // The code table must be copied byte for byte from the source tree's data folder.
  EXPECT_EQ(ReadFileBytes(App() / "JRACODE" / "CodeTable.csv"),
            ReadFileBytes(fs::path(KONSHU_SOURCE_DIR) / "data" / "CodeTable.csv"));
  for (const char* f : {"KYOSOBA.dat", "STALLION.dat", "MARE.dat", "HAHAUMA.dat", "KISHUSEISEI.dat", "CHOKYOSEISEI.dat",
                        "HNSKOPTION1N.dat", "NANDAIFLOPTION1N.dat", "KS20190101NEW.dat", "QA1SibaTotalData201901N2025.dat"})
    EXPECT_TRUE(fs::exists(App() / "OPTION1N" / f)) << f;
  const auto when = fs::last_write_time(App() / "OPTION1N" / "KYOSOBA.dat");
  const auto sys = std::chrono::file_clock::to_sys(when);
  // The file's date, floored to whole days from the epoch, must equal Saturday's day number.
  const auto day = std::chrono::floor<std::chrono::days>(sys).time_since_epoch().count();
  EXPECT_EQ(day, Saturday());
}

TEST(SampleWeekOptions, TheSameSeedGivesTheSameBytesAndAnotherSeedOthers) {
  auto tree = [](const fs::path& root) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
      if (e.is_regular_file()) out[fs::relative(e.path(), root).string()] = ReadFileBytes(e.path()).value_or("");
    return out;
  };
  testing::TempDir a, b, c;
  sample::SampleOptions o;
  o.weeksBack = 3;
  std::string error;
  o.out = a.path();
  ASSERT_TRUE(sample::WriteSampleWeek(o, &error)) << error;
  o.out = b.path();
  ASSERT_TRUE(sample::WriteSampleWeek(o, &error)) << error;
  o.out = c.path();
  o.seed = 99;
  ASSERT_TRUE(sample::WriteSampleWeek(o, &error)) << error;
  const auto ta = tree(a.path());
  EXPECT_GT(ta.size(), 100u);
  EXPECT_TRUE(ta == tree(b.path()));
  // Another seed must change at least Saturday's real-time file.
  EXPECT_NE(ta.at("replay-monday/0B12/" + DateText(sample::DefaultSaturday())),
            tree(c.path()).at("replay-monday/0B12/" + DateText(sample::DefaultSaturday())));
}

TEST(SampleWeekOptions, ScaleAndSaturdayShapeTheWeekAndBadOptionsAreRefused) {
  // Twelve races at each of three racecourses a day per scale step, and no
  // racecourse twice in a day (a race key names the day, racecourse and
  // race number), also at the fourth step past the ten central racecourses.
  for (const int scale : {2, 4}) {
    sample::SampleOptions o;
    o.weeksBack = 1;
    o.scale = scale;
    o.saturday = sample::DefaultSaturday() - 7 * 20;
    const sample::World w = sample::SampleWorld(o);
    // Each scale step adds three courses of twelve races on two days: scale 4 gives 288 races at
    // 12 courses.
    ASSERT_EQ(w.weekRaces.size(), 2u * 12 * 3 * static_cast<size_t>(scale)) << scale;
    std::set<std::string> venues, raceKeys;
    for (const sample::Race& r : w.weekRaces) {
      venues.insert(r.venue);
      raceKeys.insert(std::to_string(r.day) + r.venue + std::to_string(r.raceNo));
      EXPECT_TRUE(r.day == o.saturday || r.day == o.saturday + 1);
    }
    EXPECT_EQ(venues.size(), 3u * static_cast<size_t>(scale)) << scale;
    // Keys of day, course and race number must all differ, so no course runs twice on a day.
    EXPECT_EQ(raceKeys.size(), w.weekRaces.size()) << scale;
  }

  struct Bad {
    int saturday, weeksBack, scale;
    const char* why;
  };
  // Each bad option must be named in the error, and nothing is written, as replay-friday does not
  // exist afterwards.
  const Bad bad[] = {{sample::DefaultSaturday() + 1, 26, 1, "Saturday"}, {0, -1, 1, "weeks-back"}, {0, 26, 5, "scale"}};
  for (const Bad& b : bad) {
    testing::TempDir d;
    sample::SampleOptions x;
    x.out = d.path();
    x.saturday = b.saturday;
    x.weeksBack = b.weeksBack;
    x.scale = b.scale;
    std::string error;
    EXPECT_FALSE(sample::WriteSampleWeek(x, &error));
    EXPECT_NE(error.find(b.why), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(d.path() / "replay-friday"));
  }
}

}  // namespace
}  // namespace konshu
