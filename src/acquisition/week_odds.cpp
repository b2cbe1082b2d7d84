#include "acquisition/week_odds.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "acquisition/odds_files.h"
#include "common/notes.h"
#include "common/appfolder.h"
#include "common/recordfile.h"
#include "common/replacefile.h"

namespace konshu {
namespace {

struct Route {
  std::string_view type;
  const char* file;
};

// The kinds of the odds data set: the win and place odds to the trifecta odds.
bool IsOddsKind(std::string_view type) {
  return type.size() == 2 && type[0] == 'O' && type[1] >= '1' && type[1] <= '6';
}

// The lines of a raw odds file as it stands; -1 when there is none.
int64_t LinesInPlace(const char* name) {
  std::string bytes;
  if (!ReadWholeFile(AppFile(name), bytes)) return -1;
  return static_cast<int64_t>(std::count(bytes.begin(), bytes.end(), '\n'));
}

WeekOddsResult FetchOdds(JvLink& jv, Reporter& reporter, DownloadDialog& dialog, DownloadOwner& owner,
                         std::string_view softwareId, const std::vector<Route>& routes, std::string_view endText) {
  WeekOddsResult result;
  for (const Route& r : routes) result.files.push_back(r.file);
  // The button's records go to files of its own beside its odds files; they
  // take the odds files' place only after a fetch without an error (no data
  // or a cancelled download then leaves the odds files empty). After an
  // error the last odds stay as they were. The files are made only once the
  // data set has opened: a fetch the client refuses (no replay root, an
  // open error) makes no file, not even a temporary one.
  std::vector<std::unique_ptr<FileReplacement>> fetched;
  std::vector<std::unique_ptr<oddsfiles::RawOddsAppender>> files;
  std::vector<std::string> notWritten;  // as the closing text names them: with the failure's reason
  // The first failed write of each file, named with its reason.
  std::vector<WriteResult> writeErrors(routes.size());

  if (InitDataClient(jv, reporter, softwareId)) result.error = true;
  int32_t readCount = 0;
  std::string lastFileTime;
  auto open = [&] {
    return jv.JVOpen(kWeekOddsDataSet, kFromTimeAll, kOpenOptionThisWeek, readCount, owner.DownloadCount,
                     lastFileTime);
  };
  const int rc = open();
  bool ready = false;
  if (rc < 0) {
    (void)ReadyToRead(jv, reporter, dialog, owner, rc, readCount, result.error);  // the open error's message
  } else {
    for (const Route& r : routes) {
      fetched.push_back(std::make_unique<FileReplacement>(AppFile(r.file)));
      files.push_back(std::make_unique<oddsfiles::RawOddsAppender>(fetched.back()->temporary()));
    }
    // A file that cannot be made stops the button before anything is read or
    // put in place: the last odds stay.
    for (size_t i = 0; i < files.size(); ++i) {
      const WriteResult made = files[i]->result();
      if (made) continue;
      result.failedFiles.push_back(result.files[i]);
      notWritten.push_back(result.files[i] + made.Note());
    }
    ready = notWritten.empty();
  }
  if (ready && ReadyToRead(jv, reporter, dialog, owner, rc, readCount, result.error)) {
    auto onRecord = [&](std::string_view record) {
      const std::string_view type = record.substr(0, 2);
      for (size_t i = 0; i < routes.size(); ++i) {
        if (type != routes[i].type) continue;
        if (!result.damaged.Check(record)) return;  // counted, not taken in
        if (const WriteResult written = files[i]->Append(record); !written) {
          ++result.writeFailures;
          if (writeErrors[i]) writeErrors[i] = written;
        }
        return;
      }
      // The other odds kinds are not this button's; empty lines and records
      // of no odds kind are counted.
      if (IsOddsKind(type) || !result.damaged.Check(record)) return;
      result.unknownKinds.Count(record);
    };
    if (!ReadDataSet(jv, reporter, DamagedReopen::kSecondKindOnly, open, onRecord)) result.error = true;
  }
  jv.Close();
  bool allWritten = true;
  for (size_t i = 0; i < files.size(); ++i) {
    const bool made = static_cast<bool>(files[i]->result());  // one not made is named already
    if (const WriteResult closed = files[i]->Close(); !closed && made) {
      result.writeFailures += files[i]->lines();
      if (writeErrors[i]) writeErrors[i] = closed;
    }
    if (!writeErrors[i]) {
      allWritten = false;
      result.failedFiles.push_back(result.files[i]);
      notWritten.push_back(result.files[i] + writeErrors[i].Note());
    }
  }
  result.replaced = ready && !result.error && allWritten;
  for (size_t i = 0; i < routes.size(); ++i) {
    result.lines.push_back(i < files.size() ? files[i]->lines() : 0);
    bool inPlace = result.replaced;
    if (!result.replaced) {
      if (i < fetched.size()) fetched[i]->Abandon();
    } else if (const WriteResult put = fetched[i]->Commit(); !put) {
      result.failedFiles.push_back(result.files[i]);
      notWritten.push_back(result.files[i] + put.Note());
      inPlace = false;
    }
    result.linesInPlace.push_back(inPlace ? result.lines[i] : LinesInPlace(routes[i].file));
  }
  files.clear();

  result.closing.text = endText;
  Notes& notes = result.closing.notes;
  if (result.error) notes.Add(Note{.label = "JVInit・JVOpen・JVReadエラー", .told = true});
  result.damaged.AddNotes(notes, 1);
  result.unknownKinds.AddNote(notes, 3);
  if (result.writeFailures > 0)
    notes.Count(Note{.rank = 4, .label = "書き込めなかったレコード", .counter = "件"}, result.writeFailures);
  const Note failedFiles{.rank = 5, .label = "書き込めなかったファイル"};
  for (const std::string& f : notWritten) notes.Add(failedFiles, f);
  if (!result.replaced) notes.Add(Note{.rank = 6, .label = std::string(kWeekOddsKeptNote)});
  reporter.Closing("Text1", result.closing);
  return result;
}

}  // namespace

void UnknownKindTally::Count(std::string_view record) { kinds_.Add(KindName(record.substr(0, 2))); }

void UnknownKindTally::AddNote(Notes& notes, int rank) const { kinds_.AddNote(notes, "種類の分からないレコード", rank); }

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
  for (size_t i = 0; i < result.files.size() && i < result.linesInPlace.size(); ++i) {
    const bool kept = !result.replaced || std::find(result.failedFiles.begin(), result.failedFiles.end(),
                                                    result.files[i]) != result.failedFiles.end();
    const int64_t lines = result.linesInPlace[i];
    std::string what = lines < 0 ? std::string("no file") : std::to_string(lines) + " lines";
    if (kept && lines >= 0) what += ", kept from before";
    out.push_back("week odds " + result.files[i] + ": " + what + " (" + AppFile(result.files[i]).string() + ")");
  }
  return out;
}

}  // namespace konshu
