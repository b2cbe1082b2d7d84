#pragma once
// The past-results window's load: the archived venue-days found in TEKICHU
// (each with a hit summary whose first field is not empty), listed newest
// first and kept in TEKICHU/RACEIDYMDLKN.txt, then the external index rebuilt
// from their results hit records.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/notes.h"
#include "common/folderlistings.h"
#include "common/reporter.h"

namespace konshu {

inline constexpr const char* kPastResultsCaption = "過去の予想成績 Ver.2024.8.12A";
inline constexpr const char* kVenueDayListFile = "RACEIDYMDLKN.txt";
// The main window's Text6 around the window's load.
inline constexpr const char* kPastResultsStartText =
    "過去の予想成績を開始しました。しばらくお待ちください。。。。。。。";
inline constexpr const char* kPastResultsEndText = "過去の予想成績終了";

struct ExternalIndexRebuild {
  int64_t races = 0;       // race ids written to SOKUDO/RACEID.txt (none when it could not be written)
  int64_t indexFiles = 0;  // SOKUDO/HR<date>.csv files written
  int64_t indexLines = 0;  // race lines in the files written
  // Files that could not be written, relative to the application folder
  // ("SOKUDO/RACEID.txt" first, then the index files in name order).
  std::vector<std::string> failedFiles;
  // Results hit records that are there but could not be read whole,
  // "TEKICHU/<name>（<reason>）": their venue-days' races are not known, so
  // the files they belong in stay as they were.
  std::vector<std::string> unreadFiles;
  // The files kept as they were for want of a venue-day that could not be
  // read ("SOKUDO/RACEID.txt" first, then the index files in name order).
  std::vector<std::string> keptFiles;
};

struct PastResults {
  // The List1 entries as UTF-8 texts, in listing order; the key is the last
  // 14 characters.
  std::vector<std::string> entries;
  std::vector<std::string> keys;  // the listed venue-day keys, same order
  bool listWritten = true;        // RACEIDYMDLKN.txt could be written
  std::string listRefusal;        // else why it was not written, as FailureNote gives it
  // Hit summaries that are there but could not be read whole,
  // "TEKICHU/<name>（<reason>）": whether their venue-days belong in the
  // list is not known, so the list and the external index stay as they were.
  std::vector<std::string> unreadFiles;
  std::vector<std::string> unreadKeys;  // their venue-day keys
  bool listKept = false;                // RACEIDYMDLKN.txt kept as it was for them
  ExternalIndexRebuild index;
  // The closing text names a failure (a file that could not be written, an
  // input that could not be read).
  bool Failed() const;
};

// The venue-day scan, then the index rebuild.
PastResults LoadPastResults(const std::filesystem::path& appFolder, Reporter& reporter);

// The scan alone: entries, keys and the list file; one progress text per
// calendar day in Text6.
PastResults ScanVenueDays(const FolderIndex& tekichu, Reporter& reporter);

// SOKUDO/RACEID.txt and SOKUDO/HR<date>.csv from the results hit records
// (<key>lupRCM.txt) of the listed keys, in their order (a date's venue-days
// at its first, all together). A results hit record
// that is there but cannot be read whole, and a venue-day of `unknownKeys`
// (whose hit summary could not be read), keep RACEID.txt and the index file
// of their date as they were: a date's lines are made from all its
// venue-days before any is written, so such a date writes nothing.
ExternalIndexRebuild ExportExternalIndex(const std::filesystem::path& appFolder, const FolderIndex& tekichu,
                                         const std::vector<std::string>& keys, Reporter& reporter,
                                         const std::vector<std::string>& unknownKeys = {});

// The main window's Text6 at the load's end: "過去の予想成績終了", with a
// note naming the files that could not be written.
ClosingText PastResultsClosingText(const PastResults& r);

// The command line's account of a load: venue-days listed (first and last
// entry), races in RACEID.txt, index files written, files not written.
std::vector<std::string> PastResultsSummaryLines(const PastResults& r);

// The venue-day key at the end of a List1 entry, or "" when its last 14
// characters are not digits (such an entry names no file).
std::string EntryKey(std::string_view entry);

}  // namespace konshu
