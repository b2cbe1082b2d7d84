#include "gui/predictions_window.h"

#include <QApplication>
#include <algorithm>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStackedWidget>
#include <QTabWidget>
#include <QValueAxis>
#include <QVBoxLayout>

#include "common/codec.h"
#include "gui/grid_view.h"
#include "gui/horse_history_window.h"
#include "gui/twips.h"
#include "gui/window_parts.h"
#include "prediction/race_list.h"
#include "prediction/run.h"
#include "writers/standard_writers.h"

namespace konshu::gui {

namespace {

QLabel* Label(const char* name, const char* text) {
  auto* label = new QLabel(Utf8(text));
  label->setObjectName(QString::fromLatin1(name));
  label->setWordWrap(true);
  return label;
}

// The width a grid view needs for all its columns beside its vertical scroll bar.
int WidthWithScrollBar(const GridView* v) { return v->WidthThroughColumn(v->gridModel()->grid().columns() - 1); }

constexpr int kFactorPage = 0, kResidualPage = 1, kPairPage = 2, kTrifectaPage = 4;

}  // namespace

PredictionsWindow::PredictionsWindow(Reporter& mainReporter, QWidget* parent)
    : QWidget(parent),
      reporter_(this, &mainReporter),
      state_(std::make_unique<PredictionsState>()),
      display_(std::make_unique<RaceDisplayState>(StartRaceDisplay(*state_))) {
  const PredictionsWindowSpec& spec = konshu::PredictionsWindow();
  setObjectName(Utf8(spec.name));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(Utf8(spec.caption));
  resize(Px(spec.width), Px(spec.height));

  // Placed as designed (twips).
  list1_ = new QListWidget(this);
  list1_->setObjectName(QStringLiteral("List1"));
  text1_ = new QPlainTextEdit(QStringLiteral("Text1"), this);
  text1_->setObjectName(QStringLiteral("Text1"));
  text1_->setReadOnly(true);
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("SSTab1"));
  Place();
  BuildPages();
  tabs_->setCurrentIndex(1);
  connect(tabs_, &QTabWidget::currentChanged, this, &PredictionsWindow::FitShownPage);

  // Every click on a race shows it, also the race shown already (its
  // payouts may have come in since); a click or a key that moves to another
  // race shows that one as it moves.
  connect(list1_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0) ShowRace(row);
  });
  list1_->viewport()->installEventFilter(this);
  connect(list1_, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
    if (index.row() == rowBeforePress_) ShowRace(index.row());
  });
}

bool PredictionsWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list1_->viewport() &&
      (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick))
    rowBeforePress_ = list1_->currentRow();
  return QWidget::eventFilter(watched, event);
}

void PredictionsWindow::Place() {
  // As designed at the designed size; what the window has beyond it goes to
  // the race list's height and to the header's and the pages' size.
  const PredictionsWindowSpec& spec = konshu::PredictionsWindow();
  // The race list wider by what it was given for its items, the header and
  // the pages to the right by as much.
  const int more = std::max(0, width() - Px(spec.width));
  const int taller = std::max(0, height() - Px(spec.height));
  const int wider = std::min(listWider_, more);
  list1_->setGeometry(Px(spec.listLeft), Px(spec.listTop), Px(spec.listWidth) + wider, Px(spec.listHeight) + taller);
  text1_->setGeometry(Px(4200) + wider, Px(360), Px(9495) + more - wider, Px(615));
  tabs_->setGeometry(Px(4200) + wider, Px(1200), Px(9495) + more - wider, Px(6855) + taller);
}

void PredictionsWindow::FitList() {
  // Only a window on screen grows.
  if (!isVisible()) return;
  // The items' labels, within the items' margins, beside the vertical scroll bar.
  const QFontMetrics metrics(list1_->font());
  int labels = 0;
  for (const std::string& item : state_->List1Items)
    labels = std::max(labels, metrics.horizontalAdvance(Utf8(Cp932ToUtf8(RaceListLabel(item)))));
  if (labels == 0) return;
  const int margin = list1_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list1_) + 1;
  const int needed = labels + 2 * margin + 2 * list1_->frameWidth() + list1_->verticalScrollBar()->sizeHint().width() -
                     Px(konshu::PredictionsWindow().listWidth);
  if (needed <= listWider_) return;
  const int before = width();
  GrowWithinScreen(this, needed - listWider_, 0);
  listWider_ += width() - before;
  Place();
}

void PredictionsWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FitList();
}

void PredictionsWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (tabs_) Place();
}

PredictionsWindow::~PredictionsWindow() {
  // The grid views read the display state: they go before it.
  delete tabs_;
}

void PredictionsWindow::BuildPages() {
  RaceDisplayState& d = *display_;
  const std::array<std::pair<const char*, GridModel*>, 7> grids = {{{"RACEDETAILGrid1", &d.factorGrid},
                                                                   {"RACEDETAILGrid2", &d.residualGrid},
                                                                   {"UMARENGrid1", &d.umarenGrid},
                                                                   {"UMATANGrid2", &d.umatanGrid},
                                                                   {"SANRENGrid3", &d.sanrenGrid},
                                                                   {"SANTANGrid4", &d.santanGrid},
                                                                   {"HAITOGrid1", &d.payoutGrid}}};
  for (size_t i = 0; i < grids.size(); ++i) {
    views_[i] = new GridView(grids[i].second);
    views_[i]->setObjectName(QString::fromLatin1(grids[i].first));
  }
  // Fitted to their texts; the horse-name cells keep their width, so the
  // file name at their end stays out of sight.
  views_[0]->FitToTexts({6});
  views_[1]->FitToTexts({5});
  // The detail grids show every horse of a full field without scrolling.
  views_[0]->KeepAllRowsInView();
  views_[1]->KeepAllRowsInView();
  for (size_t i = 2; i < views_.size(); ++i) views_[i]->FitToTexts();
  for (int i = 0; i < 2; ++i) {
    const GridModel* grid = grids[static_cast<size_t>(i)].second;
    connect(views_[static_cast<size_t>(i)], &QAbstractItemView::clicked, this,
            [this, grid](const QModelIndex& index) { OpenHorseHistory(*grid, index.row() + 1, index.column() + 1); });
  }
  const auto page = [&](std::initializer_list<QWidget*> widgets) {
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    for (QWidget* c : widgets) l->addWidget(c, qobject_cast<QLabel*>(c) ? 0 : 1);
    return w;
  };
  auto* pairs = new QWidget;
  pairLayout_ = new QHBoxLayout(pairs);
  pairLayout_->addWidget(views_[3], 1);
  pairLayout_->addWidget(views_[2], 1);

  auto* chart = new QChart;
  chart_ = chart;
  auto* series = new QBarSeries;
  for (size_t s = 0; s < bars_.size(); ++s) {
    bars_[s] = new QBarSet(Utf8(OrderChart().seriesNames[s]));
    series->append(bars_[s]);
  }
  chart->addSeries(series);
  categories_ = new QBarCategoryAxis;
  values_ = new QValueAxis;
  values_->setLabelFormat(QStringLiteral("%.0f"));
  // The labels and the legend in the window's (Japanese) font. Labels are
  // short (two digits a line, odds to 150) and never cut to "...": the
  // chart would otherwise cut them at the designed size.
  for (QAbstractAxis* axis : {static_cast<QAbstractAxis*>(categories_), static_cast<QAbstractAxis*>(values_)}) {
    axis->setLabelsFont(QApplication::font());
    axis->setTruncateLabels(false);
  }
  chart->legend()->setFont(QApplication::font());
  // At the designed size the value axis needs all the height it can get
  // for its 16 labels: thin margins, the legend beside the plot.
  chart->layout()->setContentsMargins(0, 0, 0, 0);
  chart->setMargins(QMargins(4, 4, 4, 4));
  chart->setBackgroundRoundness(0);
  chart->legend()->setAlignment(Qt::AlignRight);
  chart->addAxis(categories_, Qt::AlignBottom);
  chart->addAxis(values_, Qt::AlignLeft);
  series->attachAxis(categories_);
  series->attachAxis(values_);
  auto* chartView = new QChartView(chart);
  chartView->setObjectName(QStringLiteral("YNjunMSChart"));
  chartView->setRenderHint(QPainter::Antialiasing);

  const std::array<QWidget*, 7> pages = {
      page({views_[0], Label("Label1", kFactorLabel1), Label("Label2", kFactorLabel2)}),
      page({views_[1], Label("Label1_0", kFactorLabel1)}),
      pairs,
      page({views_[4]}),
      page({views_[5], Label("Label3", kSantanLabel3)}),
      page({views_[6]}),
      page({chartView, Label("Label4", kChartLabel4)}),
  };
  for (size_t i = 0; i < pages.size(); ++i) tabs_->addTab(pages[i], Utf8(kRacePageCaptions[i]));
}

void PredictionsWindow::RunLoadStep() {
  const PredictionsRunResult result = RunPredictions(*state_, reporter_, StandardWriterSlots());
  closing_ = result.closing;
  *display_ = StartRaceDisplay(*state_);
  RefreshViews();
  list1_->clear();
  for (const std::string& item : state_->List1Items) list1_->addItem(Utf8(Cp932ToUtf8(item)));
  FitList();
}

void PredictionsWindow::ShowRace(int index) {
  ShowSelectedRace(*state_, *display_, index);
  text1_->setPlainText(Utf8(display_->Text1));
  const Rgb& c = display_->Text1Back;
  text1_->setStyleSheet(QStringLiteral("QPlainTextEdit { background-color: rgb(%1, %2, %3); }")
                            .arg(c.r)
                            .arg(c.g)
                            .arg(c.b));
  RefreshViews();
  DrawChart();
}

void PredictionsWindow::RefreshViews() {
  for (GridView* v : views_) v->Refresh();
  pairShareStale_ = true;
  FitShownPage();
}

QSize PredictionsWindow::PageSize() const {
  // Pages share the size of the tab control's stack; a page shown anew may
  // not have it yet.
  if (const auto* stack = tabs_->findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly))
    return stack->size();
  return tabs_->currentWidget()->size();
}

int PredictionsWindow::HeightForAllRows(int index, int width) const {
  const QLayout* layout = tabs_->widget(index)->layout();
  const QMargins margins = layout->contentsMargins();
  const int inner = width - margins.left() - margins.right();
  // The page's margins, spacing and labels, laid out once per width.
  PageExtent& extent = detailPages_[static_cast<size_t>(index)];
  if (extent.width != width) {
    extent.width = width;
    extent.height = margins.top() + margins.bottom();
    for (int i = 0; i < layout->count(); ++i) {
      const QWidget* w = layout->itemAt(i)->widget();
      if (!w) continue;
      if (i > 0) extent.height += layout->spacing();
      if (!qobject_cast<const GridView*>(w))
        extent.height += w->hasHeightForWidth() ? w->heightForWidth(inner) : w->sizeHint().height();
    }
  }
  return extent.height + views_[static_cast<size_t>(index)]->HeightForAllRows(inner);
}

int PredictionsWindow::WidthForAllColumns(int index, const GridView* view) const {
  const QMargins margins = tabs_->widget(index)->layout()->contentsMargins();
  return WidthWithScrollBar(view) + margins.left() + margins.right();
}

void PredictionsWindow::FitShownPage() {
  const int shown = tabs_->currentIndex();
  if (shown == kPairPage) SharePairPage();
  // Only a window on screen grows; pages share one size.
  if (!isVisible()) return;
  const QSize page = PageSize();
  int moreWidth = 0, moreHeight = 0;
  if (shown == kFactorPage || shown == kResidualPage) {
    // Both detail pages at once, so that the window grows once for both.
    const int needed = std::max(HeightForAllRows(kFactorPage, page.width()), HeightForAllRows(kResidualPage, page.width()));
    moreHeight = needed - page.height();
  } else if (shown == kPairPage) {
    const QMargins margins = pairLayout_->contentsMargins();
    moreWidth = WidthWithScrollBar(views_[3]) + WidthWithScrollBar(views_[2]) + pairLayout_->spacing() +
                margins.left() + margins.right() - page.width();
  } else if (shown == kTrifectaPage) {
    moreWidth = WidthForAllColumns(kTrifectaPage, views_[5]) - page.width();
  }
  if (moreWidth > 0 || moreHeight > 0) GrowWithinScreen(this, moreWidth, moreHeight);
}

void PredictionsWindow::SharePairPage() {
  // Done when the page is shown: a layout changed on a hidden page would
  // lay out the whole window on every click.
  if (!pairShareStale_) return;
  pairShareStale_ = false;
  // The exacta and quinella grids share their page by the width their
  // columns take: the wider one is not cut while the other has room.
  pairLayout_->setStretch(0, WidthWithScrollBar(views_[3]));
  pairLayout_->setStretch(1, WidthWithScrollBar(views_[2]));
}

void PredictionsWindow::DrawChart() {
  const OrderChart& model = display_->chart;
  // The series and axes stay; a click replaces their values and labels, so
  // nothing of the race shown before is left on the chart.
  for (size_t s = 0; s < 2; ++s) {
    QBarSet* set = bars_[s];
    set->setLabel(Utf8(model.seriesNames[s]));
    set->remove(0, set->count());
    QList<qreal> values;
    for (const auto& v : model.values[s]) values << (v ? *v : 0.0);
    set->append(values);
  }
  QStringList labels;
  for (const auto& label : model.labels)
    labels << Utf8(label[0]) + QStringLiteral("<br>") + Utf8(label[1]) + QStringLiteral("<br>") + Utf8(label[2]);
  categories_->setCategories(labels);
  values_->setRange(model.axisMin, model.axisMax);
  values_->setTickCount(static_cast<int>((model.axisMax - model.axisMin) / model.axisStep) + 1);
}

void PredictionsWindow::OpenHorseHistory(const GridModel& grid, int row, int column) {
  if (row < 1 || column < 1) return;  // caption cells open nothing
  HorseHistoryWindow::Open(grid.Text(row, column));
}

}  // namespace konshu::gui
