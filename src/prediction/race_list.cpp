/*
 * Builds the week's race list. The payouts and the code table are read whole, and the race records
 * are streamed once, keeping only those that can describe a listed race. The data kinds decide
 * whether the results are final, and that picks the source of the races: records of kinds 2 to 6,
 * or payout records. Each listed race gets one entry in every parallel state vector and a line in
 * the key file; races that have a describing record also get detail and RACEID lines.
 * Cancellations whose key is not listed are gathered from the sorted list and its working copy;
 * writing the three files comes last and is separate.
 */
#include "prediction/race_list.h"

#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/codec.h"
#include "common/jvrecords.h"
#include "common/keys.h"
#include "common/numtext.h"
#include "common/appfolder.h"
#include "common/folderlistings.h"
#include "common/recordfile.h"
#include "common/textlines.h"
#include "common/step_inputs.h"
#include "common/weekfiles.h"

namespace konshu {
namespace {

constexpr const char* kLineEnd = "\r\n";
constexpr size_t kRaceTitleChars = 12;
constexpr size_t kGradeChars = 4;

// Exactly one character from "2" to "6"; an empty or two-character kind is never counted as an
// entry record.
bool ListedBeforeResults(std::string_view kind) { return kind.size() == 1 && kind[0] >= '2' && kind[0] <= '6'; }

// A race as the list names it.
struct ListedRace {
  std::string key;
  std::string jvRaceId;
  int64_t payoutRecordNo;
};

}  // namespace

const InputTable& PredictionInputs() {
  // At the rows PredictionRow names.
  static const InputTable table = {
      LayoutRecords(weekfiles::kSortedRaces, RaceDetailLayout(), "RA", InputNeed::kRequired),
      LayoutRecords(weekfiles::kSortedRunners, RaceRunnerLayout(), "SE", InputNeed::kRequired),
      LayoutRecords(weekfiles::kPayouts, PayoutLayout(), "HR", InputNeed::kOptional),
      CodeTableInput(),
  };
  return table;
}

// `bytes` adds up only the records handed to `each`; `read` is whatever ForEachWholeRecordOf
// reports for the file as a whole.
StreamedRead ForEachRecordAsDeclared(const StepInput& input, const std::function<void(std::string_view)>& each) {
  StreamedRead got;
  got.read = ForEachWholeRecordOf(
      ResolveInFolder(AppFolder::Get(), input.file), input.recordLength,
      [&](std::string_view record) {
        got.bytes += record.size();
        each(record);
      },
      nullptr, input.marks);
  return got;
}

// Only the payouts and the code table are read here; the rows of `more` are appended in their own
// order after those two.
WeekInputs ReadWeekInputs(const InputTable& more) {
  const InputTable& table = PredictionInputs();
  const std::filesystem::path folder = AppFolder::Get();
  WeekInputs inputs;
  inputs.payouts = ReadDeclared(table[kPayoutsRow], folder);
  inputs.codeTable = ReadDeclared(table[kCodeTableRow], folder);
  for (const StepInput& input : more) inputs.more.push_back(ReadDeclared(input, folder));
  return inputs;
}

const StepInput& SortedRacesCopyInput() {
  static const StepInput copy =
      LayoutRecords(weekfiles::kSortedRacesCopy, RaceDetailLayout(), "RA", InputNeed::kOptional);
  return copy;
}

// Plain text comparison: with dirtTop "29", track "24" takes the dirt going and "51" the turf
// going, and "2" (which sorts below "23") takes the turf going.
std::string_view GoingCodeFor(std::string_view trackCode, std::string_view turfGoing, std::string_view dirtGoing,
                              std::string_view dirtTop) {
  if (trackCode >= "23" && trackCode <= dirtTop) return dirtGoing;
  return turfGoing;
}

RaceCodeNames RaceCodeNamesOf(const CodeTable& table, const Record& ra) {
  RaceCodeNames n;
  const Layout& layout = ra.layout();
  n.CourseName = LookupCodeText(table, "2001", ra.View("RaceId.VenueCode"), 4);
  n.RaceTitle = Cp932Left(ra.View("RaceName"), kRaceTitleChars);
  std::string fullWidthBlanks;
  for (size_t i = 0; i < kRaceTitleChars; ++i) fullWidthBlanks += "\x81\x40";
  // A title made of exactly 12 copies of the two-byte pair counts as no title and is cleared.
  if (n.RaceTitle == fullWidthBlanks) n.RaceTitle.clear();
  n.ConditionName = LookupCodeText(table, "2007", ra.View(layout.At("ConditionCode", 4)), 2);
  n.RaceTypeName = LookupCodeText(table, "2005", ra.View("RaceKindCode"), 4);
  // The grade name is cut to 4 characters and the surface to its first character.
  n.GradeName = Cp932Left(LookupCodeText(table, "2003", ra.View("GradeCode"), 2), kGradeChars);
  n.SurfaceLetter = Cp932Left(LookupCodeText(table, "2009", ra.View("TrackCode"), 3), 1);
  n.WeatherName = LookupCodeText(table, "2011", ra.View("TenkoCode"), 2);
  n.GoingName = LookupCodeText(
      table, "2010", GoingCodeFor(ra.View("TrackCode"), ra.View("TurfBabaCode"), ra.View("DirtBabaCode"), "29"), 2);
  return n;
}

RaceInfoRow RaceDetailRow(const Record& ra, const RaceCodeNames& names) {
  RaceInfoRow row{};
  row[kInfoRaceKey] = RaceKeyOf(ra);
  row[kInfoRaceNumber] = WholeText(WholePart(LeadingNumber(ra.View("RaceId.RaceNo"))));
  row[kInfoStartTime] = ra.Get("StartTime");
  row[kInfoRaceNo] = ra.Get("RaceId.RaceNo");
  row[kInfoRaceTitle] = names.RaceTitle;
  row[kInfoRaceType] = names.RaceTypeName;
  row[kInfoCondition] = names.ConditionName;
  row[kInfoGrade] = names.GradeName;
  row[kInfoSurface] = names.SurfaceLetter;
  row[kInfoDistance] = ra.Get("Distance");
  row[kInfoRaceLevel] = "SD";
  // The weather and going names are joined with no separator between them.
  row[kInfoWeatherGoing] = names.WeatherName + names.GoingName;
  return row;
}

std::string RaceListItem(std::string_view jvRaceId, std::string_view courseName, bool resultsFinal) {
  static const std::string year = Utf8ToCp932("年"), month = Utf8ToCp932("月"), day = Utf8ToCp932("日"),
                           meeting = Utf8ToCp932("回");
  const std::string id(jvRaceId);
  // A part that starts past the end of the id gives empty text, so a short id yields a shorter
  // item rather than throwing.
  auto part = [&](size_t at, size_t n) { return at < id.size() ? id.substr(at, n) : std::string(); };
  // The race key is built from id characters 0-3, 4-7, 8-9 and 14-15; characters 10-13 appear only
  // in the visible text.
  return part(0, 4) + year + part(4, 2) + month + part(6, 2) + day + part(8, 2) + std::string(courseName) +
         part(10, 2) + meeting + part(12, 2) + day + part(14, 2) + "R" + std::string(resultsFinal ? 10 : 9, ' ') +
         MakeRaceKey(part(0, 4), part(4, 4), part(8, 2), part(14, 2));
}

std::string_view RaceListLabel(std::string_view item) {
  constexpr size_t kKey = 12;  // the race key's characters
  // Drops the last 12 characters and then any trailing blanks; an item of 12 characters or fewer
  // gives an empty label.
  std::string_view label = item.substr(0, item.size() > kKey ? item.size() - kKey : 0);
  while (!label.empty() && label.back() == ' ') label.remove_suffix(1);
  return label;
}

RaceList ListRaces(PredictionsState& state, const WeekInputs& inputs, RunProblems& problems) {
  RaceList list;
  // The run names every race and file from the code table (a racecourse
  // the table has no name for is another matter: its files take the code).
  state.codeTable = ParseCodeTable(inputs.codeTable.bytes);
  if (state.codeTable.savedAsUtf8) problems.notes.Add(run_notes::kUtf8CodeTables, kCodeTableFile);

  // The race file holds the past seasons too: one pass over it keeps only
  // the records that can describe a listed race, those of kinds 2-6 (before
  // the results) and the last record of each key that has a payout record
  // (with them).
  const Layout& hrLayout = PayoutLayout();
  // Payouts are sliced into fixed-length records, and trailing bytes shorter than one record are
  // ignored.
  const size_t hrLength = static_cast<size_t>(hrLayout.size());
  const std::string_view payoutBytes = inputs.payouts.bytes;
  std::vector<Record> payouts;
  payouts.reserve(payoutBytes.size() / hrLength);
  for (size_t at = 0; at + hrLength <= payoutBytes.size(); at += hrLength)
    payouts.emplace_back(hrLayout, payoutBytes.substr(at, hrLength));
  std::unordered_set<std::string> payoutKeys;
  for (const Record& r : payouts) payoutKeys.insert(RaceKeyOf(r));
  const Layout& raLayout = RaceDetailLayout();
  const Field kindField = raLayout["DataKind"];
  std::vector<Record> races;
  std::vector<size_t> beforeResults;  // places in `races`, in file order
  std::unordered_map<std::string, size_t> lastOfPayoutKey;
  std::vector<std::string> kinds;
  std::vector<std::string> cancelled;
  list.payoutRecords = payouts.size();
  list.races = ForEachRecordAsDeclared(PredictionInputs()[kRacesRow], [&](std::string_view bytes) {
    // The field position is 1-based, hence pos - 1.
    const std::string_view kind = bytes.substr(static_cast<size_t>(kindField.pos - 1), static_cast<size_t>(kindField.width));
    // Every record's kind is kept, even for records that are dropped, because ResultsAreFinal
    // judges the whole file.
    kinds.emplace_back(kind);
    const bool before = ListedBeforeResults(kind);
    if (before) ++list.entryRecords;
    if (kind == "9") cancelled.push_back(JvRaceIdOf(Record(raLayout, bytes)));
    // With no payout records, a record that is not an entry is dropped before any Record is built.
    if (!before && payoutKeys.empty()) return;
    Record ra(raLayout, bytes);
    const std::string key = RaceKeyOf(ra);
    const bool paid = payoutKeys.count(key) > 0;
    if (!before && !paid) return;
    if (before) beforeResults.push_back(races.size());
    // Later records overwrite earlier ones, so the last kept record of a paid key describes it.
    if (paid) lastOfPayoutKey[key] = races.size();
    races.push_back(std::move(ra));
  });
  // ResultsFinal is stored as 1 or 0.
  const bool final = ResultsAreFinal(kinds);
  state.ResultsFinal = final ? 1 : 0;

  // The races, in list order, and the race record that describes each key.
  std::vector<ListedRace> listed;
  std::unordered_map<std::string, size_t> describedBy;
  std::unordered_set<std::string> skipped;
  auto skip = [&](const std::string& key) {
    // Each bad key is noted only once, however many records carry it.
    if (skipped.insert(key).second) problems.notes.Add(run_notes::kSkippedRaceKeys, Cp932ToUtf8(key));
  };
  if (!final) {
    std::unordered_set<std::string> seen;
    for (size_t i : beforeResults) {
      const std::string key = RaceKeyOf(races[i]);
      // Set before the duplicate check, so the last entry record of a key describes it even though
      // the key is listed at its first.
      describedBy[key] = i;
      if (!seen.insert(key).second) continue;
      if (!IsRaceKey(key)) {
        skip(key);
        continue;
      }
      // Before the results, the payout record number is just the race's 1-based place in the list.
      listed.push_back({key, JvRaceIdOf(races[i]), static_cast<int64_t>(listed.size()) + 1});
    }
  } else {
    // The describing record is the last kept race record of the key, whether it was kept as an
    // entry or as paid.
    describedBy = std::move(lastOfPayoutKey);
    // A race is listed once, at its first payout record; a later record of
    // the same race is passed over.
    std::unordered_set<std::string> paid;
    for (size_t n = 0; n < payouts.size(); ++n) {
      const std::string key = RaceKeyOf(payouts[n]);
      if (!IsRaceKey(key)) {
        skip(key);
        continue;
      }
      if (!paid.insert(key).second) {
        problems.notes.Add(run_notes::kRepeatedPayouts, key);
        continue;
      }
      // Here the number is the 1-based place in the payout file, so skipped and repeated records
      // leave gaps: keys A, B, A give A=1 and B=2, and the third record is noted as repeated.
      listed.push_back({key, JvRaceIdOf(payouts[n]), static_cast<int64_t>(n) + 1});
    }
  }

  std::string& keyLines = list.keyLines;
  std::string& detailLines = list.detailLines;
  std::string& raceIdLines = list.raceIdLines;
  state.RaceCount = static_cast<int>(listed.size());
  // Each state vector gets exactly one entry per listed race, in list order, so index i means race
  // i everywhere.
  for (const ListedRace& race : listed) {
    state.RaceKeys.push_back(race.key);
    state.RaceIds.push_back(race.jvRaceId);
    state.PayoutRecordNos.push_back(race.payoutRecordNo);
    keyLines += QuotedLine({LineField::Text(race.key)}) + kLineEnd;

    RaceInfoRow row{};
    auto source = describedBy.find(race.key);
    if (source != describedBy.end()) {
      const Record& ra = races[source->second];
      // After the loop this holds the record of the last race that had one.
      state.RaRecordBuf = ra;
      row = RaceDetailRow(ra, RaceCodeNamesOf(state.codeTable, ra));
      std::vector<LineField> fields;
      for (int c = 0; c <= kInfoWeatherGoing; ++c) fields.push_back(LineField::Text(row[static_cast<size_t>(c)]));
      detailLines += QuotedLine(fields) + kLineEnd;
      raceIdLines += JvRaceIdOf(ra) + kLineEnd;
    }
    // A race without a describing record still pushes an empty row, so the rows of later races
    // stay aligned.
    state.RaceInfo.push_back(row);

    // The course name comes from id characters 8-9, looked up at width 4.
    const std::string course = LookupCodeText(state.codeTable, "2001", race.jvRaceId.substr(8, 2), 4);
    state.List1Items.push_back(RaceListItem(race.jvRaceId, course, final));
  }

  // A cancellation the scratch processing took into the working copy is no
  // longer in the sorted file. Only this week's races count: none before
  // the first day of the list.
  // The working copy is there only after the scratch processing. One that
  // cannot be read whole (cut, or a record not ended by CR LF or not a race
  // record) is named and gives no cancellation.
  std::vector<std::string> copyCancelled;
  const StreamedRead copy = ForEachRecordAsDeclared(SortedRacesCopyInput(), [&](std::string_view bytes) {
    if (bytes.substr(static_cast<size_t>(kindField.pos - 1), static_cast<size_t>(kindField.width)) == "9")
      copyCancelled.push_back(JvRaceIdOf(Record(raLayout, bytes)));
  });
  NoteUnreadInput(problems, weekfiles::kSortedRacesCopy, copy.read);
  // Cancellations from the copy count only when the copy was read whole.
  if (copy.read) cancelled.insert(cancelled.end(), copyCancelled.begin(), copyCancelled.end());
  std::unordered_set<std::string> listedKeys;
  std::string firstDay;
  for (const ListedRace& race : listed) {
    listedKeys.insert(race.key);
    // firstDay is the smallest of the keys' first 8 characters; with nothing listed it stays empty
    // and no cancellation is kept.
    if (firstDay.empty() || race.key.substr(0, 8) < firstDay) firstDay = race.key.substr(0, 8);
  }
  for (std::string& id : cancelled) {
    // Only ids of 16 ASCII digits that fall on or after firstDay are considered.
    if (!IsAsciiDigits(id, 16) || firstDay.empty() || id.substr(0, 8) < firstDay) continue;
    // The 12-character key is id characters 0-9 plus 14-15, matching the way RaceListItem builds
    // its key.
    const std::string key = id.substr(0, 10) + id.substr(14, 2);
    if (!listedKeys.insert(key).second) continue;  // listed, or named already
    list.cancelledRaceIds.push_back(std::move(id));
  }
  // The payout records are moved out and must not be used afterwards.
  for (Record& r : payouts) list.payouts.push_back(std::move(r.bytes()));
  return list;
}

void WriteRaceListFiles(const RaceList& list, RunProblems& problems) {
  // The three files are written in turn, each with its own name passed for the problems.
  WriteRunFile(AppFile(weekfiles::kRaceKeyList), list.keyLines, weekfiles::kRaceKeyList, problems);
  WriteRunFile(AppFile(kRaceDetailListFile), list.detailLines, kRaceDetailListFile, problems);
  WriteRunFile(AppFile(kRaceIdListFile), list.raceIdLines, kRaceIdListFile, problems);
}

void BuildRaceList(PredictionsState& state, RunProblems& problems) {
  // ReadWeekInputs is called with no extra rows, and what became of each input is not noted.
  WriteRaceListFiles(ListRaces(state, ReadWeekInputs(), problems), problems);
}

}  // namespace konshu
