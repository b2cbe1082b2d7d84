/*
 * Shows a FactorViewerData that the window owns in data_. The grids hold pointers into data_,
 * through &page.grid and &data_.legend, so data_ must outlive every widget. The constructor sets
 * the font, sizes a WindowContent to the designed size and opens the window within the screen. It
 * then fills the outer tab widget with one page per ItemPage, using BuildAgePage for item 12, adds
 * the legend grid and selects the start pages. Every widget that is built passes through Register,
 * so control() can find it by name.
 */
#include "gui/factor_viewer_window.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include "gui/grid_view.h"
#include "gui/twips.h"
#include "gui/window_parts.h"

namespace konshu::gui {
namespace {

// Converts each of the four twip fields separately, so rounding happens per field.
QRect PxRect(const TwipRect& r) { return QRect(Px(r.left), Px(r.top), Px(r.width), Px(r.height)); }

// Box heights: one line, or a few wrapped lines.
constexpr int kSingleLineBoxTwips = 375;
// Twips, converted by Px in Box.
constexpr int kMultiLineBoxTwips = 975;

}  // namespace

FactorViewerWindow::FactorViewerWindow(FactorViewerData data, QWidget* parent)
    : QWidget(parent), data_(std::move(data)) {
  setObjectName(Utf8(data_.name));
  setWindowTitle(Utf8(data_.caption));
  setAttribute(Qt::WA_DeleteOnClose);
  QFont face = QApplication::font();
  face.setPointSize(9);
  setFont(face);
  // Of its designed size where the screen has room, else as large as it
  // allows, the controls scrolling.
  const QSize designed(Px(data_.clientWidth), Px(data_.clientHeight));
  auto* content = new WindowContent(this);
  content->setFixedSize(designed);
  OpenWithinScreen(this, designed, true);

  // Thirty tabs do not fit one row: the tab bar scrolls (the order and the
  // captions stay as designed).
  auto* tabs = new QTabWidget(content);
  // Register sets the object name and the map entry; a repeated name replaces the earlier entry.
  Register("SSTab1", tabs);
  tabs->setGeometry(PxRect(data_.tabPlace));
  tabs->setUsesScrollButtons(true);
  tabs->setElideMode(Qt::ElideNone);
  tabs->tabBar()->setExpanding(false);
  // The pages are taken by reference because the grids keep &page.grid; a copy would leave their
  // pointers dangling.
  for (ItemPage& page : data_.pages)
    tabs->addTab(page.item == 12 ? BuildAgePage(page) : BuildPage(page), Utf8(page.caption));

  // Grid returns the view without a parent, so it is reparented to content here.
  QWidget* legend = Grid(data_.legendName, &data_.legend);
  legend->setParent(content);
  legend->setGeometry(PxRect(data_.legendPlace));
  if (auto* view = qobject_cast<GridView*>(legend)) {
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Each heading whole on its one line: a column as wide as its text,
    // never cut to "...".
    view->FitToTexts({}, GridView::FitRows::All, GridView::FitCaptions::OneLine);
  }

  tabs->setCurrentIndex(data_.startPage);
  // The inner tab widget exists only if an item-12 page was built; otherwise the lookup is nullptr
  // and no inner page is selected.
  if (auto* inner = qobject_cast<QTabWidget*>(control(data_.ageTab.name)))
    inner->setCurrentIndex(data_.startInnerPage);
}

FactorViewerWindow::~FactorViewerWindow() {
  // Members are destroyed before the QWidget base deletes its children, so the children are
  // deleted here while data_ is still alive. The map is emptied first so that it holds no dangling
  // pointers.
  controls_.clear();
  qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

QWidget* FactorViewerWindow::control(const std::string& name) const {
  auto it = controls_.find(name);
  return it == controls_.end() ? nullptr : it->second;
}

void FactorViewerWindow::Register(const std::string& name, QWidget* widget) {
  widget->setObjectName(Utf8(name));
  controls_[name] = widget;
}

QWidget* FactorViewerWindow::Grid(const std::string& name, const GridModel* grid) {
  // The view has no parent yet; the layout or caller that receives it reparents it.
  auto* view = new GridView(grid);
  Register(name, view);
  return view;
}

QWidget* FactorViewerWindow::Box(const ExplanationBox& box) {
  auto* edit = new QPlainTextEdit(Utf8(box.text));
  Register(box.name, edit);
  edit->setLineWrapMode(box.singleLine ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
  edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A fixed height, either 375 or 975 twips, with the scroll bars off.
  edit->setFixedHeight(Px(box.singleLine ? kSingleLineBoxTwips : kMultiLineBoxTwips));
  return edit;
}

QWidget* FactorViewerWindow::Chart(const AgeChart& chart) {
  auto* qchart = new QChart;
  auto* xAxis = new QBarCategoryAxis;
  for (const std::string& label : chart.labels) xAxis->append(Utf8(label));
  auto* yAxis = new QValueAxis;
  yAxis->setRange(chart.axisMinimum, chart.axisMaximum);
  // For example, 4 major divisions give 5 ticks, one at each end of the range.
  yAxis->setTickCount(chart.majorDivisions + 1);
  qchart->addAxis(xAxis, Qt::AlignBottom);
  qchart->addAxis(yAxis, Qt::AlignLeft);
  for (size_t s = 0; s < chart.series.size(); ++s) {
    auto* series = new QLineSeries;
    series->setName(Utf8(chart.series[s]));
    // colours[s] and values[s] are indexed by series, so both need at least as many entries as
    // series.
    const Rgb& colour = chart.colours[s];
    QPen pen = series->pen();
    pen.setColor(QColor(colour.r, colour.g, colour.b));
    pen.setWidth(2);
    series->setPen(pen);
    const std::vector<double>& values = chart.values[s];
    // The x values are the row indices 0, 1, 2 and so on, which place the points on the category
    // labels in order.
    for (size_t r = 0; r < values.size(); ++r) series->append(static_cast<qreal>(r), values[r]);
    qchart->addSeries(series);
    // Qt Charts needs a series to be added to the chart before its axes are attached.
    series->attachAxis(xAxis);
    series->attachAxis(yAxis);
  }
  auto* view = new QChartView(qchart);
  Register(chart.name, view);
  view->setRenderHint(QPainter::Antialiasing);
  return view;
}

QWidget* FactorViewerWindow::BuildPage(ItemPage& page) {
  auto* widget = new QWidget;
  auto* layout = new QVBoxLayout(widget);
  // Stretch 1 gives the grid the spare height while the box keeps its fixed height.
  layout->addWidget(Grid(page.gridName, &page.grid), 1);
  if (page.box) layout->addWidget(Box(*page.box));
  return widget;
}

QWidget* FactorViewerWindow::BuildAgePage(ItemPage& page) {
  const AgeTab& age = data_.ageTab;
  auto* widget = new QWidget;
  auto* layout = new QVBoxLayout(widget);
  auto* inner = new QTabWidget;
  Register(age.name, inner);
  // For example, a place of 800×600 pixels gives a minimum of 600×450.
  inner->setMinimumSize(Px(age.place.width) * 3 / 4, Px(age.place.height) * 3 / 4);

  for (const AgeChart* chart : {&age.male, &age.female}) {
    auto* chartPage = new QWidget;
    auto* chartLayout = new QVBoxLayout(chartPage);
    chartLayout->addWidget(Chart(*chart));
    // The male and female charts take captions 0 and 1 and the grid takes caption 2, so captions
    // needs three entries.
    inner->addTab(chartPage, Utf8(age.captions[chart == &age.male ? 0 : 1]));
  }
  auto* gridPage = new QWidget;
  auto* gridLayout = new QVBoxLayout(gridPage);
  gridLayout->addWidget(Grid(page.gridName, &page.grid), 1);
  // boxOnInnerPage places the box either under the grid on the inner page or under the whole inner
  // tab widget.
  if (page.box && page.boxOnInnerPage) gridLayout->addWidget(Box(*page.box));
  inner->addTab(gridPage, Utf8(age.captions[2]));

  layout->addWidget(inner, 1);
  if (page.box && !page.boxOnInnerPage) layout->addWidget(Box(*page.box));
  return widget;
}

}  // namespace konshu::gui
