// Factor items 11 to 20.
#include "calculation/factor_items.h"
#include "common/numtext.h"

namespace konshu {

namespace {

// Items 16 and 17: the sire's or dam's value for the race's going, in
// bands of 4000 after a "1"; "10" without a record or a known going.
std::string GoingValueCode(const StatsIndex* index, std::string_view key, const Record& r) {
  const std::string* stats = FindStats(index, key);
  if (!stats) return "10";
  int64_t t = TrackOf(r);
  std::string_view going;
  Field column;
  const StatsFields& f = StatsFieldsOf();
  if (t >= 0 && t <= 22) {
    going = r.View(ExFields().turfBabaCode);
    column = f.turfBabaValue;
  } else if (t >= 23 && t <= 49) {
    going = r.View(ExFields().dirtBabaCode);
    column = f.dirtBabaValue;
  } else {
    going = r.View(ExFields().turfBabaCode);
    column = f.hurdleBabaValue;
  }
  int index0;
  if (going == "0" || going == "1") {
    index0 = 0;
  } else if (going == "2") {
    index0 = 1;
  } else if (going == "3") {
    index0 = 2;
  } else if (going == "4") {
    index0 = 3;
  } else {
    return "10";
  }
  double x = NumberIn(*stats, column.Element(index0));
  return "1" + WholeText(WholePart(x / 4000.0));
}

}  // namespace

// Item 11: body weight in bands of 8 kg.
std::string CategoriseBataijuu(const FactorItemContext&, const std::vector<Record>& runs, int n) {
  double x = LeadingNumber(RunAt(runs, n).View(ExFields().bataijuu));
  int64_t b = x == 0 ? 44 : WholePart(x / 8.0);
  if (b <= 51) b = 50;
  if (b > 70) b = 70;
  return WholeText(b);
}

// Item 12: age in months on the race day, by sex.
std::string CategoriseBarei(const FactorItemContext&, const std::vector<Record>& runs, int n) {
  const Record& r = RunAt(runs, n);
  auto birth = BirthDateOf(r);
  if (!birth) throw UnreadableField{"BirthDate"};
  auto race = RaceDateOf(r);
  if (!race) throw UnreadableField{"RaceId"};
  int64_t m = WholePart(static_cast<double>(Days(*birth, *race)) / 30.0 + 0.5);
  int64_t t = TrackOf(r);
  int64_t least = t >= 0 && t <= 29 ? 27 : 40;
  if (m < least) m = least;
  if (m > 90) m = 90;
  if (m > 42) m = WholePart(static_cast<double>(m) / 3.0) + 29;
  std::string_view sex = r.View(ExFields().sexCode);
  std::string digit = sex == "1" ? "1" : (sex == "2" ? "2" : "3");
  std::string code = digit + RightChars(WholeText(m + 100), 2);
  if (code >= "327" && code <= "333") code = "334";
  if (code == "240") code = "241";
  if (code == "340") code = "341";
  return code;
}

// Item 13: the sire's second amount as a logarithm band.
std::string CategoriseFatherAmount(const FactorItemContext& ctx, const std::vector<Record>& runs, int n) {
  const Record& r = RunAt(runs, n);
  const std::string* stats = FindStats(ctx.stallions, r.View(ExFields().sireBreedingNo));
  if (!stats) return "00";
  int64_t t = TrackOf(r);
  const StatsFields& f = StatsFieldsOf();
  double x = NumberIn(*stats, t >= 0 && t <= 29 ? f.flatAmount2 : f.hurdleAmount2);
  auto band = Tenlog(x);
  if (!band) return "00";  // x = 0 (an amount is never negative)
  return WholeText(*band);
}

// Item 14: weeks since the previous run, and whether the venue is the same.
std::string CategoriseRaceKankaku(const FactorItemContext&, const std::vector<Record>& runs, int n) {
  const Record& r = RunAt(runs, n);
  auto weeks = [&](int a, int b) {
    auto w = Weeks(RunAt(runs, a), RunAt(runs, b));
    if (!w) throw UnreadableField{"RaceId"};
    return *w;
  };
  int64_t e = 0, d = 0, c = 0;
  std::string v = "2";
  if (n == 2) {
    e = weeks(1, 2);
  } else if (n == 3) {
    e = weeks(2, 3);
    d = weeks(1, 2);
  } else if (n >= 4) {
    int p = PreviousRun(runs, n);
    e = weeks(p, n);
    d = p == n - 2 ? 0 : weeks(n - 2, p);
    c = weeks(n - 3, n - 2);
    if (r.View(ExFields().venueCode) == RunAt(runs, p).View(ExFields().venueCode)) v = "1";
  }
  if (e >= 79) {
    e = 78;
  } else if (e >= 52) {
    e = 52;
  } else if (e >= 27) {
    e = 27;
  }
  if (e >= 1 && e <= 3) {
    auto band = [](int64_t x) -> int64_t { return x >= 52 ? 2 : (x >= 27 ? 1 : 0); };
    int64_t f = band(d);
    int64_t g = band(c);
    // By e (1 to 3) and the band (1 or 2) of the earlier interval.
    static constexpr int64_t kByPrevious[3][2] = {{28, 29}, {30, 31}, {32, 33}};
    static constexpr int64_t kByOneBefore[3][2] = {{34, 35}, {36, 37}, {38, 39}};
    if (f != 0) {
      e = kByPrevious[e - 1][f - 1];
    } else if (g != 0) {
      e = kByOneBefore[e - 1][g - 1];
    }
  }
  std::string code = e == 0 ? v + "1020" : v + RightChars(WholeText(1000 + 10 * e), 4);
  if (code == "21340") code = "21040";
  return code;
}

// Item 15: win odds of the previous run as a logarithm band.
std::string CategoriseZenzenOzz(const FactorItemContext&, const std::vector<Record>& runs, int n) {
  if (n == 1) return "10";
  std::string_view odds = RunAt(runs, PreviousRun(runs, n)).View(ExFields().tanshoOdds);
  if (odds == "0000" || odds == "    ") return "10";
  auto band = Tenlog(LeadingNumber(odds));
  if (!band) throw UnreadableField{"TanshoOdds"};
  return WholeText(*band);
}

// Item 16: the sire's value for the race's going.
std::string CategoriseFatherBaba(const FactorItemContext& ctx, const std::vector<Record>& runs, int n) {
  const Record& r = RunAt(runs, n);
  return GoingValueCode(ctx.stallions, r.View(ExFields().sireBreedingNo), r);
}

// Item 17: the dam's value for the race's going.
std::string CategoriseMareBaba(const FactorItemContext& ctx, const std::vector<Record>& runs, int n) {
  const Record& r = RunAt(runs, n);
  return GoingValueCode(ctx.mares, r.View(ExFields().damBreedingNo), r);
}

// Item 18: the jockey's age band and apprentice code.
std::string CategoriseKishuNenrei(const FactorItemContext&, const std::vector<Record>& runs, int n) {
  const Record& r = RunAt(runs, n);
  std::string a = "25";
  if (r.View(ExFields().kishuBirthYear) != "    ") {
    a = RightChars(WholeText(WholeOf(r, ExFields().raceYear) - WholeOf(r, ExFields().kishuBirthYear) + 100), 2);
  }
  std::string band;
  if (a >= "00" && a <= "20") {
    band = "20";
  } else if (a >= "21" && a <= "25") {
    band = "23";
  } else if (a >= "26" && a <= "30") {
    band = "28";
  } else if (a >= "31" && a <= "35") {
    band = "33";
  } else if (a >= "36" && a <= "40") {
    band = "38";
  } else {
    band = "43";
  }
  int64_t t = TrackOf(r);
  return "0" + band + (t >= 0 && t <= 29 ? r.Get(ExFields().apprenticeCode) : std::string("0"));
}

// Item 19: the trainer's value from the trainer statistics, bands of 4000.
std::string CategoriseTrainerFukusho(const FactorItemContext& ctx, const std::vector<Record>& runs, int n) {
  const Record& r = RunAt(runs, n);
  std::string v = PersonValueBand(ctx.trainers, r.View(ExFields().trainerCode), r, 49);
  auto whole = WholeNumber(v);
  if (!whole || *whole > 110) v = "110";
  return v;
}

// Item 20: the sire's average amount per start as a logarithm band.
std::string CategoriseFatherArning(const FactorItemContext& ctx, const std::vector<Record>& runs, int n) {
  const Record& r = RunAt(runs, n);
  const std::string* stats = FindStats(ctx.stallions, r.View(ExFields().sireBreedingNo));
  if (!stats) return "0";
  int64_t t = TrackOf(r);
  bool flat = t >= 0 && t <= 29;
  const StatsFields::Counts& f = StatsFieldsOf().breedingHorse;
  double c = NumberIn(*stats, flat ? f.flatCount : f.hurdleCount);
  double a = NumberIn(*stats, flat ? f.flatAmount : f.hurdleAmount);
  if (c == 0) return "0";
  double q = a / c;
  if (q == 0) return "0";
  auto band = Tenlog(q);
  if (!band) return "0";  // a negative amount: no average to band
  int64_t b = *band;
  if (b >= 1 && b <= 24) return "25";
  if (b > 46) return "46";
  return WholeText(b);
}

}  // namespace konshu
