// Factor items 21 to 30.
#include "calculation/factor_items.h"
#include "common/numtext.h"

namespace konshu {

namespace {

// Item 26: the band of a time behind the winner (sign and three digits of
// tenths), before the margin rule of a close second.
std::string TimeDiffBand(const std::string& t) {
  // Codes are compared as text, which orders them like numbers because each one has a sign and
  // three digits; these unset values, and anything no branch below takes, fall into band 99.
  if (t == "0000" || t == "    " || t == "+999" || t == "-999" || t == "9999") return "99";
  if (t == "-000") return "01";
  if (t == "-001") return "02";
  if (t == "-002") return "03";
  if (t == "-003" || t == "-004") return "04";
  if (t >= "-005" && t <= "-009") return "05";
  if (t >= "-010" && t <= "-998") return "06";
  if (t == "+000") return "07";
  // Behind by 1 to 50 tenths: the band is tenths + 7, kept to two digits by the +100, so "+001"
  // gives 108 and "08", "+050" gives 157 and "57"; "+051" and beyond reach the final 99.
  if (t >= "+001" && t <= "+050") {
    auto tenths = WholeNumber(Mid(t, 2, 3));
    // Throws when characters 2 to 4 do not read as a whole number.
    if (!tenths) throw UnreadableField{"TimeDiff"};
    return RightChars(WholeText(*tenths + 7 + 100), 2);
  }
  return "99";
}

}  // namespace

// Item 21: surface, going class and speed of the previous run.
std::string CategoriseZensoAgari(const FactorItemContext&, const std::vector<Record>& runs, int n) {
  // Runs are numbered from 1; the first record has no previous run, so a fixed code is chosen from
  // the run's own track alone.
  const Record& r = RunAt(runs, n);
  int64_t own = TrackOf(r);
  if (n == 1) {
    if (own >= 0 && own <= 22) return "S116";
    if (own == 23 || own == 24) return "D116";
    return "G116";
  }
  const Record& p = RunAt(runs, PreviousRun(runs, n));
  int64_t t = TrackOf(p);
  std::string letter;
  std::string going;
  // Tracks 0 to 22 read the turf going and 23 and 24 the dirt going; every other track is coded G
  // and also reads the turf going.
  if (t >= 0 && t <= 22) {
    letter = "S";
    going = p.Get(ExFields().turfBabaCode);
  } else if (t == 23 || t == 24) {
    letter = "D";
    going = p.Get(ExFields().dirtBabaCode);
  } else {
    letter = "G";
    going = p.Get(ExFields().turfBabaCode);
  }
  // Only going codes "1" and "2" are kept; any other text, blank included, becomes class 3.
  std::string goingClass = going == "1" || going == "2" ? going : "3";
  int64_t speed;
  if (letter == "G") {
    std::string soha = p.Get(ExFields().sohaTime);
    // The whole-run time is one minute digit and three tenth digits: "1234" is 600 + 234 = 834
    // tenths, and at distance 1400 the speed is 14000 / 834 = 16.8, whole part 16. A zero time
    // takes speed 15 instead of dividing.
    auto minutes = WholeNumber(Mid(soha, 1, 1));
    auto tenths = WholeNumber(Mid(soha, 2, 3));
    if (!minutes || !tenths) throw UnreadableField{"SohaTime"};
    int64_t total = 600 * *minutes + *tenths;
    speed = total == 0 ? 15 : WholePart(10.0 * static_cast<double>(WholeOf(p, ExFields().distance)) / static_cast<double>(total));
  } else {
    // A zero last-3F value is taken as 360 so there is a divisor: 6000 / 360 = 16.67 gives speed
    // 16, and 350 gives 17.
    int64_t last = WholeOf(p, ExFields().last3F);
    if (last == 0) last = 360;
    speed = WholePart(6000.0 / static_cast<double>(last));
  }
  // The speed is appended with as many digits as it has: speed 17 with class 1 on turf gives
  // "S117", speed 6 with class 2 gives "S26".
  std::string code = letter + goingClass + WholeText(speed);
  // Only when the run itself is on track 51 or above are these four codes moved to another code;
  // all other codes pass unchanged.
  if (own >= 51) {
    if (code == "D112") {
      code = "D113";
    } else if (code == "D117") {
      code = "D116";
    } else if (code == "D313") {
      code = "D314";
    } else if (code == "S26") {
      code = "G115";
    }
  }
  return code;
}

// Item 22: the distance of a flat race, the grade of a jump race.
std::string CategoriseKyori(const FactorItemContext&, const std::vector<Record>& runs, int n) {
  const Record& r = RunAt(runs, n);
  int64_t t = TrackOf(r);
  // Tracks 0 to 29 give the distance field as text; every other track, negative included, gives
  // the grade code.
  return t >= 0 && t <= 29 ? r.Get(ExFields().distance) : r.Get(ExFields().gradeCode);
}

// Item 23: the sire's value for the race's surface and distance.
std::string CategoriseFatherKyori(const FactorItemContext& ctx, const std::vector<Record>& runs, int n) {
  const Record& r = RunAt(runs, n);
  // A sire with no statistics record gets code 10.
  const std::string* stats = FindStats(ctx.stallions, r.View(ExFields().sireBreedingNo));
  if (!stats) return "10";
  const StatsFields& f = StatsFieldsOf();
  int64_t t = TrackOf(r);
  // Outside tracks 0 to 49 the run keeps class 1 and the hurdle value column.
  std::string distanceClass = "1";
  Field column = f.hurdleValue;
  if (t >= 0 && t <= 49) {
    int64_t distance = WholeOf(r, ExFields().distance);
    // Up to 1600 is class 1, up to 2200 class 2, longer class 3; the class also picks the element
    // of the turf (track up to 22) or dirt column.
    int index0 = distance <= 1600 ? 0 : (distance <= 2200 ? 1 : 2);
    distanceClass = WholeText(index0 + 1);
    column = (t <= 22 ? f.turfDistanceValue : f.dirtDistanceValue).Element(index0);
  }
  double x = NumberIn(*stats, column);
  // The value is scaled by 4000 and appended to the class: at 1800 on turf, 52000 gives 13 and v =
  // "213", which lies in 210..230 and returns "29"; 20000 gives "25", returned as is.
  std::string v = distanceClass + WholeText(WholePart(x / 4000.0));
  double w = LeadingNumber(v);
  // A scaled value of 0 in any class gives 10; 10 to 30 gives the class followed by 9.
  if (w == 0 || w == 10 || w == 20 || w == 30) return "10";
  if (w >= 110 && w <= 130) return "19";
  if (w >= 210 && w <= 230) return "29";
  if (w >= 310 && w <= 330) return "39";
  return v;
}

// Item 24: the horse number (with "1" on flat races up to track 24).
std::string CategoriseUmaban(const FactorItemContext&, const std::vector<Record>& runs, int n) {
  const Record& r = RunAt(runs, n);
  int64_t t = TrackOf(r);
  // On tracks 0 to 24 the number text gets "1" appended ("05" gives "051"); elsewhere numbers
  // outside 0 to 14 become "14".
  if (t >= 0 && t <= 24) return r.Get(ExFields().umaban) + "1";
  int64_t number = WholeOf(r, ExFields().umaban);
  return number >= 0 && number <= 14 ? r.Get(ExFields().umaban) : std::string("14");
}

// Item 25: the horse symbol, or the birth month when there is none.
std::string CategoriseUmakigoTuki(const FactorItemContext&, const std::vector<Record>& runs, int n) {
  const Record& r = RunAt(runs, n);
  std::string symbol = r.Get(ExFields().umakigoCode);
  // Symbol "00" means none, and the birth month text with "1" appended stands in.
  return symbol != "00" ? symbol : r.Get(ExFields().birthMonth) + "1";
}

// Item 26: the previous run's time behind the winner.
std::string CategoriseZensoTimediff(const FactorItemContext&, const std::vector<Record>& runs, int n) {
  if (n == 1) return "0099";
  const Record& p = RunAt(runs, PreviousRun(runs, n));
  std::string t = p.Get(ExFields().timeDiff);
  // A +000 difference while placed second is coded by the margin code, prefixed "+"; any other run
  // gets "00" and the band, e.g. "0007" for +000 at any other place.
  if (t == "+000" && p.View(ExFields().arrivalOrder) == "02") return "+" + p.Get(ExFields().marginCode);
  return "00" + TimeDiffBand(t);
}

// Item 27: the day of the meeting.
std::string CategoriseNichiji(const FactorItemContext&, const std::vector<Record>& runs, int n) {
  return RunAt(runs, n).Get(ExFields().nichiji);
}

// Item 28: registered runners, 8 at least, and at most 14 on jump races.
std::string CategoriseShussoTosu(const FactorItemContext&, const std::vector<Record>& runs, int n) {
  const Record& r = RunAt(runs, n);
  std::string c = r.Get(ExFields().registeredCount);
  std::string_view track = r.View(ExFields().trackCode);
  // Counts and track codes are compared as two-character text: counts up to "08" rise to "08",
  // flat tracks keep the count as read, and jump tracks keep "09" to "14", anything else becoming
  // "14".
  if (c >= "00" && c <= "08") return "08";
  if (track >= "00" && track <= "29") return c;
  return c >= "09" && c <= "14" ? c : std::string("14");
}

// Item 29: weather, going and start-time band of the race.
std::string CategoriseTenkoBabaStartTime(const FactorItemContext&, const std::vector<Record>& runs, int n) {
  const Record& r = RunAt(runs, n);
  std::string weather = r.Get(ExFields().tenkoCode);
  // Weather outside "1".."4", blank included, is treated as 4.
  if (!(weather >= "1" && weather <= "4")) weather = "4";
  int64_t t = TrackOf(r);
  std::string going = t >= 23 && t <= 49 ? r.Get(ExFields().dirtBabaCode) : r.Get(ExFields().turfBabaCode);
  int64_t start = WholeOf(r, ExFields().startTime);
  std::string band;
  // Start time as a whole number, e.g. 1245 falls in 1131..1330 and gives band 02; anything after
  // 1530, or negative, is band 04.
  if (start >= 0 && start <= 1130) {
    band = "01";
  } else if (start >= 1131 && start <= 1330) {
    band = "02";
  } else if (start >= 1331 && start <= 1530) {
    band = "03";
  } else {
    band = "04";
  }
  return weather + going + band;
}

// Item 30: the horse's own average earnings, from this week's subset of the
// racehorse statistics.
std::string CategoriseKyosobaArning(const FactorItemContext& ctx, const std::vector<Record>& runs, int n) {
  const Record& r = RunAt(runs, n);
  std::string v = "10";
  std::string_view pedigree = r.View(ExFields().pedigreeNo);
  // A blank or all-zero pedigree number, or a horse missing from this week's statistics, keeps the
  // default 10.
  if (pedigree != "0000000000" && pedigree != "          ") {
    if (const std::string* stats = FindStats(ctx.horsesThisWeek, pedigree)) {
      int64_t t = TrackOf(r);
      bool flat = t >= 0 && t <= 49;
      const StatsFields::Counts& f = StatsFieldsOf().raceHorse;
      double c = NumberIn(*stats, flat ? f.flatCount : f.hurdleCount);
      double a = NumberIn(*stats, flat ? f.flatAmount : f.hurdleAmount);
      // No runs or a zero average gives "00"; otherwise the Tenlog band of the average, offset by
      // 100 and cut to its last two digits, is used.
      if (c == 0 || a / c == 0) {
        v = "00";
      } else {
        auto band = Tenlog(a / c);
        if (!band) throw UnreadableField{"FlatAmount"};
        v = RightChars(WholeText(*band + 100), 2);
      }
    }
  }
  // A code of 00 is replaced by the record's position n, capped at 19, and every result is then
  // held within 5..50: n = 3 gives 3, raised to 5; the default 10 passes unchanged.
  if (v == "00") v = n < 20 ? WholeText(n) : std::string("19");
  auto whole = WholeNumber(v);
  if (!whole) throw UnreadableField{"PedigreeNo"};
  if (*whole < 6) v = "5";
  if (*whole > 50) v = "50";
  return v;
}

}  // namespace konshu
