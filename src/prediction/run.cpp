#include "prediction/run.h"

#include <string>
#include <utility>
#include <vector>

#include "common/codec.h"
#include "common/jvrecords.h"
#include "common/numtext.h"
#include "common/weekfiles.h"
#include "prediction/bets.h"
#include "prediction/race_files.h"
#include "prediction/race_list.h"
#include "prediction/ranking.h"
#include "prediction/speed_index.h"

namespace konshu {
namespace {

// The race's payout record: record PayoutRecordNos(i) of HRTHISWEEKN.dat, or
// zero bytes when the file has no such record.
void ReadPayoutRecord(RaceContext& c) {
  const int64_t n = c.state.PayoutRecordNos[static_cast<size_t>(c.state.CurrentRace)];
  c.state.HrRecordBuf = n >= 1 && static_cast<size_t>(n) <= c.payouts.size()
                            ? Record(PayoutLayout(), c.payouts[static_cast<size_t>(n - 1)])
                            : Record(PayoutLayout());
}

void RankCurrentRace(RaceContext& c) {
  const size_t i = static_cast<size_t>(c.state.CurrentRace);
  const std::string* bytes = i < c.raceFiles.size() && !c.raceFiles[i].empty() ? &c.raceFiles[i] : nullptr;
  RankRace(c.state, c.raceFolder, c.kaimeFolder, c.problems, bytes);
}

// Lets the windows repaint, then shows which race is being predicted.
void ShowRaceStatus(RaceContext& c) {
  c.reporter.Pump();
  c.reporter.Status(kPredictionsStatusBox, RaceStatusText(c.state));
}

// A name as the summary prints it: UTF-8, without trailing blanks of either width.
std::string ShownName(const std::string& cp932) {
  std::string name = Cp932ToUtf8(TrimRight(cp932));
  const std::string wide = "\u3000";
  while (name.size() >= wide.size() && name.compare(name.size() - wide.size(), wide.size(), wide) == 0)
    name.erase(name.size() - wide.size());
  return name;
}

std::string Names(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& n : names) text += " " + Cp932ToUtf8(n);
  return text;
}

}  // namespace

const PredictionsWindowSpec& PredictionsWindow() {
  static const PredictionsWindowSpec spec{"YOSOKEKKATHISWEEKNWKT", "予想・結果  Ver.2026.5.18WKT", 13890, 8505, 240,
                                          360, 3255, 7440};
  return spec;
}

const std::vector<RaceStage>& RaceStages() {
  static const std::vector<RaceStage> stages = {
      {"payout record", ReadPayoutRecord},
      {"speed index and ranking", RankCurrentRace},
      {"status text", ShowRaceStatus},
  };
  return stages;
}

std::string RaceStatusText(const PredictionsState& state) {
  const std::string& key = state.CurrentRaceKey();
  return RaceStatusText(key, LookupCode(state.codeTable, "2001", key.substr(8, 2), 4));
}

std::string PredictionsClosingText(const RunProblems& problems) {
  std::string text = kPredictionsEndText;
  if (!problems.skippedRaceKeys.empty())
    text += "（レースキーが12桁の数字でないため飛ばしたレース:" + Names(problems.skippedRaceKeys) + "）";
  if (!problems.unwrittenRunners.empty())
    text += "（馬番が1～18でないか血統登録番号が10桁の数字でないため書かなかった出走馬 " +
            WholeText(static_cast<int64_t>(problems.unwrittenRunners.size())) +
            "頭:" + Names(problems.unwrittenRunners) + "）";
  if (!problems.failedFiles.empty()) text += "（書けないファイル:" + Names(problems.failedFiles) + "）";
  return text;
}

PredictionsRunResult RunPredictions(PredictionsState& state, Reporter& reporter) {
  PredictionsRunResult result;
  state.LupLastKey.clear();
  state.MmkLastKey.clear();
  state.TwiLastKey.clear();
  state.CurrentRace = 0;

  const FolderIndex raceFolder(AppFile("RACE"));
  const FolderIndex kaimeFolder(AppFile("KAIME"));
  BuildRaceList(state, raceFolder, result.problems);
  const std::vector<std::string> raceFiles = BuildRaceFiles(state, raceFolder, result.problems);
  EmptyValueFiles(state, kaimeFolder, result.problems);

  std::vector<std::string> payouts;
  for (Record& r : ReadWeekRecords(weekfiles::kPayouts, PayoutLayout())) payouts.push_back(std::move(r.bytes()));

  RaceContext context{state, reporter, raceFolder, kaimeFolder, payouts, raceFiles, result.problems};
  for (int i = 1; i <= state.RaceCount; ++i) {
    state.CurrentRace = i;
    for (const RaceStage& stage : RaceStages()) stage.run(context);
    if (i == 1) {
      result.firstRaceLines = RankedHorseLines(state);
      result.firstRaceLevel = state.RaceInfo[1][kInfoRaceLevel];
    }
  }
  result.closingText = PredictionsClosingText(result.problems);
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
  }
  return lines;
}

}  // namespace konshu
