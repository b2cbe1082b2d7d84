/*
 * Builds the main window's control list as static data and runs its load step. The load step makes
 * the output folders under the application folder, reads the factor-weight file's last-modified
 * time to set Label1 and count its age in calendar days, deletes the previous run's real-time
 * files and writes the startup note. WeightsFileTime feeds both the load step and the step-3
 * check, which show the same label through ShowWeightsPresent. The date helpers turn file times
 * into local calendar dates and text. The control list is built once, on first use, and
 * FindMainWindowControl searches it in order.
 */
#include "acquisition/main_controls.h"

#include <cstdio>
#include <ctime>
#include <system_error>

#include "common/appfolder.h"
#include "common/recordfile.h"

namespace konshu {
namespace {

constexpr std::string_view kWeightsFile = "OPTION1N/KYOSOBA.dat";

constexpr std::string_view kWeightsPresentBefore = "予想因子ウエイトは展開されています。作成日は ";
constexpr std::string_view kWeightsPresentAfter =
    " です。これより新しい日付の予想因子ウエイトがあれば展開して上書きして下さい。無ければそのまま続行して下さい。"
    "新しい日付のバージョンまたは最新因子ウエイトはサポートサイトよりダウンロードして下さい。";
constexpr std::string_view kWeightsMissingMessage =
    "自己解凍EXEにある展開先の指定をクリックして予想因子パラメータをセットして下さい。";
constexpr std::string_view kWeightsMissingLabel =
    "まだ、予想因子ウエイトが展開されていません。自己解凍EXEにある展開先の指定をクリックして起動させて下さい。";
constexpr std::string_view kWeightsOldMessage =
    "予想因子ウエイトが最新ではありません。さらに高精度の予想を望まれる場合、最新予想ウエイトを取得して下さい。";

// Gives nullopt when the path is not a regular file (missing, a folder, or the check itself
// failed) or its time cannot be read; the error_code overloads keep both calls from throwing.
std::optional<std::filesystem::file_time_type> WeightsFileTime() {
  std::filesystem::path p = AppFile(kWeightsFile);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(p, ec)) return std::nullopt;
  auto t = std::filesystem::last_write_time(p, ec);
  if (ec) return std::nullopt;
  return t;
}

// Moves the file clock onto the system clock, cuts it to whole time_t seconds, then breaks it into
// local time with localtime_r, which writes into the caller's tm rather than a shared buffer.
std::tm LocalTm(std::filesystem::file_time_type t) {
  auto sys = std::chrono::file_clock::to_sys(t);
  std::time_t tt = std::chrono::system_clock::to_time_t(std::chrono::time_point_cast<std::chrono::system_clock::duration>(sys));
  std::tm tm{};
  localtime_r(&tt, &tm);
  return tm;
}

// tm counts years from 1900 and months from 0, so 2026-05-18 arrives as tm_year 126 and tm_mon 4
// and becomes year 2026, month 5, day 18.
std::chrono::year_month_day YmdOf(const std::tm& tm) {
  return std::chrono::year_month_day{std::chrono::year(tm.tm_year + 1900),
                                     std::chrono::month(static_cast<unsigned>(tm.tm_mon + 1)),
                                     std::chrono::day(static_cast<unsigned>(tm.tm_mday))};
}

// The label shown when the factor weights are installed.
void ShowWeightsPresent(Reporter& reporter, std::filesystem::file_time_type t) {
  reporter.Colour("Label1", kWeightsPresentColour);
  reporter.Status("Label1",
                  std::string(kWeightsPresentBefore) + LocalDateTimeText(t) + std::string(kWeightsPresentAfter));
}

// The colour starts unset and the other flags false; only text boxes are made multi-line, and the
// default parent "" places the control in no frame.
MainWindowControl Control(std::string name, ControlKind kind, std::string caption, ControlColumn column,
                          std::string parent = "") {
  MainWindowControl c{std::move(name), kind, std::move(caption), column, std::move(parent), std::nullopt};
  c.multiLine = kind == ControlKind::TextBox;
  return c;
}

}  // namespace

// The date follows the process's time zone, as LocalDateOf does, so both ends of the weight age
// are counted on the same local calendar.
std::chrono::year_month_day LocalToday() {
  std::time_t tt = std::time(nullptr);
  std::tm tm{};
  localtime_r(&tt, &tm);
  return YmdOf(tm);
}

std::chrono::year_month_day LocalDateOf(std::filesystem::file_time_type t) { return YmdOf(LocalTm(t)); }

std::string LocalDateTimeText(std::filesystem::file_time_type t) {
  std::tm tm = LocalTm(t);
  char text[40];
  // Only the hour is left unpadded: 9:05:03 on 18 May 2026 prints as "2026/05/18 9:05:03".
  std::snprintf(text, sizeof text, "%04d/%02d/%02d %d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return text;
}

const std::vector<MainWindowControl>& MainWindowControls() {
  using K = ControlKind;
  using C = ControlColumn;
  // Filled once, by a lambda run at the first call; the static lives until the program ends, so
  // pointers from FindMainWindowControl stay valid.
  static const std::vector<MainWindowControl> controls = [] {
    std::vector<MainWindowControl> v = {
        Control("Command1", K::Button, "設定", C::TopRow),
        Control("Command14", K::Button, "回収率・的中率の検証ブログ", C::TopRow),
        Control("Command16", K::Button, "最新予想因子ウエイトへの更新サイト", C::TopRow),

        Control("Frame1", K::Frame, "今週の予想  (金曜12時以降）", C::Left),
        Control("Command2", K::Button, "①　　今週開催取得", C::Left, "Frame1"),
        Control("Command4", K::Button, "②　構造・中止処理", C::Left, "Frame1"),
        Control("Command6", K::Button, "③ 拡大構造体展開", C::Left, "Frame1"),
        Control("Label2", K::Label, "今週の結果　(月曜14時以降）", C::Left, "Frame1"),
        Control("Option1", K::OptionButton, " 中止処理を選択。通常は何もしないでください。", C::Left),
        Control("Text1", K::TextBox, "Text1", C::Left),
        Control("Text4", K::TextBox, "Text4", C::Left),
        Control("Label1", K::Label, "Label1", C::Left),

        Control("Frame3", K::Frame, "随時  (予想支援の参考として使用）", C::Middle),
        Control("Command11", K::Button, "過去予想成績", C::Middle, "Frame3"),
        Control("Command15", K::Button, "万馬券リスト", C::Middle, "Frame3"),
        Control("Command5", K::Button, "芝予想因子ウエイト", C::Middle),
        Control("Command9", K::Button, "ダート予想因子ウエイト", C::Middle),
        Control("Command10", K::Button, "障害予想因子ウエイト", C::Middle),
        Control("Frame5", K::Frame, "予想", C::Middle),
        Control("Command8", K::Button, "⑥　***　予想・結果　***", C::Middle, "Frame5"),
        Control("Frame4", K::Frame, "速報　（予想・結果表示後使用）", C::Middle),
        Control("Command12", K::Button, "Ⅰ　速報情報(一括）", C::Middle, "Frame4"),
        Control("Text3", K::TextBox, "Text3", C::Middle, "Frame4"),
        Control("Command13", K::Button, "Ⅳ　速報処理(一括）", C::Middle, "Frame4"),

        Control("Command3", K::Button, "今週オッズ取得", C::Right),
        Control("Command7", K::Button, "オッズ処理", C::Right),
        Control("Frame2", K::Frame, "今週のオッズ （月曜14時以降）", C::Right),
        Control("Text2", K::TextBox, "Text2", C::Right, "Frame2"),
        Control("Label3", K::Label, "　注：オッズ情報が必要であれば行う", C::Right, "Frame2"),
        Control("Text5", K::TextBox, "Text5", C::Right),
        Control("Text6", K::TextBox, "Text6", C::Right),
        Control("Picture1", K::PictureBox, "", C::Right),

        Control("JVLink1", K::DataClient, "", C::Hidden),
    };
    // Label1 is the only control given a colour, a border and word wrap; Control() takes no
    // arguments for these, so they are set after the list is built.
    for (MainWindowControl& c : v) {
      if (c.name == "Label1") {
        c.colour = kLabel1InitialColour;
        c.bordered = true;
        c.wordWrap = true;
      }
    }
    return v;
  }();
  return controls;
}

const MainWindowControl* FindMainWindowControl(std::string_view name) {
  for (const MainWindowControl& c : MainWindowControls())
    if (c.name == name) return &c;
  return nullptr;
}

const std::vector<std::string>& OutputFolderNames() {
  static const std::vector<std::string> names = {
      "KAIME",   "RACE",    "SHUTSUBAHYO", "TEKICHU",   "TANFUKU",         "TANFUKU2",           "UMAGOTOEXTHISWEEKN",
      "UMAGOTOTHISWEEKN", "TANSHO", "FUKUSHO", "UMAREN", "UMATAN", "SANRENPUKU", "SANRENTAN",
      "WIDE",    "SOKUDO",  "miroz_tandel_wp", "miroz_tandel_yosou", "miroz_tandel_pdf"};
  return names;
}

const std::vector<std::string>& RealTimeFileNames() {
  static const std::vector<std::string> names = {"SERIALTIME.dat", "HRRIALTIME.dat", "RARIALTIME.dat",
                                                 "O1RIALTIME.dat", "O2RIALTIME.dat", "O4RIALTIME.dat",
                                                 "O5RIALTIME.dat", "O6RIALTIME.dat"};
  return names;
}

InitMainWindowResult InitMainWindow(Reporter& reporter, std::chrono::year_month_day today) {
  InitMainWindowResult result;
  const std::string appPath = AppFolder::Get();

  // create_directory makes one level and does not fail on a folder already there; a name lands in
  // foldersNotMade when making fails or the path is then not a folder, such as a plain file of
  // that name.
  for (const std::string& name : OutputFolderNames()) {
    std::error_code ec;
    std::filesystem::path folder = AppFile(name);
    std::filesystem::create_directory(folder, ec);
    if (ec || !std::filesystem::is_directory(folder, ec)) result.foldersNotMade.push_back(name);
  }

  std::optional<std::filesystem::file_time_type> weights = WeightsFileTime();
  if (weights) {
    result.weightsPresent = true;
    ShowWeightsPresent(reporter, *weights);
    // Calendar days, not hours: the time of day of either end does not count.
    std::chrono::sys_days fileDay(LocalDateOf(*weights));
    std::chrono::sys_days todayDay(today);
    // A file written late yesterday still counts 1, and a file dated after `today` gives a
    // negative age.
    result.weightsAgeDays = (todayDay - fileDay).count();
  } else {
    // The folder path is joined to the message with nothing between; weightsAgeDays stays 0 here,
    // so the age reminder below cannot fire for a missing file.
    reporter.Message(appPath + std::string(kWeightsMissingMessage));
    reporter.Status("Label1", kWeightsMissingLabel);
  }
  // Only an age strictly above kWeightsMaxAgeDays gives the reminder: exactly 1000 days does not.
  if (result.weightsAgeDays > kWeightsMaxAgeDays) reporter.Message(appPath + std::string(kWeightsOldMessage));

  // Each real-time file named by RealTimeFileNames is removed; the result of each removal is not
  // checked here.
  for (const std::string& name : RealTimeFileNames()) RemoveFileQuietly(AppFile(name));

  reporter.Status("Text2", kStartupNote);
  return result;
}

void OpenJvLinkSettings(JvLink& jv, Reporter& reporter) {
  // Only -1 is reported; any other result, success or not, passes without a message.
  if (jv.SettingsDialog() == -1) reporter.Message(kSettingsFailedMessage);
}

// Unlike the load step, this sets no missing-weights text in Label1 and counts no age; it shows
// the label only when the file exists.
bool CheckFactorWeightsBeforeExpansion(Reporter& reporter) {
  std::optional<std::filesystem::file_time_type> weights = WeightsFileTime();
  if (weights) {
    ShowWeightsPresent(reporter, *weights);
    return false;
  }
  reporter.Message(AppFolder::Get() + std::string(kWeightsMissingMessage));
  return true;
}

}  // namespace konshu
