#include "prediction/run.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/codec.h"
#include "common/jvrecords.h"
#include "common/notes.h"
#include "common/numtext.h"
#include "common/appfolder.h"
#include "common/folderlistings.h"
#include "common/recordfile.h"
#include "common/replacefile.h"
#include "common/step_inputs.h"
#include "common/textlines.h"
#include "common/weekfiles.h"
#include "prediction/bets.h"
#include "prediction/race_files.h"
#include "prediction/race_list.h"
#include "prediction/ranking.h"
#include "prediction/speed_index.h"
#include "prediction/venue_day_tables.h"

namespace konshu {
namespace {

// The racecourse name of a race key or race identity (characters 9-10 hold
// the racecourse code), from the code table.
std::optional<std::string> CourseName(const PredictionsState& state, const std::string& keyOrId) {
  return LookupCode(state.codeTable, "2001", keyOrId.size() >= 10 ? keyOrId.substr(8, 2) : std::string(), 4);
}

// The first 14 characters of a race identity: its venue-day.
std::string VenueDayKeyOf(const std::string& jvRaceId) { return jvRaceId.substr(0, 14); }

// The race's payout record: record PayoutRecordNos(i) of HRTHISWEEKN.dat, or
// zero bytes when the file has no such record.
void ReadPayoutRecord(RaceContext& c) {
  const int64_t n = c.state.PayoutRecordNos[static_cast<size_t>(c.state.CurrentRace)];
  c.state.HrRecordBuf = n >= 1 && static_cast<size_t>(n) <= c.payouts.size()
                            ? Record(PayoutLayout(), c.payouts[static_cast<size_t>(n - 1)])
                            : Record(PayoutLayout());
}

// The venue-day of the race becomes current; a payout record of race "01"
// starts its tallies at zero.
void StartVenueDay(RaceContext& c) {
  c.state.tallies.StartRace(VenueDayKeyOf(c.state.CurrentRaceId()), c.state.HrRecordBuf.View("RaceId.RaceNo"));
}

void BuildRaceFile(RaceContext& c) {
  c.raceFile = c.raceFiles.Build(c.state.CurrentRace, c.raceFolder, c.raceFileProblems);
  if (!c.raceFile) c.stopped = true;
}

void RankCurrentRace(RaceContext& c) { RankRace(c.state, c.kaimeFolder, c.problems, *c.raceFile); }

// What the bet stages read of the race; the files they cannot write go to
// the closing text.
// A bet stage over the race; the files it could not write are noted after it.
template <typename Stage>
void RunBetStage(RaceContext& c, Stage stage) {
  std::vector<std::string> unwritten;
  BetRaceInput race = CurrentBetRace(c.state, c.appFolder);
  race.unwrittenFiles = &unwritten;
  race.startedFiles = &c.state.startedFiles;
  stage(race);
  for (const std::string& name : unwritten) NoteFailedFile(c.problems, name);
}

// Pairs, then the race's status text in Text5.
void PairBets(RaceContext& c) {
  RunBetStage(c, [&](const BetRaceInput& race) { QuinellaAndWideBets(race, c.state.bets, c.reporter); });
}
void ExactaStage(RaceContext& c) {
  RunBetStage(c, [&](const BetRaceInput& race) { ExactaBets(race, c.state.bets); });
}
void TrioStage(RaceContext& c) {
  RunBetStage(c, [&](const BetRaceInput& race) {
    TrioBets(race, c.state.bets, c.state.HorseNoAtRank, c.state.startedFiles);
  });
}
void TrifectaStage(RaceContext& c) {
  RunBetStage(c, [&](const BetRaceInput& race) { TrifectaBets(race, c.state.bets); });
}

// A writer as the closing text names it: by what it writes.
std::string_view WriterWords(WriterSlot slot) {
  constexpr std::string_view kWords[kWriterSlots] = {
      "出馬表シート", "的中記録",   "PCシート",     "twiシート", "単複シート", "単複シート2",
      "単勝馬券",     "予想ページ", "日のブロック", "印刷ページ", "指数ファイル"};
  return kWords[static_cast<int>(slot) - 1];
}
// What the run's end writes after the races (the printable pages' ends).
constexpr std::string_view kFinishWords = "印刷ページの仕上げ";

// A writer abandoned on an error: the race and the writer, and what went
// wrong when it said so.
std::string FailedWriter(const std::string& writer, const std::exception* e) {
  return e ? writer + "（" + std::string(e->what()) + "）" : writer;
}

// A writer stopped at a file it could not open or write: the file is named
// among the files not written, with the system's reason, and the writer
// once, however many races or files it stopped at.
void NoteStoppedAtFile(RunProblems& problems, std::string_view writer, const FileWriteError& e,
                       const std::filesystem::path& appFolder) {
  NoteFailedFile(problems, Utf8ToCp932(AppRelativeName(e.file(), appFolder) + FailureNote(e.error())));
  problems.notes.AddOnce(run_notes::kFailedWriters, std::string(writer));
}

// Slots 1 to 11 in order. A writer that throws is abandoned for this race
// and named in the closing text; the next one runs.
void RunWriters(RaceContext& c) {
  for (int n = 1; n <= kWriterSlots; ++n) {
    const WriterSlot slot = static_cast<WriterSlot>(n);
    const RaceWriter& writer = c.writers.Get(slot);
    if (!writer) continue;
    try {
      writer(c.state, c.appFolder);
    } catch (const FileWriteError& e) {
      NoteStoppedAtFile(c.problems, WriterWords(slot), e, c.appFolder);
    } catch (const std::exception& e) {
      c.problems.notes.Add(run_notes::kFailedWriters,
                           FailedWriter(c.state.CurrentRaceKey() + "/" + std::string(WriterWords(slot)), &e));
    } catch (...) {
      c.problems.notes.Add(run_notes::kFailedWriters,
                           FailedWriter(c.state.CurrentRaceKey() + "/" + std::string(WriterWords(slot)), nullptr));
    }
  }
}

// With final results: the rates of the race's venue-day so far and its two
// tables.
void WriteVenueDayTables(RaceContext& c) {
  const std::string& id = c.state.CurrentRaceId();
  std::vector<std::string> unwritten;
  UpdateVenueDayTables({id, CourseName(c.state, id), c.state.ResultsFinal == 1, c.appFolder, &c.state.startedFiles},
                       c.state.tallies, &unwritten);
  for (std::string& name : unwritten) NoteFailedFile(c.problems, Utf8ToCp932(name));
}

// A name as the summary prints it: UTF-8, without trailing blanks of either width.
std::string ShownName(const std::string& cp932) {
  std::string name = Cp932ToUtf8(TrimRight(cp932));
  const std::string wide = "\u3000";
  while (name.size() >= wide.size() && name.compare(name.size() - wide.size(), wide.size(), wide) == 0)
    name.erase(name.size() - wide.size());
  return name;
}

// The three best labels of each sorted list of a race: "UMARENSORT.dat
// 0305 0103 0102" and so on (fewer when the race has fewer bets).
std::vector<std::string> BestBetLines(const RaceBets& bets) {
  struct List {
    const char* file;
    const std::vector<std::string>& labels;
    int32_t count;
  };
  const List lists[] = {{"UMARENSORT.dat", bets.umarenBets, bets.umarenBetCount},
                        {"UMATANSORT.dat", bets.umatanBets, bets.umarenBetCount},
                        {"SANRENSORT.dat", bets.sanrenpukuBets, bets.sanrenpukuBetCount},
                        {"SANRENTANSORT.dat", bets.sanrentanBets, bets.sanrenpukuBetCount}};
  std::vector<std::string> lines;
  for (const List& list : lists) {
    std::string line = std::string("best of ") + list.file + ":";
    for (int32_t i = 1; i <= std::min<int32_t>(list.count, 3); ++i)
      if (static_cast<size_t>(i) < list.labels.size()) line += " " + list.labels[static_cast<size_t>(i)];
    lines.push_back(std::move(line));
  }
  return lines;
}

// A file of the run as the closing text names it (AppRelativeName), in
// CP932.
std::string RunFileName(const std::filesystem::path& appFolder, const std::filesystem::path& file) {
  return Utf8ToCp932(AppRelativeName(file, appFolder));
}

}  // namespace

const PredictionsWindowSpec& PredictionsWindow() {
  static const PredictionsWindowSpec spec{"YOSOKEKKATHISWEEKNWKT", "予想・結果  Ver.2026.5.18WKT", 13890, 8505, 240,
                                          360, 3255, 7440};
  return spec;
}

const std::vector<RaceStage>& RaceStages() {
  static const std::vector<RaceStage> stages = {
      {"race file", BuildRaceFile},
      {"payout record", ReadPayoutRecord},
      {"venue-day start", StartVenueDay},
      {"speed index and ranking", RankCurrentRace},
      {"quinella and wide bets", PairBets},
      {"exacta bets", ExactaStage},
      {"trio bets", TrioStage},
      {"trifecta bets", TrifectaStage},
      {"writers", RunWriters},
      {"venue-day tables", WriteVenueDayTables},
  };
  return stages;
}

BetRaceInput CurrentBetRace(const PredictionsState& state, const std::filesystem::path& appFolder) {
  BetRaceInput race;
  race.raceKey = state.CurrentRaceKey();
  race.courseName = CourseName(state, race.raceKey);
  race.horseCount = state.HorseCount;
  race.baseIndex = state.BaseIndex;
  race.indexCorrection = state.IndexCorrection;
  race.totalIndex = state.TotalIndex;
  race.predictedRank.assign(state.PredictedRank.begin(), state.PredictedRank.end());
  race.appFolder = appFolder;
  return race;
}

ClosingText PredictionsClosingText(const RunProblems& problems) {
  return ClosingText{std::string(kPredictionsEndText), problems.notes};
}

namespace {

// The run's table (PredictionInputs() and the writers' optional inputs)
// checked on the reads the run made of it, before it writes anything. True
// when an input stops the run: a week list that is missing or empty is
// named among the empty week files, one whose length is not a whole number
// of records among the cut ones (it lost its end), any other input with
// why, each in the table's order.
bool NoteInputs(const RaceList& list, const RaceFileBuilder& raceFiles, const WeekInputs& inputs,
                const WriterSlots& writers, RunProblems& problems) {
  std::vector<InputProblem> found;
  auto check = [&](const StepInput& input, const ReadResult& read, size_t bytes) {
    if (std::optional<InputProblem> p = ProblemOfRead(input, read, bytes)) found.push_back(std::move(*p));
  };
  const InputTable& table = PredictionInputs();
  check(table[kRacesRow], list.races.read, list.races.bytes);
  check(table[kRunnersRow], raceFiles.runnerRead().read, raceFiles.runnerRead().bytes);
  check(table[kPayoutsRow], inputs.payouts.read, inputs.payouts.bytes.size());
  check(table[kCodeTableRow], inputs.codeTable.read, inputs.codeTable.bytes.size());
  const InputTable& optional = writers.OptionalInputs();
  for (size_t i = 0; i < optional.size(); ++i) check(optional[i], inputs.more[i].read, inputs.more[i].bytes.size());
  for (const InputProblem& p : found) {
    const bool weekList = p.reader == InputReader::kRecords;
    if (weekList && p.missing()) {
      problems.notes.Add(run_notes::kEmptyWeekFiles, p.file);
    } else if (weekList && p.read.notWhole() && p.read.cut() == ReadResult::Cut::kPartialRecord) {
      problems.notes.Add(run_notes::kCutWeekFiles, p.file);
    } else {
      problems.notes.Add(run_notes::kUnreadFiles, p.Named());
    }
  }
  return !found.empty();
}

// The win/place sheets' view of the payouts: the last record of each race
// key, from the records the run read.
std::map<std::string, std::string> PayoutsByRace(const std::vector<std::string>& records) {
  std::map<std::string, std::string> payouts;
  for (const std::string& bytes : records) payouts[RaceKeyOf(Record(PayoutLayout(), bytes))] = bytes;
  return payouts;
}

// Why a run lists no race, as the closing text says it (UTF-8).
std::string NoRaceReason(const PredictionsState& state, const RaceList& list) {
  const std::string races = weekfiles::kSortedRaces, payouts = weekfiles::kPayouts;
  if (state.ResultsFinal == 1 && list.payoutRecords == 0) {
    // The last record decides: one of kind "7" at the end of the file makes
    // the week final, and then only races with payouts are listed.
    if (list.entryRecords > 0)
      return races + "の最後のレコードが成績（データ区分7）のため払戻のあるレースを並べますが、" + payouts +
             "に払戻レコードがありません（出馬表（データ区分2～6）のレコード " +
             WholeText(static_cast<int64_t>(list.entryRecords)) + "件）";
    return payouts + "に払戻レコードがありません";
  }
  if (state.ResultsFinal == 0 && list.entryRecords == 0) return races + "に出馬表（データ区分2～6）のレコードがありません";
  return "レースキーが12桁の数字のレースがありません";
}

// The files an earlier run made for a race that is now cancelled: the race
// file, the value file and the horse lists, the bet stages' files and the
// writers' files of that race alone. They go; a file that cannot be removed
// is named. The day files (rebuilt by this run) and other weeks' files stay.
void RemoveCancelledRaceFiles(const PredictionsState& state, const RaceList& list, const WriterSlots& writers,
                              const FolderIndex& raceFolder, const FolderIndex& kaimeFolder,
                              const std::filesystem::path& appFolder, RunProblems& problems) {
  for (const std::string& id : list.cancelledRaceIds) {
    const std::string key = id.substr(0, 10) + id.substr(14, 2);
    std::vector<std::filesystem::path> files = {raceFolder.Resolve(key + ".dat")};
    for (const char* suffix : {"", "SORT", "LUPSORT"}) files.push_back(kaimeFolder.Resolve(key + suffix + ".dat"));
    BetRaceInput race;
    race.raceKey = key;
    race.courseName = CourseName(state, key);
    race.appFolder = appFolder;
    for (std::filesystem::path& f : BetFilesOfRace(race)) files.push_back(std::move(f));
    for (int n = 1; n <= kWriterSlots; ++n)
      if (const RaceFileNames& names = writers.RaceFiles(static_cast<WriterSlot>(n)))
        for (std::filesystem::path& f : names(id, state.codeTable, appFolder)) files.push_back(std::move(f));
    for (const std::filesystem::path& file : files) {
      std::error_code ec;
      const std::filesystem::file_status status = std::filesystem::symlink_status(file, ec);
      // Only a file: a folder of that name is no file of the run's.
      if (ec || !(std::filesystem::is_regular_file(status) || std::filesystem::is_symlink(status))) continue;
      if (!std::filesystem::remove(file, ec) && ec) problems.notes.Add(run_notes::kUnremovedFiles, AppRelativeName(file, appFolder));
    }
  }
}

}  // namespace

// The racecourses of the list whose name (or file name word) the code table
// does not give.
void NoteUnnamedCourses(const PredictionsState& state, RunProblems& problems) {
  for (int i = 1; i <= state.RaceCount; ++i) {
    const std::string& key = state.RaceKeys[static_cast<size_t>(i)];
    if (key.size() < 10) continue;
    const std::string code = key.substr(8, 2);
    if (!LookupCodeText(state.codeTable, "2001", code, 4).empty() &&
        !LookupCodeText(state.codeTable, "2001", code, 6).empty())
      continue;
    problems.notes.AddOnce(run_notes::kUnnamedCourses, code);
  }
}

PredictionsRunResult RunPredictions(PredictionsState& state, Reporter& reporter, const WriterSlots& writers) {
  PredictionsRunResult result;
  state.CurrentRace = 0;
  // The run alone writes the application folder while it goes on.
  const TrustedListings trusted;

  const FolderIndex raceFolder(AppFile("RACE"));
  const FolderIndex kaimeFolder(AppFile("KAIME"));
  // An input that leaves nothing to compute stops the run before it writes
  // anything, so that the previous run's files stay as they are.
  auto stop = [&] {
    state = PredictionsState();
    result.problems.notes.Add(run_notes::kStoppedBeforeWriting);
    result.closing = PredictionsClosingText(result.problems);
    return result;
  };
  // Each input is read once, and the run works from that read: the lists
  // as they stream by, the rest kept whole. What the list and the race
  // files make of them is noted only once the whole table is found whole.
  WeekInputs inputs = ReadWeekInputs(writers.OptionalInputs());
  RunProblems listProblems, runnerProblems;
  const RaceList list = ListRaces(state, inputs, listProblems);
  RaceFileBuilder raceFiles(state, runnerProblems);
  if (NoteInputs(list, raceFiles, inputs, writers, result.problems)) return stop();
  state.writerInputs.clear();
  for (size_t i = 0; i < writers.OptionalInputs().size(); ++i)
    state.writerInputs[writers.OptionalInputs()[i].file] = std::move(inputs.more[i]);
  inputs = WeekInputs();
  // So does an input the list could not read for want of descriptors (the
  // later ones would fail alike).
  result.problems.notes.Take(std::move(listProblems.notes));
  if (listProblems.unreadInputStops) return stop();
  if (state.RaceCount == 0) {
    result.problems.notes.Add(run_notes::kNoRaceListed, NoRaceReason(state, list));
    return stop();
  }
  result.problems.notes.Take(std::move(runnerProblems.notes));
  if (!raceFiles.AnyRunner()) {
    for (int i = 1; i <= state.RaceCount; ++i)
      result.problems.notes.Add(run_notes::kRacesWithoutRunners, state.RaceKeys[static_cast<size_t>(i)]);
    return stop();
  }
  WriteRaceListFiles(list, result.problems);
  NoteUnnamedCourses(state, result.problems);
  RunProblems raceFileProblems;
  const size_t raceFileFailuresAt = result.problems.Items(run_notes::kFailedFiles).size();
  EmptyValueFiles(state, kaimeFolder);
  state.winPlacePayouts = PayoutsByRace(list.payouts);

  const std::filesystem::path appFolder = AppFolder::Get();
  RaceContext context{state,           reporter,        raceFolder, kaimeFolder, list.payouts, raceFiles,
                      raceFileProblems, result.problems, writers,    appFolder};
  for (int i = 1; i <= state.RaceCount && !context.stopped; ++i) {
    state.CurrentRace = i;
    for (const RaceStage& stage : RaceStages()) {
      stage.run(context);
      if (context.stopped) break;
    }
    if (context.stopped) break;
    if (i == 1) {
      result.firstRaceLines = RankedHorseLines(state);
      result.firstRaceLevel = state.RaceInfo[1][kInfoRaceLevel];
      result.firstRaceBestBets = BestBetLines(state.bets);
    }
  }
  // The race files not written come ahead of the files after the race list's.
  result.problems.notes.Insert(run_notes::kFailedFiles, raceFileFailuresAt,
                               raceFileProblems.notes.Remove(run_notes::kFailedFiles));
  result.problems.notes.Take(std::move(raceFileProblems.notes));
  if (context.stopped) {
    // The files gathered over the races would lack the race stopped at and
    // the later ones: they stay as they were, and the web day files among
    // them count as not written.
    state.startedFiles = StartedFiles();
    state.webFiles.blockFiles.clear();
    state.webFiles.printPages.clear();
    state.webFiles.unclosedPrintPages.clear();
    result.closing = PredictionsClosingText(result.problems);
    return result;
  }
  if (writers.Finish()) {
    try {
      writers.Finish()(state, appFolder);
    } catch (const FileWriteError& e) {
      NoteStoppedAtFile(result.problems, kFinishWords, e, appFolder);
    } catch (const std::exception& e) {
      result.problems.notes.Add(run_notes::kFailedWriters, FailedWriter(std::string(kFinishWords), &e));
    } catch (...) {
      result.problems.notes.Add(run_notes::kFailedWriters, FailedWriter(std::string(kFinishWords), nullptr));
    }
  }
  RemoveCancelledRaceFiles(state, list, writers, raceFolder, kaimeFolder, appFolder, result.problems);
  // The files gathered over the races take their places; one whose write
  // failed keeps its old file.
  for (const StartedFiles::NotWritten& kept : state.startedFiles.Commit())
    NoteFailedFile(result.problems, RunFileName(appFolder, kept.file) + Utf8ToCp932(kept.result.Note()));
  if (state.ResultsFinal == 1 && state.RaceCount >= 1) {
    const std::string name = "TEKICHU/" + VenueDayKeyOf(state.RaceIds[1]) + "kaitekiPC.txt";
    std::string rates;
    (void)ReadWholeFile(ResolveInFolder(appFolder, name), rates);  // a summary line only: unreadable shows none
    for (const std::string& line : SplitLines(rates)) result.firstDayKindRateLines.push_back(Cp932ToUtf8(line));
  }
  result.closing = PredictionsClosingText(result.problems);
  return result;
}

std::vector<std::string> RankedHorseLines(const PredictionsState& state) {
  std::vector<std::string> lines;
  for (int r = 1; r <= state.HorseCount; ++r) {
    const std::string& label = state.SortedHorseLabels[static_cast<size_t>(r)];
    const int h = static_cast<int>(WholeNumber(label).value_or(0));
    if (h < 1 || h > state.HorseCount) continue;
    const size_t i = static_cast<size_t>(h);
    std::string marks;
    for (const std::string& m : state.ReliabilityMarks[i]) marks += m.empty() ? "-" : m;
    lines.push_back("rank " + RightAligned2(r) + ": horse " + label + " " +
                    ShownName(state.HorseName[i]) + ", TotalIndex " + SingleText(state.TotalIndex[i]) +
                    ", index \"" + IndexDisplay(state.TotalIndex[i]) + "\", marks " + marks + ", HorseEstTime " +
                    (state.HorseEstTime[i].empty() ? "(none)" : state.HorseEstTime[i]));
  }
  return lines;
}

std::vector<std::string> PredictionsSummaryLines(const PredictionsState& state, const PredictionsRunResult& result) {
  std::vector<std::string> lines;
  lines.push_back("races listed: " + WholeText(state.RaceCount) +
                  ", results final: " + (state.ResultsFinal ? "yes" : "no"));
  if (state.RaceCount >= 1) {
    lines.push_back("first race: " + Cp932ToUtf8(state.List1Items.front()) + ", RaceLevel \"" +
                    result.firstRaceLevel + "\"");
    for (const std::string& l : result.firstRaceLines) lines.push_back(l);
    for (const std::string& l : result.firstRaceBestBets) lines.push_back(l);
  }
  if (!result.firstDayKindRateLines.empty()) {
    lines.push_back("first venue-day: TEKICHU\\" + VenueDayKeyOf(state.RaceIds[1]) + "kaitekiPC.txt");
    for (const std::string& l : result.firstDayKindRateLines) lines.push_back("kaitekiPC.txt: " + l);
  }
  return lines;
}

}  // namespace konshu
