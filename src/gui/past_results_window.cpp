#include "gui/past_results_window.h"

#include <QFontMetrics>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>

#include "common/paths.h"
#include "gui/grid_view.h"
#include "gui/twips.h"

namespace konshu::gui {
namespace {

std::string Indexed(const char* name, int i) { return std::string(name) + "(" + std::to_string(i) + ")"; }

// Columns whose width the grid leaves open fit their texts.
void FitOpenColumns(GridView* view) {
  const GridModel& g = view->gridModel()->grid();
  const QFontMetrics metrics(view->font());
  const int headerColumns = view->gridModel()->headerColumns();
  for (int c = 0; c < g.columns(); ++c) {
    if (g.ColumnWidth(c) > 0) continue;
    int width = 0;
    for (int r = 0; r < g.rows(); ++r) width = std::max(width, metrics.horizontalAdvance(Utf8(g.Text(r, c))));
    width = std::max(width + 14, 48);
    if (c < headerColumns)
      view->verticalHeader()->setFixedWidth(width);
    else
      view->setColumnWidth(c - headerColumns, width);
  }
}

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
  resize(Px(kPastResultsWidth), Px(kPastResultsHeight));

  auto* list = new QListWidget(this);
  Register("List1", list);
  list->setGeometry(Px(kList1Place.left), Px(kList1Place.top), Px(kList1Place.width), Px(kList1Place.height));
  // A click (or a key) that selects an entry; the list taking the focus
  // makes an entry current without selecting it, and shows nothing.
  connect(list, &QListWidget::itemSelectionChanged, this, [this, list] {
    const QList<QListWidgetItem*> selected = list->selectedItems();
    if (!selected.isEmpty()) ShowEntry(list->row(selected.front()));
  });

  QTabWidget* tabs = NewTabs("SSTab1", this);
  Register("SSTab1", tabs);
  tabs->setGeometry(Px(kSSTab1Place.left), Px(kSSTab1Place.top), Px(kSSTab1Place.width), Px(kSSTab1Place.height));
  for (std::string_view caption : kSSTab1Captions) tabs->addTab(new QWidget, Utf8(caption));
  AddGrid("KakoSeiFG", &view_.kakoSei, tabs, 0, kKakoSeiPlace);
  AddGrid("TekiKaiFG", &view_.tekiKai, tabs, 1, kTekiKaiPlace);
  AddText("Text1", view_.text1, tabs, 1, kText1Place);
  AddGrid("TanFukuFG", &view_.tanFuku, tabs, 3, kTanFukuPlace);
  AddGrid("TFTekiKaiFG", &view_.tfTekiKai, tabs, 3, kTFTekiKaiPlace);

  QTabWidget* races = NewTabs("SSTab2", tabs->widget(2));
  Register("SSTab2", races);
  Place(races, tabs, kSSTab2Place);
  for (int i = 0; i < kRaceTabs; ++i) races->addTab(new QWidget, Utf8(RaceTabCaption(i)));
  for (int i = 0; i < kRaceTabs; ++i) {
    RaceTab& tab = view_.races[static_cast<size_t>(i)];
    AddText(Indexed("Text2", i), tab.text2, races, i, kText2Place);
    AddGrid(Indexed("RACEFG", i), &tab.runners, races, i, kRaceGridPlace);
    AddGrid(Indexed("TKFG", i), &tab.hits, races, i, kHitGridPlace);
  }
  races->setCurrentIndex(kSSTab2StartTab);
  tabs->setCurrentIndex(kSSTab1StartTab);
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
void PastResultsWindow::Place(QWidget* w, const QTabWidget* tabs, const TwipPlace& place) const {
  const int row = tabs->tabBar()->sizeHint().height();
  const int frame = 2;
  const int x = Px(place.left);
  const int y = std::max(0, Px(place.top) - row);
  const int pageWidth = tabs->width() - 2 * frame;
  const int pageHeight = tabs->height() - row - 2 * frame;
  w->setGeometry(x, y, std::min(Px(place.width), pageWidth - x), std::min(Px(place.height), pageHeight - y));
}

QWidget* PastResultsWindow::AddGrid(const std::string& name, const GridModel* grid, QTabWidget* tabs, int page,
                                    const TwipPlace& place) {
  auto* view = new GridView(grid, tabs->widget(page));
  Register(name, view);
  view->setTextElideMode(Qt::ElideNone);  // a text wider than its cell is cut at the edge
  Place(view, tabs, place);
  FitOpenColumns(view);
  grids_.push_back(view);
  return view;
}

QPlainTextEdit* PastResultsWindow::AddText(const std::string& name, const std::string& text, QTabWidget* tabs,
                                           int page, const TwipPlace& place) {
  auto* edit = new QPlainTextEdit(Utf8(text), tabs->widget(page));
  Register(name, edit);
  edit->setReadOnly(true);
  edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Place(edit, tabs, place);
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
}

void PastResultsWindow::Render() {
  for (GridView* v : grids_) {
    v->Refresh();
    FitOpenColumns(v);
  }
  static_cast<QPlainTextEdit*>(control("Text1"))->setPlainText(Utf8(view_.text1));
  for (int i = 0; i < kRaceTabs; ++i)
    static_cast<QPlainTextEdit*>(control(Indexed("Text2", i)))
        ->setPlainText(Utf8(view_.races[static_cast<size_t>(i)].text2));
}

}  // namespace konshu::gui
