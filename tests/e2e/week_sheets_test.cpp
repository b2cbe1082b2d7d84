// The race-card sheets and hit records of the sample week as step ⑥ writes
// them from the command line: on Monday every venue-day has its mmkRCM.txt,
// lupRCM.txt and tekichu.txt; every paid combination of a race is one of the
// race's ranked bets, and the hit lines of lupRCM.txt are exactly the paid
// bets ranked inside the three bet groups, which the command line's week
// summary counts; the dead heats show their extra payout entries. Friday
// writes the prediction variants only.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/codec.h"
#include "common/jvrecords.h"
#include "common/layout.h"
#include "common/numtext.h"
#include "common/recordfile.h"
#include "common/textlines.h"
#include "support/run_program.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// The lines of a CP932 line file, each split into its fields, in UTF-8.
std::vector<std::vector<std::string>> FileLines(const fs::path& file) {
  std::vector<std::vector<std::string>> out;
  for (const std::string& line : SplitLines(ReadFileBytes(file).value_or(""))) out.push_back(SplitLine(Cp932ToUtf8(line)));
  return out;
}

// The blocks of a sheet, one per race: the lines from an "RC" line up to the next.
std::vector<std::vector<std::vector<std::string>>> RaceBlocks(const fs::path& file) {
  std::vector<std::vector<std::vector<std::string>>> blocks;
  for (auto& fields : FileLines(file)) {
    if (fields.at(0) == "RC") blocks.emplace_back();
    if (!blocks.empty()) blocks.back().push_back(std::move(fields));
  }
  return blocks;
}

const std::vector<std::string>* LineOf(const std::vector<std::vector<std::string>>& block, const std::string& code,
                                       const std::string& kind) {
  for (const auto& fields : block)
    if (fields.size() > 1 && fields[0] == code && fields[1] == kind) return &fields;
  return nullptr;
}

// The labels of a sorted bet list in rank order (entry 0 is rank 1).
std::vector<std::string> SortedLabels(const fs::path& file) {
  std::vector<std::string> labels;
  for (const auto& fields : FileLines(file)) labels.push_back(fields.at(2));
  return labels;
}

// Horse numbers "0307" as the sheets show them: " 3-7" style, each number in two characters.
std::string Horses(const std::string& kumi, const std::string& joint) {
  std::string out;
  for (size_t at = 0; at + 2 <= kumi.size(); at += 2) {
    if (at > 0) out += joint;
    const std::string n = std::to_string(std::stoi(kumi.substr(at, 2)));
    out += (n.size() < 2 ? " " : "") + n;
  }
  return out;
}

const std::string kArrow = "→";

// A bet's group by its rank: word and number within the group; empty outside.
std::pair<std::string, int> Group(int rank, int size) {
  if (rank <= size) return {"本線", rank};
  if (rank <= 2 * size) return {"準本線", rank - size};
  if (rank <= 3 * size) return {"伏兵", rank - 2 * size};
  return {"", 0};
}

struct Slot {
  std::string kumi, payout;
};

// The used entries of one bet type of a payout record.
std::vector<Slot> Used(const Record& h, const std::string& group, int slots) {
  std::vector<Slot> out;
  for (int k = 0; k < slots; ++k) {
    const std::string at = group + "[" + std::to_string(k) + "]";
    if (Trim(h.View(at + ".Kumi")).empty()) continue;
    out.push_back({h.Get(at + ".Kumi"), std::to_string(static_cast<int64_t>(LeadingNumber(h.View(at + ".Haito"))))});
  }
  return out;
}

std::string Sorted(std::string trio) {
  std::string a = trio.substr(0, 2), b = trio.substr(2, 2), c = trio.substr(4, 2);
  std::vector<std::string> v = {a, b, c};
  std::sort(v.begin(), v.end());
  return v[0] + v[1] + v[2];
}

// The six orders of a trifecta bet "ABC": ABC, ACB, BAC, BCA, CAB, CBA.
std::vector<std::string> Orders(const std::string& label) {
  const std::string a = label.substr(0, 2), b = label.substr(2, 2), c = label.substr(4, 2);
  return {a + b + c, a + c + b, b + a + c, b + c + a, c + a + b, c + b + a};
}

class WeekSheets : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    work_ = new TempDir();
    const fs::path dir = work_->path();
    const auto sample = testing::RunBuiltProgram("konshu-sample", "--out " + testing::ShellQuoted(dir.string()), dir);
    sampleExit_ = sample.exitCode;
    if (sampleExit_ != 0) return;
    fs::copy(dir / "app", dir / "app-monday", fs::copy_options::recursive);
    for (const char* day : {"friday", "monday"}) {
      const bool monday = std::string(day) == "monday";
      const fs::path app = dir / (monday ? "app-monday" : "app");
      const auto run = testing::RunBuiltProgram(
          "konshu",
          "run --folder " + testing::ShellQuoted(app.string()) + " --source " +
              testing::ShellQuoted((dir / ("replay-" + std::string(day))).string()) + " --steps 1,2,4,5,6",
          dir);
      (monday ? mondayExit_ : fridayExit_) = run.exitCode;
      if (monday) mondayOut_ = run.out;
    }
  }
  static void TearDownTestSuite() {
    delete work_;
    work_ = nullptr;
  }
  void SetUp() override {
    ASSERT_EQ(sampleExit_, 0) << "konshu-sample failed";
    ASSERT_EQ(fridayExit_, 0);
    ASSERT_EQ(mondayExit_, 0);
  }

  static fs::path Friday() { return work_->path() / "app"; }
  static fs::path Monday() { return work_->path() / "app-monday"; }

  // The files of a folder whose names end in `suffix`, by day key.
  static std::set<std::string> DayFiles(const fs::path& folder, const std::string& suffix) {
    std::set<std::string> keys;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
      const std::string name = e.path().filename().string();
      if (name.size() == 14 + suffix.size() && name.ends_with(suffix)) keys.insert(name.substr(0, 14));
    }
    return keys;
  }

  // Monday's payout records by venue-day key, in the order of the race list.
  static std::map<std::string, std::vector<Record>> PayoutsByDay() {
    std::map<std::string, std::vector<Record>> days;
    const std::string bytes = ReadFileBytes(Monday() / "HRTHISWEEKN.dat").value_or("");
    const size_t len = static_cast<size_t>(PayoutLayout().size());
    for (size_t at = 0; at + len <= bytes.size(); at += len) {
      Record h(PayoutLayout(), bytes.substr(at, len));
      days[JvRaceIdOf(h).substr(0, 14)].push_back(std::move(h));
    }
    return days;
  }

  static TempDir* work_;
  static int sampleExit_, fridayExit_, mondayExit_;
  static std::vector<std::string> mondayOut_;
};

TempDir* WeekSheets::work_ = nullptr;
int WeekSheets::sampleExit_ = -1;
int WeekSheets::fridayExit_ = -1;
int WeekSheets::mondayExit_ = -1;
std::vector<std::string> WeekSheets::mondayOut_;

TEST_F(WeekSheets, FridayWritesThePredictionSheetsOnly) {
  EXPECT_EQ(DayFiles(Friday() / "SHUTSUBAHYO", "mmk.txt").size(), 6u);
  EXPECT_EQ(DayFiles(Friday() / "TEKICHU", "lup.txt").size(), 6u);
  EXPECT_TRUE(DayFiles(Friday() / "SHUTSUBAHYO", "mmkRCM.txt").empty());
  EXPECT_TRUE(DayFiles(Friday() / "TEKICHU", "lupRCM.txt").empty());
  EXPECT_TRUE(DayFiles(Friday() / "TEKICHU", "tekichu.txt").empty());
}

TEST_F(WeekSheets, MondayGivesEveryVenueDayItsResultSheetsWithABlockPerPaidRace) {
  const auto days = PayoutsByDay();
  ASSERT_EQ(days.size(), 6u);
  std::set<std::string> keys;
  for (const auto& [day, payouts] : days) {
    SCOPED_TRACE(day);
    keys.insert(day);
    std::vector<std::string> raceNumbers;
    for (const Record& h : payouts) raceNumbers.push_back(h.Get("RaceId.RaceNo"));
    for (const fs::path& sheet : {Monday() / "SHUTSUBAHYO" / (day + "mmkRCM.txt"), Monday() / "TEKICHU" / (day + "lupRCM.txt")}) {
      std::vector<std::string> numbers;
      for (const auto& block : RaceBlocks(sheet)) numbers.push_back(block.at(0).at(3));
      EXPECT_EQ(numbers, raceNumbers) << sheet.filename();
    }
    EXPECT_EQ(SplitLines(ReadFileBytes(Monday() / "TEKICHU" / (day + "tekichu.txt")).value_or("")).size(),
              2 + 4 * payouts.size());
  }
  EXPECT_EQ(DayFiles(Monday() / "SHUTSUBAHYO", "mmkRCM.txt"), keys);
  EXPECT_EQ(DayFiles(Monday() / "TEKICHU", "lupRCM.txt"), keys);
  EXPECT_EQ(DayFiles(Monday() / "TEKICHU", "tekichu.txt"), keys);
}

TEST_F(WeekSheets, EveryPaidCombinationIsOneRankedBetAndTheGroupHitsAreTheHitLines) {
  int races = 0;
  // The week's group hits per bet type as the command line sums them up.
  std::map<std::string, std::map<std::string, int>> weekHits;
  for (const auto& [day, payouts] : PayoutsByDay()) {
    const auto blocks = RaceBlocks(Monday() / "TEKICHU" / (day + "lupRCM.txt"));
    ASSERT_EQ(blocks.size(), payouts.size()) << day;
    for (size_t i = 0; i < payouts.size(); ++i) {
      const Record& h = payouts[i];
      const std::string key = RaceKeyOf(h);
      SCOPED_TRACE(key);
      ++races;
      const fs::path kaime = Monday() / "KAIME";
      const std::vector<std::string> pairs = SortedLabels(kaime / (key + "UMARENSORT.dat"));
      const std::vector<std::string> exactas = SortedLabels(kaime / (key + "UMATANSORT.dat"));
      const std::vector<std::string> trios = SortedLabels(kaime / (key + "SANRENSORT.dat"));
      const std::vector<std::string> trifectas = SortedLabels(kaime / (key + "SANRENTANSORT.dat"));
      ASSERT_FALSE(pairs.empty());
      ASSERT_FALSE(trios.empty());

      // Each paid combination is exactly one bet of its list.
      auto matches = [](const std::vector<std::string>& labels, auto same) {
        return std::count_if(labels.begin(), labels.end(), same);
      };
      for (const char* type : {"Umaren", "Wide"})
        for (const Slot& s : Used(h, type, std::string(type) == "Wide" ? 7 : 3))
          EXPECT_EQ(matches(pairs, [&](const std::string& l) { return l == s.kumi; }), 1) << type << " " << s.kumi;
      for (const Slot& s : Used(h, "Umatan", 6))
        EXPECT_EQ(matches(exactas, [&](const std::string& l) { return l == s.kumi || l == s.kumi.substr(2) + s.kumi.substr(0, 2); }), 1)
            << s.kumi;
      for (const Slot& s : Used(h, "Sanrenpuku", 3))
        EXPECT_EQ(matches(trios, [&](const std::string& l) { return l == s.kumi; }), 1) << s.kumi;
      for (const Slot& s : Used(h, "Sanrentan", 6))
        EXPECT_EQ(matches(trifectas, [&](const std::string& l) { return Sorted(l) == Sorted(s.kumi); }), 1) << s.kumi;

      // The hit lines expected from the ranks: code, label, combination, payout,
      // by bet type, rank and payout entry.
      std::vector<std::vector<std::string>> expected;
      auto add = [&](const std::string& code, const std::string& label, const std::string& text, const Slot& s) {
        expected.push_back({code, label, text, s.payout});
      };
      auto counted = [&](const std::string& type, const std::string& word) { ++weekHits[type][word]; };
      for (size_t n = 1; n <= pairs.size(); ++n) {
        const auto [word, k] = Group(static_cast<int>(n), 6);
        for (const Slot& s : Used(h, "Umaren", 3))
          if (pairs[n - 1] == s.kumi && !word.empty()) {
            add("1", word + std::to_string(k) + "点目 的中", Horses(s.kumi, "-"), s);
            counted("馬連", word);
          }
      }
      int wideCount = 1;
      for (size_t n = 1; n <= pairs.size(); ++n) {
        const auto [word, k] = Group(static_cast<int>(n), 6);
        for (const Slot& s : Used(h, "Wide", 7)) {
          if (pairs[n - 1] != s.kumi) continue;
          ++wideCount;
          // The wide code runs 2, 3, 4 and stays at 4; the first three wide hits count.
          if (word.empty()) continue;
          add(std::to_string(std::min(wideCount, 4)), word + std::to_string(k) + "点目 的中", Horses(s.kumi, "-"), s);
          if (wideCount <= 4) counted("ワイド", word);
        }
      }
      for (size_t n = 1; n <= exactas.size(); ++n) {
        const auto [word, k] = Group(static_cast<int>(n), 6);
        for (const Slot& s : Used(h, "Umatan", 6)) {
          if (word.empty()) continue;
          const std::string label = word + std::to_string(k);
          if (exactas[n - 1] == s.kumi) {
            add("5", label + "正順 的中", Horses(s.kumi, kArrow), s);
            counted("馬単表", word);
          }
          if (exactas[n - 1] == s.kumi.substr(2) + s.kumi.substr(0, 2)) {
            add("5", label + "逆順 的中", Horses(s.kumi, kArrow), s);
            counted("馬単裏", word);
          }
        }
      }
      for (size_t n = 1; n <= trios.size(); ++n) {
        const auto [word, k] = Group(static_cast<int>(n), 7);
        for (const Slot& s : Used(h, "Sanrenpuku", 3))
          if (trios[n - 1] == s.kumi && !word.empty()) {
            add("6", word + std::to_string(k) + "点目 的中", Horses(s.kumi, "-"), s);
            counted("3連複", word);
          }
      }
      for (size_t n = 1; n <= trifectas.size(); ++n) {
        const auto [word, k] = Group(static_cast<int>(n), 7);
        if (word.empty()) continue;
        const std::vector<std::string> orders = Orders(trifectas[n - 1]);
        for (const Slot& s : Used(h, "Sanrentan", 6))
          for (int o = 1; o <= 6; ++o) {
            if (orders[static_cast<size_t>(o - 1)] != s.kumi) continue;
            const std::string order = "第" + std::to_string(o) + "順";
            add("7", word + std::to_string(k) + order + (word == "本線" && o >= 3 ? "的中 " : " 的中"), Horses(s.kumi, kArrow), s);
            counted("3連単", word);
          }
      }

      std::vector<std::vector<std::string>> written;
      int lastHitNo = 0;
      for (const auto& fields : blocks[i]) {
        if (fields.at(0) != "AT") continue;
        ASSERT_EQ(fields.size(), 6u);
        const int hitNo = std::stoi(fields[1]);
        EXPECT_GT(hitNo, lastHitNo);
        lastHitNo = hitNo;
        written.push_back({fields[2], fields[3], fields[4], fields[5]});
      }
      EXPECT_EQ(written, expected);
    }
  }
  EXPECT_EQ(races, 71);
  for (const char* type : {"馬連", "ワイド", "馬単表", "馬単裏", "3連複", "3連単"}) {
    std::map<std::string, int>& hits = weekHits[type];
    const std::string line = std::string("summary: hits ") + type + ": 本線 " + std::to_string(hits["本線"]) + ", 準本線 " +
                             std::to_string(hits["準本線"]) + ", 伏兵 " + std::to_string(hits["伏兵"]);
    EXPECT_NE(std::find(mondayOut_.begin(), mondayOut_.end(), line), mondayOut_.end()) << line;
  }
}

// How many entries of a line, from field `first` on, have a combination.
int Filled(const std::vector<std::string>* fields, size_t first, int entries) {
  if (!fields) return -1;
  int n = 0;
  for (int e = 0; e < entries; ++e) {
    const size_t at = first + 2 * static_cast<size_t>(e);
    if (at < fields->size() && !(*fields)[at].empty()) ++n;
  }
  return n;
}

TEST_F(WeekSheets, TheDeadHeatsShowTheirExtraEntriesInBothSheets) {
  int firsts = 0, thirds = 0;
  for (const auto& [day, payouts] : PayoutsByDay()) {
    const auto hit = RaceBlocks(Monday() / "TEKICHU" / (day + "lupRCM.txt"));
    const auto card = RaceBlocks(Monday() / "SHUTSUBAHYO" / (day + "mmkRCM.txt"));
    ASSERT_EQ(hit.size(), payouts.size());
    ASSERT_EQ(card.size(), payouts.size());
    for (size_t i = 0; i < payouts.size(); ++i) {
      const Record& h = payouts[i];
      SCOPED_TRACE(RaceKeyOf(h));
      const bool sharedFirst = !Trim(h.View("Tansho[1].Umaban")).empty();
      const bool sharedThird = !Trim(h.View("Wide[3].Kumi")).empty();
      if (!sharedFirst && !sharedThird) continue;
      const auto* kk = LineOf(card[i], "KK", "1");
      const auto* ks = LineOf(card[i], "KS", "1");
      if (sharedFirst) {
        ++firsts;
        // Two winners, both exacta orders, two trifectas.
        EXPECT_EQ(Filled(LineOf(hit[i], "KK", "1"), 2, 2), 2);
        EXPECT_EQ(Filled(LineOf(hit[i], "KS", "1"), 2, 6), 2);
        EXPECT_EQ(Filled(LineOf(hit[i], "KS", "3"), 2, 6), 2);
        EXPECT_EQ(Filled(kk, 2, 2), 2);
        EXPECT_EQ(Filled(ks, 2, 6), 2);
      }
      if (sharedThird) {
        ++thirds;
        // Four places, five wide pairs, two trios, two trifectas.
        EXPECT_EQ(Filled(LineOf(hit[i], "KK", "2"), 2, 4), 4);
        EXPECT_EQ(Filled(LineOf(hit[i], "KK", "5"), 2, 5), 5);
        EXPECT_EQ(Filled(LineOf(hit[i], "KS", "2"), 2, 3), 2);
        EXPECT_EQ(Filled(LineOf(hit[i], "KS", "3"), 2, 6), 2);
        EXPECT_EQ(Filled(kk, 6, 4), 4);
        EXPECT_EQ(Filled(kk, 22, 5), 5);
        EXPECT_EQ(Filled(ks, 14, 3), 2);
      }
    }
  }
  EXPECT_EQ(firsts, 1);
  EXPECT_EQ(thirds, 1);
}

}  // namespace
}  // namespace konshu
