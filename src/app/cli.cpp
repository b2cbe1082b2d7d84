#include "app/cli.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <iostream>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>
#include <system_error>
#include <unistd.h>

#include "acquisition/odds_tables.h"
#include "acquisition/realtime.h"
#include "acquisition/scratch.h"
#include "acquisition/structure.h"
#include "acquisition/week_odds.h"
#include "archive/archive_walk.h"
#include "archive/big_payout_list.h"
#include "archive/past_results.h"
#include "calculation/expansion.h"
#include "calculation/previous_day_fix.h"
#include "common/appfolder.h"
#include "exports/export_summary.h"
#include "prediction/run.h"
#include "sheets/hit_evaluation.h"
#include "writers/standard_writers.h"
#include "web/web_writers.h"

namespace konshu::cli {
namespace {

std::string OneLine(std::string_view text) {
  std::string s;
  s.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      s += ' ';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      s += text[i] == '\n' ? ' ' : text[i];
    }
  }
  return s;
}

// A download the dialog gave up on is an error of the step that fetched.
StepOutcome RunFetchWeek(StepContext& c) {
  return {FetchWeekData(c.jv, c.reporter, c.dialog, c.state, c.settings.ids.weekData).Failed()};
}

// The command line never selects the scratch option, so the structure
// processing is not followed by the scratch processing here.
StepOutcome RunStructure(StepContext& c) {
  c.state.ZansaFlag = 1;
  return {RunStructureProcessing(c.reporter).Failed()};
}

StepOutcome RunPreviousDayFix(StepContext& c) { return {FixPreviousDay(c.reporter).Failed()}; }

// Step 5, followed by a short account: horses, runs computed and this
// week's index of the first race's horses.
StepOutcome RunExpansion(StepContext& c) {
  const ExpansionResult r = CalculateExtendedStructures(c.reporter);
  for (const std::string& line : ExpansionSummaryLines(AppFolder::Get(), r)) c.reporter.Status("summary", line);
  return {r.Failed()};
}

// Where the day sheets and hit records are and, with final results, the
// week's hits of the bet groups.
void PrintSheetSummary(Reporter& reporter, const PredictionsState& predictions) {
  const std::filesystem::path app = AppFolder::Get();
  reporter.Status("summary", "race-card sheets: " + (app / "SHUTSUBAHYO").string() +
                                 ", hit records: " + (app / "TEKICHU").string());
  reporter.Status("summary", ExportFileCountLine(app));
  if (predictions.ResultsFinal == 1)
    for (const std::string& line : WeekGroupHitLines(predictions.tallies)) reporter.Status("summary", line);
}

// Step 6 as the main window runs it (the command line never selects the
// scratch option), followed by a short account of the first race.
StepOutcome RunPredictionStep(StepContext& c) {
  c.state.ZansaFlag = 1;
  c.reporter.Status(kPredictionsStatusBox, kPredictionsStartText);
  PredictionsState predictions;
  const PredictionsRunResult r = RunPredictions(predictions, c.reporter, StandardWriterSlots());
  c.reporter.Closing(kPredictionsStatusBox, r.closing);
  for (const std::string& line : PredictionsSummaryLines(predictions, r)) c.reporter.Status("summary", line);
  PrintSheetSummary(c.reporter, predictions);
  c.reporter.Status("summary", WebSummaryLine(predictions.webFiles));
  return {r.Failed()};
}

// A job window's boxes print with the window's name ("QELFOTHISWEEKNWKT.Text1");
// the main window's boxes and the summaries as they are.
class WindowReporter : public Reporter {
 public:
  WindowReporter(Reporter& next, std::string_view window, std::initializer_list<std::string_view> boxes)
      : next_(next), window_(window), boxes_(boxes) {}
  void Status(std::string_view box, std::string_view text) override { next_.Status(Name(box), text); }
  void Closing(std::string_view box, const ClosingText& closing) override { next_.Closing(Name(box), closing); }
  void Message(std::string_view text) override { next_.Message(text); }
  void Colour(std::string_view box, uint32_t bgr) override { next_.Colour(Name(box), bgr); }
  void Progress(std::string_view bar, int64_t value, int64_t maximum) override {
    next_.Progress(Name(bar), value, maximum);
  }
  void Pump() override { next_.Pump(); }

 private:
  std::string Name(std::string_view box) const {
    for (std::string_view b : boxes_)
      if (b == box) return std::string(window_) + "." + std::string(box);
    return std::string(box);
  }
  Reporter& next_;
  std::string_view window_;
  std::vector<std::string_view> boxes_;
};

void PrintSummary(Reporter& reporter, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) reporter.Status("summary", line);
}

// "今週のオッズ", then "今週の3連単", on the week odds window.
StepOutcome RunWeekOdds(StepContext& c) {
  WindowReporter window(c.reporter, "QELFOTHISWEEKNWKT", {"Text1"});
  DownloadOwner owner;  // the window's own download count and dialog result
  const WeekOddsResult odds = FetchWeekOdds(c.jv, window, c.dialog, owner, c.settings.ids.oddsAndResults);
  const WeekOddsResult trifecta =
      FetchWeekTrifectaOdds(c.jv, window, c.dialog, owner, c.settings.ids.trifectaOdds);
  PrintSummary(c.reporter, WeekOddsSummaryLines(odds));
  PrintSummary(c.reporter, WeekOddsSummaryLines(trifecta));
  return {odds.Failed() || trifecta.Failed()};
}

// "オッズ処理" (this week's odds) or "Ⅳ　速報処理(一括）" (real-time odds).
StepOutcome RunOddsTables(StepContext& c, int16_t source) {
  const std::optional<OddsTablesResult> r = RunOddsTablesJob(c.reporter, source, false);
  if (r) PrintSummary(c.reporter, OddsTablesSummaryLines(*r));
  return {r && r->Failed()};
}
StepOutcome RunWeekOddsTables(StepContext& c) { return RunOddsTables(c, kOddsSourceWeek); }
StepOutcome RunRealTimeOddsTables(StepContext& c) { return RunOddsTables(c, kOddsSourceRealTime); }

// "Ⅱ　速報オッズ情報" of the real-time menu.
StepOutcome RunRealTimeOdds(StepContext& c) {
  WindowReporter menu(c.reporter, "QELP2RIALTIME", {"Text1"});
  const RaceOddsFetchResult r = FetchRealTimeOdds(c.jv, menu, c.settings.ids.realTimeOdds);
  PrintSummary(c.reporter, RealTimeOddsSummaryLines(r));
  return {r.Failed()};
}

// "Ⅲ　速報着順等情報" of the real-time menu: the results window's load step.
StepOutcome RunRealTimeResults(StepContext& c) {
  WindowReporter menu(c.reporter, "QELP2RIALTIME", {"Text1"});
  RealTimeResults r;
  const RunZeroFields raceFiles = RaceFileRunZeroFields();
  ShowRealTimeResults(c.jv, menu, c.settings.ids.oddsAndResults, false, &r, &raceFiles);
  PrintSummary(c.reporter, RealTimeResultsSummaryLines(r));
  return {r.Failed()};
}

// The scratch window's load step, as ② runs it when 中止処理 is selected.
StepOutcome RunScratch(StepContext& c) {
  WindowReporter window(c.reporter, "CHUSIRIALTIME", {"Text1"});
  const ScratchResult r = InitScratchWindow(c.jv, window, c.settings.ids.oddsAndResults);
  PrintSummary(c.reporter, ScratchSummaryLines(r));
  return {r.Failed()};
}

// The archive jobs give one "…日検索中" text per calendar day of their walk;
// the command line prints the first, the last and how many there were.
class WalkTextReporter : public Reporter {
 public:
  explicit WalkTextReporter(Reporter& next) : next_(next) {}
  ~WalkTextReporter() override { Flush(); }
  void Status(std::string_view box, std::string_view text) override {
    constexpr std::string_view kWalkSuffix = "日検索中";
    if (box == kArchiveStatusBox && text.ends_with(kWalkSuffix)) {
      if (++walkTexts_ == 1) next_.Status(box, text);
      else last_ = text;
      return;
    }
    Flush();
    next_.Status(box, text);
  }
  void Closing(std::string_view box, const ClosingText& closing) override {
    Flush();
    next_.Closing(box, closing);
  }
  void Message(std::string_view text) override { next_.Message(text); }
  void Colour(std::string_view box, uint32_t bgr) override { next_.Colour(box, bgr); }
  void Progress(std::string_view bar, int64_t value, int64_t maximum) override { next_.Progress(bar, value, maximum); }
  void Pump() override { next_.Pump(); }
  void Flush() {
    if (walkTexts_ > 1) next_.Status(kArchiveStatusBox, last_ + " (" + std::to_string(walkTexts_) + " days searched)");
    walkTexts_ = 0;
  }

 private:
  Reporter& next_;
  int64_t walkTexts_ = 0;
  std::string last_;
};

// What an archive load leaves for the command line.
struct ArchiveOutcome {
  ClosingText closing;
  std::vector<std::string> summary;
};

// An archive window's load without the window, between its start and
// closing texts in Text6.
template <typename Job>
StepOutcome RunArchiveJob(StepContext& c, const char* startText, Job job) {
  c.reporter.Status(kArchiveStatusBox, startText);
  WalkTextReporter walk(c.reporter);
  const ArchiveOutcome outcome = job(walk);
  walk.Flush();
  c.reporter.Closing(kArchiveStatusBox, outcome.closing);
  PrintSummary(c.reporter, outcome.summary);
  return {outcome.closing.Failed()};
}

// "過去予想成績" and "万馬券リスト".
StepOutcome RunPastResults(StepContext& c) {
  return RunArchiveJob(c, kPastResultsStartText, [](Reporter& reporter) {
    const PastResults r = LoadPastResults(AppFolder::Get(), reporter);
    return ArchiveOutcome{PastResultsClosingText(r), PastResultsSummaryLines(r)};
  });
}
StepOutcome RunBigPayoutList(StepContext& c) {
  return RunArchiveJob(c, kBigPayoutStartText, [](Reporter& reporter) {
    const BigPayoutList r = LoadBigPayoutList(AppFolder::Get(), reporter);
    return ArchiveOutcome{BigPayoutClosingText(r), BigPayoutSummaryLines(r)};
  });
}

const Step* FindStep(std::string_view name) {
  for (const Step& s : Steps())
    if (s.name == name) return &s;
  return nullptr;
}

std::vector<std::string> SplitCommas(std::string_view list) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t comma = list.find(',', start);
    out.emplace_back(list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out;
}

int Usage(std::ostream& err, std::string_view problem) {
  if (!problem.empty()) err << "konshu: " << problem << "\n";
  err << UsageText();
  return kExitUsage;
}

bool IsHelp(std::string_view arg) { return arg == "--help" || arg == "-h"; }

// The options that take a value; another option in the place of a value
// means the value is missing ("--folder --steps 6").
bool IsValueOption(std::string_view arg) { return arg == "--folder" || arg == "--source" || arg == "--steps"; }

// The window system's own options that the windows pass on: how many values
// follow each (the "-name=value" forms take theirs inside), -1 for any other
// option. One or two leading dashes, as the window system takes them.
int WindowSystemOptionValues(std::string_view arg) {
  if (!arg.starts_with('-')) return -1;
  std::string_view name = arg.substr(arg.starts_with("--") ? 2 : 1);
  const size_t equals = name.find('=');
  if (equals != std::string_view::npos) {
    name = name.substr(0, equals);
    for (std::string_view n : {"style", "stylesheet", "qmljsdebugger"})
      if (name == n) return 0;
    return -1;
  }
  for (std::string_view n : {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
                             "qwindowicon", "qwindowtitle", "session", "display", "geometry", "style", "stylesheet"})
    if (name == n) return 1;
  for (std::string_view n : {"reverse", "widgetcount", "nograb", "dograb", "sync"})
    if (name == n) return 0;
  return -1;
}

// The window system platforms that open their windows on a display.
bool NeedsDisplay(std::string_view platform) {
  return platform.empty() || platform.starts_with("xcb") || platform.starts_with("wayland");
}

// The value of an environment variable, or nullptr when it is not set or empty.
const char* SetValue(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

// The value of the window system's option `name` ("-platform NAME" or
// "--platform NAME"; the last one counts), or nullptr when it is not given.
const char* WindowSystemOption(const std::vector<std::string>& args, std::string_view name) {
  const char* value = nullptr;
  for (size_t i = 0; i + 1 < args.size(); ++i) {
    std::string_view a = args[i];
    if (IsValueOption(a)) {
      ++i;  // a folder named "-display" is no option
      continue;
    }
    if (a.starts_with("--")) a.remove_prefix(1);
    if (a.starts_with('-') && a.substr(1) == name) value = args[++i].c_str();
  }
  return value;
}

// The X display `display` without the screen it names: ":5" of ":5.3".
std::string XServerOf(const std::string& display) {
  const size_t colon = display.rfind(':');
  const size_t dot = display.find('.', colon == std::string::npos ? 0 : colon);
  return dot == std::string::npos ? display : display.substr(0, dot);
}

// What an X server says of `display`, asked as the window system's X11
// platform asks (libxcb's connect, with the display's authority): whether
// it answers, and how many screens it has. When libxcb cannot be loaded the
// window system cannot use X either, and tells so itself: the answer is
// then that it answers, with screens enough.
struct XServerAnswer {
  bool answers = true;
  int screens = -1;  // -1: not known
  int screen = 0;    // the screen the display names (":0.1" names 1)
};

XServerAnswer AskXServer(const char* display) {
  XServerAnswer answer;
  void* xcb = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
  if (xcb == nullptr) return answer;
  using Connect = void* (*)(const char*, int*);
  using HasError = int (*)(void*);
  using Disconnect = void (*)(void*);
  using GetSetup = const void* (*)(void*);
  using RootsLength = int (*)(const void*);
  const auto connect = reinterpret_cast<Connect>(dlsym(xcb, "xcb_connect"));
  const auto hasError = reinterpret_cast<HasError>(dlsym(xcb, "xcb_connection_has_error"));
  const auto disconnect = reinterpret_cast<Disconnect>(dlsym(xcb, "xcb_disconnect"));
  const auto getSetup = reinterpret_cast<GetSetup>(dlsym(xcb, "xcb_get_setup"));
  const auto rootsLength = reinterpret_cast<RootsLength>(dlsym(xcb, "xcb_setup_roots_length"));
  // The error of a connection to a screen the server does not have.
  constexpr int kInvalidScreen = 6;
  if (connect && hasError && disconnect) {
    void* connection = connect(display, &answer.screen);
    const int error = connection != nullptr ? hasError(connection) : -1;
    disconnect(connection);  // an error connection too
    answer.answers = error == 0 || error == kInvalidScreen;
    if (error == kInvalidScreen) {
      answer.screens = 0;
      // The screens it has, asked of its first.
      int first = 0;
      connection = connect(XServerOf(display).c_str(), &first);
      if (connection != nullptr && hasError(connection) == 0 && getSetup && rootsLength)
        if (const void* setup = getSetup(connection)) answer.screens = rootsLength(setup);
      disconnect(connection);
    }
  }
  dlclose(xcb);
  return answer;
}

// Whether a Wayland compositor answers at `name` (WAYLAND_DISPLAY): a
// socket of that name in XDG_RUNTIME_DIR, or at that path, that takes a
// connection.
bool WaylandCompositorAnswers(const std::string& name) {
  std::string path = name;
  if (!name.starts_with('/')) {
    const char* runtime = SetValue("XDG_RUNTIME_DIR");
    if (!runtime) return false;
    path = std::string(runtime) + "/" + name;
  }
  sockaddr_un address{};
  if (path.size() >= sizeof(address.sun_path)) return false;
  address.sun_family = AF_UNIX;
  std::copy(path.begin(), path.end(), address.sun_path);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool answers = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  ::close(fd);
  return answers;
}

// The application folder named on the command line, when it is none.
std::string FolderProblem(const std::string& folder) {
  std::error_code ec;
  return std::filesystem::is_directory(folder, ec) ? std::string() : "no such folder: " + folder;
}

}  // namespace

void PrintingReporter::Status(std::string_view box, std::string_view text) {
  out_ << box << ": " << OneLine(text) << std::endl;
}

void PrintingReporter::Closing(std::string_view box, const ClosingText& closing) {
  Status(box, closing.Text());
  // The items a list of the text leaves out, each on a line of its own.
  for (const Note& note : closing.notes.all()) {
    if (note.told) continue;
    for (size_t i = note.shown; i < note.items.size(); ++i) Status("also", note.label + ": " + note.items[i]);
  }
}

void PrintingReporter::Message(std::string_view text) {
  out_ << "message: " << OneLine(text) << std::endl;
  if (IsMissingRootMessage(text)) ShowMissingSource();
}

void PrintingReporter::ShowMissingSource() {
  if (missingSource_.empty()) return;
  Status("source", missingSource_);
  missingSource_.clear();
}

// The weekly steps, in the numbering of the main window's buttons.
const std::vector<Step>& Steps() {
  using enum RootUse;
  static const std::vector<Step> steps = {
      {"1", RunFetchWeek, kOpensDataSet, "① 今週開催取得", "Text1", kFetchEndText},
      {"2", RunStructure, kNone, "② 構造・中止処理", "Text4", kStructureEndText},
      {"4", RunPreviousDayFix, kNone, "④ 前日固定", "Text1", kPreviousDayFixEndText},
      {"5", RunExpansion, kNone, "⑤ 計算(約１0分）", "Text3", kExpansionEndText},
      {"6", RunPredictionStep, kNone, "⑥ *** 予想・結果 ***", kPredictionsStatusBox, kPredictionsEndText},
      {"odds", RunWeekOdds, kOpensDataSet, "今週オッズ取得", "QELFOTHISWEEKNWKT.Text1", kWeekOddsEndText},
      {"oddstables", RunWeekOddsTables, kNone, "オッズ処理", "Text2", "今週のオッズ処理終了"},
      {"II", RunRealTimeOdds, kReadsRealTime, "Ⅱ 速報オッズ情報", "QELP2RIALTIME.Text1", kRealTimeOddsEndText},
      {"III", RunRealTimeResults, kReadsRealTime, "Ⅲ 速報着順等情報", "QELP2RIALTIME.Text1",
       kRealTimeResultsEndText},
      {"IV", RunRealTimeOddsTables, kNone, "Ⅳ 速報処理(一括）", "Text3", "速報オッズ処理終了"},
      {"scratch", RunScratch, kReadsRealTime, "中止処理", "CHUSIRIALTIME.Text1", kScratchEndText},
      {"past", RunPastResults, kNone, "過去予想成績", kArchiveStatusBox, kPastResultsEndText},
      {"hits", RunBigPayoutList, kNone, "万馬券リスト", kArchiveStatusBox, kBigPayoutEndText},
  };
  return steps;
}

std::string UsageText() {
  std::string known;
  for (const Step& s : Steps()) known += (known.empty() ? "" : ", ") + std::string(s.name);
  return "usage: konshu [gui] [--folder DIR] [--source REPLAYROOT]\n"
         "       konshu run --folder DIR [--source REPLAYROOT] --steps LIST\n"
         "       konshu --help\n"
         "  --folder DIR         the application folder (it must exist; the windows use the program's own\n"
         "                       folder without it, and fill it with output folders)\n"
         "  --source REPLAYROOT  the replay root to read from (default: the one kept in DIR/JVLINK.ini,\n"
         "                       chosen with 設定 in the main window)\n"
         "  --steps LIST         steps to run after the load step, in order, separated by commas (" +
         known + ")\n";
}

bool WantsGui(int argc, char** argv) {
  if (argc <= 1) return true;
  // Anything but the "run" command opens the windows, which take their own
  // options (--folder, --source) in any order.
  std::string_view first = argv[1];
  return first != "run" && !IsHelp(first);
}

std::string GuiArgumentProblem(const std::vector<std::string>& args) {
  std::vector<std::string> folders;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--folder" || a == "--source") {
      if (i + 1 >= args.size() || IsValueOption(args[i + 1])) return a + " needs a value";
      if (a == "--folder") folders.push_back(args[i + 1]);
      ++i;
      continue;
    }
    if (a == "--steps") return "--steps belongs to the run command: konshu run --folder DIR --steps LIST";
    // The window system's own options ("-platform NAME") pass with their
    // values; any other option, or a word that follows no option, is a
    // mistake.
    const int values = WindowSystemOptionValues(a);
    if (values < 0) return "unknown argument: " + a;
    if (values > 0) {
      if (i + 1 >= args.size()) return a + " needs a value";
      ++i;
    }
  }
  for (const std::string& folder : folders) {
    std::string problem = FolderProblem(folder);
    if (!problem.empty()) return problem;
  }
  return {};
}

std::string MissingDisplayText(const std::vector<std::string>& args) {
  // A Wayland display where a compositor answers: which platform the
  // window system takes is its own choice.
  const char* wayland = SetValue("WAYLAND_DISPLAY");
  if (wayland && WaylandCompositorAnswers(wayland)) return {};
  // "-platform NAME" before QT_QPA_PLATFORM; a list "a;b" is tried in turn,
  // and "name:options" carries the platform's options.
  const char* chosen = WindowSystemOption(args, "platform");
  const std::string platforms = chosen ? chosen : SetValue("QT_QPA_PLATFORM") ? SetValue("QT_QPA_PLATFORM") : "";
  size_t start = 0;
  do {
    const size_t end = std::min(platforms.find(';', start), platforms.size());
    const std::string_view platform = std::string_view(platforms).substr(start, end - start);
    if (!NeedsDisplay(platform.substr(0, platform.find(':')))) return {};
    start = end + 1;
  } while (start <= platforms.size());
  const std::string how =
      ": start them with xvfb-run, or run the steps without windows with `konshu run --folder DIR --steps LIST`";
  // "-display NAME" before DISPLAY.
  const char* display = WindowSystemOption(args, "display");
  if (!display) display = SetValue("DISPLAY");
  if (!display && wayland) {
    return "no display for the windows (no Wayland compositor answers at WAYLAND_DISPLAY=" + std::string(wayland) +
           ", and DISPLAY is not set)" + how;
  }
  if (!display) return "no display for the windows (DISPLAY and WAYLAND_DISPLAY are not set)" + how;
  const XServerAnswer x = AskXServer(display);
  if (!x.answers) {
    return "no display for the windows (no X server answers at " + std::string(display) + ")" + how;
  }
  if (x.screens >= 0 && x.screen >= x.screens) {
    const std::string server = XServerOf(display);
    const std::string has = x.screens == 1  ? "has only " + server + ".0"
                            : x.screens > 1 ? "has only " + server + ".0 to " + server + "." +
                                                  std::to_string(x.screens - 1)
                                            : "does not have it";
    return "no display for the windows (" + std::string(display) + " names screen " + std::to_string(x.screen) +
           ", and the X server at " + server + " " + has + "): name a screen it has, " + how.substr(2);
  }
  return {};
}

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (!args.empty() && IsHelp(args[0])) {
    out << UsageText();
    return kExitOk;
  }
  if (args.empty() || args[0] != "run") return Usage(err, "");
  std::string folder, source, stepList;
  bool haveSource = false, haveSteps = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (IsHelp(a)) {
      out << UsageText();
      return kExitOk;
    }
    if (!IsValueOption(a)) return Usage(err, "unknown argument: " + a);
    if (i + 1 >= args.size() || IsValueOption(args[i + 1])) return Usage(err, a + " needs a value");
    const std::string& value = args[++i];
    if (a == "--folder") folder = value;
    if (a == "--source") source = value, haveSource = true;
    if (a == "--steps") stepList = value, haveSteps = true;
  }
  if (folder.empty()) return Usage(err, "--folder is missing");
  if (!haveSteps) return Usage(err, "--steps is missing");
  std::vector<const Step*> steps;
  for (const std::string& name : SplitCommas(stepList)) {
    const Step* s = FindStep(name);
    if (!s) return Usage(err, "unknown step: \"" + name + "\"");
    steps.push_back(s);
  }
  if (std::string problem = FolderProblem(folder); !problem.empty()) return Usage(err, problem);
  // The folder is held for the whole run: another konshu on it runs nothing.
  const FolderHold hold(folder);
  if (!hold.held()) {
    err << "konshu: " << hold.refusal() << "\n";
    return kExitStepError;
  }

  AppFolder::Set(folder);
  JvLinkSettings settings = JvLinkSettings::Load(AppFolder::Get());
  if (haveSource) settings.replayRoot = source;
  ReplayJvLink jv(settings.replayRoot, AppFolder::Get());

  PrintingReporter reporter(out);
  const auto notRun = [&](size_t from, const std::string& why) {
    std::string later;
    for (size_t j = from; j < steps.size(); ++j) later += (later.empty() ? "" : ", ") + std::string(steps[j]->name);
    if (!later.empty()) reporter.Status("not run", later + " (" + why + ")");
    return kExitStepError;
  };
  // Settings there and not read whole run no step: their root and
  // identifiers would be the defaults'.
  if (const std::optional<std::string> unread = settings.UnreadMessage()) {
    reporter.Message(*unread);
    return notRun(0, std::string(JvLinkSettings::kFileName) + " could not be read");
  }
  // A root that is not there, or no root, is named beside the first error it causes.
  reporter.SetMissingSource(SourceProblemText(settings.replayRoot, AppFolder::Get()));
  PollingDownloadDialog dialog(reporter, {}, 60000, std::chrono::minutes(settings.downloadDeadlineMinutes));
  MainWindowState state;
  StepContext context{jv, reporter, dialog, state, settings};

  if (const std::optional<Note> escaped =
          RunGuarded(kLoadStepTitle, AppFolder::Get(), [&] { InitMainWindow(reporter, LocalToday()); })) {
    reporter.Status("error", NoteText(*escaped, kAllItems));
    return notRun(0, "the load step failed");
  }
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& step = *steps[i];
    // The real-time steps would find nothing without a root and say nothing
    // of it, and scratch would then rebuild the sorted files from what it
    // had: they change nothing, the root is named and the step fails.
    const CanRun can = CheckCanRun(step.rootUse, settings.replayRoot, AppFolder::Get());
    if (can.refused) {
      reporter.ShowMissingSource();
      return notRun(i + 1, "step " + std::string(step.name) + " failed");
    }
    bool failed = false;
    if (RunClosing(step.title, AppFolder::Get(), reporter, {step.box, step.endText},
                   [&] { failed = step.run(context).failed; }))
      failed = true;
    // The later steps would work on what this one left unfinished.
    if (failed) return notRun(i + 1, "step " + std::string(step.name) + " failed");
  }
  return kExitOk;
}

}  // namespace konshu::cli
