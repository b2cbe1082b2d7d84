// The konshu program on the command line when a step fails: the exit code,
// the step that failed and the steps named as not run; the help and bad
// arguments of konshu and konshu-sample.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/recordfile.h"
#include "support/folder_contents.h"
#include "cli_week_fixture.h"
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
    ASSERT_NO_FATAL_FAILURE(testing::WriteShippedFiles(app()));
    WriteWeek({});
  }
  // One race with one horse; `extra` records follow.
  void WriteWeek(const std::vector<std::string>& extra) {
    std::vector<std::string> records = testing::OneRunnerRace(kRace, '2', kHorse);
    records.insert(records.end(), extra.begin(), extra.end());
    ASSERT_NO_FATAL_FAILURE(testing::WriteWeekReplay(root(), records));
  }
  std::filesystem::path app() const { return work_ / "app"; }
  std::filesystem::path root() const { return work_ / "replay"; }
  ProgramOutcome Run(const std::string& steps) { return testing::RunSteps(work_.path(), app(), root(), steps); }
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

// The words each job the command line runs closes with, as its status box
// shows them before any note; the week odds close twice, for their odds
// and for the trifecta odds.
const std::map<std::string, std::vector<std::string>>& ClosingWords() {
  static const std::map<std::string, std::vector<std::string>> words = {
      {"1", {"Text1: 今週開催取得終了"}},
      {"2", {"Text4: 構造体処理終了"}},
      {"4", {"Text1: 前日固定終了"}},
      {"5", {"Text3: 計算終了"}},
      {"6", {"Text5: 予想･結果終了"}},
      {"odds", {"QELFOTHISWEEKNWKT.Text1: オッズ取得完了", "QELFOTHISWEEKNWKT.Text1: 3連単オッズ取得完了"}},
      {"oddstables", {"Text2: 今週のオッズ処理終了"}},
      {"II", {"QELP2RIALTIME.Text1: 速報オッズ取得完了"}},
      {"III", {"QELP2RIALTIME.Text1: 速報払戻等取得及び処理完了"}},
      {"IV", {"Text3: 速報オッズ処理終了"}},
      {"scratch", {"CHUSIRIALTIME.Text1: 中止処理終了コマンドボタンはソフトを完全に終了する時まではクリックしないで下さい。"}},
      {"past", {"Text6: 過去の予想成績終了"}},
      {"hits", {"Text6: 過去の的中リスト終了"}},
  };
  return words;
}

std::vector<std::string> SplitCommas(const std::string& list) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t comma; (comma = list.find(',', start)) != std::string::npos; start = comma + 1)
    out.push_back(list.substr(start, comma - start));
  out.push_back(list.substr(start));
  return out;
}

std::string JoinedWithCommas(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) out += (out.empty() ? "" : ", ") + name;
  return out;
}

// A message that tells an error while a job ran: a JVInit, JVOpen or JVRead
// error, or a download that failed. "該当するデータがありません。" and the
// factor-weight messages tell none.
bool TellsAnError(const std::string& line) {
  return line.rfind("message: ", 0) == 0 &&
         (line.find("エラー") != std::string::npos || line.find("失敗") != std::string::npos);
}

// The lines of a run, as it printed them, for a failure's message.
std::string Shown(const std::vector<std::string>& out) {
  std::string text;
  for (const std::string& line : out) text += line + "\n";
  return text;
}

std::function<bool(const std::string&)> StartsWith(const std::string& prefix) {
  return [prefix](const std::string& line) { return line.rfind(prefix, 0) == 0; };
}

// What a run's lines say of the jobs of `steps`, each job in turn: the lines
// after the job before, up to its (last) closing line, are its own. A job
// failed when its closing line carries a note ("（…）" after its words) or
// one of its lines is a message that tells an error; the jobs after the
// first that failed are not run, and print no closing line.
struct JobEnds {
  std::vector<std::string> clean;   // the jobs that ran clean
  std::string failed;               // the first that failed ("" when none did)
  std::vector<std::string> notRun;  // the jobs after it
};

JobEnds ReadJobEnds(const std::vector<std::string>& out, const std::string& steps) {
  JobEnds ends;
  auto from = out.begin();
  for (const std::string& step : SplitCommas(steps)) {
    const std::vector<std::string>& words = ClosingWords().at(step);
    if (!ends.failed.empty()) {
      ends.notRun.push_back(step);
      for (const std::string& w : words) EXPECT_EQ(std::count_if(out.begin(), out.end(), StartsWith(w)), 0) << w;
      continue;
    }
    bool note = false;
    auto end = from;
    for (const std::string& w : words) {
      EXPECT_EQ(std::count_if(out.begin(), out.end(), StartsWith(w)), 1) << w;
      const auto closing = std::find_if(end, out.end(), StartsWith(w));
      if (closing == out.end()) {
        ADD_FAILURE() << step << " printed no closing line " << w << "\n" << Shown(out);
        return ends;
      }
      note = note || closing->find("（", w.size()) != std::string::npos;
      end = closing + 1;
    }
    const bool told = std::any_of(from, end, TellsAnError);
    from = end;
    if (note || told) ends.failed = step;
    else ends.clean.push_back(step);
  }
  return ends;
}

// Every job the command line runs, each with a week on which it leaves a
// note and one on which it leaves none. One rule for every row, read from
// what the run printed: a job failed when its closing line carries a note
// ("（…）" after its words) or a message told an error while it ran; the run
// ends with 1 exactly when a job failed, at the first that did, and names
// the steps after it as not run; with 0 when none did.
TEST_F(CliFailures, ARunEndsWithOneExactlyWhenAJobsClosingLineCarriesANoteOrAnErrorWasTold) {
  const std::string quinella = RecordBuilder::Of("O2", '4').Raw("RaceId", kRace).bytes();
  const std::string win = RecordBuilder::Of("O1", '4').Raw("RaceId", kRace).bytes();
  // The race key of kRace: year, month-day, racecourse, race; its venue-day
  // key: year, month-day, racecourse, meeting, day.
  const std::string table = "KAIME/202605160611UMARENODDS.dat";
  const std::string day = "TEKICHU/20260516060305";
  const std::string scratchEnd = ClosingWords().at("scratch")[0];
  const std::string notWritten = "（ディレクトリではありません）";
  struct Case {
    std::string name;
    std::vector<std::string> extra;  // records added to the week
    std::string before;              // steps run first, in a run of their own
    std::string steps;
    std::string conf;                // replay.conf, written after `before`
    std::filesystem::path served;    // a replay file holding `record`
    std::filesystem::path source;    // an application-folder file holding `record` (in place of a folder too)
    std::string record;
    std::filesystem::path blocker;   // a folder in the place of this file
    std::filesystem::path removed;   // a file of the application folder removed
    std::vector<std::string> printed;  // lines the run prints
  };
  const std::vector<Case> cases = {
      {"clean week", {}, "", "1,2,4,5,odds,oddstables,II,III,IV,scratch", "", {}, {}, "", {}, {},
       {"Text1: 今週開催取得終了", "Text4: 構造体処理終了  1", "Text1: 前日固定終了", "Text3: 計算終了"}},
      {"clean predictions and archive", {}, "1,2,4,5", "6,past,hits", "", {}, {}, "", {}, {},
       {"Text5: 予想･結果終了", "Text6: 過去の予想成績終了", "Text6: 過去の的中リスト終了"}},
      // Step 1: a note, and errors only a message tells (its closing line shows no note).
      {"damaged record", {"\r\n", "RA short\r\n"}, "", "1,2,4,5", "", {}, {}, "", {}, {},
       {"Text1: 今週開催取得終了（壊れたレコード RA 1件）（空行 1件）"}},
      {"read error", {}, "", "1,2,4,5", "read_error = 2 -502\n", {}, {}, "", {}, {},
       {"message: JVReadエラー。 RC=-502", "Text1: 今週開催取得終了"}},
      {"open error", {}, "", "1,2", "open_result = -1\n", {}, {}, "", {}, {},
       {"message: JVOpenエラー。RC=-1", "Text1: 今週開催取得終了"}},
      {"download failed", {}, "", "1,2", "download_count = 3\ndownload_fail = -201 2\n", {}, {}, "", {}, {},
       {"message: ダウンロード失敗。RC=-201", "Text1: 今週開催取得終了"}},
      // Steps 2, 4 and 5.
      {"sorted file not written", {}, "", "1,2,4,5", "", {}, {}, "", "RATHISWEEKNNEW.dat", {},
       {"Text4: 構造体処理終了  1（書き込めなかったファイル: RATHISWEEKNNEW.dat（ディレクトリです））"}},
      {"horse file not fixed", {}, "1,2", "4,5", "", {}, {}, "", "UMAGOTOTHISWEEKN/" + kHorse + ".dat", {},
       {"Text1: 前日固定終了（固定できなかった個別ファイル 1 件: UMAGOTOTHISWEEKN/" + kHorse + ".dat（フォルダです））"}},
      {"shipped file missing", {}, "", "1,2,4,5", "", {}, {}, "", {}, "OPTION1N/MARE.dat",
       {"Text3: 計算終了（読めない入力ファイル: OPTION1N/MARE.dat（ファイルがありません））（ファイルは何も書いていません）"}},
      // Step 6: a note that stops nothing, one that stops the run before it writes, files not written.
      {"racecourse without a name", {}, "1,2,4,5", "6,past", "", {}, "JRACODE/CodeTable.csv",
       "2001,06,,,,,nakayama,\r\n", {}, {}, {"Text5: 予想･結果終了（コード表に競馬場名のない競馬場コード: 06）"}},
      {"code table cut", {}, "1,2,4,5", "6,past", "", {}, "JRACODE/CodeTable.csv", "2001,06,,,,,nakayama,", {},
       {},
       {"Text5: 予想･結果終了（読めないファイル 1件: JRACODE/CodeTable.csv（最後の行に行末がありません））"
        "（ファイルは何も書いていません）"}},
      {"hit records folder a file", {}, "1,2,4,5", "6,past", "", {}, "TEKICHU", "", {}, {},
       {"Text5: 予想･結果終了（書けないファイル: " + day + "lup.txt" + notWritten + " " + day + "lupPC.txt" + notWritten +
        " " + day + "twi.txt" + notWritten + "）（エラーで途中までになった書き出し: 的中記録 PCシート twiシート）"}},
      // The steps besides ① to ⑥.
      {"odds", {}, "1,2", "odds,6", "", "TOKURACETCOVRCOV/O2", {}, quinella, "O2THISWEEKN.dat", {},
       {"QELFOTHISWEEKNWKT.Text1: オッズ取得完了（書き込めなかったファイル: O2THISWEEKN.dat（ディレクトリです））"}},
      {"oddstables", {}, "1,2", "oddstables,6", "", {}, "O2THISWEEKN.dat", quinella, table, {},
       {"Text2: 今週のオッズ処理終了（書き込めなかったファイル 1 件: " + table + "（ディレクトリです））"}},
      // The load step of every run removes the real-time files: Ⅱ fetches them first.
      {"IV", {}, "1,2", "II,IV,6", "", "0B30/" + kRace, {}, quinella, table, {},
       {"Text3: 速報オッズ処理終了（書き込めなかったファイル 1 件: " + table + "（ディレクトリです））"}},
      {"II", {}, "1,2", "II,6", "", "0B30/" + kRace, {}, quinella, "O2RIALTIME.dat", {},
       {"QELP2RIALTIME.Text1: 速報オッズ取得完了（書き込めなかったファイル: O2RIALTIME.dat（フォルダです））"}},
      {"II init error", {}, "1,2", "II,6", "init_result = -101\n", {}, {}, "", {}, {},
       {"message: JVInitエラー。RC=-101", "QELP2RIALTIME.Text1: 速報オッズ取得完了"}},
      // An error that escapes a step's code: the frame closes the step with a note naming it and its input.
      {"error escaping ①", {}, "", "1,2", "read_throw = 2\n", {}, {}, "", {}, {},
       {"Text1: 今週開催取得終了（予期しないエラーで止まった処理: ① 今週開催取得（" +
        (root() / "TOKURACETCVNRCVN" / "RA01").string() + ": read_throw of replay.conf at read 2））"}},
      {"error escaping II", {}, "1,2", "II,6", "read_throw = 1\n", "0B30/" + kRace, {}, quinella, {}, {},
       {"QELP2RIALTIME.Text1: 速報オッズ取得完了（予期しないエラーで止まった処理: Ⅱ 速報オッズ情報（" +
        (root() / "0B30" / kRace).string() + ": read_throw of replay.conf at read 1））"}},
      {"III", {}, "1,2", "III,6", "", "0B30/" + kRace, {}, win, "O1RIALTIME.dat", {},
       {"QELP2RIALTIME.Text1: 速報払戻等取得及び処理完了（書き込めなかったファイル: O1RIALTIME.dat（フォルダです））"}},
      {"III init error", {}, "1,2", "III,6", "init_result = -101\n", {}, {}, "", {}, {},
       {"message: JVInitエラー。RC=-101", "QELP2RIALTIME.Text1: 速報払戻等取得及び処理完了"}},
      {"scratch", {}, "1,2", "scratch,6", "", {}, {}, "", "RARIALTIME.dat", {},
       {scratchEnd + "（読めない速報ファイル: RARIALTIME.dat（フォルダです））（中止処理をせずファイルは前回のままです）"}},
      {"scratch without the horse list", {}, "1,2", "scratch,6", "", {}, {}, "", {}, "KETTONUMTHISWEEKN.dat",
       {scratchEnd + "（KETTONUMTHISWEEKN.datが読めないため個別ファイルは作成していません）"}},
      {"scratch init error", {}, "1,2", "scratch,6", "init_result = -101\n", {}, {}, "", {}, {},
       {"message: JVInitエラー。RC=-101", scratchEnd}},
      {"past", {}, "1,2", "past,6", "", {}, {}, "", "SOKUDO/RACEID.txt", {},
       {"Text6: 過去の予想成績終了（書き込めなかったファイル: SOKUDO/RACEID.txt（ディレクトリです））"}},
      {"hits", {}, "1,2", "hits,6", "", {}, "JRACODE/CodeTable.csv", "2001,06,,,,,nakayama,\r\n",
       "TEKICHU/ATARILIST.txt", {},
       {"Text6: 過去の的中リスト終了（書き込めなかったファイル: TEKICHU/ATARILIST.txt（ディレクトリです））"}},
  };
  // The jobs that failed (each the first of its run) and those that ran clean.
  std::set<std::string> failedJobs, cleanJobs;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(work_.path());
    SetUp();
    if (!c.extra.empty()) WriteWeek(c.extra);
    if (!c.before.empty()) {
      ProgramOutcome first = Run(c.before);
      ASSERT_EQ(first.exitCode, 0) << first.err;
    }
    if (!c.conf.empty()) {
      ASSERT_TRUE(WriteFileBytes(root() / "replay.conf", c.conf));
    }
    if (!c.served.empty()) {
      ASSERT_TRUE(testing::WriteReplayFile(root() / c.served, {c.record}));
    }
    if (!c.source.empty()) {
      std::filesystem::remove_all(app() / c.source);
      std::filesystem::create_directories((app() / c.source).parent_path());
      ASSERT_TRUE(WriteFileBytes(app() / c.source, c.record));
    }
    // A folder in the place of a file (or of its temporary name) keeps it from being written.
    if (!c.blocker.empty()) {
      std::filesystem::remove(app() / c.blocker);
      std::filesystem::create_directories(app() / c.blocker / "x");
    }
    if (!c.removed.empty()) {
      ASSERT_TRUE(std::filesystem::remove(app() / c.removed));
    }

    ProgramOutcome o = Run(c.steps);

    const JobEnds ends = ReadJobEnds(o.out, c.steps);
    if (!ends.failed.empty()) failedJobs.insert(ends.failed);
    cleanJobs.insert(ends.clean.begin(), ends.clean.end());

    EXPECT_EQ(o.exitCode, ends.failed.empty() ? 0 : 1) << o.err << Shown(o.out);
    if (ends.notRun.empty()) {
      EXPECT_TRUE(Lines(o, "not run:").empty());
    } else {
      ASSERT_FALSE(o.out.empty());
      EXPECT_EQ(o.out.back(), "not run: " + JoinedWithCommas(ends.notRun) + " (step " + ends.failed + " failed)");
    }
    for (const std::string& line : c.printed)
      EXPECT_TRUE(Printed(o, line)) << line << "\n" << Shown(o.out);
  }

  // Every job the command line knows has failed in a row and run clean in one.
  const ProgramOutcome help = RunArgs("--help");
  const std::string listed = "separated by commas (";
  const auto line = std::find_if(help.out.begin(), help.out.end(),
                                 [&](const std::string& l) { return l.find(listed) != std::string::npos; });
  ASSERT_NE(line, help.out.end());
  const size_t at = line->find(listed) + listed.size();
  std::string known = line->substr(at, line->rfind(')') - at);
  known.erase(std::remove(known.begin(), known.end(), ' '), known.end());
  for (const std::string& step : SplitCommas(known)) {
    EXPECT_TRUE(ClosingWords().contains(step)) << step;
    EXPECT_TRUE(failedJobs.contains(step)) << "no row where " << step << " fails";
    EXPECT_TRUE(cleanJobs.contains(step)) << "no row where " << step << " runs clean";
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

// An error that escapes a step's code (thrown at the second read of the
// week's data, with the fetched files half written aside): the step closes
// with a note naming it and the file it read, the later steps are not run,
// the exit is 1 and the application folder is as it was, with no temporary.
TEST_F(CliFailures, AnErrorThatEscapesAStepIsANoteAndLeavesEveryFileAsItWas) {
  ProgramOutcome o = Run("1,2");
  ASSERT_EQ(o.exitCode, 0) << o.err << Shown(o.out);
  const auto before = testing::FolderContents(app());
  ASSERT_TRUE(WriteFileBytes(root() / "replay.conf", "read_throw = 2\n"));

  o = Run("1,2");
  EXPECT_EQ(o.exitCode, 1) << o.err;
  EXPECT_TRUE(o.err.empty()) << o.err;
  const std::string served = (root() / "TOKURACETCVNRCVN" / "RA01").string();
  EXPECT_TRUE(Printed(o, "Text1: 今週開催取得終了（予期しないエラーで止まった処理: ① 今週開催取得（" + served +
                             ": read_throw of replay.conf at read 2））"))
      << Shown(o.out);
  ASSERT_FALSE(o.out.empty());
  EXPECT_EQ(o.out.back(), "not run: 2 (step 1 failed)");
  EXPECT_EQ(testing::FolderContents(app()), before);
}

// A run on a folder another konshu holds (the lock is taken here, as a run
// takes it) says so in one line, changes nothing and ends with 1; the holder
// keeps the folder. Once it is free the run goes through.
TEST_F(CliFailures, ASecondRunOnAFolderInUseIsRefused) {
  const auto before = testing::FolderContents(app());
  const int fd = ::open(app().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);

  ProgramOutcome o = Run("1,2");
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_TRUE(o.out.empty()) << Shown(o.out);
  EXPECT_EQ(o.err, "konshu: the folder " + app().string() + " is in use by another konshu run; nothing was changed\n");
  EXPECT_EQ(testing::FolderContents(app()), before);
  // The holder still holds it: a lock of another descriptor is refused.
  const int other = ::open(app().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
  ::close(other);

  ::close(fd);
  o = Run("1,2");
  EXPECT_EQ(o.exitCode, 0) << o.err << Shown(o.out);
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
