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
#include <QScrollBar>
#include <QTabWidget>
#include <QValueAxis>
#include <QtTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "common/appfolder.h"
#include "gui/grid_view.h"
#include "gui/gui_reporter.h"
#include "gui/horse_history_window.h"
#include "gui/predictions_window.h"
#include "gui/run_gui.h"
#include "support/qt/window_test.h"
#include "grid_view_compare.h"
#include "support/recording_reporter.h"
#include "support/run_program.h"
#include "support/sample_week_roots.h"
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

// The lines of a file of the race's KAIME folder, line ends dropped.
std::vector<std::string> KaimeLines(const fs::path& app, const std::string& name) {
  std::vector<std::string> lines;
  std::ifstream in(app / "KAIME" / name, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The bet grids of a shown race against its sort and odds files as step 6
// and the odds tables wrote them: bets in rank order, each odds cell the
// table's value for its horses (in the order the column names), the paid
// quinella and trio green.
void CompareBetGrids(const fs::path& app, const std::string& key, const konshu::RaceDisplayState& d) {
  struct Grid {
    const GridModel* grid;
    const char* kind;
    bool trio;
    const char* sep;
  };
  const Grid grids[] = {{&d.umarenGrid, "UMAREN", false, "-"},
                        {&d.umatanGrid, "UMATAN", false, "→"},
                        {&d.sanrenGrid, "SANREN", true, "-"},
                        {&d.santanGrid, "SANRENTAN", true, "→"}};
  for (const Grid& g : grids) {
    const auto sorted = KaimeLines(app, key + g.kind + "SORT.dat");
    const auto oddsLines = KaimeLines(app, key + g.kind + "ODDS.dat");
    QCOMPARE(oddsLines.size(), size_t(g.trio ? 6859 : 361));
    QVERIFY(!sorted.empty());
    const auto odds = [&](int a, int b, int c) {
      return std::stof(oddsLines[static_cast<size_t>(g.trio ? 361 * a + 19 * b + c : 19 * a + b)]);
    };
    for (size_t i = 0; i < sorted.size(); ++i) {
      const int row = static_cast<int>(i) + 1;
      // "key","kind","label",value
      const std::string label = sorted[i].substr(sorted[i].find(",\"", 16) + 2).substr(0, g.trio ? 6 : 4);
      std::vector<int> h;
      std::string bet;
      for (size_t p = 0; p < label.size(); p += 2) {
        h.push_back(std::stoi(label.substr(p, 2)));
        bet += (p ? g.sep : "") + label.substr(p, 2);
      }
      const std::string& shown = g.grid->Text(row, 1);
      if (shown.size() < bet.size() || shown.compare(shown.size() - bet.size(), bet.size(), bet) != 0)
        QFAIL(qPrintable(QString("%1 row %2: %3").arg(g.kind).arg(row).arg(Utf8(shown))));
      std::vector<std::array<int, 3>> columns;
      if (!g.trio) columns = {{h[0], h[1], 0}};
      if (std::string(g.kind) == "UMATAN") columns.push_back({h[1], h[0], 0});
      if (g.trio) columns = {{h[0], h[1], h[2]}};
      if (std::string(g.kind) == "SANRENTAN")
        columns = {{h[0], h[1], h[2]}, {h[0], h[2], h[1]}, {h[1], h[0], h[2]},
                   {h[1], h[2], h[0]}, {h[2], h[0], h[1]}, {h[2], h[1], h[0]}};
      for (size_t c = 0; c < columns.size(); ++c) {
        const std::string& cell = g.grid->Text(row, 2 + static_cast<int>(c));
        QVERIFY(!cell.empty());
        QCOMPARE(std::stof(cell), odds(columns[c][0], columns[c][1], columns[c][2]));
      }
    }
    QCOMPARE(g.grid->Text(static_cast<int>(sorted.size()) + 1, 1), std::string());
  }
  // The paid quinella and trio, as the payout grid shows them.
  const auto green = konshu::PaletteColour(konshu::kGreen);
  for (const auto& [payoutRow, grid] : {std::pair{4, &d.umarenGrid}, {7, &d.sanrenGrid}}) {
    const std::string paid = d.payoutGrid.Text(payoutRow, 1);
    if (paid.empty()) continue;
    int hits = 0;
    for (int r = 1; r < grid->rows(); ++r)
      if (grid->Text(r, 1) == paid) {
        ++hits;
        QCOMPARE(grid->Back(r, 1), std::optional(green));
        QCOMPARE(grid->Back(r, 2), std::optional(green));
      }
    QCOMPARE(hits, 1);
  }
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
    const konshu::testing::SampleWeekRoots week = konshu::testing::RunSampleMonday(dir, "1,2,4,5,6,odds,oddstables");
    QCOMPARE(week.sampleExit, 0);
    QCOMPARE(week.monday.exitCode, 0);
    app_ = week.monday.app;
    konshu::AppFolder::Set(app_);
    konshu::gui::SetMessageSink([](QWidget*, const QString&) {});
  }

  void cleanupTestCase() {
    konshu::testing::CloseAllWindows();
    konshu::gui::SetMessageSink({});
  }

  void clickedRacesShowTheirModels() {
    konshu::testing::RecordingReporter main;
    PredictionsWindow w(main);
    w.RunLoadStep();
    w.show();
    QVERIFY(w.list()->count() > 0);
    // Every item whole in the list as far as its "R" ("…中山05回03日08R"),
    // the race key after it out of sight.
    for (int i = 0; i < w.list()->count(); ++i) {
      const QString item = w.list()->item(i)->text();
      const QString label = item.chopped(12).trimmed();
      QVERIFY(label.endsWith(QLatin1Char('R')));
      const int end = w.list()->visualItemRect(w.list()->item(i)).left() +
                      QFontMetrics(w.list()->font()).horizontalAdvance(label);
      QVERIFY2(end < w.list()->viewport()->width(), qPrintable(item));
    }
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
    const fs::path shots = dir_->path() / "race-display-shots";
    for (int row : rows) {
      // Scrolled to the bottom right, each grid shows the next race from its top-left.
      for (GridView* v : w.gridViews()) {
        v->verticalScrollBar()->setValue(v->verticalScrollBar()->maximum());
        v->horizontalScrollBar()->setValue(v->horizontalScrollBar()->maximum());
      }
      w.list()->setCurrentRow(row);
      for (GridView* v : w.gridViews()) {
        QCOMPARE(v->verticalScrollBar()->value(), 0);
        QCOMPARE(v->horizontalScrollBar()->value(), 0);
      }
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

      CompareBetGrids(app_, w.state().RaceKeys[static_cast<size_t>(row) + 1], d);

      for (int page = 0; page < 7; ++page) {
        w.tabs()->setCurrentIndex(page);
        QCoreApplication::processEvents();
        fs::create_directories(shots);
        w.grab().save(QString::fromStdString((shots / ("race" + std::to_string(row) + "-page" + std::to_string(page) + ".png")).string()));
        // The exacta and quinella grids side by side, each with all its
        // columns in view; the trifecta grid with its last odds column.
        if (page == 2)
          for (GridView* v : {w.gridViews()[2], w.gridViews()[3]})
            QVERIFY2(v->horizontalScrollBar()->maximum() == 0, qPrintable(v->objectName()));
        if (page == 4) QCOMPARE(w.gridViews()[5]->horizontalScrollBar()->maximum(), 0);
      }
    }
  }

  // A race of eighteen runners (Saturday's 06 race 8): the factor and the
  // residual grids show every horse without scrolling, the winner (horse
  // 17) too; in the window as designed as well, at the lower rows of the
  // grid's design.
  void aFullFieldShowsEveryHorse() {
    konshu::testing::RecordingReporter main;
    PredictionsWindow w(main);
    w.RunLoadStep();
    w.show();
    const auto& keys = w.state().RaceKeys;
    const auto key = std::find(keys.begin() + 1, keys.end(), std::string("202612120608"));
    QVERIFY(key != keys.end());
    const QSize designed = w.size();  // as designed, or taller where the screen has room
    w.list()->setCurrentRow(static_cast<int>(key - keys.begin()) - 1);
    const auto everyHorseInView = [&](int page) {
      w.tabs()->setCurrentIndex(page);
      QCoreApplication::processEvents();
      const GridView* v = w.gridViews()[static_cast<size_t>(page)];
      QCOMPARE(v->model()->rowCount(), 18);
      QCOMPARE(v->verticalScrollBar()->maximum(), 0);
      QVERIFY(v->rowViewportPosition(17) + v->rowHeight(17) <= v->viewport()->height());
      QCOMPARE(v->model()->headerData(17, Qt::Vertical).toString(), QStringLiteral("8    18"));
    };
    for (int page : {1, 0}) everyHorseInView(page);
    // The screen has room: the window grew, and the rows keep a text row's height.
    GridView* factor = w.gridViews()[0];
    QCOMPARE(w.width(), designed.width());
    QVERIFY(w.height() > 8505 / 15);
    QCOMPARE(factor->rowHeight(17), factor->RowHeight());

    // Without that room, in the window as designed, the rows are lower, as
    // the design has them, down to the text's height and a pixel above and
    // below it: every horse in view.
    w.resize(13890 / 15, 8505 / 15);
    QCoreApplication::processEvents();
    QCOMPARE(factor->verticalScrollBar()->maximum(), 0);
    QVERIFY(factor->rowViewportPosition(17) + factor->rowHeight(17) <= factor->viewport()->height());
    QVERIFY(factor->rowHeight(17) < factor->RowHeight());
    QVERIFY(factor->rowHeight(17) >= QFontMetrics(factor->font()).height() + 2);
    fs::create_directories(dir_->path() / "race-display-shots");
    w.grab().save(QString::fromStdString((dir_->path() / "race-display-shots" / "full-field-designed.png").string()));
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
    GridView* factor = w.gridViews()[0];
    // The first horse of the week with more runs than the window shows.
    const GridModel& grid = w.display().factorGrid;
    const auto runs = [&](int row) {
      const std::string& cell = grid.Text(row, 6);
      const fs::path file = app_ / "UMAGOTOEXTHISWEEKN" / cell.substr(cell.size() - 16);
      return fs::exists(file) ? static_cast<int>(fs::file_size(file) / 2603) : 0;
    };
    int horse = 0;
    for (int race = 0; race < w.list()->count() && horse == 0; ++race) {
      w.list()->setCurrentRow(race);
      for (int row = 1; row <= 18 && !grid.Text(row, 6).empty() && horse == 0; ++row)
        if (runs(row) > 8) horse = row;
    }
    QVERIFY(horse > 0);
    const QModelIndex name = factor->model()->index(horse - 1, 5);  // column 6
    emit factor->clicked(name);
    HorseHistoryWindow* h = HorseHistoryWindow::Instance();
    QVERIFY(h);
    QVERIFY(h->isVisible());
    QCOMPARE(h->windowTitle(), QStringLiteral("全過去走詳細  Ver.2024.6.29Z"));
    QVERIFY(h->grid().columns() >= 2);
    QCOMPARE(h->grid().Text(0, 1), std::string("前 0走"));
    CompareView(h->view(), h->grid());
    // A run column is as wide as its texts, the blanks that pad them to
    // their fields not counted: no text is cut, and the widest padded text
    // would not fit. The names and free texts are cut short where they are
    // longer, each with its whole text in its tooltip.
    const QString cut = konshu::testing::CutCell(*h->view(), h->grid(), false);
    QVERIFY2(cut.isEmpty(), qPrintable(cut));
    const QFontMetrics metrics(h->view()->font());
    int shortened = 0;
    for (int c = 1; c < h->grid().columns(); ++c) {
      int padded = 0;
      for (int r = 1; r < h->grid().rows(); ++r) {
        const QString text = Utf8(h->grid().Text(r, c));
        padded = std::max(padded, metrics.horizontalAdvance(text));
        const QVariant tip = h->view()->model()->data(h->view()->model()->index(r - 1, c - 1), Qt::ToolTipRole);
        if (h->grid().IsLongTextRow(r) && !text.trimmed().isEmpty()) {
          QString whole = text;
          while (whole.back().isSpace()) whole.chop(1);
          QCOMPARE(tip.toString(), whole);
          if (metrics.horizontalAdvance(tip.toString()) + 6 > h->view()->columnWidth(c - 1)) ++shortened;
        } else {
          QVERIFY(!tip.isValid());
        }
      }
      QVERIFY(h->view()->columnWidth(c - 1) < padded);
    }
    // The passing orders at the corners are longer than a run's other texts.
    QVERIFY(shortened > 0);
    // The captions and at least seven runs side by side.
    int whole = 0;
    for (int c = 0; c + 1 < h->grid().columns(); ++c)
      if (h->view()->columnViewportPosition(c) + h->view()->columnWidth(c) <= h->view()->viewport()->width()) ++whole;
    QVERIFY2(whole >= 7, qPrintable(QString::number(whole)));
    QCOMPARE(h->view()->horizontalScrollBar()->value(), 0);
    const int columns = h->grid().columns();
    QCoreApplication::processEvents();
    fs::create_directories(dir_->path() / "race-display-shots");
    h->grab().save(QString::fromStdString((dir_->path() / "race-display-shots" / "history.png").string()));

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
