// Factor items 1 to 10, and the dispatch over all 30 items.
#include <array>

#include "calculation/factor_items.h"
#include "common/numtext.h"

namespace konshu {

namespace {

// Surface class of a run for item 3, from its track code compared as text.
std::string SurfaceClass(const Record& run) {
  // The code is compared as text, so a blank or non-numeric track code does not throw; it falls
  // through to class "3".
  std::string_view t = run.View(ExFields().trackCode);
  if (t >= "00" && t <= "22") return "1";
  if (t == "23" || t == "24") return "2";
  return "3";
}

// Replaces only a code that equals `from` as a whole, not a part of one.
std::string ReplaceWhole(std::string code, std::string_view from, std::string_view to) {
  return code == from ? std::string(to) : code;
}

}  // namespace

// Item 1: the race year.
std::string CategoriseYear(const FactorItemContext&, const std::vector<Record>& runs, int n) {
  // The field is returned as it stands, without parsing, so this item never throws.
  return RunAt(runs, n).Get(ExFields().raceYear);
}

// Item 2: the course, by venue, track, meeting and rail.
std::string CategoriseKijunSpeed(const FactorItemContext&, const std::vector<Record>& runs, int n) {
  const Record& r = RunAt(runs, n);
  std::string_view venue = r.View(ExFields().venueCode);
  std::string v;
  // "01" to "09" keep their second digit (for example, "05" gives "5"), "10" gives "A", and any
  // other venue gives "B".
  if (venue >= "01" && venue <= "09") {
    v = std::string(1, venue[1]);
  } else if (venue == "10") {
    v = "A";
  } else {
    v = "B";
  }
  // A track code that is not a number throws here, so the item gives no code.
  int64_t t = TrackOf(r);
  std::string meeting = r.Get(ExFields().meetingNo);
  std::string course = r.Get(ExFields().courseKind);
  std::string code;
  // Each branch starts with the venue letter. What follows it depends on the track: tracks 21 and
  // 22 stand in as "17" and "18", and dirt tracks 23 to 29 add only the meeting.
  if (t == 10) {
    code = v + r.Get(ExFields().frameNo) + meeting + course;
  } else if (t >= 11 && t <= 20) {
    code = v + r.Get(ExFields().trackCode) + meeting + course;
  } else if (t == 21) {
    code = v + "17" + meeting + course;
  } else if (t == 22) {
    code = v + "18" + meeting + course;
  } else if (t >= 23 && t <= 29) {
    code = v + meeting;
  } else {
    code = v + r.Get(ExFields().trackCode) + meeting;
  }
  // Year and MonthDay are joined into one eight-digit number and compared against the bound; a
  // join that does not parse throws under the name "RaceId".
  auto date = WholeNumber(r.Get(ExFields().raceYear) + r.Get(ExFields().raceMonthDay));
  if (!date) throw UnreadableField{"RaceId"};
  if (*date > 20230421 && venue == "08") code += "K";
  return code;
}

// Item 3: distance and surface against the previous run.
std::string CategoriseZensoKyori(const FactorItemContext&, const std::vector<Record>& runs, int n) {
  const Record& r = RunAt(runs, n);
  std::string q = SurfaceClass(r);
  // For the first run, the previous distance defaults to "5000" and the previous surface to "1".
  std::string prevDistance = "5000";
  std::string s = "1";
  if (n >= 2) {
    const Record& p = RunAt(runs, PreviousRun(runs, n));
    prevDistance = p.Get(ExFields().distance);
    s = SurfaceClass(p);
    std::string_view kind = p.View(ExFields().dataKind);
    // A data kind of "A" or "B" on the previous run replaces its surface class.
    if (kind == "A" || kind == "B") s = std::string(kind);
  }
  std::string distance = r.Get(ExFields().distance);
  std::string d = LeadingNumber(distance) > LeadingNumber(prevDistance) ? "2" : "1";
  // Equal distance texts give "D" in the last place; otherwise "2" means longer than before and
  // "1" means not longer.
  std::string code = distance == prevDistance ? q + s + "D" : q + s + d;
  // On surface 3 the "D" case is not used, and a previous "B" is recoded as "A".
  if (q == "3") code = q + (s == "B" ? std::string("A") : s) + d;
  // The order matters: "132" becomes "131" here, which the third replacement then turns into
  // "111".
  code = ReplaceWhole(code, "132", "131");
  code = ReplaceWhole(code, "231", "211");
  code = ReplaceWhole(code, "131", "111");
  return code;
}

// Item 4: the carried weight in whole kilograms, 55 merged into 56.
std::string CategoriseFutanjuryou(const FactorItemContext&, const std::vector<Record>& runs, int n) {
  // Only the first two characters are taken. With the tenths that item 10 reads, "550" gives "55",
  // which then becomes "56".
  std::string w = Mid(RunAt(runs, n).View(ExFields().futanjuryou), 1, 2);
  return w == "55" ? "56" : w;
}

// Item 5: the prize money won in the earlier runs, as a logarithm band.
std::string CategoriseRuikeiHonshokin(const FactorItemContext&, const std::vector<Record>& runs, int n) {
  if (n == 1) return "00";
  int64_t sum = 0;
  // An earlier run whose prize is not a number throws, so the item gives no code.
  for (int j = 1; j <= n - 1; ++j) sum += WholeOf(RunAt(runs, j), ExFields().mainPrize);
  // A sum of 5000 gives Tenlog 36 and code "36". A negative sum gives nullopt, which becomes 0 and
  // code "00".
  int64_t b = sum == 0 ? 0 : Tenlog(static_cast<double>(sum)).value_or(0);
  if (b <= 0) return "00";
  if (b > 66) return "66";
  return WholeText(b);
}

// Item 6: grade and the race-symbol prefix.
std::string CategoriseKyosokigo(const FactorItemContext&, const std::vector<Record>& runs, int n) {
  const Record& r = RunAt(runs, n);
  std::string s = Mid(r.View(ExFields().raceSymbolCode), 1, 2);
  int64_t t = TrackOf(r);
  if ((t == 23 || t == 24) && s == "N2") s = "N0";
  // Tracks above 50 drop the grade code and keep only the symbol.
  return t <= 50 ? r.Get(ExFields().gradeCode) + s : s;
}

// Item 7: the jockey's value from the jockey statistics, bands of 4000.
std::string CategoriseKishuFukusho(const FactorItemContext& ctx, const std::vector<Record>& runs, int n) {
  const Record& r = RunAt(runs, n);
  // The jockey passes 29 as dirtUpTo, so tracks 30 and above read the hurdle value.
  std::string v = PersonValueBand(ctx.jockeys, r.View(ExFields().kishuCode), r, 29);
  auto whole = WholeNumber(v);
  // Any band of 10 or more gives a code past "19", which is capped: a value of 40000 gives "110",
  // then "19". The fallback "10" and band 0 both end up as "11".
  if (!whole || *whole > 19 || *whole < 0) v = "19";
  if (v == "10") v = "11";
  return v;
}

// Item 8: the horse's places in the first three, this run included.
std::string CategoriseKyosobaFukushoritu(const FactorItemContext&, const std::vector<Record>& runs, int n) {
  int64_t places = 0;
  for (int j = 1; j <= n; ++j) {
    // Counts run n itself; an arrival order that is not a number throws.
    int64_t order = WholeOf(RunAt(runs, j), ExFields().arrivalOrder);
    if (order >= 1 && order <= 3) ++places;
  }
  return WholeText(places);
}

// Item 9: the number of earlier runs, three digits, at most 50.
std::string CategoriseRaceSuu(const FactorItemContext&, const std::vector<Record>&, int n) {
  if (n == 1) return "001";
  if (n > 50) return "050";
  // Adding 999 and keeping three digits pads the count of earlier runs. For example, n = 7 gives
  // "006" and n = 50 gives "049".
  return RightChars(WholeText(n + 999), 3);
}

// Item 10: carried weight against body weight, by sex.
std::string CategoriseFutanJuuryoritu(const FactorItemContext&, const std::vector<Record>& runs, int n) {
  const Record& r = RunAt(runs, n);
  double w = LeadingNumber(r.View(ExFields().futanjuryou)) * 0.1;
  double b = LeadingNumber(r.View(ExFields().bataijuu));
  int64_t d = 100;
  if (w > 0 && b > 0) {
    // The carried weight per mille of the total. For w = 56.0 and b = 480, 104.48 + 0.5 gives 104.
    // Missing weights keep 100.
    d = WholePart(1000.0 * w / (b + w) + 0.5);
    if (d < 96) d = 96;
    if (d > 114) d = 114;
  }
  // Rounds down to an even number, so 105 becomes 104.
  int64_t v = 2 * WholePart(static_cast<double>(d) / 2.0);
  std::string_view sex = r.View(ExFields().sexCode);
  // Sex codes other than "1" and "3" add 200. Only d = 100 with that offset reaches 300, which is
  // folded back to 100.
  if (sex != "1" && sex != "3") v += 200;
  if (v == 300) v = 100;
  return RightChars(WholeText(v + 1000), 3);
}

std::string CategorizeItem(int k, const FactorItemContext& ctx, const std::vector<Record>& runs, int n) {
  // The array is in item order, so index k - 1 holds item k.
  static constexpr std::array<ItemCategoriser, kFactorItemCount> kItems = {
      CategoriseYear,           CategoriseKijunSpeed,         CategoriseZensoKyori,       CategoriseFutanjuryou,
      CategoriseRuikeiHonshokin, CategoriseKyosokigo,         CategoriseKishuFukusho,     CategoriseKyosobaFukushoritu,
      CategoriseRaceSuu,        CategoriseFutanJuuryoritu,    CategoriseBataijuu,         CategoriseBarei,
      CategoriseFatherAmount,   CategoriseRaceKankaku,        CategoriseZenzenOzz,        CategoriseFatherBaba,
      CategoriseMareBaba,       CategoriseKishuNenrei,        CategoriseTrainerFukusho,   CategoriseFatherArning,
      CategoriseZensoAgari,     CategoriseKyori,              CategoriseFatherKyori,      CategoriseUmaban,
      CategoriseUmakigoTuki,    CategoriseZensoTimediff,      CategoriseNichiji,          CategoriseShussoTosu,
      CategoriseTenkoBabaStartTime, CategoriseKyosobaArning};
  // Out-of-range arguments give an empty code without calling any categoriser.
  if (k < 1 || k > kFactorItemCount || n < 1 || n > static_cast<int>(runs.size())) return std::string();
  try {
    return kItems[static_cast<size_t>(k - 1)](ctx, runs, n);
  } catch (const UnreadableField&) {
    return std::string();
  }
}

}  // namespace konshu
