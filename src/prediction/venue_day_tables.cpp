/*
 * Turns one venue-day's tallies into rates and writes them as two CP932 tables.
 * UpdateVenueDayTables checks for final results and a readable race identity, then takes the day's
 * tally by key. ComputeVenueDayRates then stores R and every rate in that tally, and
 * GroupRateFileLines and KindRateFileLines only format those stored values, so the rates must be
 * computed first. Each table is rewritten whole, either through the run's started files or
 * directly.
 */
#include "prediction/venue_day_tables.h"

#include "common/codec.h"
#include "common/keys.h"
#include "common/numtext.h"
#include "common/folderlistings.h"
#include "common/textlines.h"

namespace konshu {
namespace {

// Indexes 0..2 of GroupRates' arrays and the table columns follow this order.
constexpr std::array<BetGroup, 3> kGroups = {BetGroup::Honsen, BetGroup::Junhonsen, BetGroup::Fukuhei};

// The rows of the group table: name, tally, divisor and stake of one group
// in one race (100 yen a bet: six pairs, seven trios, seven trios in six
// orders).
struct GroupRow {
  const char* name;
  // A pointer to member lets one loop read each bet type's GroupTally out of HitTally.
  GroupTally HitTally::*tally;
  bool ownDivisor;  // divided by its own match count, not by R
  int64_t stake;
};
// Row order is the table's and kaitekiRates' order, not HitTally's member order, which is why ワイド
// comes last.
constexpr std::array<GroupRow, kGroupRateRows> kGroupRows = {{
    {"馬連", &HitTally::umaren, false, 600},
    {"馬単表", &HitTally::umatanOmote, false, 600},
    {"馬単裏", &HitTally::umatanUra, false, 600},
    {"３連複", &HitTally::sanrenpuku, true, 700},
    {"３連単", &HitTally::sanrentan, true, 4200},
    {"ワイド", &HitTally::wide, false, 600},
}};

// Indexed by BetKindId. The leading blanks are part of the printed heading text.
constexpr std::array<const char*, kBetKindCount> kKindNames = {
    "単勝1", "複勝1", "単勝2", "複勝2", "馬連F", "馬連B", "馬単F", "  3連複B", "  3連単12", "  3連単23", "  3連単13"};

LineField Text(std::string_view utf8) { return LineField::Text(Utf8ToCp932(utf8)); }
LineField Number(int64_t v) { return LineField::Number(WholeText(v)); }
LineField Rate(int64_t tenths) { return LineField::Number(RateText(tenths)); }

// A line of the kind table: its label and one value per kind.
template <typename Value>
std::string KindLine(std::string_view label, const VenueDayTally& day, Value value) {
  std::vector<LineField> fields{Text(label)};
  for (size_t k = 0; k < day.betKindTotals.kinds.size(); ++k)
    fields.push_back(value(static_cast<BetKindId>(k), day.betKindTotals.kinds[k]));
  return QuotedLine(fields);
}

// A number without its leading zeros ("05" gives "5"); the text as it is
// when it is no number.
std::string WithoutLeadingZeros(std::string_view digits) {
  // "05" parses to 5 and prints as "5"; text that does not parse comes back unchanged.
  auto v = WholeNumber(digits);
  return v ? WholeText(*v) : std::string(digits);
}

}  // namespace

std::string RateText(int64_t tenths) {
  const bool negative = tenths < 0;
  const int64_t magnitude = negative ? -tenths : tenths;
  // The sign is handled apart so that the tenths digit is never negative: -15 gives magnitude 15,
  // "-1" and then ".5", so "-1.5".
  std::string out = (negative ? "-" : "") + WholeText(magnitude / 10);
  if (magnitude % 10 != 0) out += "." + WholeText(magnitude % 10);
  return out;
}

int64_t RateTenths(int64_t numerator, int64_t divisor) {
  if (divisor == 0) return 0;
  int64_t q = numerator / divisor;
  // C++ division truncates toward zero, so this rounds down instead: -7/2 gives -3 with remainder
  // -1, the signs differ, and q becomes -4. 7/2 stays 3.
  if ((numerator % divisor != 0) && ((numerator < 0) != (divisor < 0))) --q;  // the whole part, not truncation
  return q;
}

void ComputeVenueDayRates(VenueDayTally& day, int64_t raceCount) {
  // KindRateFileLines prints this stored R in its race-count and points rows.
  day.raceCount = raceCount;
  const int64_t r = raceCount;
  for (size_t k = 0; k < day.betKindTotals.kinds.size(); ++k) {
    BetKindTotal& kind = day.betKindTotals.kinds[k];
    // Hit counts are scaled by 1000 to get tenths of a percent: 3 hits over R=12 gives 3000/12 =
    // 250, printed "25".
    kind.hitRate = RateTenths(kind.hitCount * 1000, r);
    // paySum is in yen per 100-yen ticket, so times 10 over the ticket count gives tenths. For
    // example, 1500 yen over 12 tickets gives 15000/12 = 1250, printed "125".
    kind.payRate = RateTenths(kind.paySum * 10, BetKindHasPoints(static_cast<BetKindId>(k)) ? kind.dayPoints : r);
  }
  for (size_t row = 0; row < kGroupRows.size(); ++row) {
    const GroupTally& tally = day.hitTally.*kGroupRows[row].tally;
    // ３連複 and ３連単 divide by their own match counts and the other rows by R; a zero divisor gives
    // rates of 0.
    const int64_t divisor = kGroupRows[row].ownDivisor ? tally.hitCounter : r;
    GroupRates& rates = day.kaitekiRates[row];
    for (size_t g = 0; g < kGroups.size(); ++g) {
      rates.hitRate[g] = RateTenths(tally.Hits(kGroups[g]) * 1000, divisor);
      // Payout over the total stake: umaren pay 1200 over R=2 at 600 a race gives 1200000/1200 =
      // 1000, or 100%.
      rates.payRate[g] = RateTenths(tally.Pay(kGroups[g]) * 1000, kGroupRows[row].stake * divisor);
    }
  }
}

std::string DayHeadLine(std::string_view jvRaceId, const std::optional<std::string>& courseName) {
  // Offsets past the end give an empty part, and substr shortens a part that runs over the end.
  auto part = [&](size_t at, size_t n) { return at < jvRaceId.size() ? jvRaceId.substr(at, n) : std::string_view(); };
  // Month and day keep their leading zeros, while the meeting (characters 10-11) and its day
  // (12-13) lose them.
  std::vector<LineField> fields{
      LineField::Text(std::string(part(0, 4)) + Utf8ToCp932("年")),
      LineField::Text(std::string(part(4, 2)) + Utf8ToCp932("月")),
      LineField::Text(std::string(part(6, 2)) + Utf8ToCp932("日")),
      LineField::Text(WithoutLeadingZeros(part(10, 2)) + Utf8ToCp932("回")),
      courseName ? LineField::Text(*courseName) : LineField::Number(""),
      LineField::Text(WithoutLeadingZeros(part(12, 2)) + Utf8ToCp932("日目")),
  };
  return QuotedLine(fields);
}

std::vector<std::string> GroupRateFileLines(const VenueDayTally& day, const std::string& dayHeadLine) {
  std::vector<std::string> lines{dayHeadLine};
  // Two heading rows come before the data rows. In each data row the three payback rates come
  // before the three hit rates.
  lines.push_back(QuotedLine({Text("　　"), Text("回収率"), Text("％"), Text("　　"), Text("的中率"), Text("％"), Text("　　")}));
  lines.push_back(QuotedLine({Text("券種"), Text("本線"), Text("準本線"), Text("伏兵"), Text("本線"), Text("準本線"), Text("伏兵")}));
  for (size_t row = 0; row < kGroupRows.size(); ++row) {
    const GroupRates& rates = day.kaitekiRates[row];
    std::vector<LineField> fields{Text(kGroupRows[row].name)};
    for (int64_t rate : rates.payRate) fields.push_back(Rate(rate));
    for (int64_t rate : rates.hitRate) fields.push_back(Rate(rate));
    lines.push_back(QuotedLine(fields));
  }
  return lines;
}

std::vector<std::string> KindRateFileLines(const VenueDayTally& day, const std::string& dayHeadLine) {
  std::vector<std::string> lines{dayHeadLine};
  std::vector<LineField> heading{Text("券種")};
  for (const char* name : kKindNames) heading.push_back(Text(name));
  lines.push_back(QuotedLine(heading));
  const int64_t r = day.raceCount;
  // Every kind gets the same R in this row.
  lines.push_back(KindLine("予想R数", day, [&](BetKindId, const BetKindTotal&) { return Number(r); }));
  lines.push_back(KindLine("的中R数", day, [](BetKindId, const BetKindTotal& k) { return Number(k.hitCount); }));
  lines.push_back(KindLine("的中率", day, [](BetKindId, const BetKindTotal& k) { return Rate(k.hitRate); }));
  lines.push_back(KindLine("購入点数", day, [&](BetKindId id, const BetKindTotal& k) {
    // The win and place kinds buy one ticket a race, so their points are R.
    return Number(BetKindHasPoints(id) ? k.dayPoints : r);
  }));
  lines.push_back(KindLine("回収金額", day, [](BetKindId, const BetKindTotal& k) { return Number(k.paySum); }));
  lines.push_back(KindLine("回収率", day, [](BetKindId, const BetKindTotal& k) { return Rate(k.payRate); }));
  return lines;
}

bool UpdateVenueDayTables(const VenueDayTableInput& race, VenueDayTallies& tallies,
                          std::vector<std::string>* unwritten) {
  // Without final results nothing is computed or written, and `unwritten` is left untouched.
  if (!race.resultsFinal) return false;
  auto id = JvRaceId::FromText(race.jvRaceId);
  // An identity that does not parse also returns false without writing and without an entry in
  // `unwritten`.
  if (!id) return false;
  const std::string key = id->VenueDayKey();
  VenueDayTally& day = tallies.ForKey(key);
  // R is the race number taken from the identity, so the rates divide by the day's races up to
  // this one.
  ComputeVenueDayRates(day, *WholeNumber(id->RaceNo()));

  const std::string head = DayHeadLine(race.jvRaceId, race.courseName);
  // This returns true when the file is written. On failure it adds "TEKICHU/<name>" plus the
  // failure note to `unwritten` and returns false.
  auto write = [&](const std::string& name, const std::vector<std::string>& lines) {
    const std::filesystem::path file = ResolveInFolder(race.appFolder, "TEKICHU/" + name);
    int error = 0;
    if (race.startedFiles) {
      if (const WriteResult written = race.startedFiles->Rewrite(file, LinesText(lines))) return true;
      // The error comes from the started-files record for this path, not from the result of
      // Rewrite.
      error = race.startedFiles->Result(file).error();
    } else if (const WriteResult written = ReplaceLineFile(file, lines)) {
      return true;
    } else {
      error = written.error();
    }
    if (unwritten) unwritten->push_back("TEKICHU/" + name + FailureNote(error));
    return false;
  };
  // The two writes are separate statements, so the second table is attempted even when the first
  // one fails.
  const bool groups = write(key + "kaiteki.txt", GroupRateFileLines(day, head));
  const bool kinds = write(key + "kaitekiPC.txt", KindRateFileLines(day, head));
  return groups && kinds;
}

}  // namespace konshu
