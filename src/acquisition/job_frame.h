#pragma once
// The frame every job runs in, in the windows and on the command line:
//  - the application folder is held for the job's whole length, so that two
//    konshu processes never work on one folder at once;
//  - the job is checked against the replay root it would read (one check and
//    one text, which both front ends show);
//  - an error that escapes the job's code is caught once its unwinding has
//    dropped the job's temporaries, and becomes a note naming the job and,
//    where it can, the input it came from; the job's status box is closed
//    with it, as a job that runs to its end closes its box.
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/notes.h"
#include "common/reporter.h"

namespace konshu {

// ---------------------------------------------------------------- the folder

// Holds a folder for this process: an advisory lock (flock) on a descriptor
// of the folder itself, so no file is made in it; the kernel drops the lock
// when the process ends, killed or not. Holds nest: the first hold of a
// folder in the process takes the lock and the last one to go drops it.
// Another process holding the folder makes the hold fail at once (it does
// not wait).
class FolderHold {
 public:
  explicit FolderHold(const std::filesystem::path& folder);
  ~FolderHold();
  FolderHold(const FolderHold&) = delete;
  FolderHold& operator=(const FolderHold&) = delete;

  bool held() const { return held_; }
  // Why the folder is not held, in one line naming it; "" when it is.
  const std::string& refusal() const { return refusal_; }

 private:
  std::string key_;
  bool held_ = false;
  std::string refusal_;
};

// ------------------------------------------------------- the replay root

// How a job reads the replay root.
enum class RootUse {
  kNone,           // it reads no replay
  kOpensDataSet,   // it opens a data set: its JVOpen error tells of a missing root
  kReadsRealTime,  // it reads the real-time folders, which find nothing without
                   // a root and tell nothing of it
};

// What is wrong with `root` as a replay root and how to set it, for an
// application folder `appFolder`; "" when it is one.
std::string SourceProblemText(const std::filesystem::path& root, const std::filesystem::path& appFolder);

// Whether a job may run with the replay root it has.
struct CanRun {
  // Not to be run: it would change files from what it did not find. The
  // front end shows `source` in place of the job and changes nothing.
  bool refused = false;
  // The words on a missing root ("" when there is one): shown in place of
  // a refused job, else beside the JVOpen error the missing root causes.
  std::string source;
};
CanRun CheckCanRun(RootUse use, const std::filesystem::path& root, const std::filesystem::path& appFolder);

// Whether `message` is the JVOpen error a missing replay root causes, the
// one beside which the root's words are shown.
bool IsMissingRootMessage(std::string_view message);

// --------------------------------------------------- an error that escapes

// The main window's load step, as a note names it.
inline constexpr std::string_view kLoadStepTitle = "起動時の処理";

// An error thrown by code that knows the input it was working on: the
// frame's note names it.
class JobInputError : public std::runtime_error {
 public:
  JobInputError(const std::string& what, std::filesystem::path input)
      : std::runtime_error(what), input_(std::move(input)) {}
  const std::filesystem::path& input() const { return input_; }

 private:
  std::filesystem::path input_;
};

// The note of an error that escaped job `job`'s code: "（予期しないエラーで
// 止まった処理: <job>（<input>: <what>））", the input as the other notes name
// a file of the application folder `appFolder`.
Note EscapedErrorNote(std::string_view job, const std::filesystem::path& input, std::string_view what,
                      const std::filesystem::path& appFolder);

// Runs `body`, the code of job `job`. An exception that escapes it, of any
// kind (std::bad_alloc too), is caught after the unwinding has dropped the
// job's file replacements (their targets stay as they were), and its note
// is returned; nothing when `body` ended on its own.
std::optional<Note> RunGuarded(std::string_view job, const std::filesystem::path& appFolder,
                               const std::function<void()>& body);

// Where a job closes: the status box its closing text goes into and the
// documented words that text starts with. A job without a status box (a
// settings dialog, a check before a window opens) has neither.
struct JobClose {
  std::string_view box;
  std::string_view text;
};

// Runs `body` as RunGuarded does. When an error escapes it, the job closes
// as it would have closed at its end: `close.text` followed by the error's
// note, written through `reporter` into `close.box` (when the job has one),
// so that no box is left at the job's start text. That closing text, which
// the front end also shows as the job's failure; nothing when `body` ended
// on its own.
std::optional<ClosingText> RunClosing(std::string_view job, const std::filesystem::path& appFolder,
                                      Reporter& reporter, const JobClose& close,
                                      const std::function<void()>& body);

}  // namespace konshu
