/*
 * Serves a recorded folder as a data-service client. JvLinkSettings loads and saves the
 * application's settings file, and ReplayConfig turns replay.conf into injected results and
 * failures. ReplayJvLink reloads that config and the root's state when it is made, on SetRoot and
 * at each JVInit. JVOpen or RealTimeOpen clear the read state through ResetRead and fill files_;
 * JVRead then maps one file at a time and hands out one record per call. JVRead and DownloadStatus
 * count their calls since the open, and the configured failures fire on those counts.
 */
#include "acquisition/replay_jvlink.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "acquisition/job_frame.h"
#include "common/codec.h"
#include "common/fileresult.h"
#include "common/numtext.h"
#include "common/folderlistings.h"
#include "common/recordfile.h"
#include "common/textlines.h"

namespace konshu {
namespace {

// Splits "a b c" at blanks and tabs.
std::vector<std::string> Words(std::string_view s) {
  std::vector<std::string> out;
  size_t i = 0;
  // Each pass skips a run of blanks and tabs, then takes the next run of other bytes; trailing
  // blanks leave i equal to start, so no empty word is added. E.g. " 12  -402" gives {"12",
  // "-402"}.
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    size_t start = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
    if (i > start) out.emplace_back(s.substr(start, i - start));
  }
  return out;
}

std::optional<int64_t> Whole(const std::string& s) { return WholeNumber(s); }

bool IsLineEndByte(char c) { return c == '\r' || c == '\n'; }

// Rejects empty names, "." and "..", and any name holding a slash, backslash or NUL, so
// ResolveInFolder gets a single entry name.
bool IsSafeKey(std::string_view key) {
  if (key.empty() || key == "." || key == "..") return false;
  return key.find_first_of("/\\", 0) == std::string_view::npos && key.find('\0') == std::string_view::npos;
}

}  // namespace

// Checks run in order: an empty path is kNotSet, and a path that is not a folder is kNotAFolder (a
// failed check also makes is_directory false). Any one of the four folders, or a replay.conf file,
// makes it kRoot.
ReplayRootState CheckReplayRoot(const std::filesystem::path& root) {
  if (root.empty()) return ReplayRootState::kNotSet;
  std::error_code ec;
  if (!std::filesystem::is_directory(root, ec)) return ReplayRootState::kNotAFolder;
  for (std::string_view folder : {kWeekDataSet, kWeekOddsDataSet, kRealTimeRaceOdds, kRealTimeDay}) {
    if (std::filesystem::is_directory(ResolveInFolder(root, folder), ec)) return ReplayRootState::kRoot;
  }
  if (std::filesystem::is_regular_file(ResolveInFolder(root, "replay.conf"), ec)) return ReplayRootState::kRoot;
  return ReplayRootState::kNoReplayEntries;
}

// ---------------------------------------------------------------- settings

std::optional<std::string> JvLinkSettings::UnreadMessage() const {
  // Only a file that is there but not read whole gets a message.
  if (read.whole() || read.absent()) return std::nullopt;
  return "設定ファイルを読めません（" + std::string(kFileName) + read.Note() + "）";
}

JvLinkSettings JvLinkSettings::Load(const std::filesystem::path& appFolder) {
  JvLinkSettings s;
  std::vector<std::string> lines;
  s.read = ReadLineInput(ResolveInFolder(appFolder, kFileName), lines);
  for (const std::string& raw : lines) {
    // Each line is converted from CP932 before the split at its first '=', so a value may itself
    // hold '='.
    std::string line = Cp932ToUtf8(raw);
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string name = Trim(line.substr(0, eq));
    std::string value = Trim(line.substr(eq + 1));
    // Unknown names are ignored; a repeated name keeps its last value.
    if (name == "replay_root") s.replayRoot = value;
    else if (name == "week_data_id") s.ids.weekData = value;
    else if (name == "odds_id") s.ids.oddsAndResults = value;
    else if (name == "realtime_odds_id") s.ids.realTimeOdds = value;
    else if (name == "trifecta_odds_id") s.ids.trifectaOdds = value;
    else if (name == "download_deadline_minutes") {
      std::optional<int64_t> minutes = WholeNumber(value);
      // A deadline that is not a number or is out of range keeps the default; e.g. 0 or 100001 are
      // dropped.
      if (minutes && *minutes >= 1 && *minutes <= 100000) s.downloadDeadlineMinutes = *minutes;
    }
  }
  return s;
}

bool JvLinkSettings::Save(const std::filesystem::path& appFolder) const {
  // Replaced whole: a failed write keeps the settings kept before.
  std::vector<std::string> lines = {
      Utf8ToCp932("replay_root=" + replayRoot),          Utf8ToCp932("week_data_id=" + ids.weekData),
      Utf8ToCp932("odds_id=" + ids.oddsAndResults),      Utf8ToCp932("realtime_odds_id=" + ids.realTimeOdds),
      Utf8ToCp932("trifecta_odds_id=" + ids.trifectaOdds)};
  // Only a deadline that is not the default is written; Load of that file then gives the default
  // back.
  if (downloadDeadlineMinutes != kDefaultDownloadDeadlineMinutes)
    lines.push_back("download_deadline_minutes=" + std::to_string(downloadDeadlineMinutes));
  return static_cast<bool>(ReplaceLineFile(ResolveInFolder(appFolder, kFileName), lines));
}

// ------------------------------------------------------------------ config

ReplayConfig ReplayConfig::Parse(std::string_view text) {
  ReplayConfig c;
  for (const std::string& raw : SplitLines(text)) {
    std::string line = Trim(raw);
    // Only a line whose first non-blank byte is '#' is a comment. A '#' after a value becomes
    // extra words, which fails the word-count check, so the line lands in problems.
    if (line.empty() || line[0] == '#') continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos) {
      c.problems.push_back(line);
      continue;
    }
    std::string name = Trim(line.substr(0, eq));
    // The value is split into words, so each name checks its own word count; "damaged = 0001.txt
    // -402" gives two.
    std::vector<std::string> v = Words(line.substr(eq + 1));
    bool ok = false;
    if (name == "download_count" && v.size() == 1) {
      auto n = Whole(v[0]);
      // Negative counts or counts above INT32_MAX are rejected, so the cast cannot wrap.
      if (n && *n >= 0 && *n <= INT32_MAX) c.downloadCount = static_cast<int32_t>(*n), ok = true;
    } else if (name == "download_fail" && (v.size() == 1 || v.size() == 2)) {
      auto rc = Whole(v[0]);
      // AT defaults to 1, so "download_fail = -3" fails from the first DownloadStatus call on.
      auto at = v.size() == 2 ? Whole(v[1]) : std::optional<int64_t>(1);
      // RC must be negative, because 0 in downloadFailResult means no failure.
      if (rc && *rc < 0 && *rc >= INT32_MIN && at && *at >= 1) {
        c.downloadFailResult = static_cast<int32_t>(*rc);
        c.downloadFailAt = *at;
        ok = true;
      }
    } else if ((name == "init_result" || name == "open_result") && v.size() == 1) {
      auto rc = Whole(v[0]);
      if (rc && *rc >= INT32_MIN && *rc <= INT32_MAX) {
        (name == "init_result" ? c.initResult : c.openResult) = static_cast<int>(*rc);
        ok = true;
      }
    } else if (name == "damaged" && v.size() == 2) {
      auto rc = Whole(v[1]);
      if (rc && (*rc == kJvReadDamagedFile || *rc == kJvReadDamagedFile2)) {
        // Only the two damaged-file codes are taken; a second line for the same file replaces its
        // code.
        c.damaged[v[0]] = static_cast<int>(*rc);
        ok = true;
      }
    } else if (name == "read_error" && v.size() == 2) {
      auto n = Whole(v[0]);
      auto rc = Whole(v[1]);
      if (n && *n >= 1 && rc && *rc < 0 && *rc >= INT32_MIN) {
        c.readErrorAt = *n;
        c.readErrorResult = static_cast<int>(*rc);
        ok = true;
      }
    } else if (name == "read_throw" && v.size() == 1) {
      auto n = Whole(v[0]);
      if (n && *n >= 1) c.readThrowAt = *n, ok = true;
    }
    // Unknown names, wrong word counts and bad values all land here. A later valid line for the
    // same name still overrides an earlier one.
    if (!ok) c.problems.push_back(line);
  }
  return c;
}

// ------------------------------------------------------------------ replay

ReplayJvLink::ReplayJvLink(std::filesystem::path root, std::filesystem::path settingsFolder)
    : root_(std::move(root)), settingsFolder_(std::move(settingsFolder)) {
  LoadConfig();
}

void ReplayJvLink::SetRoot(std::filesystem::path root) {
  root_ = std::move(root);
  // The old root's file list is dropped and nothing stays open. deleted_ is kept.
  ResetRead();
  open_ = false;
  LoadConfig();
}

void ReplayJvLink::LoadConfig() {
  // Defaults are set before reading, so a missing or unreadable replay.conf, or an empty root,
  // leaves them in place.
  config_ = ReplayConfig();
  configRead_ = ReadResult::Absent();
  rootState_ = CheckReplayRoot(root_);
  if (root_.empty()) return;
  std::string text;
  configRead_ = ReadTextInput(ResolveInFolder(root_, "replay.conf"), text);
  // Parsed only when read whole.
  if (configRead_.whole()) config_ = ReplayConfig::Parse(text);
}

void ReplayJvLink::ResetRead() {
  files_.clear();
  realTime_ = false;
  fileIndex_ = 0;
  loaded_ = false;
  file_ = MappedFile();
  bytes_ = {};
  offset_ = 0;
  reads_ = 0;
  statusCalls_ = 0;
  downloadCount_ = 0;
  lastStatus_ = 0;
}

int ReplayJvLink::JVInit(std::string_view softwareId) {
  lastSoftwareId_ = std::string(softwareId);
  // The config is reloaded on every JVInit, so edits to replay.conf between runs take effect.
  LoadConfig();
  // A settings file there and not read whole is never taken for none.
  if (!configRead_.whole() && !configRead_.absent()) {
    failedFile_ = "replay.conf" + configRead_.Note();
    return kReplayUnreadableFile;
  }
  return config_.initResult;
}

int ReplayJvLink::SettingsDialog() {
  // With no hook the dialog fails. A hook answering nullopt means nothing was chosen, which is 0
  // with nothing changed.
  if (!settingsHook_) return -1;
  std::optional<std::string> chosen = settingsHook_(root_.string());
  if (!chosen) return 0;
  // The new root is in use even when saving it below fails.
  SetRoot(*chosen);
  if (settingsFolder_.empty()) return 0;
  JvLinkSettings s = JvLinkSettings::Load(settingsFolder_);
  // Settings that could not be read whole are not written over with the
  // defaults.
  if (!s.read.whole() && !s.read.absent()) return -1;
  s.replayRoot = *chosen;
  return s.Save(settingsFolder_) ? 0 : -1;
}

int ReplayJvLink::JVOpen(std::string_view dataSet, std::string_view fromTime, int32_t option, int32_t& readCount,
                         int32_t& downloadCount, std::string& lastFileTime) {
  (void)option;
  ResetRead();
  failedFile_.clear();
  open_ = false;
  cancelled_ = false;
  readCount = 0;
  downloadCount = 0;
  lastFileTime = std::string(fromTime);
  // A negative open_result returns before listing, leaving nothing open and both counts at 0.
  if (config_.openResult < 0) return config_.openResult;
  std::error_code ec;
  if (rootState_ != ReplayRootState::kRoot) return kReplayNoRoot;
  if (!IsSafeKey(dataSet)) return kReplayNoRoot;

  // A data set that is not there has no data; one that is there and
  // cannot be listed is an error, never taken for no data. Every entry is
  // served: one that is not a plain file fails when reading reaches it.
  setName_ = std::string(dataSet);
  const std::filesystem::path folder = ResolveInFolder(root_, dataSet);
  const std::filesystem::file_status st = std::filesystem::status(folder, ec);
  // A missing data-set folder leaves files_ empty: the open succeeds with read count 0.
  if (st.type() != std::filesystem::file_type::not_found) {
    // An entry that is not a folder, or a status error, skips the iterator and is reported as
    // unlistable.
    if (!ec && st.type() != std::filesystem::file_type::directory) ec = std::make_error_code(std::errc::not_a_directory);
    // increment(ec) sets ec on a failed step, and the loop stops at the first error.
    for (std::filesystem::directory_iterator it = ec ? std::filesystem::directory_iterator()
                                                     : std::filesystem::directory_iterator(folder, ec),
                                             end;
         !ec && it != end; it.increment(ec))
      files_.push_back(it->path());
    if (ec) {
      files_.clear();
      // Falls back to EIO when the error carries no value.
      failedFile_ = setName_ + FailureNote(ec.value() != 0 ? ec.value() : EIO);
      return kReplayUnlistable;
    }
    // Sorted by filename bytes, so "B" comes before "a".
    std::sort(files_.begin(), files_.end(),
              [](const auto& a, const auto& b) { return a.filename().string() < b.filename().string(); });
  }
  readCount = static_cast<int32_t>(std::min<size_t>(files_.size(), INT32_MAX));
  downloadCount_ = config_.downloadCount;
  downloadCount = downloadCount_;
  // The last name in sorted order; with no files, fromTime stays.
  if (!files_.empty()) lastFileTime = files_.back().filename().string();
  open_ = true;
  // A positive open_result is returned with the set open.
  return config_.openResult;
}

int32_t ReplayJvLink::DownloadStatus() {
  // After Cancel the status is frozen at its last value and calls are not counted.
  if (cancelled_) return lastStatus_;
  ++statusCalls_;
  // E.g. with download_count=10 and download_fail=-5 3, calls 1 and 2 give 1 and 2, and every call
  // from the third gives -5.
  if (config_.downloadFailResult < 0 && statusCalls_ >= config_.downloadFailAt) {
    lastStatus_ = config_.downloadFailResult;
  } else {
    // Capped at the count: with N=2, calls answer 1, 2, 2, ...; with N=0, 0.
    lastStatus_ = static_cast<int32_t>(std::min<int64_t>(statusCalls_, downloadCount_));
  }
  return lastStatus_;
}

int ReplayJvLink::JVRead(std::string& buffer, int32_t size, std::string& fileName) {
  if (!open_) return kJvReadNothingOpen;
  // Every call after the open counts, including injected ones, so read_error=3 replaces the third
  // call whatever it would give.
  ++reads_;
  if (config_.readErrorAt > 0 && reads_ == config_.readErrorAt) return config_.readErrorResult;
  if (config_.readThrowAt > 0 && reads_ == config_.readThrowAt) {
    throw JobInputError("read_throw of replay.conf at read " + std::to_string(reads_),
                        fileIndex_ < files_.size() ? files_[fileIndex_] : root_);
  }
  if (fileIndex_ >= files_.size()) return kJvReadEndOfData;

  if (!loaded_) {
    name_ = files_[fileIndex_].filename().string();
    auto damage = config_.damaged.find(name_);
    // A damaged file answers its code every time without advancing, until FileDelete puts its name
    // in deleted_.
    if (damage != config_.damaged.end() && !deleted_.count(name_)) {
      fileName = name_;
      return damage->second;
    }
    file_ = MappedFile(files_[fileIndex_]);
    ReadResult mapped = file_.result();
    // An empty real-time file counts as not read whole.
    if (mapped.whole() && realTime_ && file_.view().empty()) mapped = ReadResult::NotWhole(ReadResult::Cut::kNone);
    if (!mapped.whole()) {
      // Left as it is: the next read reaches it again.
      file_ = MappedFile();
      failedFile_ = setName_ + "/" + name_ + mapped.Note();
      fileName = name_;
      return kReplayUnreadableFile;
    }
    bytes_ = file_.view();
    offset_ = 0;
    loaded_ = true;
  }
  // The end of a file is seen one call after its last record. E.g. two one-record files give
  // record, next-file code, record, end code. An empty data-set file gives the next-file code at
  // once.
  if (offset_ >= bytes_.size()) {
    ++fileIndex_;
    loaded_ = false;
    file_ = MappedFile();
    bytes_ = {};
    offset_ = 0;
    return fileIndex_ < files_.size() ? kJvReadNextFile : kJvReadEndOfData;
  }
  // A record ends after its line end. A bare LF ends one too, so a file
  // with LF line ends is served record by record (each one byte short)
  // rather than as one long run. Empty lines in a row are served as one
  // read of line ends (at most the read size), for the reader to count.
  size_t end = offset_;
  if (IsLineEndByte(bytes_[offset_])) {
    // A size of 0 or less puts no limit on the run of line ends.
    const size_t limit = size > 0 ? std::min(bytes_.size(), offset_ + static_cast<size_t>(size)) : bytes_.size();
    end = offset_ + LeadingLineEnds(bytes_.substr(offset_, limit - offset_));
  } else {
    const size_t lineEnd = bytes_.find('\n', offset_);
    // The record runs through the next LF, or to the end of the file when there is none.
    end = lineEnd == std::string_view::npos ? bytes_.size() : lineEnd + 1;
  }
  size_t length = end - offset_;
  size_t start = offset_;
  // The offset moves before the size check, so an overlong record is passed over.
  offset_ = end;
  fileName = name_;
  // E.g. size 10 with "ABCDEFGHIJ\r\n" (12 bytes) fails. A negative size fails every record.
  if (size < 0 || length > static_cast<size_t>(size)) {
    failedFile_ = setName_ + "/" + name_ +
                  (bytes_[start] == '\0' ? ReadResult::NotWhole(ReadResult::Cut::kRecordKind).Note()
                                          : std::string("（読み込みの大きさを超えるレコードがあります）"));
    return kReplayRecordTooLong;
  }
  buffer.assign(bytes_.substr(start, length));
  return static_cast<int>(length);
}

int ReplayJvLink::RealTimeOpen(std::string_view dataSet, std::string_view key) {
  ResetRead();
  failedFile_.clear();
  open_ = false;
  cancelled_ = false;
  std::error_code ec;
  if (rootState_ != ReplayRootState::kRoot || !IsSafeKey(dataSet) || !IsSafeKey(key)) return kReplayNoRoot;
  std::filesystem::path file = ResolveInFolder(root_, std::string(dataSet) + "/" + std::string(key));
  // A key without a file has no data: reads find nothing open. Anything
  // else in its place is served, and fails when it is read.
  if (std::filesystem::status(file, ec).type() == std::filesystem::file_type::not_found) return 0;
  setName_ = std::string(dataSet);
  files_.push_back(file);
  // Marks the one file as real-time, so an empty one fails when read.
  realTime_ = true;
  open_ = true;
  return 0;
}

int ReplayJvLink::Cancel() {
  // Only sets the flag: reads still work, and DownloadStatus freezes.
  cancelled_ = true;
  return 0;
}

int ReplayJvLink::FileDelete(std::string_view fileName) {
  std::string name(fileName);
  // Only names listed as damaged are remembered. deleted_ is not cleared by ResetRead, so a
  // deletion holds across opens and root changes.
  if (config_.damaged.count(name)) deleted_.insert(name);
  return 0;
}

int ReplayJvLink::Close() {
  ResetRead();
  open_ = false;
  return 0;
}

}  // namespace konshu
