/*
 * Builds the statistics files of the sample application folder from a World: race-horse earnings,
 * breeding-horse figures and rates, jockey and trainer place rates, dam-foal lists and the shipped
 * jockey master. Each record starts as a layout-sized run of '0' with CR LF at its end, and only
 * named fields are then set, through SetNum or RateDigits, which pad or cap values to the field
 * width. One Rng seeded from the world's seed supplies every random figure in turn, so moving a
 * block or adding a draw changes the contents of every file written after it. A failed write does
 * not stop the others; the result is true only when all of them succeeded.
 */
#include "sample/statsfiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "common/layout.h"
#include "common/recordfile.h"
#include "common/stats.h"
#include "sample/calendar.h"
#include "sample/jvwriter.h"
#include "sample/rng.h"

namespace konshu::sample {
namespace {

// Negative values become 0, and a value too long for the field fills it with 9s: Digits(42, 4)
// gives "0042", Digits(123456, 4) gives "9999".
std::string Digits(int64_t v, int width) {
  if (v < 0) v = 0;
  std::string s = std::to_string(v);
  if (static_cast<int>(s.size()) > width) return std::string(static_cast<size_t>(width), '9');
  return std::string(static_cast<size_t>(width) - s.size(), '0') + s;
}

// A statistics record: digits '0' everywhere (the fields no step reads are
// six- and nine-digit numbers), then the named fields, CR LF last.
Record NewStats(const Layout& layout) {
  Record r(layout, std::string(static_cast<size_t>(layout.size()), '0'));
  r.Set("Crlf", "\r\n");
  return r;
}

// The width is looked up from the record's own layout, so the same value pads differently in
// different fields.
void SetNum(Record& r, std::string_view name, int64_t v) { r.Set(name, Digits(v, r.layout()[name].width)); }

bool WriteAll(const std::filesystem::path& file, const std::vector<std::string>& records) {
  std::string all;
  for (const std::string& r : records) all += r;
  return static_cast<bool>(WriteFileBytes(file, all));
}

// A place rate drawn around `centre`, kept in 5 % .. 45 %.
double Rate(Rng& r, double centre) { return std::clamp(centre + r.Normal() * 0.06, 0.05, 0.45); }

// Rate from counts, pulled towards 20 % when the counts are small.
double CountRate(int places, int runs) { return std::clamp((places + 2.0) / (runs + 10.0), 0.05, 0.45); }

}  // namespace

// The rate is stored in thousandths of a percent, in six digits: 0.2 becomes 20.0 %, then 20000,
// then "020000". Fractions outside 0 to 1 are clamped, so 1.0 gives "100000".
std::string RateDigits(double fraction) {
  const double percent = std::clamp(fraction, 0.0, 1.0) * 100.0;
  return Digits(static_cast<int64_t>(std::lround(percent * 1000.0)), 6);
}

bool WriteStatisticsFiles(const World& w, const std::filesystem::path& dir) {
  Rng rng(w.options.seed * 7919 + 17);
  bool ok = true;

  // KYOSOBA.dat: the horses of the week (a few left out) and some others.
  {
    std::vector<std::pair<std::string, std::string>> rows;
    for (size_t i = 0; i < w.horses.size(); ++i) {
      const Horse& h = w.horses[i];
      if (h.local) continue;
      // Local horses never appear. Horses of the week are left out with chance 5 %, and other
      // horses are kept with chance 20 %.
      if (h.ofTheWeek ? rng.Chance(0.05) : !rng.Chance(0.2)) continue;
      Record r = NewStats(RaceHorseStatsLayout());
      r.Set("PedigreeNo", h.pedigreeNo);
      // Only this record's jump starts are taken out of h.starts; priorStarts and priorJumpStarts
      // are already split.
      const int flatStarts = h.priorStarts + (h.starts - h.jumpStarts);
      const int jumpStarts = h.priorJumpStarts + h.jumpStarts;
      SetNum(r, "FlatCount", flatStarts);
      SetNum(r, "HurdleCount", jumpStarts);
      // Amounts in 100 yen, with the appearance money every start earns:
      // per start between about 100 and 50000.
      auto amount = [&](int64_t won, int starts) -> int64_t {
        if (starts == 0) return 0;
        // No draw is made when starts is 0. Otherwise each start adds 100 to 400 to the prize
        // before the clamp. For example, 3 starts with nothing won gives 300 to 1200, inside the
        // 300 to 150000 bounds.
        const int64_t total = won + static_cast<int64_t>(starts) * rng.Int(100, 400);
        return std::clamp<int64_t>(total, starts * 100LL, starts * 50000LL);
      };
      SetNum(r, "FlatAmount", amount(h.priorPrize + h.prize, flatStarts));
      SetNum(r, "HurdleAmount", amount(h.priorJumpPrize + h.jumpPrize, jumpStarts));
      rows.push_back({h.pedigreeNo, r.bytes()});
    }
    // Pairs compare first by pedigree number, so the file is in pedigree-number order whatever the
    // order of w.horses.
    std::sort(rows.begin(), rows.end());
    std::vector<std::string> records;
    for (auto& row : rows) records.push_back(std::move(row.second));
    ok = WriteAll(dir / "KYOSOBA.dat", records) && ok;
  }

  // STALLION.dat: every stallion of the world; MARE.dat and HAHAUMA.dat: the dams.
  auto breedingRecord = [&](const BreedingHorse& b, bool sire, bool zeroSecond) {
    Record r = NewStats(BreedingHorseStatsLayout());
    r.Set("BreedingNo", b.no);
    // Sires draw much larger start counts than dams. The draws are made in a fixed order, so a
    // dam's values depend on every record drawn before it.
    const int flatCount = sire ? rng.Int(300, 9000) : rng.Int(3, 60);
    const int jumpCount = sire ? rng.Int(20, 600) : rng.Int(0, 8);
    const int avgFlat = sire ? rng.Int(300, 40000) : rng.Int(200, 30000);
    const int avgJump = rng.Int(300, 20000);
    SetNum(r, "FlatCount", flatCount);
    SetNum(r, "HurdleCount", jumpCount);
    SetNum(r, "FlatAmount", static_cast<int64_t>(flatCount) * avgFlat);
    SetNum(r, "HurdleAmount", static_cast<int64_t>(jumpCount) * avgJump);
    SetNum(r, "FlatAmount2", zeroSecond ? 0 : static_cast<int64_t>(avgFlat) * rng.Int(10, 900));
    SetNum(r, "HurdleAmount2", zeroSecond ? 0 : static_cast<int64_t>(avgJump) * rng.Int(1, 90));
    // turfBias moves the turf and dirt centres in opposite directions, 0.08 per unit around 0.22.
    // The four turf condition rates then fall 1.5 points per step, and the dirt rates rise 1 point
    // per step.
    const double turf = 0.22 + 0.08 * b.turfBias, dirt = 0.22 - 0.08 * b.turfBias;
    r.Set("HurdleValue", RateDigits(Rate(rng, 0.2)));
    for (int i = 0; i < 4; ++i) {
      r.Set(BreedingHorseStatsLayout().At("TurfBabaValue", i), RateDigits(Rate(rng, turf - 0.015 * i)));
      r.Set(BreedingHorseStatsLayout().At("DirtBabaValue", i), RateDigits(Rate(rng, dirt + 0.01 * i)));
      r.Set(BreedingHorseStatsLayout().At("HurdleBabaValue", i), RateDigits(Rate(rng, 0.2)));
    }
    for (int i = 0; i < 3; ++i) {
      r.Set(BreedingHorseStatsLayout().At("TurfDistanceValue", i), RateDigits(Rate(rng, turf)));
      r.Set(BreedingHorseStatsLayout().At("DirtDistanceValue", i), RateDigits(Rate(rng, dirt)));
    }
    return r.bytes();
  };
  {
    std::vector<std::string> records;
    for (size_t k = 0; k < w.sires.size(); ++k)
      records.push_back(breedingRecord(w.breeding[static_cast<size_t>(w.sires[k])], true, k == 0));
    ok = WriteAll(dir / "STALLION.dat", records) && ok;
  }
  {
    std::vector<std::string> mare, hahauma;
    for (int d : w.dams) {
      const BreedingHorse& b = w.breeding[static_cast<size_t>(d)];
      // The two records for a dam are drawn separately, so MARE.dat and HAHAUMA.dat share breeding
      // numbers but not their drawn figures.
      mare.push_back(breedingRecord(b, false, false));
      hahauma.push_back(breedingRecord(b, false, false));
    }
    ok = WriteAll(dir / "MARE.dat", mare) && ok;
    ok = WriteAll(dir / "HAHAUMA.dat", hahauma) && ok;
  }

  // KISHUSEISEI.dat and CHOKYOSEISEI.dat: place rates by surface.
  auto personRecord = [&](const std::string& code, const std::array<int, 3>& runs, const std::array<int, 3>& places) {
    Record r = NewStats(PersonStatsLayout());
    r.Set("PersonCode", code);
    // Small counts pull towards 20 %. For example, 3 places in 10 runs gives 5/20 = 0.25, written
    // "025000", and 0 runs gives 0.2.
    r.Set("TurfValue", RateDigits(CountRate(places[0], runs[0])));
    r.Set("DirtValue", RateDigits(CountRate(places[1], runs[1])));
    r.Set("HurdleValue", RateDigits(CountRate(places[2], runs[2])));
    return r.bytes();
  };
  {
    std::vector<std::string> records;
    for (const Jockey& j : w.jockeys) records.push_back(personRecord(j.code, j.ridesBy, j.placesBy));
    ok = WriteAll(dir / "KISHUSEISEI.dat", records) && ok;
  }
  {
    std::vector<std::string> records;
    for (const Trainer& t : w.trainers) records.push_back(personRecord(t.code, t.runnersBy, t.placesBy));
    ok = WriteAll(dir / "CHOKYOSEISEI.dat", records) && ok;
  }

  // HNSKOPTION1N.dat: each dam's foals together, in foal order (by birth
  // year); foals outside the racehorse population get numbers of their own.
  {
    std::vector<std::string> records, nandai;
    std::vector<int> dams(w.dams);
    // The dams are sorted by breeding number so that each dam's foal rows come together in that
    // order.
    std::sort(dams.begin(), dams.end(), [&](int a, int b) {
      return w.breeding[static_cast<size_t>(a)].no < w.breeding[static_cast<size_t>(b)].no;
    });
    int otherSeq = 0;
    for (int d : dams) {
      const BreedingHorse& b = w.breeding[static_cast<size_t>(d)];
      std::vector<std::pair<int, std::string>> foals;
      for (int f : b.foals) foals.push_back({w.horses[static_cast<size_t>(f)].birthYear, w.horses[static_cast<size_t>(f)].pedigreeNo});
      const int firstYear = b.birthYear + 4;
      const int lastYear = CivilFromDays(w.saturday).year - 1;
      for (int k = 0; k < b.otherFoals; ++k) {
        // If lastYear is before firstYear, the draw range becomes 0 and std::min gives lastYear.
        const int year = std::min(lastYear, firstYear + rng.Int(0, std::max(0, lastYear - firstYear)));
        char buf[24];
        // The counter runs across all dams, so the numbers differ between dams until the count
        // passes 10000 and wraps.
        std::snprintf(buf, sizeof buf, "%04d19%04d", year, ++otherSeq % 10000);
        foals.push_back({year, buf});
      }
      // Foals sort by birth year first, then by pedigree number.
      std::sort(foals.begin(), foals.end());
      for (const auto& f : foals) {
        Record r = NewStats(DamFoalLayout());
        r.Set("DamBreedingNo", b.no);
        r.Set("FoalPedigreeNo", f.second);
        records.push_back(r.bytes());
        // A dam's rows all go to NANDAIFLOPTION1N.dat, invented foals included, when her first
        // listed racehorse foal runs this week.
        if (!b.foals.empty() && w.horses[static_cast<size_t>(b.foals.front())].ofTheWeek) nandai.push_back(r.bytes());
      }
    }
    ok = WriteAll(dir / "HNSKOPTION1N.dat", records) && ok;
    ok = WriteAll(dir / "NANDAIFLOPTION1N.dat", nandai) && ok;
  }

  // KS20190101NEW.dat: the shipped jockey master, stored form.
  {
    const JvWriter writer(w);
    // Every shipped master record carries the same fixed made date, and the jockey's shipped birth
    // day is used instead of birthDay.
    const int made = DaysFromCivil({2019, 1, 1});
    std::vector<std::string> records;
    for (const Jockey& j : w.jockeys)
      if (j.inShippedMaster) records.push_back(writer.JockeyMaster(j, true, j.shippedBirthDay, made));
    ok = WriteAll(dir / "KS20190101NEW.dat", records) && ok;
  }
  return ok;
}

}  // namespace konshu::sample
