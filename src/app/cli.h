#pragma once
// The command line: `konshu run --folder DIR [--source REPLAYROOT] --steps LIST`
// runs the main window's load step and the listed weekly steps without
// windows. Status texts are printed as "<box>: <text>", messages as
// "message: <text>", UTF-8, one per line (line ends inside a text become
// blanks).
//
// Exit codes: 0 when every step ran clean; 1 when a step's closing text holds
// a note: one shown in the text (records not written or damaged, files not
// written, failed horses, unreadable inputs) or one an error message told
// while the step ran (JVInit, JVOpen, JVRead or download errors, a download
// without a window given up); or when II, III or scratch found no replay root
// (they are then not run and change nothing); or when an error escaped a
// step's code (the frame prints the step's closing text with a note naming
// it; its temporaries are dropped). A folder another konshu holds is said
// in one line on standard error, and nothing runs (exit 1).
// "該当するデータがありません。" is a report, not a failure, and neither are
// the factor-weight messages. The steps stop at the
// first that failed; the later ones are printed as "not run: ...".
// 2 for bad arguments, with the usage text (for the windows' too, checked
// first). --help (or -h) prints the usage on standard output and exits 0.
// The windows without a display to open on (none named, or no X server
// answering at the one named) exit 1 with one line that says so.
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "acquisition/fetch_week.h"
#include "acquisition/job_frame.h"
#include "acquisition/jvlink.h"
#include "acquisition/main_controls.h"
#include "acquisition/replay_jvlink.h"
#include "common/reporter.h"

namespace konshu::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitStepError = 1;
inline constexpr int kExitUsage = 2;

// A Reporter that prints to a stream.
class PrintingReporter : public Reporter {
 public:
  explicit PrintingReporter(std::ostream& out) : out_(out) {}
  void Status(std::string_view box, std::string_view text) override;
  // The closing text as the status box shows it, then each item its lists
  // leave out as "also: <label>: <item>".
  void Closing(std::string_view box, const ClosingText& closing) override;
  void Message(std::string_view text) override;

  // A text on the missing replay root (or a folder that is none), printed as
  // "source: <text>" once: after the JVOpen error it causes, or when
  // ShowMissingSource is called.
  void SetMissingSource(std::string text) { missingSource_ = std::move(text); }
  void ShowMissingSource();

 private:
  std::ostream& out_;
  std::string missingSource_;
};

// What a step runs with.
struct StepContext {
  JvLink& jv;
  Reporter& reporter;
  PollingDownloadDialog& dialog;
  MainWindowState& state;
  const JvLinkSettings& settings;
};

// What a step reports back: failed when its closing text holds a note (each
// job's result says so through its Failed(), which asks its closing text).
struct StepOutcome {
  bool failed = false;
};

// A weekly step of the command line: its name in --steps, the function
// that runs it and how it reads the replay root; the job as its button names
// it, and the box and words of its closing text, which the frame prints
// with its note when an error escapes the step.
struct Step {
  std::string_view name;
  StepOutcome (*run)(StepContext&);
  RootUse rootUse = RootUse::kNone;
  std::string_view title;
  std::string_view box;
  std::string_view endText;
};
const std::vector<Step>& Steps();

std::string UsageText();

// True when the arguments ask for the windows: anything but the "run"
// command and --help/-h (none, "gui ...", "--folder DIR", ...).
bool WantsGui(int argc, char** argv);

// What is wrong with the windows' arguments (without the program name and
// "gui"), told before any window system is opened; "" when nothing is.
// They take --folder DIR (a folder that exists), --source REPLAYROOT and
// the window system's own options ("-platform NAME", "-style NAME",
// "-reverse", ...).
std::string GuiArgumentProblem(const std::vector<std::string>& args);

// Why the windows cannot open, told before the window system is started
// (which would end the program without a word of use): the platform
// (-platform NAME, else QT_QPA_PLATFORM) is one that needs a display, no
// Wayland compositor answers (WAYLAND_DISPLAY unset, or no compositor at
// it), and no X display is named (-display NAME, else DISPLAY), no X server
// answers at the one named, or its server has no such screen (":0.3").
// "" when they can open.
std::string MissingDisplayText(const std::vector<std::string>& args);

// Runs `konshu run ...` (args without the program name, from "run" on).
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace konshu::cli
