/*
 * Forms every pair and trio of a race's horses, scores each by the sum of the horses' base index
 * and index correction, ranks the bets by that total, and writes the race's value, sorted and
 * ticket files. QuinellaAndWideBets must run before ExactaBets, and TrioBets before TrifectaBets:
 * the later step reorders, in place in RaceBets, the labels the earlier one ranked. The lists are
 * 1-based with entry 0 unused, sized by the Reset calls. Files are written only for a proper race
 * key; a file that fails to write is noted in the race's unwritten list and the run goes on.
 */
#include "prediction/bets.h"

#include "prediction/ranking.h"

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <string_view>

#include "common/codec.h"
#include "common/keys.h"
#include "common/numtext.h"
#include "common/appfolder.h"
#include "common/folderlistings.h"
#include "common/replacefile.h"
#include "common/textlines.h"
#include "prediction/bet_groups.h"

namespace konshu {
namespace {

// Only the top this many ranked bets go into each ticket file, or fewer when the race has fewer
// bets.
constexpr int kQuinellaTickets = 7;
constexpr int kWideTickets = 3;
constexpr int kExactaTickets = 7;
constexpr int kTrifectaTickets = 10;
// Every ticket line stakes this amount.
constexpr const char* kStake = "100";

// A per-horse value; 0 for a horse number the list does not hold.
float HorseValue(const std::vector<float>& values, int h) {
  // Negative or too-large horse numbers, including HorseNumber's -1, read as 0.
  return h >= 0 && static_cast<size_t>(h) < values.size() ? values[static_cast<size_t>(h)] : 0.0f;
}

// The last two digits of v + 100: a horse number as two digits.
std::string TwoDigits(int v) { return RightChars(std::to_string(v + 100), 2); }

// The horse number of a two-character label part; -1 when it is none.
int HorseNumber(std::string_view twoChars) {
  auto v = WholeNumber(twoChars);
  // Anything that is not a whole number from 0 to 99 maps to -1, which HorseValue then reads as 0.
  return v && *v >= 0 && *v <= 99 ? static_cast<int>(*v) : -1;
}

float HorseIndex(const std::vector<float>& totalIndex, std::string_view twoChars) {
  return HorseValue(totalIndex, HorseNumber(twoChars));
}

// Files are written only for a race whose key is a proper race key, so no
// record content can reach outside the output folders.
bool WritesFiles(const BetRaceInput& race) { return IsRaceKey(race.raceKey); }

std::filesystem::path OutputFile(const BetRaceInput& race, std::string_view folder, const std::string& name) {
  std::string relative(folder);
  relative += '/';
  relative += name;
  // The folder and name are joined with '/' and resolved against the race's application folder.
  return ResolveInFolder(race.appFolder, relative);
}

// Notes a file of the race that could not be written, and the system's
// error of the step that failed.
void NoteUnwritten(const BetRaceInput& race, const std::filesystem::path& file, int error) {
  // Without a list to note into, a failed write is not recorded.
  if (!race.unwrittenFiles) return;
  // As the closing text keeps file names: CP932, like the names of the
  // other files of the run.
  const std::string name = Utf8ToCp932(AppRelativeName(file, race.appFolder) + FailureNote(error));
  std::vector<std::string>& unwritten = *race.unwrittenFiles;
  // The same name with the same error note is listed once, however many steps fail on it.
  if (std::find(unwritten.begin(), unwritten.end(), name) == unwritten.end()) unwritten.push_back(name);
}

// Replaces one of the race's files whole; notes it when it cannot be
// written (the old file then stays).
void WriteBetFile(const BetRaceInput& race, const std::filesystem::path& file, const std::vector<std::string>& lines) {
  if (const WriteResult written = ReplaceLineFile(file, lines); !written) NoteUnwritten(race, file, written.error());
}

// Adds text to the end of a file, checked after the close.
WriteResult AppendToFile(const std::filesystem::path& file, std::string_view text) {
  // errno is cleared first so that FromErrno reports the error of this open, write or close, not
  // an earlier one.
  errno = 0;
  std::ofstream out(file, std::ios::binary | std::ios::app);
  // Each step runs only while the stream is good; the state after close tells whether the text
  // reached the file.
  if (out) out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (out) out.close();
  return out ? WriteResult{} : WriteResult::FromErrno();
}

// Appends lines (each with its CR LF) to a file gathered over several
// steps: to its temporary in `started` when given.
void AppendBetFile(const BetRaceInput& race, StartedFiles* started, const std::filesystem::path& file,
                   std::string_view text) {
  // With started files, the error noted is the one StartedFiles keeps for that file, not the
  // Append's own result.
  if (started) {
    if (const WriteResult written = started->Append(file, text); !written)
      NoteUnwritten(race, file, started->Result(file).error());
  } else if (const WriteResult written = AppendToFile(file, text); !written) {
    NoteUnwritten(race, file, written.error());
  }
}

std::filesystem::path KaimeFile(const BetRaceInput& race, std::string_view suffix) {
  // A race key K with the suffix "UMARENSORT.dat" gives KAIME/KUMARENSORT.dat.
  return OutputFile(race, "KAIME", race.raceKey + std::string(suffix));
}

// A race's ticket file in `folder`.
std::filesystem::path TicketFile(const BetRaceInput& race, std::string_view folder) {
  return OutputFile(race, folder, TicketFileName(race.raceKey, race.courseName));
}

void AppendSortedLine(std::string& out, const std::string& raceKey, const char* kind, const std::string& label,
                      const std::string& totalText) {
  AppendQuotedLine(out, {LineFieldView::Text(raceKey), LineFieldView::Text(kind), LineFieldView::Text(label),
                         LineFieldView::Number(totalText)});
}

// A value written once for the sums that equal it (the correction is 0).
std::string ValueText(float v, float total, const std::string& totalText) {
  // The floats are compared exactly: only a sum bit-equal to the total reuses the total's text.
  return v == total ? totalText : SingleText(v);
}

void AppendValueLine(std::string& out, const std::string& raceKey, const char* kind, const std::string& label,
                     float total, const std::string& totalText, float baseSum, float correctionSum) {
  const std::string base = ValueText(baseSum, total, totalText);
  // A zero correction sum is written as plain 0.
  const std::string correction = correctionSum == 0.0f ? "0" : SingleText(correctionSum);
  AppendQuotedLine(out, {LineFieldView::Text(raceKey), LineFieldView::Text(kind), LineFieldView::Text(label),
                         LineFieldView::Number(totalText), LineFieldView::Number(base),
                         LineFieldView::Number(correction)});
}

// Ranks the bets 1..count of a list: the values sorted into descending
// order, the labels and value texts moved along.
void Rank(std::vector<float>& totals, std::vector<std::string>& labels, std::vector<std::string>& texts, int count) {
  // order starts as 0..count, and QuickSortDown is called on entries 1..count only, so entry 0
  // stays in place.
  std::vector<int32_t> order(static_cast<size_t>(count) + 1);
  for (int32_t i = 0; i <= count; ++i) order[static_cast<size_t>(i)] = i;
  QuickSortDown(totals, order, 1, count);
  // The labels and texts are copied before being rewritten, because order[i] can point at an entry
  // that has already been overwritten.
  std::vector<std::string> formedLabels(labels.begin(), labels.begin() + count + 1);
  std::vector<std::string> formedTexts(std::move(texts));
  // texts is rebuilt at the labels' size, all empty, and only entries 1..count are refilled.
  texts.assign(labels.size(), std::string());
  for (int32_t i = 1; i <= count; ++i) {
    const size_t from = static_cast<size_t>(order[static_cast<size_t>(i)]);
    labels[static_cast<size_t>(i)] = std::move(formedLabels[from]);
    texts[static_cast<size_t>(i)] = std::move(formedTexts[from]);
  }
}

// A ticket line: yyyymmdd, racecourse code, race number, bet kind, the
// horses joined by "-", the stake.
std::string TicketLine(const std::string& raceKey, const char* kind, const std::string& combination) {
  // The key is split into characters 0-7, 8-9 and 10-11.
  return PlainLine({raceKey.substr(0, 8), raceKey.substr(8, 2), raceKey.substr(10, 2), kind, combination, kStake});
}

std::string PairCombination(std::string_view label) {
  // Label "0307" gives "03-07".
  return std::string(label.substr(0, 2)) + "-" + std::string(label.substr(2, 2));
}

// A negative count gives room for entry 0 only; the +1 is that unused entry.
size_t ListRoom(int64_t entries) { return static_cast<size_t>(std::max<int64_t>(entries, 0) + 1); }

// Sizes a race's lists for `entries` bets plus the unused entry 0, all empty.
void EmptyLists(int64_t entries, std::initializer_list<std::vector<std::string>*> texts,
                std::initializer_list<std::vector<float>*> values) {
  const size_t room = ListRoom(entries);
  for (auto* list : texts) list->assign(room, std::string());
  for (auto* list : values) list->assign(room, 0.0f);
}

// Writes a sorted list: one line per bet, best first.
void WriteSortedFile(const BetRaceInput& race, std::string_view suffix, const char* kind,
                     const std::vector<std::string>& labels, const std::vector<std::string>& texts, int count) {
  std::string sorted;
  for (int i = 1; i <= count; ++i)
    AppendSortedLine(sorted, race.raceKey, kind, labels[static_cast<size_t>(i)], texts[static_cast<size_t>(i)]);
  const std::filesystem::path file = KaimeFile(race, suffix);
  // The list is written whole, replacing any earlier sorted list of the race.
  if (const WriteResult written = ReplaceFileWhole(file, sorted); !written) NoteUnwritten(race, file, written.error());
}

// Ranks the formed bets and keeps the ranked labels in `ascending` too (the
// list whose labels keep ascending horse numbers); then the sorted list.
void RankBets(const BetRaceInput& race, bool files, std::vector<float>& totals, std::vector<std::string>& labels,
              std::vector<std::string>& ascending, std::vector<std::string>& texts, int count,
              std::string_view sortSuffix, const char* kind) {
  Rank(totals, labels, texts, count);
  // ascending takes the ranked labels now, before ExactaBets or TrifectaBets reorder the horses
  // within the other list's labels.
  for (int i = 1; i <= count; ++i) ascending[static_cast<size_t>(i)] = labels[static_cast<size_t>(i)];
  if (files) WriteSortedFile(race, sortSuffix, kind, labels, texts, count);
}

// A negative horse count is taken as no horses, so no bets are formed.
int HorseCount(const BetRaceInput& race) { return std::max(race.horseCount, 0); }

}  // namespace

void RaceBets::ResetPairs(int n) {
  // This gives room for n(n-1) pairs, twice the n(n-1)/2 the loops form; an n of 0 or 1 gives room
  // for entry 0 only.
  EmptyLists(static_cast<int64_t>(n) * (n - 1), {&umatanBets, &umarenBets, &pairTotalTexts},
             {&pairTotals, &pairBaseSums, &pairCorrectionSums});
  // The count is rebuilt by the formation loop.
  umarenBetCount = 0;
}

void RaceBets::ResetTrios(int n) {
  // n(n-1)(n-2) is six times the trios formed; for n below 3 the product is 0 and only entry 0
  // exists.
  EmptyLists(static_cast<int64_t>(n) * (n - 1) * (n - 2), {&sanrentanBets, &sanrenpukuBets, &trioTotalTexts},
             {&trioTotals, &trioBaseSums, &trioCorrectionSums});
  sanrenpukuBetCount = 0;
}

void RaceBets::Reset(int n) {
  ResetPairs(n);
  ResetTrios(n);
}

std::vector<std::filesystem::path> BetFilesOfRace(const BetRaceInput& race) {
  // Returns the race's four sorted lists and four ticket files, or none for a key that writes no
  // files.
  if (!WritesFiles(race)) return {};
  std::vector<std::filesystem::path> files;
  for (const char* suffix : {"UMARENSORT.dat", "UMATANSORT.dat", "SANRENSORT.dat", "SANRENTANSORT.dat"})
    files.push_back(KaimeFile(race, suffix));
  for (const char* folder : {"UMAREN", "WIDE", "UMATAN", "SANRENTAN"}) files.push_back(TicketFile(race, folder));
  return files;
}

std::string TicketFileName(std::string_view raceKey, const std::optional<std::string>& courseName) {
  // The name is characters 2-7 of the key, the course part, characters 10-11 of the key, then
  // "R.csv".
  return std::string(raceKey.substr(2, 6)) + CourseNameForFile(courseName, raceKey) + std::string(raceKey.substr(10, 2)) +
         "R.csv";
}

std::string CourseNameForFile(const std::optional<std::string>& courseName, std::string_view raceKey) {
  // The course name comes in CP932 and is converted to UTF-8 before it is made safe for a file
  // name.
  std::string name = courseName ? SafeFileNamePart(Cp932ToUtf8(*courseName)) : std::string();
  // Without a usable course name, characters 8-9 of the key take its place.
  if (name.empty() && raceKey.size() >= 10) name = SafeFileNamePart(raceKey.substr(8, 2));
  return name;
}

std::string RaceStatusText(std::string_view raceKey, const std::optional<std::string>& courseName) {
  // Each part is taken only as far as the key reaches, so a short key gives a shorter text and no
  // error.
  std::string text(raceKey.substr(0, std::min<size_t>(8, raceKey.size())));
  if (courseName) text += Cp932ToUtf8(*courseName);
  if (raceKey.size() > 10) text += raceKey.substr(10, 2);
  text += "R予想中";
  return text;
}

void QuinellaAndWideBets(const BetRaceInput& race, RaceBets& bets, Reporter& reporter) {
  const int n = HorseCount(race);
  bets.ResetPairs(n);
  const bool files = WritesFiles(race);

  // Formation and value lines.
  std::string valueLines;
  for (int a = 1; a <= n; ++a) {
    for (int b = a + 1; b <= n; ++b) {
      // Pairs are counted from 1 with a < b, so the count ends at n(n-1)/2; for n = 4 that is 6.
      const size_t i = static_cast<size_t>(++bets.umarenBetCount);
      bets.umatanBets[i] = TwoDigits(a) + TwoDigits(b);
      const float ba = HorseValue(race.baseIndex, a), ca = HorseValue(race.indexCorrection, a);
      const float bb = HorseValue(race.baseIndex, b), cb = HorseValue(race.indexCorrection, b);
      bets.pairBaseSums[i] = ba + bb;
      bets.pairCorrectionSums[i] = ca + cb;
      // The total is summed as base a, correction a, base b, correction b, one float addition at a
      // time, which can round differently from adding the two stored sums.
      float total = ba + ca;
      total = total + bb;
      total = total + cb;
      bets.pairTotals[i] = total;
      bets.pairTotalTexts[i] = SingleText(total);
      // Value lines are only gathered here; they are appended in one piece after the loop.
      if (files)
        AppendValueLine(valueLines, race.raceKey, "Umaren", bets.umatanBets[i], total, bets.pairTotalTexts[i],
                        bets.pairBaseSums[i], bets.pairCorrectionSums[i]);
    }
  }
  // The lines are appended, not replaced, because the pair lines and TrioBets' trio lines go to
  // the same KAIME file.
  if (files) AppendBetFile(race, race.startedFiles, KaimeFile(race, ".dat"), valueLines);

  // After ranking, umatanBets and umarenBets hold the same ranked labels, with the horses
  // ascending within each.
  RankBets(race, files, bets.pairTotals, bets.umatanBets, bets.umarenBets, bets.pairTotalTexts, bets.umarenBetCount,
           "UMARENSORT.dat", "Umaren");

  reporter.Pump();
  // The status is sent before the ticket files are written, and also for races that write no
  // files.
  reporter.Status("Text5", RaceStatusText(race.raceKey, race.courseName));

  if (!files) return;
  // Tickets only for pairs the race has.
  auto tickets = [&](const char* kind, int count) {
    std::vector<std::string> lines;
    // The min keeps a race with fewer pairs than the ticket count from reading past its ranked
    // labels.
    for (int i = 1; i <= std::min(count, bets.umarenBetCount); ++i)
      lines.push_back(TicketLine(race.raceKey, kind, PairCombination(bets.umarenBets[static_cast<size_t>(i)])));
    return lines;
  };
  // Quinella tickets take the top 7 pairs with kind "04", and wide tickets the top 3 with kind
  // "05".
  WriteBetFile(race, TicketFile(race, "UMAREN"), tickets("04", kQuinellaTickets));
  WriteBetFile(race, TicketFile(race, "WIDE"), tickets("05", kWideTickets));
}

void ExactaBets(const BetRaceInput& race, RaceBets& bets) {
  for (int i = 1; i <= bets.umarenBetCount; ++i) {
    std::string& label = bets.umatanBets[static_cast<size_t>(i)];
    // Labels shorter than four characters stay as they are.
    if (label.size() >= 4) {
      const std::string pairHorseA = label.substr(0, 2);
      const std::string pairHorseB = label.substr(2, 2);
      // The horse with the higher total index goes first; on a tie the ascending order stays.
      if (HorseIndex(race.totalIndex, pairHorseB) > HorseIndex(race.totalIndex, pairHorseA))
        label = pairHorseB + pairHorseA;
    }
  }
  if (!WritesFiles(race)) return;
  // Written from umatanBets, so the sorted exacta list keeps the quinella ranking with the horses
  // reordered.
  WriteSortedFile(race, "UMATANSORT.dat", "Umatan", bets.umatanBets, bets.pairTotalTexts, bets.umarenBetCount);

  std::vector<std::string> lines;
  // Each top pair gives two tickets, in the label's order and in reverse, so there are up to 14
  // lines.
  for (int i = 1; i <= std::min(kExactaTickets, bets.umarenBetCount); ++i) {
    const std::string& label = bets.umatanBets[static_cast<size_t>(i)];
    lines.push_back(TicketLine(race.raceKey, "06", PairCombination(label)));
    lines.push_back(TicketLine(race.raceKey, "06", PairCombination(label.substr(2, 2) + label.substr(0, 2))));
  }
  WriteBetFile(race, TicketFile(race, "UMATAN"), lines);
}

void TrioBets(const BetRaceInput& race, RaceBets& bets, HorseNoAtRank& horseNoAtRank, StartedFiles& started) {
  const int n = HorseCount(race);
  bets.ResetTrios(n);
  const bool files = WritesFiles(race);

  // Formation and value lines.
  std::string valueLines;
  for (int a = 1; a <= n; ++a) {
    for (int b = a + 1; b <= n; ++b) {
      for (int c = b + 1; c <= n; ++c) {
        const size_t k = static_cast<size_t>(++bets.sanrenpukuBetCount);
        // Horses 3, 7 and 11 give the label "030711".
        bets.sanrentanBets[k] = TwoDigits(a) + TwoDigits(b) + TwoDigits(c);
        // Base and correction are summed separately and then added, an order different from the
        // pair step's.
        float base = HorseValue(race.baseIndex, a) + HorseValue(race.baseIndex, b);
        base = base + HorseValue(race.baseIndex, c);
        float correction = HorseValue(race.indexCorrection, a) + HorseValue(race.indexCorrection, b);
        correction = correction + HorseValue(race.indexCorrection, c);
        bets.trioBaseSums[k] = base;
        bets.trioCorrectionSums[k] = correction;
        bets.trioTotals[k] = base + correction;
        bets.trioTotalTexts[k] = SingleText(bets.trioTotals[k]);
        if (files)
          AppendValueLine(valueLines, race.raceKey, "Sanrenpuku", bets.sanrentanBets[k], bets.trioTotals[k],
                          bets.trioTotalTexts[k], base, correction);
      }
    }
  }
  if (files) AppendBetFile(race, race.startedFiles, KaimeFile(race, ".dat"), valueLines);

  RankBets(race, files, bets.trioTotals, bets.sanrentanBets, bets.sanrenpukuBets, bets.trioTotalTexts,
           bets.sanrenpukuBetCount, "SANRENSORT.dat", "Sanrenpuke");

  // Rank table: this race's horses only.
  HorseNoAtRank thisRace;
  for (int h = 1; h <= n; ++h) {
    // A horse past the end of predictedRank stops the loop.
    if (static_cast<size_t>(h) >= race.predictedRank.size()) break;
    auto rank = WholeNumber(race.predictedRank[static_cast<size_t>(h)]);
    // Ranks that are not numbers, lie outside 1..n or fall beyond the table are skipped; a later
    // horse with the same rank replaces an earlier one.
    if (!rank || *rank < 1 || *rank > n || *rank >= static_cast<int64_t>(thisRace.size())) continue;
    thisRace[static_cast<size_t>(*rank)] = TwoDigits(h);
    // Both tables get the rank; only the caller's table outlives this call.
    horseNoAtRank[static_cast<size_t>(*rank)] = TwoDigits(h);
  }

  if (!files) return;
  // Formation files: an entry naming a rank this race does not have gives
  // no line.
  const std::string raceId = race.raceKey.substr(0, 10) + "0000" + race.raceKey.substr(10, 2);
  const std::string stem = race.raceKey.substr(2, 6) + CourseNameForFile(race.courseName, race.raceKey);
  for (int count : kTrioFormationFiles) {
    std::vector<std::string> lines;
    for (int e = 0; e < count; ++e) {
      const auto& ranks = kTrioFormationRanks[static_cast<size_t>(e)];
      std::array<std::string, 3> horses;
      bool complete = true;
      for (size_t k = 0; k < 3; ++k) {
        const int r = ranks[k];
        // A rank above n, or one with no horse, drops the whole entry.
        if (r > n || thisRace[static_cast<size_t>(r)].empty()) complete = false;
        else horses[k] = thisRace[static_cast<size_t>(r)];
      }
      if (complete)
        lines.push_back(PlainLine({raceId, "0", "6", horses[0], horses[1], horses[2], kStake, "", "", "", "", ""}));
    }
    // The file name is key characters 2-7, the course, and the entry count as two digits, then
    // ".csv".
    const std::filesystem::path file = OutputFile(race, "SANRENPUKU", stem + TwoDigits(count) + ".csv");
    // The name has no race number, so the races of one day and course append to one file through
    // the shared StartedFiles.
    AppendBetFile(race, &started, file, LinesText(lines));
  }
}

void TrifectaBets(const BetRaceInput& race, RaceBets& bets) {
  for (int i = 1; i <= bets.sanrenpukuBetCount; ++i) {
    std::string& label = bets.sanrentanBets[static_cast<size_t>(i)];
    // A label that OrderTrioByTotal gives no order for stays as formed.
    if (const auto trio = OrderTrioByTotal(label, race.totalIndex)) label = (*trio)[0] + (*trio)[1] + (*trio)[2];
  }
  if (!WritesFiles(race)) return;
  WriteSortedFile(race, "SANRENTANSORT.dat", "sanrentan", bets.sanrentanBets, bets.trioTotalTexts,
                  bets.sanrenpukuBetCount);

  std::vector<std::string> lines;
  // Each of the top 10 trios gives six tickets of kind "08", one per order in kTrifectaOrders, so
  // there are up to 60 lines.
  for (int i = 1; i <= std::min(kTrifectaTickets, bets.sanrenpukuBetCount); ++i) {
    for (const TrifectaOrder& order : kTrifectaOrders) {
      const auto horses = TrifectaOrderHorses(bets.sanrentanBets[static_cast<size_t>(i)], order);
      lines.push_back(TicketLine(race.raceKey, "08", horses[0] + "-" + horses[1] + "-" + horses[2]));
    }
  }
  WriteBetFile(race, TicketFile(race, "SANRENTAN"), lines);
}

}  // namespace konshu
