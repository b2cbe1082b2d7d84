// The factor-weight viewers offscreen: every widget holds the viewer's plain
// data (tabs, grids, boxes, charts, legend, start pages), on a small fixture
// and on the sample's application folder; and the main window's three
// buttons show one viewer per surface, reloading only after it was closed.
#include <QAbstractButton>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QValueAxis>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <memory>

#include "common/appfolder.h"
#include "factorview/factor_viewer.h"
#include "gui/factor_viewer_window.h"
#include "gui/grid_view.h"
#include "gui/main_window.h"
#include "gui/run_gui.h"
#include "grid_view_compare.h"
#include "support/factor_weight_fixture.h"
#include "support/qt/window_test.h"
#include "support/run_program.h"
#include "support/tempdir.h"

using konshu::FactorViewerData;
using konshu::GridModel;
using konshu::Surface;
using konshu::gui::FactorViewerWindow;
using konshu::gui::GridView;
namespace fs = std::filesystem;

// Lets QTest::addColumn and QFETCH carry the Surface enum.
Q_DECLARE_METATYPE(konshu::Surface)

namespace {

// Converts using the string's size, not a NUL terminator.
QString Utf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Item k gets k%4 categories, so items 4, 8, ... show header-only grids. Codes are "01 ", "02 ",
// with a trailing blank. Counts are 10k+j, and soha is "1." followed by k.
konshu::testing::FactorWeightFixture Fixture(Surface surface) {
  konshu::testing::FactorWeightFixture f;
  f.surface = surface;
  for (int k = 1; k <= 30; ++k) {
    auto& list = f.items[static_cast<size_t>(k)];
    for (int j = 1; j <= k % 4; ++j)
      list.push_back({"0" + std::to_string(j) + " ", std::to_string(10 * k + j), "0.7", "-0.0625", "1." + std::to_string(k)});
  }
  // Item 12 has 0 categories of its own (12%4=0), so it holds just these 70: codes 101 to 170, and
  // soha 3, which lies above the chart axis.
  for (int j = 1; j <= 70; ++j) f.items[12].push_back({std::to_string(100 + j), "1", "0.25", "-0.5", "3"});
  return f;
}

using konshu::testing::TopLevels;

// The grid as the view shows it, cell by cell, against the plain grid.
void CompareGrid(const QString& name, GridView* view, const GridModel& grid) {
  QVERIFY2(view, qPrintable(name));
  const konshu::gui::GridTableModel* m = view->gridModel();
  const int hr = grid.fixedRows() > 0 ? 1 : 0;
  const int hc = grid.fixedColumns() > 0 ? 1 : 0;
  QCOMPARE(m->rowCount() + hr, grid.rows());
  QCOMPARE(m->columnCount() + hc, grid.columns());
  QCOMPARE(view->horizontalHeader()->isVisibleTo(view), hr == 1);
  QCOMPARE(view->verticalHeader()->isVisibleTo(view), hc == 1);
  for (int r = 0; r < grid.rows(); ++r) {
    for (int c = 0; c < grid.columns(); ++c) {
      QVariant text, back;
      // The cell where the fixed row and fixed column meet is read from the model's corner data.
      if (r < hr && c < hc) {
        text = m->cornerData(Qt::DisplayRole);
        back = m->cornerData(Qt::BackgroundRole);
      } else if (r < hr) {
        text = m->headerData(c - hc, Qt::Horizontal, Qt::DisplayRole);
        back = m->headerData(c - hc, Qt::Horizontal, Qt::BackgroundRole);
      } else if (c < hc) {
        text = m->headerData(r - hr, Qt::Vertical, Qt::DisplayRole);
        back = m->headerData(r - hr, Qt::Vertical, Qt::BackgroundRole);
      } else {
        text = m->data(m->index(r - hr, c - hc), Qt::DisplayRole);
        back = m->data(m->index(r - hr, c - hc), Qt::BackgroundRole);
      }
      // A text mismatch fails with the grid name, the cell and the shown text.
      if (text.toString() != Utf8(grid.Text(r, c)))
        QFAIL(qPrintable(QStringLiteral("%1 (%2, %3): %4").arg(name).arg(r).arg(c).arg(text.toString())));
      const auto colour = grid.Back(r, c);
      // A background must be present exactly when the plain cell has a colour.
      QCOMPARE(back.isValid(), colour.has_value());
      if (colour) QCOMPARE(back.value<QColor>(), QColor(colour->r, colour->g, colour->b));
    }
  }
  // Widths set in twips, 15 to the pixel, are the least a column takes.
  for (int c = hc; c < grid.columns(); ++c)
    if (grid.ColumnWidth(c) > 0) QVERIFY(view->columnWidth(c - hc) >= grid.ColumnWidth(c) / 15);
  // A fixed column is shown as the vertical header, so its width is checked there.
  if (hc && grid.ColumnWidth(0) > 0) QVERIFY(view->verticalHeader()->width() >= grid.ColumnWidth(0) / 15);
}

void CompareChart(QChartView* view, const konshu::AgeChart& chart) {
  QVERIFY2(view, chart.name.c_str());
  const QList<QAbstractSeries*> series = view->chart()->series();
  QCOMPARE(series.size(), 3);
  for (int s = 0; s < 3; ++s) {
    auto* line = qobject_cast<QLineSeries*>(series[s]);
    QVERIFY(line);
    QCOMPARE(line->name(), Utf8(chart.series[static_cast<size_t>(s)]));
    const konshu::Rgb& colour = chart.colours[static_cast<size_t>(s)];
    QCOMPARE(line->pen().color(), QColor(colour.r, colour.g, colour.b));
    const QList<QPointF> points = line->points();
    QCOMPARE(points.size(), static_cast<qsizetype>(chart.labels.size()));
    // Points are compared exactly against the plain values, in the label order.
    for (qsizetype r = 0; r < points.size(); ++r) QCOMPARE(points[r].y(), chart.values[static_cast<size_t>(s)][static_cast<size_t>(r)]);
  }
  auto xs = view->chart()->axes(Qt::Horizontal);
  auto ys = view->chart()->axes(Qt::Vertical);
  QCOMPARE(xs.size(), 1);
  QCOMPARE(ys.size(), 1);
  auto* x = qobject_cast<QBarCategoryAxis*>(xs[0]);
  auto* y = qobject_cast<QValueAxis*>(ys[0]);
  QVERIFY(x && y);
  QStringList labels;
  for (const std::string& l : chart.labels) labels << Utf8(l);
  QCOMPARE(x->categories(), labels);
  QCOMPARE(y->min(), -2.5);
  QCOMPARE(y->max(), 2.5);
  // Ten major divisions need eleven ticks, -2.5 to 2.5 in steps of 0.5.
  QCOMPARE(y->tickCount(), 11);
}

// Every widget of the window against the data it was made from.
void CompareWindow(FactorViewerWindow* w, const FactorViewerData& d) {
  QCOMPARE(w->objectName(), Utf8(d.name));
  QCOMPARE(w->windowTitle(), Utf8(d.caption));
  // Client twips at 15 per pixel. For example, 14340 x 12510 gives 956 x 834.
  QCOMPARE(w->size(), QSize(d.clientWidth / 15, d.clientHeight / 15));
  auto* tabs = w->findChild<QTabWidget*>(QStringLiteral("SSTab1"));
  QVERIFY(tabs);
  QCOMPARE(tabs->count(), 30);
  // startPage is the 0-based tab index, and tab item-1 shows item k.
  QCOMPARE(tabs->currentIndex(), d.startPage);
  for (const konshu::ItemPage& p : d.pages) {
    QCOMPARE(tabs->tabText(p.item - 1), Utf8(p.caption));
    auto* grid = w->findChild<GridView*>(Utf8(p.gridName));
    CompareGrid(Utf8(p.gridName), grid, p.grid);
    // Every grid must sit inside its own item's tab, not merely somewhere in the window.
    QVERIFY(tabs->widget(p.item - 1)->isAncestorOf(grid));
    if (p.box) {
      auto* box = w->findChild<QPlainTextEdit*>(Utf8(p.box->name));
      QVERIFY2(box, p.box->name.c_str());
      QCOMPARE(box->toPlainText(), Utf8(p.box->text));
      // Single-line boxes do not wrap. All other boxes wrap at the widget width.
      QCOMPARE(box->lineWrapMode(), p.box->singleLine ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
      QVERIFY(tabs->widget(p.item - 1)->isAncestorOf(box));
    }
  }
  auto* legend = w->findChild<GridView*>(Utf8(d.legendName));
  CompareGrid(Utf8(d.legendName), legend, d.legend);
  // Every heading of the legend whole, within the legend's width.
  const QString cut = konshu::testing::CutCell(*legend, d.legend, true);
  QVERIFY2(cut.isEmpty(), qPrintable(cut));
  QVERIFY(legend->ContentSize().width() <= legend->width());

  auto* inner = w->findChild<QTabWidget*>(Utf8(d.ageTab.name));
  QVERIFY(inner);
  // Index 11 is F12's tab, which holds the inner age tab.
  QVERIFY(tabs->widget(11)->isAncestorOf(inner));
  QCOMPARE(inner->count(), 3);
  for (int i = 0; i < 3; ++i) QCOMPARE(inner->tabText(i), Utf8(d.ageTab.captions[static_cast<size_t>(i)]));
  QCOMPARE(inner->currentIndex(), d.startInnerPage);
  CompareChart(w->findChild<QChartView*>(Utf8(d.ageTab.male.name)), d.ageTab.male);
  CompareChart(w->findChild<QChartView*>(Utf8(d.ageTab.female.name)), d.ageTab.female);
  QVERIFY(inner->widget(0)->isAncestorOf(w->findChild<QChartView*>(Utf8(d.ageTab.male.name))));
  QVERIFY(inner->widget(1)->isAncestorOf(w->findChild<QChartView*>(Utf8(d.ageTab.female.name))));
  QVERIFY(inner->widget(2)->isAncestorOf(w->findChild<GridView*>(Utf8(d.pages[11].gridName))));
  // Item 12's box: inside the grid's inner page (hurdle) or under the inner tabs.
  auto* box12 = w->findChild<QPlainTextEdit*>(Utf8(d.pages[11].box->name));
  QCOMPARE(inner->widget(2)->isAncestorOf(box12), d.surface == Surface::Jumps);
}

}  // namespace

class FactorViewerTest : public QObject {
  Q_OBJECT

 private:
  // Lives for the whole test case and holds the sample output and the screenshots.
  std::unique_ptr<konshu::testing::TempDir> dir_;
  fs::path sampleApp_;
  QStringList messages_;

  // Copies the data before moving it into the window, so the comparison uses what the window was
  // built from.
  void Check(Surface surface, const fs::path& app) {
    std::vector<konshu::FactorWeightError> errors;
    auto data = konshu::LoadFactorWeightViewer(surface, app, errors);
    QVERIFY(data.has_value());
    const FactorViewerData copy = *data;
    auto* w = new FactorViewerWindow(std::move(*data));
    w->show();
    // Waits until the window is exposed, so that geometry and header widths are settled before
    // comparing.
    QVERIFY(QTest::qWaitForWindowExposed(w));
    CompareWindow(w, copy);
    // Screenshots into the test's folder: the page each window opens on.
    const fs::path shots = dir_->path() / "factor-viewer-shots";
    fs::create_directories(shots);
    QCoreApplication::processEvents();
    // One picture per window, named by window name plus "-sample" or "-fixture", so the six rows
    // do not overwrite each other.
    w->grab().save(QString::fromStdString((shots / (copy.name + (app == sampleApp_ ? "-sample" : "-fixture") + ".png")).string()));
    w->close();
  }

 private slots:
  void initTestCase() {
    konshu::gui::UseJapaneseFont(*qApp);
    dir_ = std::make_unique<konshu::testing::TempDir>();
    // Runs the built sample program once for all tests. Its application folder lies under
    // sample/app.
    const auto outcome = konshu::testing::RunBuiltProgram(
        "konshu-sample", "--out " + konshu::testing::ShellQuoted((dir_->path() / "sample").string()), dir_->path());
    QCOMPARE(outcome.exitCode, 0);
    sampleApp_ = dir_->path() / "sample" / "app";
  }

  void init() {
    messages_.clear();
    // Records message texts instead of showing message boxes, so tests can count them.
    konshu::gui::SetMessageSink([this](QWidget*, const QString& text) { messages_ << text; });
  }

  void cleanup() {
    konshu::testing::CloseAllWindows();
    // Closes the test's windows and removes the sink before the next test.
    konshu::gui::SetMessageSink({});
  }

  void widgetsHoldTheData_data() {
    QTest::addColumn<Surface>("surface");
    QTest::addColumn<bool>("sample");
    QTest::newRow("turf fixture") << Surface::Turf << false;
    QTest::newRow("dirt fixture") << Surface::Dirt << false;
    QTest::newRow("hurdle fixture") << Surface::Jumps << false;
    QTest::newRow("turf sample") << Surface::Turf << true;
    QTest::newRow("dirt sample") << Surface::Dirt << true;
    QTest::newRow("hurdle sample") << Surface::Jumps << true;
  }

  void widgetsHoldTheData() {
    QFETCH(Surface, surface);
    QFETCH(bool, sample);
    if (sample) {
      Check(surface, sampleApp_);
      return;
    }
    konshu::testing::TempDir app;
    Fixture(surface).Write(app.path());
    Check(surface, app.path());
  }

  // The turf window opens on F12 with the male chart; dirt and hurdle on F2
  // with the inner tabs on the grid page.
  void startPagesOnTheSample() {
    const struct {
      Surface surface;
      const char* ageTab;
      int page, inner;
    } cases[] = {{Surface::Turf, "SSTab3", 11, 0}, {Surface::Dirt, "SSTab3", 1, 2}, {Surface::Jumps, "SSTab5", 1, 2}};
    for (const auto& c : cases) {
      std::vector<konshu::FactorWeightError> errors;
      auto data = konshu::LoadFactorWeightViewer(c.surface, sampleApp_, errors);
      QVERIFY(data);
      FactorViewerWindow w(std::move(*data));
      w.show();
      QCOMPARE(w.findChild<QTabWidget*>(QStringLiteral("SSTab1"))->currentIndex(), c.page);
      auto* inner = w.findChild<QTabWidget*>(QLatin1String(c.ageTab));
      QCOMPARE(inner->currentIndex(), c.inner);
      QCOMPARE(inner->tabText(0), QStringLiteral("牡馬"));
    }
  }

  void mainWindowShowsOneViewerPerSurface() {
    konshu::testing::TempDir app;
    // The main window loads from the application folder, so it is pointed at the temporary folder.
    konshu::AppFolder::Set(app.path());
    for (Surface s : {Surface::Turf, Surface::Dirt, Surface::Jumps}) Fixture(s).Write(app.path());
    konshu::gui::MainWindow main(app.path() / "replay");
    main.show();

    QTest::mouseClick(main.control("Command5"), Qt::LeftButton);
    const QList<QWidget*> first = TopLevels(QStringLiteral("FactorTURFZP"));
    QCOMPARE(first.size(), 1);
    // The viewer is its own top-level window and is not modal, so the main window stays usable.
    QVERIFY(first[0]->parentWidget() == nullptr);
    QVERIFY(!first[0]->isModal());
    // Reads the first vertical header of YearTurfFG, which is the first code of fixture item 1,
    // "01 ".
    auto grid = [](QWidget* w) {
      return w->findChild<GridView*>(QStringLiteral("YearTurfFG"))->gridModel()->headerData(0, Qt::Vertical).toString();
    };
    QCOMPARE(grid(first[0]), QStringLiteral("01 "));

    // A changed file is not read again while the window is open.
    konshu::testing::FactorWeightFixture changed = Fixture(Surface::Turf);
    changed.items[1][0].code = "changed";
    changed.Write(app.path());
    QTest::mouseClick(main.control("Command5"), Qt::LeftButton);
    // The same single widget is still there and shows the old code, so the open window was neither
    // replaced nor reloaded.
    QCOMPARE(TopLevels(QStringLiteral("FactorTURFZP")), first);
    QCOMPARE(grid(first[0]), QStringLiteral("01 "));

    // The other two open beside it.
    QTest::mouseClick(main.control("Command9"), Qt::LeftButton);
    QTest::mouseClick(main.control("Command10"), Qt::LeftButton);
    QCOMPARE(TopLevels(QStringLiteral("FactorDIRTZP")).size(), 1);
    QCOMPARE(TopLevels(QStringLiteral("FactorHURDZP")).size(), 1);
    QCOMPARE(TopLevels(QStringLiteral("FactorTURFZP")).size(), 1);

    // Closed, the next click loads it anew.
    first[0]->close();
    // The close defers deletion. Posting DeferredDelete destroys the window, so it no longer
    // counts as open.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(TopLevels(QStringLiteral("FactorTURFZP")).isEmpty());
    QTest::mouseClick(main.control("Command5"), Qt::LeftButton);
    const QList<QWidget*> again = TopLevels(QStringLiteral("FactorTURFZP"));
    QCOMPARE(again.size(), 1);
    // The reopened window read the changed file.
    QCOMPARE(grid(again[0]), QStringLiteral("changed"));
    QVERIFY(messages_.isEmpty());
  }

  void unreadableSetGivesOneMessageAndNoWindow() {
    konshu::testing::TempDir app;
    konshu::AppFolder::Set(app.path());
    Fixture(Surface::Jumps).Write(app.path());
    fs::remove(app.path() / "OPTION1N" / "QA1ShogSohaWeightData201901N2025.dat");
    konshu::gui::MainWindow main(app.path() / "replay");
    main.show();
    QTest::mouseClick(main.control("Command10"), Qt::LeftButton);
    // Exactly one message, naming the missing file, and no hurdle window.
    QCOMPARE(messages_.size(), 1);
    QVERIFY2(messages_[0].contains(QStringLiteral("QA1ShogSohaWeightData201901N2025.dat")), qPrintable(messages_[0]));
    QVERIFY(TopLevels(QStringLiteral("FactorHURDZP")).isEmpty());

    // The next click tries again.
    Fixture(Surface::Jumps).Write(app.path());
    QTest::mouseClick(main.control("Command10"), Qt::LeftButton);
    // A repaired set loads on the next click with no further message.
    QCOMPARE(messages_.size(), 1);
    QCOMPARE(TopLevels(QStringLiteral("FactorHURDZP")).size(), 1);
  }
};

QTEST_MAIN(FactorViewerTest)
#include "factor_viewer_test.moc"
