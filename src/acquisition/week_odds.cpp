#include "acquisition/week_odds.h"

#include <memory>

#include "acquisition/odds_files.h"
#include "common/notes.h"
#include "common/paths.h"
#include "common/replacefile.h"

namespace konshu {
namespace {

struct Route {
  std::string_view type;
  const char* file;
};

WeekOddsResult FetchOdds(JvLink& jv, Reporter& reporter, DownloadDialog& dialog, DownloadOwner& owner,
                         std::string_view softwareId, const std::vector<Route>& routes, std::string_view endText) {
  WeekOddsResult result;
  // The button's records go to files of its own beside its odds files; they
  // take the odds files' place only after a fetch without an error (no data
  // or a cancelled download then leaves the odds files empty). After an
  // error the last odds stay as they were.
  std::vector<std::unique_ptr<FileReplacement>> fetched;
  std::vector<std::unique_ptr<oddsfiles::RawOddsAppender>> files;
  for (const Route& r : routes) {
    result.files.push_back(r.file);
    fetched.push_back(std::make_unique<FileReplacement>(AppFile(r.file)));
    files.push_back(std::make_unique<oddsfiles::RawOddsAppender>(fetched.back()->temporary()));
  }

  if (InitDataClient(jv, reporter, softwareId)) result.error = true;
  int32_t readCount = 0;
  std::string lastFileTime;
  auto open = [&] {
    return jv.JVOpen(kWeekOddsDataSet, kFromTimeAll, kOpenOptionThisWeek, readCount, owner.DownloadCount,
                     lastFileTime);
  };
  const int rc = open();
  if (ReadyToRead(jv, reporter, dialog, owner, rc, readCount, result.error)) {
    auto onRecord = [&](std::string_view record) {
      const std::string_view type = record.substr(0, 2);
      for (size_t i = 0; i < routes.size(); ++i) {
        if (type != routes[i].type) continue;
        if (!result.damaged.Check(record)) break;  // counted, not taken in
        if (!files[i]->Append(record)) ++result.writeFailures;
        break;
      }
    };
    if (!ReadDataSet(jv, reporter, DamagedReopen::kSecondKindOnly, open, onRecord))
      result.error = true;
  }
  jv.Close();
  for (const auto& f : files) {
    if (!f->Close()) result.writeFailures += f->lines();
    result.lines.push_back(f->lines());
  }
  files.clear();
  result.replaced = !result.error && result.writeFailures == 0;
  for (size_t i = 0; i < fetched.size(); ++i) {
    if (!result.replaced) {
      fetched[i]->Abandon();
    } else if (!fetched[i]->Commit()) {
      result.failedFiles.push_back(result.files[i]);
    }
  }

  std::string text(endText);
  text += result.damaged.Note();
  if (result.writeFailures > 0) text += "（書き込めなかったレコード " + std::to_string(result.writeFailures) + "件）";
  if (!result.failedFiles.empty()) text += "（書き込めなかったファイル:" + FirstFewItems(result.failedFiles) + "）";
  if (!result.replaced) text += std::string(kWeekOddsKeptNote);
  reporter.Status("Text1", text);
  return result;
}

}  // namespace

WeekOddsWindowTexts WeekOddsWindowInitialTexts() {
  return {"今週のオッズ Ver.2024.8.12A", "設定ＯＤＤＳ", "今週のオッズ", "今週の3連単", "Text1"};
}

WeekOddsResult FetchWeekOdds(JvLink& jv, Reporter& reporter, DownloadDialog& dialog, DownloadOwner& owner,
                             std::string_view softwareId) {
  return FetchOdds(jv, reporter, dialog, owner, softwareId,
                   {{"O2", oddsfiles::kWeekQuinella}, {"O4", oddsfiles::kWeekExacta}, {"O5", oddsfiles::kWeekTrio}},
                   kWeekOddsEndText);
}

WeekOddsResult FetchWeekTrifectaOdds(JvLink& jv, Reporter& reporter, DownloadDialog& dialog, DownloadOwner& owner,
                                     std::string_view softwareId) {
  return FetchOdds(jv, reporter, dialog, owner, softwareId, {{"O6", oddsfiles::kWeekTrifecta}},
                   kWeekTrifectaEndText);
}

std::vector<std::string> WeekOddsSummaryLines(const WeekOddsResult& result) {
  std::vector<std::string> out;
  for (size_t i = 0; i < result.files.size() && i < result.lines.size(); ++i)
    out.push_back("week odds " + result.files[i] + ": " + std::to_string(result.lines[i]) + " lines (" +
                  AppFile(result.files[i]).string() + ")");
  return out;
}

}  // namespace konshu
