/*
 * Checks what the main window does at start-up and what its controls look like. Each
 * MainWindowTest first points AppFolder at a fresh temporary folder, so InitMainWindow and the
 * weights check work only there. PutWeights plants the weights file with a chosen modification
 * time, and the date handed to InitMainWindow fixes the age the code reports. The
 * RecordingReporter keeps every message, status text and colour in call order, so tests can check
 * both the texts and their order. The remaining tests check the date text, the static control
 * table and the settings-dialog outcome.
 */
#include "acquisition/main_controls.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "acquisition/replay_jvlink.h"
#include "common/appfolder.h"
#include "common/recordfile.h"
#include "support/recording_reporter.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

using namespace std::chrono;
using testing::RecordingReporter;
using testing::TempDir;

// Expected texts are compared with the application folder put in front, as InitMainWindow and the
// expansion check show them.
const std::string kMissingMessage = "自己解凍EXEにある展開先の指定をクリックして予想因子パラメータをセットして下さい。";
const std::string kMissingLabel =
    "まだ、予想因子ウエイトが展開されていません。自己解凍EXEにある展開先の指定をクリックして起動させて下さい。";
const std::string kOldMessage =
    "予想因子ウエイトが最新ではありません。さらに高精度の予想を望まれる場合、最新予想ウエイトを取得して下さい。";

// A file time at a local date and time.
std::filesystem::file_time_type LocalFileTime(int y, int mo, int d, int h, int mi, int s) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  // With -1, mktime decides from the local zone whether daylight saving applies, so the wall-clock
  // time given is kept as written.
  tm.tm_isdst = -1;
  auto sys = system_clock::from_time_t(std::mktime(&tm));
  // from_sys turns the system-clock instant into the clock that last_write_time uses.
  return file_clock::from_sys(sys);
}

class MainWindowTest : public ::testing::Test {
 protected:
  // This must run before any test body, because the expected messages are built from
  // AppFolder::Get().
  void SetUp() override { AppFolder::Set(app_.path()); }
  void PutWeights(std::filesystem::file_time_type t) {
    std::filesystem::create_directories(app_.path() / "OPTION1N");
    std::filesystem::path p = app_.path() / "OPTION1N" / "KYOSOBA.dat";
    ASSERT_TRUE(WriteFileBytes(p, "weights"));
    // The time is set after the write, because writing the file would otherwise leave the current
    // time on it.
    std::filesystem::last_write_time(p, t);
  }
  TempDir app_;
  RecordingReporter reporter_;
};

TEST_F(MainWindowTest, FirstStartInAnEmptyFolder) {
  // The date is passed in, so the weights age does not depend on the day the test runs.
  InitMainWindowResult r = InitMainWindow(reporter_, year_month_day{year(2026), month(5), day(15)});

  for (const std::string& name : OutputFolderNames())
    EXPECT_TRUE(std::filesystem::is_directory(app_.path() / name)) << name;
  // Every listed name was made above; the count pins the list at 19 folders.
  EXPECT_EQ(OutputFolderNames().size(), 19u);
  EXPECT_TRUE(r.foldersNotMade.empty());
  EXPECT_FALSE(r.weightsPresent);
  EXPECT_EQ(r.weightsAgeDays, 0);

  // The message asks for the weights with the folder in front; no reminder;
  // the label keeps its colour.
  ASSERT_EQ(reporter_.calls.size(), 3u);
  // Calls are checked by index, so the message must come before the two status texts.
  EXPECT_EQ(reporter_.calls[0].kind, "message");
  EXPECT_EQ(reporter_.calls[0].text, AppFolder::Get() + kMissingMessage);
  EXPECT_EQ(reporter_.calls[1].box, "Label1");
  EXPECT_EQ(reporter_.calls[1].text, kMissingLabel);
  EXPECT_EQ(reporter_.calls[2].box, "Text2");
  EXPECT_EQ(reporter_.calls[2].text, "今週の結果は必ず前に今週の予想の3つの操作を行って下さい。");
}

TEST_F(MainWindowTest, SecondStartKeepsFoldersAndRemovesOnlyTheRealTimeFiles) {
  std::filesystem::create_directories(app_.path() / "KAIME");
  ASSERT_TRUE(WriteFileBytes(app_.path() / "KAIME" / "keep.dat", "k"));
  for (const std::string& name : RealTimeFileNames()) ASSERT_TRUE(WriteFileBytes(app_.path() / name, "rt"));
  ASSERT_TRUE(WriteFileBytes(app_.path() / "o6rialtime.dat", "other case"));  // names match without regard to case
  // Removing the upper-case file leaves only the lower-case one, so its later absence can only
  // come from a case-blind match.
  std::filesystem::remove(app_.path() / "O6RIALTIME.dat");
  // These names only look like real-time files, through a shared stem or a different extension,
  // and must survive.
  const std::vector<std::string> kept = {"RATHISWEEKN.dat", "O2THISWEEKN.dat", "SERIALTIME.bak"};
  for (const std::string& name : kept) ASSERT_TRUE(WriteFileBytes(app_.path() / name, "keep"));

  InitMainWindow(reporter_, year_month_day{year(2026), month(5), day(15)});

  EXPECT_EQ(ReadFileBytes(app_.path() / "KAIME" / "keep.dat"), "k");
  for (const std::string& name : RealTimeFileNames()) EXPECT_FALSE(std::filesystem::exists(app_.path() / name)) << name;
  EXPECT_FALSE(std::filesystem::exists(app_.path() / "o6rialtime.dat"));
  for (const std::string& name : kept) EXPECT_TRUE(std::filesystem::exists(app_.path() / name)) << name;
}

TEST_F(MainWindowTest, WeightsLabelAndAgeReminderCountCalendarDays) {
  // Late in the evening of 2023-08-20; the reminder comes only after 1000 whole calendar days.
  PutWeights(LocalFileTime(2023, 8, 20, 23, 5, 7));
  const sys_days fileDay = sys_days(year_month_day{year(2023), month(8), day(20)});
  struct Case {
    int days;
    bool reminder;
  };
  // The file was written at 23:05 on its day, yet 0 days counts as the same day, and only 1001
  // calendar days after it brings the reminder.
  for (const Case& c : {Case{0, false}, Case{1000, false}, Case{1001, true}}) {
    SCOPED_TRACE(c.days);
    reporter_.calls.clear();
    InitMainWindowResult r = InitMainWindow(reporter_, year_month_day(fileDay + days(c.days)));
    EXPECT_TRUE(r.weightsPresent);
    EXPECT_EQ(r.weightsAgeDays, c.days);
    std::vector<std::string> expected;
    if (c.reminder) expected.push_back(AppFolder::Get() + kOldMessage);
    EXPECT_EQ(reporter_.Messages(), expected);
    ASSERT_GE(reporter_.calls.size(), 2u);
    EXPECT_EQ(reporter_.calls[0].kind, "colour");
    EXPECT_EQ(reporter_.calls[0].box, "Label1");
    EXPECT_EQ(reporter_.calls[0].value, 8454016);
    EXPECT_EQ(reporter_.LastStatus("Label1"),
              "予想因子ウエイトは展開されています。作成日は 2023/08/20 23:05:07 です。"
              "これより新しい日付の予想因子ウエイトがあれば展開して上書きして下さい。無ければそのまま続行して下さい。"
              "新しい日付のバージョンまたは最新因子ウエイトはサポートサイトよりダウンロードして下さい。");
  }
}

TEST(MainWindowTexts, DateTimeTextHasAnUnpaddedHour) {
  // Minutes and seconds are padded to two digits; the hour 9 is not.
  EXPECT_EQ(LocalDateTimeText(LocalFileTime(2024, 1, 2, 9, 5, 7)), "2024/01/02 9:05:07");
}

TEST_F(MainWindowTest, ExpansionCheckShowsTheLabelOrEndsTheProgram) {
  // With no weights file, the check returns true and only shows the message; it writes no label.
  EXPECT_TRUE(CheckFactorWeightsBeforeExpansion(reporter_));
  EXPECT_EQ(reporter_.Messages(), (std::vector<std::string>{AppFolder::Get() + kMissingMessage}));
  EXPECT_TRUE(reporter_.StatusTexts("Label1").empty());

  reporter_.calls.clear();
  PutWeights(LocalFileTime(2026, 3, 1, 12, 0, 0));
  // Once the file exists, the check returns false and writes the label instead of a message.
  EXPECT_FALSE(CheckFactorWeightsBeforeExpansion(reporter_));
  EXPECT_TRUE(reporter_.Messages().empty());
  // rfind from position 0 matches only at the start, so this is a prefix test of the label.
  EXPECT_EQ(reporter_.LastStatus("Label1").rfind("予想因子ウエイトは展開されています。作成日は 2026/03/01 12:00:00 です。", 0),
            0u);
}

// The window renders this table: every name once, every holder a frame,
// and every box the jobs write to present.
TEST(MainWindowControls, TableIsWhole) {
  std::set<std::string> names;
  for (const MainWindowControl& c : MainWindowControls()) {
    // insert reports false for a name already seen, which catches a duplicate.
    EXPECT_TRUE(names.insert(c.name).second) << c.name;
    if (!c.parent.empty()) {
      const MainWindowControl* parent = FindMainWindowControl(c.parent);
      ASSERT_NE(parent, nullptr) << c.name;
      EXPECT_EQ(parent->kind, ControlKind::Frame) << c.name;
    }
  }
  // Each box the jobs write to must be a multi-line text box whose caption is its own name.
  for (const char* box : {"Text1", "Text2", "Text3", "Text4", "Text5", "Text6"}) {
    const MainWindowControl* c = FindMainWindowControl(box);
    ASSERT_NE(c, nullptr) << box;
    EXPECT_EQ(c->kind, ControlKind::TextBox);
    EXPECT_TRUE(c->multiLine);
    EXPECT_EQ(c->caption, box);
  }
  const MainWindowControl* label = FindMainWindowControl("Label1");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->colour, 16744703u);  // red 255, green 128, blue 255
  EXPECT_TRUE(label->bordered && label->wordWrap);
  EXPECT_EQ(FindMainWindowControl("Command2")->caption, "①　　今週開催取得");
  EXPECT_EQ(FindMainWindowControl("Command2")->parent, "Frame1");
  // An unknown name gives a null pointer rather than a default control.
  EXPECT_EQ(FindMainWindowControl("Nothing"), nullptr);
}

// The settings dialog's -1 (here: a client without a dialog) gives the
// message; a cancelled dialog (0) gives none.
TEST(MainWindowSettings, OnlyAFailedDialogIsReported) {
  TempDir dir;
  ReplayJvLink noDialog(dir.path());
  RecordingReporter failed;
  OpenJvLinkSettings(noDialog, failed);
  EXPECT_EQ(failed.Messages(), std::vector<std::string>{"エラーのためJV-Linkの設定に失敗しました。"});

  ReplayJvLink cancelled(dir.path());
  // The hook returns no value, which the client treats as a cancelled dialog.
  cancelled.SetSettingsDialogHook([](const std::string&) { return std::optional<std::string>(); });
  RecordingReporter quiet;
  OpenJvLinkSettings(cancelled, quiet);
  EXPECT_TRUE(quiet.calls.empty());
}

}  // namespace
}  // namespace konshu
