#include "gui/past_results_window.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>

#include "common/appfolder.h"
#include "gui/grid_view.h"
#include "gui/gui_reporter.h"
#include "gui/twips.h"
#include "gui/window_parts.h"

namespace konshu::gui {
namespace {

std::string Indexed(const char* name, int i) { return std::string(name) + "(" + std::to_string(i) + ")"; }

QTabWidget* NewTabs(const char* name, QWidget* parent) {
  auto* tabs = new QTabWidget(parent);
  tabs->setObjectName(QString::fromLatin1(name));
  tabs->setUsesScrollButtons(true);
  tabs->setElideMode(Qt::ElideNone);
  return tabs;
}

}  // namespace

PastResultsWindow::PastResultsWindow(Reporter& mainReporter, QWidget* parent)
    : QWidget(parent), mainReporter_(mainReporter), view_(StartVenueDayView()) {
  setObjectName(Utf8(kPastResultsWindowName));
  setWindowTitle(Utf8(kPastResultsCaption));
  setAttribute(Qt::WA_DeleteOnClose);
  // Of its designed size where the screen has room, else as large as it
  // allows, the controls scrolling.
  const QSize designed(Px(kPastResultsWidth), Px(kPastResultsHeight));
  content_ = new WindowContent(this);
  content_->setMinimumSize(designed);
  OpenWithinScreen(this, designed);
  scrolls_ = size() != designed;

  auto* list = new QListWidget(content_);
  Register("List1", list);
  list->setGeometry(Px(kList1Place.left), Px(kList1Place.top), Px(kList1Place.width), Px(kList1Place.height));
  // A click (or a key) that selects an entry; the list taking the focus
  // makes an entry current without selecting it, and shows nothing.
  connect(list, &QListWidget::itemSelectionChanged, this, [this, list] {
    const QList<QListWidgetItem*> selected = list->selectedItems();
    if (!selected.isEmpty()) ShowEntry(list->row(selected.front()));
  });

  QTabWidget* tabs = NewTabs("SSTab1", content_);
  Register("SSTab1", tabs);
  tabs->setGeometry(Px(kSSTab1Place.left), Px(kSSTab1Place.top), Px(kSSTab1Place.width), Px(kSSTab1Place.height));
  for (std::string_view caption : kSSTab1Captions) tabs->addTab(new QWidget, Utf8(caption));
  AddGrid("KakoSeiFG", &view_.kakoSei, tabs, 0, kKakoSeiPlace);
  AddGrid("TekiKaiFG", &view_.tekiKai, tabs, 1, kTekiKaiPlace);
  AddText("Text1", view_.text1, tabs, 1, kText1Place);
  AddGrid("TanFukuFG", &view_.tanFuku, tabs, 3, kTanFukuPlace);
  AddGrid("TFTekiKaiFG", &view_.tfTekiKai, tabs, 3, kTFTekiKaiPlace, Rows::AtFoot);

  QTabWidget* races = NewTabs("SSTab2", tabs->widget(2));
  Register("SSTab2", races);
  placed_.push_back({races, tabs, kSSTab2Place, Rows::AsDesigned});
  for (int i = 0; i < kRaceTabs; ++i) races->addTab(new QWidget, Utf8(RaceTabCaption(i)));
  for (int i = 0; i < kRaceTabs; ++i) {
    RaceTab& tab = view_.races[static_cast<size_t>(i)];
    AddText(Indexed("Text2", i), tab.text2, races, i, kText2Place);
    // Every runner of a full field in view.
    AddGrid(Indexed("RACEFG", i), &tab.runners, races, i, kRaceGridPlace, Rows::AllInView);
    AddGrid(Indexed("TKFG", i), &tab.hits, races, i, kHitGridPlace, Rows::AtFoot);
  }
  races->setCurrentIndex(kSSTab2StartTab);
  tabs->setCurrentIndex(kSSTab1StartTab);
  Layout();
}

PastResultsWindow::~PastResultsWindow() {
  // The grid views read the window's data: they go first.
  controls_.clear();
  grids_.clear();
  qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

void PastResultsWindow::Register(const std::string& name, QWidget* widget) {
  widget->setObjectName(Utf8(name));
  controls_[name] = widget;
}

QWidget* PastResultsWindow::control(const std::string& name) const {
  auto it = controls_.find(name);
  return it == controls_.end() ? nullptr : it->second;
}

// A control's twips count from the tab control's corner; its page begins
// below the tab row. What would reach past the page is cut at its edge.
void PastResultsWindow::Place(const Placed& p, PageFit& page) const {
  const int row = p.tabs->tabBar()->sizeHint().height();
  const int frame = 2;
  const int x = Px(p.place.left);
  const int y = std::max(0, Px(p.place.top) - row) + page.grown;
  const int pageWidth = p.tabs->width() - 2 * frame;
  const int pageHeight = p.tabs->height() - row - 2 * frame;
  const int width = std::min(Px(p.place.width), pageWidth - x);
  int height = Px(p.place.height) + (p.w == control("SSTab2") ? extraHeight_ : 0);
  auto* grid = qobject_cast<GridView*>(p.w);
  int wanted = height;
  if (grid && p.rows == Rows::AllInView) {
    int grow = std::max(0, grid->HeightForAllRows(width) - height);
    if (page.cap >= 0) grow = std::min(grow, page.cap - page.grown);
    height += grow;
    wanted = height;
    page.grown += grow;
  } else if (grid && p.rows == Rows::AtFoot) {
    wanted = std::max(height, grid->ContentHeight(width));
  }
  p.w->setGeometry(x, y, width, std::min(wanted, pageHeight - y));
  if (p.rows != Rows::AsDesigned) page.lacking = std::max(page.lacking, wanted - (pageHeight - y));
}

std::map<const QWidget*, PastResultsWindow::PageFit> PastResultsWindow::PlaceAll(
    const std::map<const QWidget*, int>& caps) const {
  control("SSTab1")->setGeometry(Px(kSSTab1Place.left), Px(kSSTab1Place.top), Px(kSSTab1Place.width),
                                 Px(kSSTab1Place.height) + extraHeight_);
  std::map<const QWidget*, PageFit> pages;
  for (const Placed& p : placed_) {
    const QWidget* on = p.w->parentWidget();
    auto [it, added] = pages.try_emplace(on);
    if (added) {
      const auto cap = caps.find(on);
      if (cap != caps.end()) it->second.cap = cap->second;
    }
    Place(p, it->second);
  }
  return pages;
}

// As designed; the window and its tab controls taller by what the grids
// need to show every row, as far as the screen has room. They grow, never
// shrink, as the texts change. Where the screen has no more room, a grid
// that keeps its rows in view gives back what its page lacks: its rows are
// lower. A window that opened smaller than its design, its content
// scrolling, has its content grow instead, as far as the grids need.
void PastResultsWindow::Layout() {
  std::map<const QWidget*, int> caps;
  for (int pass = 0; pass < 4; ++pass) {
    const std::map<const QWidget*, PageFit> pages = PlaceAll(caps);
    int shortfall = 0;
    for (const auto& [on, fit] : pages) shortfall = std::max(shortfall, fit.lacking);
    if (shortfall == 0) return;
    if (scrolls_) {
      // A window smaller than its design: its content grows as it would on
      // a screen with room, and scrolls.
      extraHeight_ += shortfall;
      content_->setMinimumHeight(Px(kPastResultsHeight) + extraHeight_);
      continue;
    }
    const int before = height();
    GrowWithinScreen(this, 0, shortfall);
    if (height() > before) {
      extraHeight_ += height() - before;
      content_->setMinimumHeight(Px(kPastResultsHeight) + extraHeight_);
      continue;
    }
    bool capped = false;
    for (const auto& [on, fit] : pages)
      if (fit.lacking > 0 && fit.grown > 0) {
        caps[on] = std::max(0, fit.grown - fit.lacking);
        capped = true;
      }
    if (!capped) return;
  }
}

QWidget* PastResultsWindow::AddGrid(const std::string& name, const GridModel* grid, QTabWidget* tabs, int page,
                                    const TwipPlace& place, Rows rows) {
  auto* view = new GridView(grid, tabs->widget(page));
  Register(name, view);
  // Columns as designed at least and as wide as their texts, captions
  // wrapped; every designed row shown.
  view->FitToTexts({}, GridView::FitRows::All);
  if (rows == Rows::AllInView) view->KeepAllRowsInView();
  placed_.push_back({view, tabs, place, rows});
  grids_.push_back(view);
  return view;
}

QPlainTextEdit* PastResultsWindow::AddText(const std::string& name, const std::string& text, QTabWidget* tabs,
                                           int page, const TwipPlace& place) {
  auto* edit = new QPlainTextEdit(Utf8(text), tabs->widget(page));
  Register(name, edit);
  edit->setReadOnly(true);
  edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  placed_.push_back({edit, tabs, place, Rows::AsDesigned});
  return edit;
}

void PastResultsWindow::RunLoadStep() {
  results_ = LoadPastResults(AppFolder::Get(), mainReporter_);
  auto* list = static_cast<QListWidget*>(control("List1"));
  const QSignalBlocker quiet(list);
  list->clear();
  for (const std::string& entry : results_.entries) list->addItem(Utf8(entry));
}

void PastResultsWindow::ShowEntry(int index) {
  if (index < 0 || static_cast<size_t>(index) >= results_.entries.size()) return;
  ShowVenueDayResults(view_, AppFolder::Get(), results_.entries[static_cast<size_t>(index)]);
  Render();
  // A file of the venue-day that is there but could not be read whole left
  // its part empty: say which.
  if (const ClosingText problems = VenueDayProblems(view_); problems.Failed())
    ShowFailure(this, windowTitle(), problems);
}

void PastResultsWindow::Render() {
  for (GridView* v : grids_) v->Refresh();
  Layout();
  static_cast<QPlainTextEdit*>(control("Text1"))->setPlainText(Utf8(view_.text1));
  for (int i = 0; i < kRaceTabs; ++i)
    static_cast<QPlainTextEdit*>(control(Indexed("Text2", i)))
        ->setPlainText(Utf8(view_.races[static_cast<size_t>(i)].text2));
}

}  // namespace konshu::gui
