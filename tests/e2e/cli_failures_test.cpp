// The konshu program on the command line when a step fails: the exit code,
// the step that failed and the steps named as not run; the help and bad
// arguments of konshu and konshu-sample.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/recordfile.h"
#include "support/record_builder.h"
#include "support/run_program.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

using testing::ProgramOutcome;
using testing::RecordBuilder;
using testing::ShellQuoted;
using testing::TempDir;

const std::string kRace = "2026051606030511";
const std::string kHorse = "2022100001";

class CliFailures : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(app() / "OPTION1N");
    for (const char* name : {"KYOSOBA.dat", "STALLION.dat", "MARE.dat", "HAHAUMA.dat", "KISHUSEISEI.dat",
                             "CHOKYOSEISEI.dat", "HNSKOPTION1N.dat", "KS20190101NEW.dat"}) {
      ASSERT_TRUE(WriteFileBytes(app() / "OPTION1N" / name, ""));
    }
    WriteWeek({});
  }
  // One race with one horse; `extra` records follow.
  void WriteWeek(const std::vector<std::string>& extra) {
    std::vector<std::string> records = {
        RecordBuilder::Of("RA", '2').Raw("RaceId", kRace).bytes(),
        RecordBuilder::Of("SE", '2').Raw("RaceId", kRace).Raw("Umaban", "01").Raw("PedigreeNo", kHorse).bytes(),
        RecordBuilder::Of("UM", '1').Raw("PedigreeNo", kHorse).bytes()};
    records.insert(records.end(), extra.begin(), extra.end());
    std::filesystem::remove_all(root() / "TOKURACETCVNRCVN");
    ASSERT_TRUE(testing::WriteReplayFile(root() / "TOKURACETCVNRCVN" / "RA01", records));
  }
  std::filesystem::path app() const { return work_ / "app"; }
  std::filesystem::path root() const { return work_ / "replay"; }
  ProgramOutcome Run(const std::string& steps) {
    return RunArgs("run --folder " + ShellQuoted(app().string()) + " --source " + ShellQuoted(root().string()) +
                   " --steps " + steps);
  }
  ProgramOutcome RunArgs(const std::string& args) { return testing::RunBuiltProgram("konshu", args, work_.path()); }
  bool Printed(const ProgramOutcome& o, const std::string& line) {
    return std::find(o.out.begin(), o.out.end(), line) != o.out.end();
  }
  static std::vector<std::string> Lines(const ProgramOutcome& o, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& line : o.out)
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
  }

  TempDir work_;
};

TEST_F(CliFailures, CleanWeekEndsWithZeroAndRunsEveryStep) {
  ProgramOutcome o = Run("1,2,4,5,odds,oddstables,II,III,IV,scratch");
  EXPECT_EQ(o.exitCode, 0) << o.err;
  EXPECT_EQ(Lines(o, "Text1: 今週開催取得終了"), std::vector<std::string>{"Text1: 今週開催取得終了"});
  EXPECT_EQ(Lines(o, "Text4: 構造体処理終了"), std::vector<std::string>{"Text4: 構造体処理終了  1"});
  EXPECT_EQ(Lines(o, "Text1: 前日固定終了"), std::vector<std::string>{"Text1: 前日固定終了"});
  EXPECT_EQ(Lines(o, "Text3: 計算終了"), std::vector<std::string>{"Text3: 計算終了"});
  EXPECT_TRUE(Lines(o, "not run:").empty());
}

// Each step that reports a failure ends the run with 1; the steps after it
// are not run and are named.
TEST_F(CliFailures, TheFirstFailedStepStopsTheRun) {
  struct Case {
    const char* name;
    std::vector<std::string> extra;             // records added to the week
    const char* conf;                           // replay.conf
    std::filesystem::path blocker;              // a folder in the place of this file
    const char* missingShipped;                 // an OPTION1N file removed
    std::string steps;                          // the steps run (after "1,2" when they do not start with 1)
    std::string closing;                        // the failing step's closing line
    std::string notRun;                         // "" when the failing step is the last
  };
  const std::vector<Case> cases = {
      {"read error", {}, "read_error = 2 -502\n", {}, nullptr, "1,2,4,5", "Text1: 今週開催取得終了",
       "not run: 2, 4, 5 (step 1 failed)"},
      {"damaged record", {"\r\n", "RA short\r\n"}, "", {}, nullptr, "1,2,4,5",
       "Text1: 今週開催取得終了（壊れたレコード RA 1件）（空行 1件）", "not run: 2, 4, 5 (step 1 failed)"},
      {"sorted file not written", {}, "", "RATHISWEEKNNEW.dat", nullptr, "1,2,4,5",
       "Text4: 構造体処理終了  1（書き込めなかったファイル: RATHISWEEKNNEW.dat（ディレクトリです））",
       "not run: 4, 5 (step 2 failed)"},
      {"horse file not fixed", {}, "", "UMAGOTOTHISWEEKN/" + kHorse + ".dat", nullptr, "4,5",
       "Text1: 前日固定終了（固定できなかった個別ファイル 1 件: UMAGOTOTHISWEEKN/" + kHorse + ".dat（フォルダです））",
       "not run: 5 (step 4 failed)"},
      {"shipped file missing", {}, "", {}, "MARE.dat", "1,2,4,5", "Text3: 計算終了（読めない入力ファイル: OPTION1N/MARE.dat（ファイルがありません））（ファイルは何も書いていません）",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(app());
    SetUp();
    WriteWeek(c.extra);
    ASSERT_TRUE(WriteFileBytes(root() / "replay.conf", c.conf));
    if (c.missingShipped) std::filesystem::remove(app() / "OPTION1N" / c.missingShipped);
    if (c.steps[0] != '1') {
      ProgramOutcome first = Run("1,2");
      ASSERT_EQ(first.exitCode, 0) << first.err;
    }
    // A folder in the place of a file (or of its temporary name) keeps it from being written.
    if (!c.blocker.empty()) {
      std::filesystem::remove(app() / c.blocker);
      std::filesystem::create_directories(app() / c.blocker / "x");
    }

    ProgramOutcome o = Run(c.steps);

    EXPECT_EQ(o.exitCode, 1) << o.err;
    ASSERT_FALSE(o.out.empty());
    if (c.notRun.empty()) {
      EXPECT_TRUE(Lines(o, "not run:").empty());
    } else {
      EXPECT_EQ(o.out.back(), c.notRun);
    }
    bool found = false;
    for (const std::string& line : o.out) found = found || line == c.closing;
    EXPECT_TRUE(found) << c.closing;
  }
}

// The steps besides ① to ⑥ end the run with 1 when their closing text
// names a failure, as the numbered steps do.
TEST_F(CliFailures, EveryOtherStepEndsWithOneWhenItsClosingTextNamesAFailure) {
  const std::string quinella = RecordBuilder::Of("O2", '4').Raw("RaceId", kRace).bytes();
  const std::string win = RecordBuilder::Of("O1", '4').Raw("RaceId", kRace).bytes();
  // The race key of kRace: year, month-day, racecourse, race.
  const std::string table = "KAIME/202605160611UMARENODDS.dat";
  const std::string scratchEnd = "CHUSIRIALTIME.Text1: 中止処理終了コマンドボタンはソフトを完全に終了する時まではクリックしないで下さい。";
  struct Case {
    std::string steps;              // the last one fails
    std::filesystem::path served;   // a replay file holding `record`
    std::filesystem::path source;   // an application-folder file holding `record`
    std::string record;
    std::filesystem::path blocker;  // a folder in the place of this file
    const char* removed;            // a file of the week removed
    std::string closing;
  };
  const std::vector<Case> cases = {
      {"odds", "TOKURACETCOVRCOV/O2", {}, quinella, "O2THISWEEKN.dat", nullptr,
       "QELFOTHISWEEKNWKT.Text1: オッズ取得完了（書き込めなかったファイル: O2THISWEEKN.dat（ディレクトリです））"},
      {"oddstables", {}, "O2THISWEEKN.dat", quinella, table, nullptr,
       "Text2: 今週のオッズ処理終了（書き込めなかったファイル 1 件: " + table + "（ディレクトリです））"},
      // The load step of every run removes the real-time files: Ⅱ fetches them first.
      {"II,IV", "0B30/" + kRace, {}, quinella, table, nullptr,
       "Text3: 速報オッズ処理終了（書き込めなかったファイル 1 件: " + table + "（ディレクトリです））"},
      {"II", "0B30/" + kRace, {}, quinella, "O2RIALTIME.dat", nullptr,
       "QELP2RIALTIME.Text1: 速報オッズ取得完了（書き込めなかったファイル: O2RIALTIME.dat（フォルダです））"},
      {"III", "0B30/" + kRace, {}, win, "O1RIALTIME.dat", nullptr,
       "QELP2RIALTIME.Text1: 速報払戻等取得及び処理完了（書き込めなかったファイル: O1RIALTIME.dat（フォルダです））"},
      {"scratch", {}, {}, "", "RARIALTIME.dat", nullptr,
       scratchEnd + "（読めない速報ファイル: RARIALTIME.dat（フォルダです））（中止処理をせずファイルは前回のままです）"},
      {"scratch", {}, {}, "", {}, "KETTONUMTHISWEEKN.dat",
       scratchEnd + "（KETTONUMTHISWEEKN.datが読めないため個別ファイルは作成していません）"},
      {"past", {}, {}, "", "SOKUDO/RACEID.txt", nullptr,
       "Text6: 過去の予想成績終了（書き込めなかったファイル: SOKUDO/RACEID.txt（ディレクトリです））"},
      {"hits", {}, "JRACODE/CodeTable.csv", "2001,06,,,,,nakayama,\r\n", "TEKICHU/ATARILIST.txt", nullptr,
       "Text6: 過去の的中リスト終了（書き込めなかったファイル: TEKICHU/ATARILIST.txt（ディレクトリです））"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.closing);
    std::filesystem::remove_all(work_.path());
    SetUp();
    ProgramOutcome first = Run("1,2");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    if (!c.served.empty()) {
      ASSERT_TRUE(testing::WriteReplayFile(root() / c.served, {c.record}));
    }
    if (!c.source.empty()) {
      std::filesystem::create_directories((app() / c.source).parent_path());
      ASSERT_TRUE(WriteFileBytes(app() / c.source, c.record));
    }
    if (!c.blocker.empty()) std::filesystem::create_directories(app() / c.blocker / "x");
    if (c.removed) {
      ASSERT_TRUE(std::filesystem::remove(app() / c.removed));
    }

    ProgramOutcome o = Run(c.steps + ",6");

    EXPECT_EQ(o.exitCode, 1) << o.err;
    EXPECT_TRUE(Printed(o, c.closing)) << ::testing::PrintToString(o.out);
    const std::string failed = c.steps.substr(c.steps.rfind(',') + 1);
    EXPECT_TRUE(Printed(o, "not run: 6 (step " + failed + " failed)"));
  }
}

// A replay root that is not there is named, with the three ways to set it,
// beside the error it causes; the real-time steps, which show no error,
// name it in place of running.
TEST_F(CliFailures, AMissingReplayRootIsNamedWithHowToSetIt) {
  const std::string ini = (app() / "JVLINK.ini").string();
  const std::string how = "; set it with 設定 in the main window, with --source REPLAYROOT, or as "
                          "replay_root=REPLAYROOT in " + ini;
  const std::string missing = (work_.path() / "gone").string();
  ProgramOutcome o = RunArgs("run --folder " + ShellQuoted(app().string()) + " --source " + ShellQuoted(missing) +
                             " --steps 1");
  EXPECT_EQ(o.exitCode, 1);
  const std::vector<std::string> expected = {"message: JVOpenエラー。RC=-100",
                                             "source: the replay root " + missing + " is not a folder" + how};
  EXPECT_NE(std::search(o.out.begin(), o.out.end(), expected.begin(), expected.end()), o.out.end());

  // No root at all: the folder has no JVLINK.ini and --source is not given.
  o = RunArgs("run --folder " + ShellQuoted(app().string()) + " --steps II");
  EXPECT_EQ(o.exitCode, 1);
  ASSERT_FALSE(o.out.empty());
  EXPECT_EQ(o.out.back(), "source: no replay root is set" + how);
  EXPECT_TRUE(Lines(o, "QELP2RIALTIME.Text1").empty());
}

// The environment variables that tell the window system where to open,
// set as a case gives them and put back afterwards.
class DisplayEnvironment {
 public:
  DisplayEnvironment(const char* display, const char* wayland, const char* platform) {
    for (const char* name : kNames) {
      const char* v = std::getenv(name);
      saved_.emplace_back(v ? std::optional<std::string>(v) : std::nullopt);
    }
    Set("DISPLAY", display);
    Set("WAYLAND_DISPLAY", wayland);
    Set("QT_QPA_PLATFORM", platform);
  }
  ~DisplayEnvironment() {
    for (size_t i = 0; i < saved_.size(); ++i) Set(kNames[i], saved_[i] ? saved_[i]->c_str() : nullptr);
  }

 private:
  static void Set(const char* name, const char* value) {
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  static constexpr const char* kNames[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
  std::vector<std::optional<std::string>> saved_;
};

// Help goes to standard output with 0; an option without its value, an
// option the windows do not take and a stray word are bad arguments (2),
// told with the usage before any window system is started, with a display
// and without one.
TEST_F(CliFailures, HelpAndBadArguments) {
  struct Case {
    std::string args;
    int exitCode;
    std::string firstErrLine;  // "" when standard error stays empty
  };
  const std::string folder = ShellQuoted(app().string());
  const std::vector<Case> cases = {
      {"--help", 0, ""},
      {"-h", 0, ""},
      {"run --folder " + folder + " --help", 0, ""},
      {"run --folder", 2, "konshu: --folder needs a value"},
      {"run --folder --steps 6", 2, "konshu: --folder needs a value"},
      {"run --folder " + folder + " --steps", 2, "konshu: --steps needs a value"},
      {"--folder", 2, "konshu: --folder needs a value"},
      {"gui --source --folder " + folder, 2, "konshu: --source needs a value"},
      {"--folder " + folder + " stray", 2, "konshu: unknown argument: stray"},
      {"--bogus", 2, "konshu: unknown argument: --bogus"},
      {"--folder " + folder + " -platform", 2, "konshu: -platform needs a value"},
      {"--steps 6", 2, "konshu: --steps belongs to the run command: konshu run --folder DIR --steps LIST"},
      {"gui --folder " + folder + " --steps 6", 2,
       "konshu: --steps belongs to the run command: konshu run --folder DIR --steps LIST"},
  };
  for (const Case& c : cases) {
    for (const char* platform : {static_cast<const char*>(nullptr), "offscreen"}) {
      SCOPED_TRACE(c.args + (platform ? " (offscreen)" : " (no display)"));
      DisplayEnvironment environment(nullptr, nullptr, platform);
      ProgramOutcome o = RunArgs(c.args);
      EXPECT_EQ(o.exitCode, c.exitCode);
      if (c.firstErrLine.empty()) {
        EXPECT_EQ(o.err, "");
        ASSERT_FALSE(o.out.empty());
        EXPECT_EQ(o.out[0], "usage: konshu [gui] [--folder DIR] [--source REPLAYROOT]");
      } else {
        EXPECT_TRUE(o.out.empty());
        EXPECT_EQ(o.err.substr(0, o.err.find('\n')), c.firstErrLine);
        EXPECT_NE(o.err.find("usage: konshu"), std::string::npos);
      }
    }
  }
}

// A display number no X server answers at: no server's socket or lock file
// is there.
std::string DeadDisplay() {
  for (int n = 611;; ++n) {
    const std::string number = std::to_string(n);
    const bool taken = std::filesystem::exists("/tmp/.X11-unix/X" + number) ||
                       std::filesystem::exists("/tmp/.X" + number + "-lock");
    if (!taken) return ":" + number;
  }
}

// The windows without a display to open on, or with one named where no X
// server answers: one line that says so, exit 1, before the window system
// is started. Bad arguments, a missing folder among them, are told first
// (2, with the usage), with a display or without; a platform that needs no
// display passes.
TEST_F(CliFailures, WindowsWithoutADisplaySaySo) {
  struct Case {
    const char* display;
    const char* wayland;
    const char* platform;
    std::string args;
    int exitCode;
    std::string err;
  };
  const std::string folder = ShellQuoted(app().string());
  const std::string gone = (work_.path() / "gone").string();
  const std::string missing = ShellQuoted(gone);
  const std::string noDisplay =
      "konshu: no display for the windows (DISPLAY and WAYLAND_DISPLAY are not set): start them with xvfb-run, or "
      "run the steps without windows with `konshu run --folder DIR --steps LIST`\n";
  const std::string noFolder = "konshu: no such folder: " + gone + "\n";
  const std::string dead = DeadDisplay();
  const std::string deadDisplay = "konshu: no display for the windows (no X server answers at " + dead +
                                  "): start them with xvfb-run, or run the steps without windows with `konshu run "
                                  "--folder DIR --steps LIST`\n";
  // A Wayland display left set where no compositor answers, without an X display.
  const std::string noCompositor =
      "konshu: no display for the windows (no Wayland compositor answers at WAYLAND_DISPLAY=konshu-gone-0, and "
      "DISPLAY is not set): start them with xvfb-run, or run the steps without windows with `konshu run --folder "
      "DIR --steps LIST`\n";
  const std::vector<Case> cases = {
      {dead.c_str(), nullptr, nullptr, "--folder " + folder, 1, deadDisplay},
      {nullptr, "konshu-gone-0", nullptr, "--folder " + folder, 1, noCompositor},
      {nullptr, "konshu-gone-0", "wayland", "gui --folder " + folder, 1, noCompositor},
      {dead.c_str(), "konshu-gone-0", nullptr, "--folder " + folder, 1, deadDisplay},
      {dead.c_str(), "", "xcb", "gui --folder " + folder, 1, deadDisplay},
      {nullptr, nullptr, nullptr, "-display " + dead + " --folder " + folder, 1, deadDisplay},
      {dead.c_str(), nullptr, nullptr, "--folder " + missing, 2, noFolder},
      {dead.c_str(), nullptr, "offscreen", "--folder " + folder + " --folder " + missing, 2, noFolder},
      {nullptr, nullptr, nullptr, "--folder " + missing, 2, noFolder},
      {nullptr, nullptr, nullptr, "--folder " + folder, 1, noDisplay},
      {nullptr, nullptr, nullptr, "", 1, noDisplay},
      {"", "", "", "gui --folder " + folder, 1, noDisplay},
      {nullptr, nullptr, "xcb", "--folder " + folder, 1, noDisplay},
      {nullptr, nullptr, "wayland;xcb", "--folder " + folder, 1, noDisplay},
      {nullptr, nullptr, "offscreen", "-platform xcb --folder " + folder, 1, noDisplay},
      {nullptr, nullptr, "offscreen", "--folder " + missing, 2, noFolder},
      {nullptr, nullptr, "offscreen", "-style fusion -reverse --folder " + missing, 2, noFolder},
      {nullptr, nullptr, "minimal:enable_fonts", "--folder " + missing, 2, noFolder},
      {nullptr, nullptr, "xcb;offscreen", "--folder " + missing, 2, noFolder},
      {nullptr, nullptr, nullptr, "-platform offscreen --folder " + missing, 2, noFolder},
      {":99", nullptr, nullptr, "--folder " + missing, 2, noFolder},
      {nullptr, "wayland-0", nullptr, "--folder " + missing, 2, noFolder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args + " DISPLAY=" + (c.display ? c.display : "-") + " WAYLAND_DISPLAY=" +
                 (c.wayland ? c.wayland : "-") + " QT_QPA_PLATFORM=" + (c.platform ? c.platform : "-"));
    DisplayEnvironment environment(c.display, c.wayland, c.platform);
    ProgramOutcome o = RunArgs(c.args);
    EXPECT_EQ(o.exitCode, c.exitCode);
    if (c.exitCode == 2) {
      EXPECT_EQ(o.err.substr(0, o.err.find('\n') + 1), c.err);
      EXPECT_EQ(o.err.find("\nusage: konshu [gui]"), c.err.size() - 1) << o.err;
    } else {
      EXPECT_EQ(o.err, c.err);
    }
    EXPECT_TRUE(o.out.empty());
  }
}

// An X server with one screen on a display number it chooses itself (the
// lowest free one, far below the dead displays above), for as long as the
// object lives; `display` is empty when Xvfb is not installed or did not
// start.
class OneScreenXServer {
 public:
  OneScreenXServer() {
    int chosen[2];
    if (pipe(chosen) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(chosen[0]);
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 1);
      dup2(null, 2);
      const std::string fd = std::to_string(chosen[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp", "-noreset",
             nullptr);
      _exit(127);
    }
    close(chosen[1]);
    // It writes its display number once it is up; nothing when it ended.
    std::string number;
    char c;
    while (pid_ > 0 && read(chosen[0], &c, 1) == 1 && c != '\n') number += c;
    close(chosen[0]);
    if (!number.empty()) display = ":" + number;
  }
  ~OneScreenXServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  OneScreenXServer(const OneScreenXServer&) = delete;
  OneScreenXServer& operator=(const OneScreenXServer&) = delete;

  std::string display;

 private:
  pid_t pid_ = -1;
};

// A display that names a screen its X server does not have: one line that
// names it and the screen there is, exit 1, before the window system is
// started (which would abort).
TEST_F(CliFailures, ADisplaysMissingScreenIsSaid) {
  OneScreenXServer server;
  if (server.display.empty()) GTEST_SKIP() << "Xvfb is not installed or did not start";
  const std::string how = "name a screen it has, start them with xvfb-run, or run the steps without windows with "
                          "`konshu run --folder DIR --steps LIST`\n";
  const std::string folder = ShellQuoted(app().string());
  const std::string third = server.display + ".3";
  // DISPLAY, or -display in its place.
  for (const bool option : {false, true}) {
    const std::string args = (option ? "-display " + third + " " : std::string()) + "--folder " + folder;
    SCOPED_TRACE(args);
    DisplayEnvironment environment(option ? nullptr : third.c_str(), nullptr, nullptr);
    const ProgramOutcome o = RunArgs(args);
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(o.err, "konshu: no display for the windows (" + server.display + ".3 names screen 3, and the X server at " +
                         server.display + " has only " + server.display + ".0): " + how);
    EXPECT_TRUE(o.out.empty());
  }
  // Its one screen, named, is a display: bad arguments are what is told.
  DisplayEnvironment environment((server.display + ".0").c_str(), nullptr, nullptr);
  const ProgramOutcome o = RunArgs("--folder " + ShellQuoted((work_.path() / "gone").string()));
  EXPECT_EQ(o.exitCode, 2);
  EXPECT_EQ(o.err.substr(0, o.err.find('\n')), "konshu: no such folder: " + (work_.path() / "gone").string());
}

// The sample week after steps 1, 2 and 4 on its Friday root, ready for a
// step to be run on it (`run` + the step).
class CliNotes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(testing::RunBuiltProgram("konshu-sample", "--out " + ShellQuoted(dir.string()), dir).exitCode, 0);
    ASSERT_EQ(testing::RunBuiltProgram("konshu", run + "1,2,4", dir).exitCode, 0);
  }

  TempDir work;
  const std::filesystem::path dir = work.path(), app = dir / "app";
  const std::string run = "run --folder " + ShellQuoted(app.string()) + " --source " +
                          ShellQuoted((dir / "replay-friday").string()) + " --steps ";
};

// Step 5 on the sample week with the seven factor-weight files missing: the
// closing line cuts each long list with the count of what it leaves out, and
// the command line names every item those lists leave out on a line of its
// own, so that every missing file is named.
TEST_F(CliNotes, EveryNameOfACutListIsOnTheCommandLine) {
  std::vector<std::string> weights;
  for (const char* surface : {"Siba", "Dirt"})
    for (const char* kind : {"Agari", "Pace", "Soha"})
      weights.push_back(std::string("QA1") + surface + kind + "WeightData201901N2025.dat");
  weights.push_back("QA1ShogSohaWeightData201901N2025.dat");
  for (const std::string& name : weights) ASSERT_TRUE(std::filesystem::remove(app / "OPTION1N" / name)) << name;

  const ProgramOutcome o = testing::RunBuiltProgram("konshu", run + "5", dir);
  EXPECT_EQ(o.exitCode, 1) << o.err;
  std::string closing;
  std::vector<std::string> also;
  for (const std::string& line : o.out) {
    if (line.rfind("Text3: 計算終了", 0) == 0) closing = line;
    if (line.rfind("also: ", 0) == 0) also.push_back(line);
  }
  // Five of the seven files in the note, the two it leaves out counted.
  const std::string weightNote = "（予想因子ウエイトが読めません:";
  const size_t at = closing.find(weightNote);
  ASSERT_NE(at, std::string::npos) << closing;
  EXPECT_NE(closing.find(" … ほか 2件）", at), std::string::npos) << closing;
  for (const std::string& name : weights) {
    const std::string file = "OPTION1N/" + name + ": ";
    const bool inNote = closing.find(file, at) != std::string::npos;
    const auto line = std::count_if(also.begin(), also.end(), [&](const std::string& l) {
      return l.rfind("also: 予想因子ウエイトが読めません: " + file, 0) == 0;
    });
    EXPECT_EQ(inNote ? 0 : 1, line) << name;
  }
  // The horses that failed without their weights: five named, the rest
  // counted in the note and each named on a line of its own.
  const std::string horsesNote = "計算終了（失敗 ";
  ASSERT_EQ(closing.rfind("Text3: " + horsesNote, 0), 0u) << closing;
  const size_t count = std::stoul(closing.substr(std::string("Text3: ").size() + horsesNote.size()));
  ASSERT_GT(count, 5u);
  EXPECT_NE(closing.find(" … ほか " + std::to_string(count - 5) + "件）"), std::string::npos) << closing;
  EXPECT_EQ(static_cast<size_t>(std::count_if(also.begin(), also.end(),
                                              [](const std::string& l) { return l.rfind("also: 失敗: ", 0) == 0; })),
            count - 5);
  EXPECT_EQ(closing.find("ほか）"), std::string::npos) << closing;
}

// konshu-sample's help goes to standard output with 0 and names every root
// it writes; a bad argument gives the problem and the usage on standard
// error with 2, and nothing is written.
TEST(SampleCommandLine, HelpAndBadArguments) {
  TempDir work;
  const std::string out = ShellQuoted((work.path() / "sample").string());
  struct Case {
    std::string args;
    int exitCode;
    std::string firstErrLine;  // "" when standard error stays empty
  };
  const std::vector<Case> cases = {
      {"--help", 0, ""},
      {"-h", 0, ""},
      {"--out " + out + " --help", 0, ""},
      {"", 2, "konshu-sample: --out is missing"},
      {"--out", 2, "konshu-sample: a value is missing after --out"},
      {"--out " + out + " --colour red", 2, "konshu-sample: unknown argument --colour"},
      {"--out " + out + " --scale 5", 2, "konshu-sample: --scale wants a whole number from 1 to 4"},
      {"--out " + out + " --scale two", 2, "konshu-sample: --scale wants a whole number from 1 to 4"},
      {"--out " + out + " --saturday 20261213", 2, "konshu-sample: --saturday wants a Saturday YYYYMMDD"},
      {"--out " + out + " --weeks-back 105", 2, "konshu-sample: --weeks-back wants a whole number from 0 to 104"},
      {"--out " + out + " --archive-weeks 4294967296", 2,
       "konshu-sample: --archive-weeks wants a whole number from 0 to 104"},
      {"--out " + out + " --weeks-back 1 --archive-weeks 2", 2,
       "konshu-sample: --archive-weeks wants at most --weeks-back weekends"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const ProgramOutcome o = testing::RunBuiltProgram("konshu-sample", c.args, work.path());
    EXPECT_EQ(o.exitCode, c.exitCode);
    if (c.firstErrLine.empty()) {
      const std::vector<std::string>& usage = o.out;
      EXPECT_EQ(o.err, "");
      ASSERT_FALSE(usage.empty());
      EXPECT_EQ(usage[0].rfind("usage: konshu-sample --out SAMPLEROOT", 0), 0u) << usage[0];
      for (const char* root : {"app/", "replay-friday/", "replay-sunday/", "replay-monday/",
                               "replay-archive-<yyyymmdd>/"}) {
        EXPECT_TRUE(std::any_of(usage.begin(), usage.end(),
                                [&](const std::string& line) { return line.rfind(std::string("  ") + root, 0) == 0; }))
            << root;
      }
    } else {
      EXPECT_TRUE(o.out.empty());
      EXPECT_EQ(o.err.substr(0, o.err.find('\n')), c.firstErrLine);
      EXPECT_NE(o.err.find("\nusage: konshu-sample --out SAMPLEROOT"), std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists(work.path() / "sample"));
  }
}

// Every note that names a file in a folder of the application folder names
// it with "/" between the folder and the file, as the closing text of each
// step shows it: a file made a folder (or removed) after the steps before.
TEST_F(CliNotes, FileNamesInClosingTextsHaveSlashes) {
  const std::filesystem::path saved = dir / "saved";
  std::filesystem::copy(app, saved, std::filesystem::copy_options::recursive);
  struct Case {
    const char* step;
    const char* closing;  // the start of the step's closing line
    std::string file;     // made a folder, or removed
    bool removed;
    std::string named;    // as the closing line names it
  };
  const std::vector<Case> cases = {
      {"5", "Text3: 計算終了", "OPTION1N/QA1SibaAgariWeightData201901N2025.dat", true,
       "予想因子ウエイトが読めません: OPTION1N/QA1SibaAgariWeightData201901N2025.dat"},
      {"5", "Text3: 計算終了", "OPTION1N/KYOSOBATHISWEEK.dat", false, "OPTION1N/KYOSOBATHISWEEK.dat"},
      {"6", "Text5: 予想･結果終了", "JRACODE/CodeTable.csv", false, "JRACODE/CodeTable.csv"},
      {"6", "Text5: 予想･結果終了", "SOKUDO/RACEID.txt", false, "SOKUDO/RACEID.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::filesystem::remove_all(app);
    std::filesystem::copy(saved, app, std::filesystem::copy_options::recursive);
    std::filesystem::remove_all(app / c.file);
    if (!c.removed) std::filesystem::create_directories(app / c.file / "x");

    const ProgramOutcome o = testing::RunBuiltProgram("konshu", run + c.step, dir);

    EXPECT_EQ(o.exitCode, 1) << o.err;
    const auto closing = std::find_if(o.out.begin(), o.out.end(),
                                      [&](const std::string& l) { return l.rfind(c.closing, 0) == 0; });
    ASSERT_NE(closing, o.out.end()) << ::testing::PrintToString(o.out);
    EXPECT_NE(closing->find(c.named), std::string::npos) << *closing;
    EXPECT_EQ(closing->find('\\'), std::string::npos) << *closing;
  }
}

}  // namespace
}  // namespace konshu
