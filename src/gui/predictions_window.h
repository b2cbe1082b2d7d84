#pragma once
// The predictions window YOSOKEKKATHISWEEKNWKT: its load step is the
// prediction run (step ⑥); afterwards it shows the race list, and a click on
// a race shows that race: the header Text1 and the seven pages of SSTab1.
// The window owns the run's state, which outlives the run.
#include <QWidget>
#include <array>
#include <memory>
#include <string>

#include "display/race_display.h"
#include "gui/gui_reporter.h"
#include "prediction/state.h"

class QBarCategoryAxis;
class QBarSet;
class QChart;
class QChartView;
class QHBoxLayout;
class QListWidget;
class QPlainTextEdit;
class QTabWidget;
class QValueAxis;

namespace konshu::gui {

class GridView;

class PredictionsWindow : public QWidget {
  Q_OBJECT
 public:
  // `mainReporter` takes the main window's boxes (Text5).
  explicit PredictionsWindow(Reporter& mainReporter, QWidget* parent = nullptr);
  ~PredictionsWindow() override;

  // RunPredictions, then the race list.
  void RunLoadStep();
  // ShowSelectedRace for List1 item `index`, then the pages anew.
  void ShowRace(int index);

  const PredictionsState& state() const { return *state_; }
  const RaceDisplayState& display() const { return *display_; }
  // The run's closing text: its notes name what it skipped or lost.
  const ClosingText& closing() const { return closing_; }
  QListWidget* list() const { return list1_; }
  QPlainTextEdit* text1() const { return text1_; }
  QTabWidget* tabs() const { return tabs_; }
  QChart* chart() const { return chart_; }
  // The grid views in page order: factor, residual, quinella, exacta, trio,
  // trifecta, payout.
  const std::array<GridView*, 7>& gridViews() const { return views_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Place();
  // The race list as wide as its items, the window wider by as much, as
  // far as the screen has room.
  void FitList();
  void BuildPages();
  void DrawChart();
  // Every grid view anew, then the shown page fitted to them.
  void RefreshViews();
  // The shown page fitted to its grids: the window higher where the factor
  // and residual pages lack room for every row, wider where the pair page
  // or the trifecta page lacks room for every column; the pair grids'
  // widths on their page.
  void FitShownPage();
  // The pair grids' widths on their page, when they changed.
  void SharePairPage();
  // The size of every page (the tab control's room below its tabs).
  QSize PageSize() const;
  // The height detail page `index` (factor or residual) needs to show all
  // of its grid's rows, `width` wide.
  int HeightForAllRows(int index, int width) const;
  // The width a page needs to show all the columns of `view`.
  int WidthForAllColumns(int index, const GridView* view) const;
  void OpenHorseHistory(const GridModel& grid, int row, int column);

  GuiReporter reporter_;
  std::unique_ptr<PredictionsState> state_;
  std::unique_ptr<RaceDisplayState> display_;
  ClosingText closing_;
  QListWidget* list1_ = nullptr;
  QPlainTextEdit* text1_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QChart* chart_ = nullptr;
  std::array<QBarSet*, 2> bars_{};
  QBarCategoryAxis* categories_ = nullptr;
  QValueAxis* values_ = nullptr;
  std::array<GridView*, 7> views_{};
  int listWider_ = 0;  // the pixels the race list has beyond its design for its items
  int rowBeforePress_ = -1;  // List1's current row when the mouse last went down on it
  QHBoxLayout* pairLayout_ = nullptr;  // the exacta and quinella grids side by side
  bool pairShareStale_ = false;        // their widths changed since the page was last shared
  // What the factor and the residual page hold besides their grids, at a width.
  struct PageExtent {
    int width = -1;
    int height = 0;
  };
  mutable std::array<PageExtent, 2> detailPages_{};
};

}  // namespace konshu::gui
