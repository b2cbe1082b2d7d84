#pragma once
// The command line: `konshu run --folder DIR [--source REPLAYROOT] --steps LIST`
// runs the main window's load step and the listed weekly steps without
// windows. Status texts are printed as "<box>: <text>", messages as
// "message: <text>", UTF-8, one per line (line ends inside a text become
// blanks).
//
// Exit codes: 0 when the steps ran; 1 when a step reported an error message
// (JVInit, JVOpen, JVRead or download errors: "該当するデータがありません。"
// is a report, not an error, and neither are the factor-weight messages);
// 2 for bad arguments, with the usage text.
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "acquisition/fetch_week.h"
#include "acquisition/jvlink.h"
#include "acquisition/main_window.h"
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
  void Message(std::string_view text) override;

 private:
  std::ostream& out_;
};

// What a step runs with.
struct StepContext {
  JvLink& jv;
  Reporter& reporter;
  DownloadDialog& dialog;
  MainWindowState& state;
  const JvLinkSettings& settings;
};

// A weekly step of the command line: its name in --steps and the function
// that runs it, returning true when it reported an error message.
struct Step {
  std::string_view name;
  bool (*run)(StepContext&);
};
const std::vector<Step>& Steps();

std::string UsageText();

// True when the arguments ask for the windows: anything but the "run"
// command and --help/-h (none, "gui ...", "--folder DIR", ...).
bool WantsGui(int argc, char** argv);

// Runs `konshu run ...` (args without the program name, from "run" on).
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace konshu::cli
