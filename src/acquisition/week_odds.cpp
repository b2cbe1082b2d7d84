#include "acquisition/week_odds.h"

#include <memory>

#include "acquisition/odds_files.h"
#include "common/paths.h"

namespace konshu {
namespace {

struct Route {
  std::string_view type;
  const char* file;
};

WeekOddsResult FetchOdds(JvLink& jv, Reporter& reporter, DownloadDialog& dialog, DownloadOwner& owner,
                         std::string_view softwareId, const std::vector<Route>& routes, std::string_view endText) {
  WeekOddsResult result;
  // The button's files are emptied first, whatever follows.
  std::vector<std::unique_ptr<oddsfiles::RawOddsAppender>> files;
  for (const Route& r : routes) {
    result.files.push_back(r.file);
    files.push_back(std::make_unique<oddsfiles::RawOddsAppender>(AppFile(r.file)));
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
    std::string buffer(static_cast<size_t>(kJvReadBufferSize), '\0');
    int reopens = 0;
    for (;;) {
      std::string fileName;
      const int r = jv.JVRead(buffer, kJvReadBufferSize, fileName);
      if (r > 0) {
        const std::string_view type = std::string_view(buffer).substr(0, 2);
        for (size_t i = 0; i < routes.size(); ++i) {
          if (type != routes[i].type) continue;
          if (!files[i]->Append(buffer)) ++result.writeFailures;
          break;
        }
        continue;
      }
      if (r == kJvReadNextFile) continue;
      if (r == kJvReadEndOfData) break;
      // Only the second kind of damaged file is deleted and the set opened again.
      if (r == kJvReadDamagedFile2 && reopens < kMaxDamagedReopens) {
        ++reopens;
        jv.FileDelete(fileName);
        jv.Close();
        open();
        continue;
      }
      reporter.Message("JVReadエラー。 RC=" + std::to_string(r));
      result.error = true;
      break;
    }
  }
  jv.Close();
  for (const auto& f : files) result.lines.push_back(f->lines());
  files.clear();
  std::string text(endText);
  if (result.writeFailures > 0) text += "（書き込めなかったレコード " + std::to_string(result.writeFailures) + "件）";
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
