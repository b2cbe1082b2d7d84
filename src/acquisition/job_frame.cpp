/*
 * Support that every job frame shares. FolderHold takes an exclusive, non-blocking flock on an
 * application folder; a static list counts the holds per process, so a folder held again within
 * one process shares the one lock, which is released with the last hold. SourceProblemText and
 * CheckCanRun describe a missing or wrong replay root, refusing only jobs that read real-time
 * data. RunGuarded runs a job body and turns any exception that escapes it into a note, and
 * RunClosing builds and reports a closing text around that note.
 */
#include "acquisition/job_frame.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <new>
#include <system_error>
#include <vector>

#include "acquisition/replay_jvlink.h"
#include "acquisition/jvlink.h"
#include "common/appfolder.h"
#include "common/fileresult.h"
#include "common/replacefile.h"

namespace konshu {
namespace {

// The folders this process holds: the descriptor that carries the lock and
// how many holds share it.
struct HeldFolder {
  // The folder's name as FolderKey gives it, so different spellings of one folder meet the same
  // entry.
  std::string key;
  int fd = -1;
  int holds = 0;
};

// A function-local static, shared by every FolderHold in the process.
std::vector<HeldFolder>& HeldFolders() {
  static std::vector<HeldFolder> held;
  return held;
}

// One name for a folder however it is written ("app", "./app/").
std::string FolderKey(const std::filesystem::path& folder) {
  std::error_code ec;
  // If the path cannot be resolved, the name as given is normalized instead.
  std::filesystem::path canonical = std::filesystem::weakly_canonical(folder, ec);
  return (ec ? folder : canonical).lexically_normal().string();
}

// The note's rank: after every note of the job's own.
constexpr int kEscapedErrorRank = 1000;

}  // namespace

FolderHold::FolderHold(const std::filesystem::path& folder) : key_(FolderKey(folder)) {
  // A folder this process already holds gets another hold, not a second flock: flock locks belong
  // to the open file description, so a second descriptor in the same process would be refused.
  for (HeldFolder& h : HeldFolders()) {
    if (h.key == key_) {
      ++h.holds;
      held_ = true;
      return;
    }
  }
  // O_CLOEXEC keeps the descriptor, and with it the lock, out of programs this process executes.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int error = fd < 0 ? errno : 0;
  // LOCK_NB makes a folder locked elsewhere fail at once with EWOULDBLOCK instead of waiting.
  if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    error = errno;
    ::close(fd);
  }
  // The folder as it was named, without a separator at its end.
  std::filesystem::path named = folder;
  // "app/" has no filename, so its parent "app" is used in the message.
  if (!named.has_filename() && named.has_parent_path()) named = named.parent_path();
  if (error == 0) {
    HeldFolders().push_back(HeldFolder{key_, fd, 1});
    held_ = true;
  } else if (error == EWOULDBLOCK) {
    refusal_ = "the folder " + named.string() + " is in use by another konshu run; nothing was changed";
  } else {
    refusal_ = "the folder " + named.string() + " cannot be held for this run (" + FailureReason(error) +
               "); nothing was changed";
  }
}

FolderHold::~FolderHold() {
  if (!held_) return;
  std::vector<HeldFolder>& held = HeldFolders();
  for (auto it = held.begin(); it != held.end(); ++it) {
    // Only the hold that brings the count to zero closes the descriptor and removes the entry.
    if (it->key != key_ || --it->holds > 0) continue;
    ::close(it->fd);  // drops the lock
    held.erase(it);
    return;
  }
}

std::string SourceProblemText(const std::filesystem::path& root, const std::filesystem::path& appFolder) {
  const ReplayRootState state = CheckReplayRoot(root);
  std::string what;
  // An empty string means the root is usable.
  if (state == ReplayRootState::kRoot) {
    return {};
  } else if (state == ReplayRootState::kNotSet) {
    what = "no replay root is set";
  } else if (state == ReplayRootState::kNotAFolder) {
    what = "the replay root " + root.string() + " is not a folder";
  } else {
    what = "the folder " + root.string() + " is no replay root: it holds no data set folder (" +
           std::string(kWeekDataSet) + ", " + std::string(kWeekOddsDataSet) + "), no " +
           std::string(kRealTimeRaceOdds) + ", no " + std::string(kRealTimeDay) + " and no replay.conf";
  }
  // Every problem ends with the three ways of setting the root.
  return what + "; set it with 設定 in the main window, with --source REPLAYROOT, or as replay_root=REPLAYROOT in " +
         (appFolder / JvLinkSettings::kFileName).string();
}

CanRun CheckCanRun(RootUse use, const std::filesystem::path& root, const std::filesystem::path& appFolder) {
  if (use == RootUse::kNone) return {};
  // Other uses still get the problem text in source, but only a job that reads real-time data is
  // refused.
  CanRun can{.source = SourceProblemText(root, appFolder)};
  can.refused = use == RootUse::kReadsRealTime && !can.source.empty();
  return can;
}

bool IsMissingRootMessage(std::string_view message) {
  // Matches only the exact JVOpen error text for kReplayNoRoot.
  return message == "JVOpenエラー。RC=" + std::to_string(kReplayNoRoot);
}

Note EscapedErrorNote(std::string_view job, const std::filesystem::path& input, std::string_view what,
                      const std::filesystem::path& appFolder) {
  std::string item(job);
  item += "（";
  if (!input.empty()) item += AppRelativeName(input, appFolder) + ": ";
  // An empty what is shown as an unknown error; the item reads job（input: what）, with the input
  // named relative to the application folder.
  item += what.empty() ? std::string_view("不明なエラー") : what;
  item += "）";
  return Note{.rank = kEscapedErrorRank, .label = "予期しないエラーで止まった処理", .items = {std::move(item)}};
}

std::optional<Note> RunGuarded(std::string_view job, const std::filesystem::path& appFolder,
                               const std::function<void()>& body) {
  std::filesystem::path input;
  std::string what;
  // Handlers run from the most specific to std::exception and then anything else; filesystem_error
  // must come before std::exception, since it derives from it.
  try {
    body();
    return std::nullopt;
  } catch (const JobInputError& e) {
    input = e.input();
    what = e.what();
  } catch (const FileWriteError& e) {
    input = e.file();
    what = e.doing() + FailureNote(e.error());
  } catch (const std::filesystem::filesystem_error& e) {
    input = e.path1();
    what = e.code().message();
  } catch (const std::bad_alloc&) {
    // Memory exhaustion names no input.
    what = "メモリが足りません";
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
    what = "不明なエラー";
  }
  return EscapedErrorNote(job, input, what, appFolder);
}

std::optional<ClosingText> RunClosing(std::string_view job, const std::filesystem::path& appFolder,
                                      Reporter& reporter, const JobClose& close,
                                      const std::function<void()>& body) {
  std::optional<Note> escaped = RunGuarded(job, appFolder, body);
  // A body that ran through yields no closing text, and the caller keeps its own.
  if (!escaped) return std::nullopt;
  ClosingText closing{std::string(close.text), {}};
  closing.notes.Add(std::move(*escaped));
  // The closing is shown only when close names a box; it is returned either way.
  if (!close.box.empty()) reporter.Closing(close.box, closing);
  return closing;
}

}  // namespace konshu
