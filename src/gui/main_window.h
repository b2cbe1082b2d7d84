#pragma once
// The start-up window QELF1THISWEEKNWKT: the controls of the logic's control
// table laid out in a top row and three columns; its buttons forward to the
// weekly steps and show the job windows.
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "acquisition/main_controls.h"
#include "acquisition/replay_jvlink.h"
#include "common/factorweights.h"
#include "gui/gui_reporter.h"

class QAbstractButton;

namespace konshu::gui {

class WeekOddsWindow;
class OddsTablesWindow;
class RealTimeMenuWindow;
class PastResultsWindow;

// The picture box at the lower right: a small drawing of a racecourse. A
// click on it ends the program.
class QuitPicture : public QWidget {
  Q_OBJECT
 public:
  explicit QuitPicture(QWidget* parent = nullptr);
  QSize sizeHint() const override { return QSize(200, 120); }

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

// The program's manual page `fileName` in share/manual next to the executable.
QString ManualPagePath(const QString& fileName);

class MainWindow : public QWidget {
  Q_OBJECT
 public:
  // Works in the application folder (AppFolder), which must be set before.
  // The replay root is the one kept in the folder's settings file unless
  // `replayRoot` names one.
  explicit MainWindow(std::optional<std::filesystem::path> replayRoot = std::nullopt, QWidget* parent = nullptr);
  ~MainWindow() override;

  // The load step.
  void RunLoadStep(std::chrono::year_month_day today);

  // A control by its name ("Command2", "Text1", ...); nullptr when none.
  QWidget* control(const std::string& name) const;
  Reporter& reporter() { return reporter_; }
  MainWindowState& state() { return state_; }
  ReplayJvLink& jvlink() { return *jvlink_; }
  // The single windows of the odds and real-time buttons, while they exist.
  WeekOddsWindow* weekOddsWindow() const;
  OddsTablesWindow* oddsTablesWindow() const;
  RealTimeMenuWindow* realTimeMenu() const;
  PastResultsWindow* pastResultsWindow() const;

 public slots:
  void ShowJvLinkSettings();    // Command1
  void FetchWeekData();         // Command2, step 1
  void ShowStructureWindow();   // Command4, step 2
  void ShowExpansionWindow();   // Command6, step 3
  void ShowPredictionsWindow(); // Command8, step 6
  void ShowWeekOddsWindow();       // Command3
  void BuildWeekOddsTables();      // Command7
  void ShowRealTimeMenu();         // Command12
  void BuildRealTimeOddsTables();  // Command13
  // Command5 (turf), Command9 (dirt), Command10 (hurdle): the surface's
  // factor-weight viewer, one per surface. The first click loads and shows
  // it; while it is open a click only raises it.
  void ShowFactorViewer(konshu::Surface surface);
  // Command11: the past-results window, one at a time; its load step runs
  // when it is not open, otherwise it is only brought forward.
  void ShowPastResults();
  // Command15: the big-payout hit list, one window; its load runs before
  // the first show, and while it is open a click only brings it forward.
  void ShowBigPayoutList();
  QWidget* bigPayoutListWindow() const { return bigPayoutList_; }
  void OpenVerificationPage();  // Command14
  void OpenWeightUpdateSite();  // Command16
  void QuitProgram();           // Picture1

 private:
  void BuildControls();
  void Connect(const std::string& name, void (MainWindow::*handler)());

  JvLinkSettings settings_;
  std::unique_ptr<ReplayJvLink> jvlink_;
  MainWindowState state_;
  GuiReporter reporter_;
  std::map<std::string, QWidget*> controls_;
  void BuildOddsTables(int16_t oddsSource);
  // The code of the jobs of Command4, Command8, Command11 and Command15,
  // each run in its frame by the button's slot.
  void RunStructureJob(bool withScratch, const QString& name);
  void RunPredictionsJob();
  void RunPastResultsJob();
  void RunBigPayoutListJob();
  QPointer<WeekOddsWindow> weekOdds_;
  QPointer<OddsTablesWindow> oddsTables_;
  QPointer<RealTimeMenuWindow> realTimeMenu_;
  std::map<Surface, QPointer<QWidget>> factorViewers_;
  QPointer<PastResultsWindow> pastResults_;
  QPointer<QWidget> bigPayoutList_;
};

}  // namespace konshu::gui
