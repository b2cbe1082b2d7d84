#pragma once
// ReplayJvLink: the data-service client over recorded JV-Data, one folder
// (the replay root) holding what the service would deliver.
//
// Folder layout under the root:
//   <root>/<data set>/<files>      e.g. TOKURACETCVNRCVN/: the files are served
//                                  in name order (byte order), each a run of
//                                  records back to back, every record ending
//                                  in CR LF (a bare LF ends a record too, so
//                                  a file with LF line ends is served record
//                                  by record; empty lines in a row come as
//                                  one read of line ends, at most the read
//                                  size). JVRead gives -1 between two files
//                                  and 0 after the last record of the last one.
//                                  JVOpen's read count is the number of files
//                                  (0 when the folder is missing or empty).
//   <root>/0B30/<16-digit race id> one race's real-time odds records
//   <root>/0B12/<yyyymmdd>         one day's real-time RA, SE and HR records
//                                  (a real-time open serves the key's one file,
//                                  records back to back with no -1 inside, then
//                                  0; a key without a file leaves nothing open)
//   <root>/replay.conf             optional, see below
//
// Reads with nothing open (before an open, after Close, after a real-time
// open of a key without data) give -203.
//
// replay.conf: one setting per line, "name = value"; blank lines and lines
// starting with '#' are ignored, and so are lines that do not parse (they
// are listed by ReplayConfig::problems). It is read when the replay is made,
// when its root changes and at every JVInit; so is whether the root is one.
// One that is there and cannot be read whole (a folder, a last line without
// its line end) makes JVInit answer kReplayUnreadableFile, FailedFile
// naming it; the defaults then hold.
//   download_count = N          JVOpen's download count (default 0: nothing
//                               to download). DownloadStatus then answers
//                               1, 2, ... on its successive calls after an
//                               open, rising to exactly N and staying there.
//   download_fail = RC [AT]     DownloadStatus answers RC (negative) from its
//                               AT-th call after an open on (AT default 1).
//   init_result = RC            JVInit's result (default 0).
//   open_result = RC            JVOpen's result (default 0); a negative one
//                               opens nothing.
//   damaged = FILE RC           the data-set file named FILE (its name alone,
//                               as JVRead reports it) answers RC, -402 or
//                               -403, when reading reaches it, until
//                               FileDelete(FILE); after that it is served as
//                               usual. The line may be repeated.
//   read_error = N RC           the N-th JVRead after each open (from 1)
//                               answers RC instead of what it would give.
//   read_throw = N              the N-th JVRead after each open throws a
//                               JobInputError naming the file it would
//                               serve, as an error in a job's own code would
//                               escape it (to see the jobs' frame at work).
//
// A root folder that does not exist, or a folder that holds none of the
// entries above (no data set folder the jobs open, no 0B30, no 0B12, no
// replay.conf: some other folder given in its place), makes JVOpen and
// RealTimeOpen answer kReplayNoRoot. A root holding some of them but not the
// data set asked for has no data (read count 0). A record longer than the
// read size gives kReplayRecordTooLong (the record is passed over), and
// FailedFile names its file: a run of zero bytes without a line end (a file
// a power cut left empty of its records) is no record of any kind.
//
// A recorded file is never deleted or changed. One that cannot be read when
// reading reaches it (a folder in its place, refused, a read error, no
// descriptor left, gone since the open) makes JVRead answer
// kReplayUnreadableFile, and so does a real-time file that is empty (a key
// recorded holds at least one record); FailedFile names it. A data set
// whose folder cannot be listed (refused, not a folder, a read error) makes
// JVOpen answer kReplayUnlistable. A real-time key with no file at all is
// no data.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "acquisition/jvlink.h"
#include "common/fileresult.h"
#include "common/recordfile.h"

namespace konshu {

inline constexpr int kReplayNoRoot = -100;
inline constexpr int kReplayUnlistable = -101;
inline constexpr int kReplayRecordTooLong = -102;
inline constexpr int kReplayUnreadableFile = -103;

// What a replay root is: one, none set, no folder at all, or a folder that
// holds none of a replay's entries.
enum class ReplayRootState { kRoot, kNotSet, kNotAFolder, kNoReplayEntries };
ReplayRootState CheckReplayRoot(const std::filesystem::path& root);

// The settings file in the application folder, JVLINK.ini: the replay root
// and the software identifiers, one "name=value" line each (CP932, CR LF).
// It holds no key or password.
//   replay_root=/path/to/replay
//   week_data_id=...   odds_id=...   realtime_odds_id=...   trifecta_odds_id=...
//   download_deadline_minutes=30   how long a download without a window is
//                                  waited for in all (a whole number from 1;
//                                  written only when it is not the default)
struct JvLinkSettings {
  static constexpr std::string_view kFileName = "JVLINK.ini";

  std::string replayRoot;
  SoftwareIds ids;
  int64_t downloadDeadlineMinutes = kDefaultDownloadDeadlineMinutes;

  // How the file was read: a file there and not read whole (a folder, a
  // last line without its line end) gives the defaults and is named by the
  // caller.
  ReadResult read = ReadResult::Absent();

  // Reads the file of `appFolder`; missing file or names give the defaults.
  static JvLinkSettings Load(const std::filesystem::path& appFolder);
  // The message that names a file there and not read whole (its defaults
  // stand in for it); nullopt when it was read or is not there.
  std::optional<std::string> UnreadMessage() const;
  // Writes the file into `appFolder`. False on failure.
  bool Save(const std::filesystem::path& appFolder) const;
};

struct ReplayConfig {
  int32_t downloadCount = 0;
  int32_t downloadFailResult = 0;  // 0: the download does not fail
  int64_t downloadFailAt = 1;
  int initResult = 0;
  int openResult = 0;
  std::map<std::string, int> damaged;  // file name -> -402 or -403
  int64_t readErrorAt = 0;             // 0: no injected read error
  int readErrorResult = 0;
  int64_t readThrowAt = 0;             // 0: no injected throw
  std::vector<std::string> problems;   // lines that did not parse

  static ReplayConfig Parse(std::string_view text);
};

class ReplayJvLink : public JvLink {
 public:
  // `settingsFolder` is where the settings dialog keeps its choice (the
  // application folder); empty means the choice is not kept.
  explicit ReplayJvLink(std::filesystem::path root, std::filesystem::path settingsFolder = {});

  const std::filesystem::path& root() const { return root_; }
  void SetRoot(std::filesystem::path root);
  const ReplayConfig& config() const { return config_; }

  int JVInit(std::string_view softwareId) override;
  int SettingsDialog() override;
  int JVOpen(std::string_view dataSet, std::string_view fromTime, int32_t option, int32_t& readCount,
             int32_t& downloadCount, std::string& lastFileTime) override;
  int32_t DownloadStatus() override;
  int JVRead(std::string& buffer, int32_t size, std::string& fileName) override;
  int RealTimeOpen(std::string_view dataSet, std::string_view key) override;
  int Cancel() override;
  int FileDelete(std::string_view fileName) override;
  int Close() override;
  std::string FailedFile() const override { return failedFile_; }

  // What the last JVInit was given (for tests and diagnostics).
  const std::string& lastSoftwareId() const { return lastSoftwareId_; }
  bool isOpen() const { return open_; }
  // Cancel was called since the last open.
  bool cancelled() const { return cancelled_; }

 private:
  void LoadConfig();
  void ResetRead();

  std::filesystem::path root_;
  std::filesystem::path settingsFolder_;
  ReplayConfig config_;
  ReadResult configRead_ = ReadResult::Absent();  // how replay.conf was read
  ReplayRootState rootState_ = ReplayRootState::kNotSet;  // taken with the config
  std::set<std::string> deleted_;  // damaged files deleted since the replay was made
  std::string lastSoftwareId_;

  bool open_ = false;
  bool cancelled_ = false;
  std::vector<std::filesystem::path> files_;
  bool realTime_ = false;  // files_ holds one real-time key's file
  size_t fileIndex_ = 0;
  bool loaded_ = false;
  std::string setName_;     // the data set (or real-time kind) open
  std::string failedFile_;  // what the last failed open or read could not read
  std::string name_;  // the file being served
  MappedFile file_;        // the file being served, mapped
  std::string_view bytes_;  // its bytes
  size_t offset_ = 0;
  int64_t reads_ = 0;
  int64_t statusCalls_ = 0;
  int32_t downloadCount_ = 0;
  int32_t lastStatus_ = 0;
};

}  // namespace konshu
