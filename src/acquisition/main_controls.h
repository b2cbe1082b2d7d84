#pragma once
// The main window QELF1THISWEEKNWKT short of painting: its controls as plain
// data, its public values, its load step and the factor-weight check of
// step 3's button.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "acquisition/fetch_week.h"
#include "common/reporter.h"

namespace konshu {

// The main window's public values. DownloadCount and DialogResult (from
// DownloadOwner) belong to step 1's download dialog.
struct MainWindowState : DownloadOwner {
  int16_t ZansaFlag = 0;  // 0 when the scratch option was selected at the click of 2 or 6, else 1
};

enum class ControlKind { Button, Frame, OptionButton, TextBox, Label, PictureBox, DataClient };

// Where a control stands: the top row of three buttons, or one of the
// three columns below it.
enum class ControlColumn { TopRow, Left, Middle, Right, Hidden };

struct MainWindowControl {
  std::string name;     // "Command1", "Text1", ...
  ControlKind kind;
  std::string caption;  // caption or initial text ("" for none)
  ControlColumn column;
  std::string parent;   // the frame holding it, or ""
  std::optional<uint32_t> colour;  // background, 0xBBGGRR, when not the default
  bool bordered = false;
  bool wordWrap = false;
  bool multiLine = false;
};

inline constexpr std::string_view kMainWindowCaption =
    "QELMW8BWKT グラフ　今週予想    Ver.2026.5.18WKT (2017.1.1-2026.4.31　BASE)";

// Label1's colours: the initial light magenta and the light green shown
// when the factor weights are installed (0xBBGGRR).
inline constexpr uint32_t kLabel1InitialColour = 16744703;
inline constexpr uint32_t kWeightsPresentColour = 8454016;

// Every control of the window, in the order the window lays them out
// within their columns.
const std::vector<MainWindowControl>& MainWindowControls();
// One control by name; nullptr when there is none.
const MainWindowControl* FindMainWindowControl(std::string_view name);

// The 19 output folders the load step makes, in order.
const std::vector<std::string>& OutputFolderNames();
// The eight real-time files the load step deletes, in order.
const std::vector<std::string>& RealTimeFileNames();

inline constexpr std::string_view kStartupNote = "今週の結果は必ず前に今週の予想の3つの操作を行って下さい。";
inline constexpr std::string_view kSettingsFailedMessage = "エラーのためJV-Linkの設定に失敗しました。";

// The settings buttons of the main window, the week odds window and the
// real-time menu: JV-Link's settings dialog, and its message when the dialog
// returns -1. Other results are not reported.
void OpenJvLinkSettings(JvLink& jv, Reporter& reporter);

// Days after which the factor weights are called old.
inline constexpr int kWeightsMaxAgeDays = 1000;

// The local calendar date of now.
std::chrono::year_month_day LocalToday();
// The local calendar date and the date-time text "yyyy/MM/dd H:mm:ss" of a
// file's last-modified time.
std::chrono::year_month_day LocalDateOf(std::filesystem::file_time_type t);
std::string LocalDateTimeText(std::filesystem::file_time_type t);

struct InitMainWindowResult {
  bool weightsPresent = false;
  int64_t weightsAgeDays = 0;  // 0 when the file is missing
  std::vector<std::string> foldersNotMade;
};

// The load step: output folders, the factor-weight label and its age
// reminder, removal of the previous run's real-time files, the note in
// Text2. Works in the application folder (AppFolder); `today` is the date
// the age is counted to.
InitMainWindowResult InitMainWindow(Reporter& reporter, std::chrono::year_month_day today);

// The factor-weight check of step 3's button: the label as the load step
// shows it when OPTION1N/KYOSOBA.dat exists, else its message. Returns true
// when the file is missing and the program must end after the message.
bool CheckFactorWeightsBeforeExpansion(Reporter& reporter);

}  // namespace konshu
