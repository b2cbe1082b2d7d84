// The race display offscreen on the sample week's Monday after step ⑥: a
// click on a race fills Text1, the six grids and the chart from the display
// models; a click on a horse name opens the one history window.
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QValueAxis>
#include <QtTest>
#include <algorithm>
#include <filesystem>
#include <memory>

#include "common/paths.h"
#include "gui/grid_view.h"
#include "gui/gui_reporter.h"
#include "gui/horse_history_window.h"
#include "gui/predictions_window.h"
#include "gui/run_gui.h"
#include "support/recording_reporter.h"
#include "support/run_program.h"
#include "support/tempdir.h"

namespace fs = std::filesystem;
using konshu::GridModel;
using konshu::gui::GridView;
using konshu::gui::HorseHistoryWindow;
using konshu::gui::PredictionsWindow;

namespace {

QString Utf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

Qt::Alignment ExpectedAlignment(GridModel::Align a) {
  switch (a) {
    case GridModel::Align::Right: return Qt::AlignRight | Qt::AlignVCenter;
    case GridModel::Align::LeftTop: return Qt::AlignLeft | Qt::AlignTop;
    case GridModel::Align::Left: break;
  }
  return Qt::AlignLeft | Qt::AlignVCenter;
}

// Every shown cell of the view against the grid: texts, backgrounds and
// alignment, headers included. The view shows the rows up to the last row
// with any text; columns are at least the grid's widths (15 twips a pixel),
// the columns in `kept` exactly that.
void CompareView(const GridView* view, const GridModel& grid, std::initializer_list<int> kept = {}) {
  int lastWithText = 0;
  for (int r = 0; r < grid.rows(); ++r)
    for (int c = 0; c < grid.columns(); ++c)
      if (!grid.Text(r, c).empty()) lastWithText = r;
  const QAbstractItemModel* m = view->model();
  QCOMPARE(m->rowCount(), lastWithText);
  QCOMPARE(m->columnCount() + 1, grid.columns());
  for (int c = 1; c < grid.columns(); ++c) {
    QCOMPARE(m->headerData(c - 1, Qt::Horizontal).toString(), Utf8(grid.Text(0, c)));
    const int designed = grid.ColumnWidth(c) / 15;
    if (std::find(kept.begin(), kept.end(), c) != kept.end())
      QCOMPARE(view->columnWidth(c - 1), designed);
    else
      QVERIFY(view->columnWidth(c - 1) >= designed);
  }
  for (int r = 1; r <= lastWithText; ++r) {
    QCOMPARE(m->headerData(r - 1, Qt::Vertical).toString(), Utf8(grid.Text(r, 0)));
    for (int c = 1; c < grid.columns(); ++c) {
      const QModelIndex i = m->index(r - 1, c - 1);
      if (m->data(i).toString() != Utf8(grid.Text(r, c))) QFAIL(qPrintable(QString("cell %1,%2").arg(r).arg(c)));
      const auto back = grid.Back(r, c);
      const QVariant shown = m->data(i, Qt::BackgroundRole);
      QCOMPARE(shown.isValid(), back.has_value());
      if (back) QCOMPARE(shown.value<QColor>(), QColor(back->r, back->g, back->b));
      QCOMPARE(m->data(i, Qt::TextAlignmentRole).value<Qt::Alignment>(), ExpectedAlignment(grid.ColumnAlign(c)));
    }
  }
  QCOMPARE(view->gridModel()->cornerData(Qt::DisplayRole).toString(), Utf8(grid.Text(0, 0)));
}

}  // namespace

class RaceDisplayTest : public QObject {
  Q_OBJECT

  std::unique_ptr<konshu::testing::TempDir> dir_;
  fs::path app_;

 private slots:
  void initTestCase() {
    konshu::gui::UseJapaneseFont(*qApp);
    dir_ = std::make_unique<konshu::testing::TempDir>();
    const fs::path dir = dir_->path();
    const auto sample = konshu::testing::RunBuiltProgram("konshu-sample", "--out " + konshu::testing::ShellQuoted(dir.string()), dir);
    QCOMPARE(sample.exitCode, 0);
    app_ = dir / "app";
    const auto run = konshu::testing::RunBuiltProgram(
        "konshu",
        "run --folder " + konshu::testing::ShellQuoted(app_.string()) + " --source " +
            konshu::testing::ShellQuoted((dir / "replay-monday").string()) + " --steps 1,2,4,5,6",
        dir);
    QCOMPARE(run.exitCode, 0);
    konshu::AppFolder::Set(app_);
    konshu::gui::SetMessageSink([](QWidget*, const QString&) {});
  }

  void cleanupTestCase() {
    for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    konshu::gui::SetMessageSink({});
  }

  void clickedRacesShowTheirModels() {
    konshu::testing::RecordingReporter main;
    PredictionsWindow w(main);
    w.RunLoadStep();
    w.show();
    QVERIFY(w.list()->count() > 0);
    QCOMPARE(w.tabs()->count(), 7);
    QCOMPARE(w.tabs()->currentIndex(), 1);
    QCOMPARE(w.tabs()->tabText(2), QStringLiteral("馬連･馬単"));
    QCOMPARE(w.text1()->toPlainText(), QStringLiteral("Text1"));

    // Race 1, then a race whose win pool paid more than one horse.
    std::vector<int> rows = {0};
    for (int i = 1; i < w.list()->count() && rows.size() < 2; ++i) {
      w.list()->setCurrentRow(i);
      if (!w.display().payoutGrid.Text(1, 4).empty()) rows.push_back(i);
    }
    // Without a dead heat in the sample, the last race.
    if (rows.size() < 2) rows.push_back(w.list()->count() - 1);
    const fs::path shots = fs::current_path() / "race-display-shots";
    for (int row : rows) {
      w.list()->setCurrentRow(row);
      const konshu::RaceDisplayState& d = w.display();
      QCOMPARE(w.text1()->toPlainText(), Utf8(d.Text1));
      QVERIFY(d.Text1.find(w.state().RaceKeys[static_cast<size_t>(row) + 1]) != std::string::npos);
      const std::array<const GridModel*, 7> grids = {&d.factorGrid, &d.residualGrid, &d.umarenGrid, &d.umatanGrid,
                                                     &d.sanrenGrid, &d.santanGrid,   &d.payoutGrid};
      CompareView(w.gridViews()[0], d.factorGrid, {6});
      CompareView(w.gridViews()[1], d.residualGrid, {5});
      for (size_t i = 2; i < grids.size(); ++i) CompareView(w.gridViews()[i], *grids[i]);
      // Numbers right, names left.
      QCOMPARE(d.factorGrid.ColumnAlign(5), konshu::GridModel::Align::Right);
      QCOMPARE(d.factorGrid.ColumnAlign(6), konshu::GridModel::Align::Left);
      QCOMPARE(d.payoutGrid.ColumnAlign(2), konshu::GridModel::Align::Right);
      QCOMPARE(d.umatanGrid.ColumnAlign(3), konshu::GridModel::Align::Right);
      QVERIFY(!d.factorGrid.Text(1, 6).empty());

      // The chart.
      const auto series = w.chart()->series();
      QCOMPARE(series.size(), 1);
      auto* bars = qobject_cast<QBarSeries*>(series[0]);
      QVERIFY(bars);
      QCOMPARE(bars->count(), 2);
      for (int s = 0; s < 2; ++s) {
        QCOMPARE(bars->barSets()[s]->label(), Utf8(d.chart.seriesNames[static_cast<size_t>(s)]));
        QCOMPARE(bars->barSets()[s]->count(), d.chart.positions);
        for (int p = 0; p < d.chart.positions; ++p)
          QCOMPARE(bars->barSets()[s]->at(p), d.chart.values[static_cast<size_t>(s)][static_cast<size_t>(p)].value_or(0.0));
      }
      auto* categories = qobject_cast<QBarCategoryAxis*>(w.chart()->axes(Qt::Horizontal).value(0));
      QVERIFY(categories);
      QCOMPARE(categories->count(), d.chart.positions);
      // Three label lines per position, the rank at the bottom.
      for (int p = 0; p < d.chart.positions; ++p) {
        const auto& label = d.chart.labels[static_cast<size_t>(p)];
        QCOMPARE(categories->categories().value(p),
                 Utf8(label[0]) + "<br>" + Utf8(label[1]) + "<br>" + QString::number(p + 1));
      }
      auto* values = qobject_cast<QValueAxis*>(w.chart()->axes(Qt::Vertical).value(0));
      QVERIFY(values);
      QCOMPARE(values->min(), 0.0);
      QCOMPARE(values->max(), 150.0);
      QCOMPARE(values->tickCount(), 16);

      for (int page = 0; page < 7; ++page) {
        w.tabs()->setCurrentIndex(page);
        QCoreApplication::processEvents();
        fs::create_directories(shots);
        w.grab().save(QString::fromStdString((shots / ("race" + std::to_string(row) + "-page" + std::to_string(page) + ".png")).string()));
      }
    }
  }

  // A larger window gives its room to the race list's height and to the
  // header's and the pages' size; the list keeps its width.
  void theWindowResizes() {
    konshu::testing::RecordingReporter main;
    PredictionsWindow w(main);
    w.show();
    const QRect list = w.list()->geometry(), text = w.text1()->geometry(), tabs = w.tabs()->geometry();
    w.resize(w.size() + QSize(200, 100));
    QCoreApplication::processEvents();
    QCOMPARE(w.list()->geometry(), list.adjusted(0, 0, 0, 100));
    QCOMPARE(w.text1()->geometry(), text.adjusted(0, 0, 200, 0));
    QCOMPARE(w.tabs()->geometry(), tabs.adjusted(0, 0, 200, 100));
  }

  void aHorseNameOpensTheOneHistoryWindow() {
    konshu::testing::RecordingReporter main;
    PredictionsWindow w(main);
    w.RunLoadStep();
    w.show();
    w.list()->setCurrentRow(0);
    GridView* factor = w.gridViews()[0];
    const QModelIndex name = factor->model()->index(0, 5);  // row 1, column 6
    emit factor->clicked(name);
    HorseHistoryWindow* h = HorseHistoryWindow::Instance();
    QVERIFY(h);
    QVERIFY(h->isVisible());
    QCOMPARE(h->windowTitle(), QStringLiteral("全過去走詳細  Ver.2024.6.29Z"));
    QVERIFY(h->grid().columns() >= 2);
    QCOMPARE(h->grid().Text(0, 1), std::string("前 0走"));
    CompareView(h->view(), h->grid());
    const int columns = h->grid().columns();

    // A second horse while open: raised, unchanged.
    emit factor->clicked(factor->model()->index(1, 5));
    QCOMPARE(HorseHistoryWindow::Instance(), h);
    QCOMPARE(h->grid().columns(), columns);
    QTest::mouseClick(h->closeButton(), Qt::LeftButton);
    QVERIFY(!h->isVisible());
    // Reopened on a caption-free cell: a text that names no file.
    emit w.gridViews()[1]->clicked(w.gridViews()[1]->model()->index(0, 0));
    QVERIFY(h->isVisible());
    QCOMPARE(h->grid().columns(), 1);
    h->close();
  }
};

QTEST_MAIN(RaceDisplayTest)
#include "race_display_test.moc"
