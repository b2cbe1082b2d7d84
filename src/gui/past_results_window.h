#pragma once
// The past-results window KakoSeisekiWKT: its load step lists the archived
// venue-days in List1 (and rebuilds the external index); a click on an entry
// shows that venue-day in the four tabs of SSTab1, the third of which holds
// the twelve race tabs of SSTab2.
#include <QWidget>
#include <map>
#include <string>
#include <vector>

#include "archive/past_results.h"
#include "archive/venue_day_view.h"
#include "common/reporter.h"

class QListWidget;
class QPlainTextEdit;
class QTabWidget;

namespace konshu::gui {

class GridView;
class WindowContent;

class PastResultsWindow : public QWidget {
  Q_OBJECT
 public:
  // `mainReporter` takes the main window's status box Text6.
  explicit PastResultsWindow(Reporter& mainReporter, QWidget* parent = nullptr);
  ~PastResultsWindow() override;

  // LoadPastResults in the application folder, then the entries into List1.
  void RunLoadStep();
  // The click on List1 entry `index`: ShowVenueDayResults, then every grid
  // and text anew.
  void ShowEntry(int index);

  // A control by its name: "List1", "SSTab1", "KakoSeiFG", "TekiKaiFG",
  // "TanFukuFG", "TFTekiKaiFG", "Text1", "SSTab2", "Text2(i)", "RACEFG(i)",
  // "TKFG(i)"; nullptr when none.
  QWidget* control(const std::string& name) const;
  const VenueDayView& view() const { return view_; }
  const PastResults& results() const { return results_; }

 private:
  // How a grid takes the height of its page: as designed; at the foot of
  // its page, reaching down as far as its rows need; or with every row in
  // view, taller by what its rows need and the controls below it lower.
  enum class Rows { AsDesigned, AtFoot, AllInView };
  // A control on page `page` of `tabs`, placed by its twips.
  struct Placed {
    QWidget* w;
    const QTabWidget* tabs;
    TwipPlace place;
    Rows rows;
  };
  // A page as its controls are placed, top down.
  struct PageFit {
    int cap = -1;     // the most its grids may grow; -1: as much as they need
    int grown = 0;    // what they grew, and so moved the controls below them down
    int lacking = 0;  // the pixels the page lacks for its controls
  };
  QWidget* AddGrid(const std::string& name, const GridModel* grid, QTabWidget* tabs, int page,
                   const TwipPlace& place, Rows rows = Rows::AsDesigned);
  QPlainTextEdit* AddText(const std::string& name, const std::string& text, QTabWidget* tabs, int page,
                          const TwipPlace& place);
  void Register(const std::string& name, QWidget* widget);
  // Places `p` on its page.
  void Place(const Placed& p, PageFit& page) const;
  // Places every control, each page's grids growing at most by its cap;
  // returns the pages as placed.
  std::map<const QWidget*, PageFit> PlaceAll(const std::map<const QWidget*, int>& caps) const;
  void Layout();
  void Render();

  Reporter& mainReporter_;
  WindowContent* content_ = nullptr;  // the controls, scrolling where the window is smaller
  bool scrolls_ = false;              // whether the window opened smaller than its design
  PastResults results_;
  VenueDayView view_;
  std::map<std::string, QWidget*> controls_;
  std::vector<GridView*> grids_;
  std::vector<Placed> placed_;  // in the order they were made: outer controls first
  int extraHeight_ = 0;         // pixels the window (or its scrolling content) has beyond its design
};

}  // namespace konshu::gui
