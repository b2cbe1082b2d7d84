#pragma once
// The data-service client every fetching job reads through. The jobs rely on
// the operations below and their return codes; which client stands behind
// them (this build ships the replay of recorded data) is not their concern.
//
// Calling order of a job: JVInit, then JVOpen or RealTimeOpen, then (only
// when the download count is above 0) the download dialog, which asks
// DownloadStatus every 10 ms and may Cancel, then JVRead until the caller's
// end condition, then Close.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace konshu {

// Read results the jobs act on.
inline constexpr int kJvReadEndOfData = 0;        // no more records
inline constexpr int kJvReadNextFile = -1;        // the next file begins: read on
inline constexpr int kJvReadNothingOpen = -203;   // nothing open (ends the real-time record reads)
inline constexpr int kJvReadDamagedFile = -402;   // damaged file: delete it, then open again
inline constexpr int kJvReadDamagedFile2 = -403;  // the same, second kind

// How long, in minutes, a download without a window is waited for in all
// unless the settings say otherwise.
inline constexpr int64_t kDefaultDownloadDeadlineMinutes = 30;

// Size of the read buffer the jobs hand to JVRead.
inline constexpr int32_t kJvReadBufferSize = 128000;

// Data sets and their fixed arguments.
inline constexpr std::string_view kWeekDataSet = "TOKURACETCVNRCVN";   // step 1: RA, SE, UM, KS, HR ...
inline constexpr std::string_view kWeekOddsDataSet = "TOKURACETCOVRCOV";  // this week's odds
inline constexpr std::string_view kRealTimeRaceOdds = "0B30";  // key: 16-character race id
inline constexpr std::string_view kRealTimeDay = "0B12";       // key: race date yyyymmdd
inline constexpr std::string_view kFromTimeAll = "00000000000000";
inline constexpr int32_t kOpenOptionThisWeek = 2;

// The software identifiers the jobs pass to JVInit. Each has the form
// code "/" code "/" product "/ver." date; the values are neutral
// placeholders, replaceable in the settings file.
struct SoftwareIds {
  std::string weekData = "XX000000/XX000000/KONSHU/ver.2026.5.18";             // step 1
  std::string oddsAndResults = "XX000000/XX000000/KONSHU ODDS/ver.2026.5.18";  // week odds, real-time results, scratch
  std::string realTimeOdds = "XX000000/XX000000/KONSHU RT/ver.2026.5.18";      // real-time odds
  std::string trifectaOdds = "UNKNOWN";                                        // this week's trifecta odds
};

class JvLink {
 public:
  // The settings dialog as the windows show it: given the current source
  // (for the replay, its root folder), returns the chosen one, or nullopt
  // when the user cancelled. Installed by the windows; the logic never
  // shows a dialog itself.
  using SettingsDialogHook = std::function<std::optional<std::string>(const std::string& current)>;

  virtual ~JvLink() = default;

  // 0 = ready; any other value is reported by the caller, who goes on.
  virtual int JVInit(std::string_view softwareId) = 0;

  // Shows the settings dialog through the installed hook. -1 = failure
  // (reported by the caller); other results are not reported.
  virtual int SettingsDialog() = 0;
  void SetSettingsDialogHook(SettingsDialogHook hook) { settingsHook_ = std::move(hook); }

  // Opens a data set. Negative = error. readCount 0 = no data;
  // downloadCount > 0 = files still to download. lastFileTime is not read
  // by any job.
  virtual int JVOpen(std::string_view dataSet, std::string_view fromTime, int32_t option, int32_t& readCount,
                     int32_t& downloadCount, std::string& lastFileTime) = 0;

  // Files downloaded so far; equal to the download count when done;
  // negative = failure.
  virtual int32_t DownloadStatus() = 0;

  // Reads the next record into `buffer` (at most `size` bytes; the buffer
  // holds exactly the record afterwards, its CR LF included) and names the
  // file it came from. > 0: the record's length; otherwise one of the
  // kJvRead... results, or another negative error.
  virtual int JVRead(std::string& buffer, int32_t size, std::string& fileName) = 0;

  // Opens one race's (kRealTimeRaceOdds) or one day's (kRealTimeDay)
  // real-time data; the reads that follow deliver the key's records.
  // The result is not tested by the jobs.
  virtual int RealTimeOpen(std::string_view dataSet, std::string_view key) = 0;

  // Ends the download in progress.
  virtual int Cancel() = 0;
  // Deletes the file named by the last read (a damaged file).
  virtual int FileDelete(std::string_view fileName) = 0;
  // Ends the open data set.
  virtual int Close() = 0;

  // What the last failed open or read could not read, when the client can
  // name it: the file relative to its source, with "/", and the reason, as
  // "0B12/20261212（フォルダです）"; "" when there is nothing to name.
  virtual std::string FailedFile() const { return {}; }

 protected:
  SettingsDialogHook settingsHook_;
};

}  // namespace konshu
