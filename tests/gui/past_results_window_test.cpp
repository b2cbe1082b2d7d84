// The past-results window offscreen: its design, a click on a List1 entry
// filling the tabs from the venue-day models (hand-built venue-days and the
// sample Monday's archive), and the main window's 過去予想成績 showing one
// window, loaded before its first show and anew after closing; closed while
// a further click's job runs, it waits for the job's end.
#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "archive/venue_day_fixture.h"
#include "archive/venue_day_view.h"
#include "common/appfolder.h"
#include "common/recordfile.h"
#include "gui/grid_view.h"
#include "gui/gui_reporter.h"
#include "gui/main_window.h"
#include "gui/past_results_window.h"
#include "gui/run_gui.h"
#include "grid_view_compare.h"
#include "support/qt/window_test.h"
#include "support/recording_reporter.h"
#include "support/run_program.h"
#include "support/sample_week_roots.h"
#include "support/tempdir.h"

namespace fs = std::filesystem;
using konshu::GridModel;
using konshu::VenueDayView;
using konshu::gui::GridView;
using konshu::gui::PastResultsWindow;
using konshu::testing::Quoted;
using konshu::testing::TopLevels;

namespace {

QString Utf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

QString PlainText(QWidget* w) {
  auto* edit = qobject_cast<QPlainTextEdit*>(w);
  return edit ? edit->toPlainText() : QString();
}

// Every grid and text of the window against the window's data.
void CompareWithView(PastResultsWindow& w) {
  const VenueDayView& v = w.view();
  std::vector<std::pair<std::string, const GridModel*>> grids = {
      {"KakoSeiFG", &v.kakoSei}, {"TekiKaiFG", &v.tekiKai}, {"TanFukuFG", &v.tanFuku}, {"TFTekiKaiFG", &v.tfTekiKai}};
  for (int i = 0; i < konshu::kRaceTabs; ++i) {
    grids.emplace_back("RACEFG(" + std::to_string(i) + ")", &v.races[static_cast<size_t>(i)].runners);
    grids.emplace_back("TKFG(" + std::to_string(i) + ")", &v.races[static_cast<size_t>(i)].hits);
    QCOMPARE(PlainText(w.control("Text2(" + std::to_string(i) + ")")), Utf8(v.races[static_cast<size_t>(i)].text2));
  }
  for (const auto& [name, grid] : grids) {
    auto* view = qobject_cast<GridView*>(w.control(name));
    QVERIFY2(view, name.c_str());
    const QString difference = konshu::testing::GridViewDifference(*view, *grid);
    QVERIFY2(difference.isEmpty(), qPrintable(Utf8(name) + QStringLiteral(" ") + difference));
  }
  QCOMPARE(PlainText(w.control("Text1")), Utf8(v.text1));
}

// The window as it opens: its list takes the focus, and its first
// venue-day, the newest, is current and drawn so, with nothing selected
// (the tabs show no venue-day before a click).
void ListTakesTheFocusAtOpen(PastResultsWindow* window) {
  QVERIFY(QTest::qWaitForWindowActive(window));
  auto* list = qobject_cast<QListWidget*>(window->control("List1"));
  QTRY_VERIFY(list->hasFocus());
  QCOMPARE(list->currentRow(), 0);
  QVERIFY(list->selectedItems().isEmpty());
  QCOMPARE(PlainText(window->control("Text1")), QStringLiteral("Text1"));
  // The current entry's tint: of the first two entries, drawn alike but
  // for their texts, only the first has pixels of the highlight's hue.
  const QImage shown = list->viewport()->grab().toImage();
  const QColor highlight = list->palette().color(QPalette::Highlight);
  const auto tinted = [&](int row) {
    const QRect item = list->visualItemRect(list->item(row));
    int pixels = 0;
    for (int y = item.top(); y <= item.bottom(); ++y)
      for (int x = item.left(); x <= item.right(); ++x) {
        const QColor c = shown.pixelColor(x, y);
        if (c.saturation() > 40 && std::abs(c.hue() - highlight.hue()) < 30) ++pixels;
      }
    return pixels;
  };
  QVERIFY(tinted(0) > 0);
  QCOMPARE(tinted(1), 0);
}

// Two venue-days of 13 December and one of the 12th, in TEKICHU of `app`,
// and the SOKUDO folder the load rebuilds the index in.
void WriteArchive(const fs::path& app) {
  using namespace konshu::testing;
  fs::create_directories(app / "SOKUDO");
  std::vector<std::string> summary = SummaryHead();
  for (const auto& l : SummaryRace(1, {"本線1点目"}, {" 3- 5"}, {"1230"}, {"1 2"})) summary.push_back(l);
  WriteDayFile(app, kDayKey, "tekichu.txt", summary);
  WriteDayFile(app, kDayKey, "tekichuPC.txt",
               {DayHead(),
                Quoted({" R番号", "単勝1", "複勝1", "単勝2", "複勝2", "馬連F", "馬連B", "馬単F", "  3連複B", "  3連単12",
                        "  3連単23", "  3連単13"}),
                "\"01R点数  \",1,1,1,1,6,12,6,7,4,4,4", Quoted({"  的中目", " 5", "", "", "", "", "", "", "", "", "", ""}),
                Quoted({"  配当", "23000", "", "", "", "", "", "", "", "", "", ""})});
  WriteDayFile(app, kDayKey, "lupRCM.txt",
               RecordRace(1, "3歳未勝利", "3歳未勝利",
                          {Quoted({"HS", "1", "3", " 5", " 1", " 2", " 1", "牡", " 3", "テストホース", "57.0", "騎手一郎",
                                   "調教師太", "1.52.34", "1.53.10", "37.80", "38.20"})},
                          {Quoted({"AT", "1", "1", "本線1点目 的中", " 3- 5", "1230"})}));
  WriteDayFile(app, "20261213090504", "tekichu.txt", {Quoted({"2026年", "12月", "13日", "5回", "阪神", "4日目"})});
  WriteDayFile(app, "20261212060503", "tekichu.txt", {Quoted({"2026年", "12月", "12日", "5回", "中山", "3日目"})});
}

}  // namespace

class PastResultsWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<konshu::testing::WindowTestFolders> folders_;
  fs::path app_;

 private slots:
  void initTestCase() { konshu::gui::UseJapaneseFont(*qApp); }

  void init() {
    folders_ = std::make_unique<konshu::testing::WindowTestFolders>();
    app_ = folders_->app();
  }

  void cleanup() { folders_.reset(); }

  void windowAsDesigned() {
    konshu::testing::RecordingReporter main;
    PastResultsWindow w(main);
    w.RunLoadStep();
    w.show();
    QCOMPARE(w.objectName(), QStringLiteral("KakoSeisekiWKT"));
    QCOMPARE(w.windowTitle(), QStringLiteral("過去の予想成績 Ver.2024.8.12A"));
    QCOMPARE(w.control("List1")->geometry(), QRect(24, 8, 209, 784));
    // As designed, taller by what the plan rates' grid needs for its rows.
    const QRect tabs1 = w.control("SSTab1")->geometry();
    QCOMPARE(tabs1.topLeft(), QPoint(240, 8));
    QCOMPARE(tabs1.width(), 609);
    QVERIFY(tabs1.height() >= 801);
    QCOMPARE(w.height() - tabs1.height(), 825 - 801);

    auto* tabs = qobject_cast<QTabWidget*>(w.control("SSTab1"));
    QCOMPARE(tabs->count(), 4);
    const QStringList captions = {QStringLiteral("的中状況"), QStringLiteral("的中率・回収率"),
                                  QStringLiteral("レース詳細"), QStringLiteral("単複的中状況")};
    for (int i = 0; i < 4; ++i) QCOMPARE(tabs->tabText(i), captions[i]);
    QCOMPARE(tabs->currentIndex(), 3);
    QVERIFY(tabs->widget(0)->isAncestorOf(w.control("KakoSeiFG")));
    QVERIFY(tabs->widget(1)->isAncestorOf(w.control("TekiKaiFG")));
    QVERIFY(tabs->widget(1)->isAncestorOf(w.control("Text1")));
    QVERIFY(tabs->widget(2)->isAncestorOf(w.control("SSTab2")));
    QVERIFY(tabs->widget(3)->isAncestorOf(w.control("TanFukuFG")));
    QVERIFY(tabs->widget(3)->isAncestorOf(w.control("TFTekiKaiFG")));

    auto* races = qobject_cast<QTabWidget*>(w.control("SSTab2"));
    QCOMPARE(races->count(), 12);
    QCOMPARE(races->tabText(0), QStringLiteral("1　R"));
    QCOMPARE(races->tabText(11), QStringLiteral("12　R"));
    QCOMPARE(races->currentIndex(), 11);
    QVERIFY(races->widget(4)->isAncestorOf(w.control("RACEFG(4)")));
    QVERIFY(races->widget(4)->isAncestorOf(w.control("TKFG(4)")));
    QVERIFY(races->widget(4)->isAncestorOf(w.control("Text2(4)")));

    // Before the first click: the designed texts and empty grids.
    QCOMPARE(PlainText(w.control("Text1")), QStringLiteral("Text1"));
    QCOMPARE(PlainText(w.control("Text2(0)")), QStringLiteral("Text2"));
    QCOMPARE(qobject_cast<QListWidget*>(w.control("List1"))->count(), 0);
    CompareWithView(w);
  }

  void aClickFillsTheTabsAndTheNextClickReplacesThem() {
    WriteArchive(app_);
    konshu::testing::RecordingReporter main;
    PastResultsWindow w(main);
    w.RunLoadStep();
    w.show();
    auto* list = qobject_cast<QListWidget*>(w.control("List1"));
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->item(0)->text(), Utf8(konshu::testing::kDayEntry));
    QVERIFY(list->item(1)->text().endsWith(QStringLiteral("20261213090504")));
    QVERIFY(list->item(2)->text().endsWith(QStringLiteral("20261212060503")));

    list->setCurrentRow(0);
    QCOMPARE(qobject_cast<QTabWidget*>(w.control("SSTab1"))->currentIndex(), 3);
    QCOMPARE(qobject_cast<QTabWidget*>(w.control("SSTab2"))->currentIndex(), 11);
    CompareWithView(w);
    // What the files hold, on screen.
    auto* kakoSei = qobject_cast<GridView*>(w.control("KakoSeiFG"));
    // Both fixed rows stay in the header: the day and the column line.
    QCOMPARE(kakoSei->gridModel()->headerRows(), 2);
    QCOMPARE(kakoSei->gridModel()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("12月"));
    QCOMPARE(kakoSei->gridModel()->headerCell(Qt::Horizontal, 1, 0, Qt::DisplayRole).toString(), QStringLiteral("馬連"));
    QCOMPARE(kakoSei->gridModel()->cornerCell(1, Qt::DisplayRole).toString(), QStringLiteral("R番号"));
    QCOMPARE(kakoSei->model()->data(kakoSei->model()->index(0, 0)).toString(), QStringLiteral("本線1点目"));
    QCOMPARE(kakoSei->model()->data(kakoSei->model()->index(0, 0), Qt::BackgroundRole).value<QColor>(),
             QColor(255, 255, 0));
    auto* tanFuku = qobject_cast<GridView*>(w.control("TanFukuFG"));
    const QModelIndex payout = tanFuku->model()->index(2, 0);  // row 4, column 1
    QCOMPARE(tanFuku->model()->data(payout).toString(), QStringLiteral("23000"));
    QCOMPARE(tanFuku->model()->data(payout, Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 0));
    QCOMPARE(tanFuku->model()->data(payout, Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    QVERIFY(PlainText(w.control("Text2(0)")).endsWith(QStringLiteral("01R 3歳未勝利ダ1800m  SD=45 晴良")));
    QVERIFY(PlainText(w.control("Text1")).startsWith(QStringLiteral("回収率・的中率は")));
    // The runner grids' headings whole, "枠・馬番" in the corner included,
    // on the race's tab and on the tabs of races the day does not have.
    for (int i = 0; i < konshu::kRaceTabs; ++i) {
      const std::string name = "RACEFG(" + std::to_string(i) + ")";
      const GridModel& runners = w.view().races[static_cast<size_t>(i)].runners;
      QCOMPARE(runners.Text(0, 0), std::string("枠・馬番"));
      const QString cut = konshu::testing::CutCell(*qobject_cast<GridView*>(w.control(name)), runners, false);
      QVERIFY2(cut.isEmpty(), qPrintable(Utf8(name) + QStringLiteral(" ") + cut));
    }

    // The next venue-day has no plan file: the light-yellow cell goes back.
    list->setCurrentRow(2);
    CompareWithView(w);
    QVERIFY(!tanFuku->model()->data(payout, Qt::BackgroundRole).isValid());
    QCOMPARE(PlainText(w.control("Text2(0)")), QStringLiteral("2026年12月12日5回中山3日目  "));
  }

  // A click on a venue-day whose plan hits hold a line of NUL bytes (a file
  // the window's load does not read): their grid stays empty, the rest
  // shows, and a box names the file.
  void aClickNamesAFileItCouldNotReadWhole() {
    WriteArchive(app_);
    const fs::path plan = app_ / "TEKICHU" / (std::string(konshu::testing::kDayKey) + "tekichuPC.txt");
    const std::string bytes = konshu::ReadFileBytes(plan).value();
    QVERIFY(konshu::WriteFileBytes(plan, bytes + std::string(4, '\0') + "\r\n"));
    QStringList messages;
    konshu::gui::SetMessageSink([&](QWidget*, const QString& text) { messages << text; });
    konshu::testing::RecordingReporter main;
    PastResultsWindow w(main);
    w.RunLoadStep();
    w.show();
    auto* list = qobject_cast<QListWidget*>(w.control("List1"));
    QCOMPARE(list->item(0)->text(), Utf8(konshu::testing::kDayEntry));
    list->setCurrentRow(0);
    konshu::gui::SetMessageSink({});
    QCOMPARE(messages, QStringList{QStringLiteral("（読めないファイル 1件: TEKICHU/") +
                                   QString::fromLatin1(konshu::testing::kDayKey) +
                                   QStringLiteral("tekichuPC.txt（NULバイトがあります））")});
    auto* tanFuku = qobject_cast<GridView*>(w.control("TanFukuFG"));
    QCOMPARE(tanFuku->model()->data(tanFuku->model()->index(2, 0)).toString(), QString());
    auto* kakoSei = qobject_cast<GridView*>(w.control("KakoSeiFG"));
    QCOMPARE(kakoSei->model()->data(kakoSei->model()->index(0, 0)).toString(), QStringLiteral("本線1点目"));
    CompareWithView(w);
  }

  // A race of eighteen runners: every runner in view without scrolling,
  // the last of the predicted order (here the winner) too, at a text row's
  // height where the screen has room; the hits whole below them.
  void aFullFieldShowsEveryRunner() {
    std::vector<std::string> horses;
    for (int rank = 1; rank <= 18; ++rank) {
      const std::string n = std::to_string(rank), number = (rank < 10 ? " " : "") + n;
      horses.push_back(Quoted({"HS", n, std::to_string((rank + 1) / 2), number, number, number,
                               rank == 18 ? " 1" : (rank < 9 ? " " : "") + std::to_string(rank + 1), "牡", " 3",
                               rank == 18 ? "ラストホース" : "テストホース", "57.0", "騎手一郎", "調教師太", "1.52.34",
                               "1.53.10", "37.80", "38.20"}));
    }
    konshu::testing::WriteDayFile(app_, konshu::testing::kDayKey, "tekichu.txt", konshu::testing::SummaryHead());
    konshu::testing::WriteDayFile(app_, konshu::testing::kDayKey, "lupRCM.txt",
                                  konshu::testing::RecordRace(1, "テスト特別", "3歳以上1勝クラス", horses,
                                                              {Quoted({"AT", "1", "7", "伏兵1点目 的中", "18→ 1→ 2", "93250"})}));
    konshu::testing::RecordingReporter main;
    PastResultsWindow w(main);
    w.RunLoadStep();
    w.show();
    qobject_cast<QListWidget*>(w.control("List1"))->setCurrentRow(0);
    qobject_cast<QTabWidget*>(w.control("SSTab1"))->setCurrentIndex(2);
    auto* races = qobject_cast<QTabWidget*>(w.control("SSTab2"));
    races->setCurrentIndex(0);
    QCoreApplication::processEvents();

    auto* runners = qobject_cast<GridView*>(w.control("RACEFG(0)"));
    QCOMPARE(runners->model()->rowCount(), 18);
    QCOMPARE(runners->model()->data(runners->model()->index(17, 5)).toString(), QStringLiteral("ラストホース"));
    QCOMPARE(runners->model()->data(runners->model()->index(17, 2)).toString(), QStringLiteral("01"));
    QCOMPARE(runners->verticalScrollBar()->maximum(), 0);
    QVERIFY(runners->rowViewportPosition(17) + runners->rowHeight(17) <= runners->viewport()->height());
    QCOMPARE(runners->rowHeight(17), runners->RowHeight());
    // The window grew for them, within the screen.
    QVERIFY(w.height() > 12375 / 15);
    QVERIFY(w.screen()->availableGeometry().contains(w.frameGeometry()));
    auto* hits = qobject_cast<GridView*>(w.control("TKFG(0)"));
    QVERIFY(hits->geometry().top() > runners->geometry().bottom());
    QVERIFY(hits->geometry().bottom() < races->widget(0)->height());
    QCOMPARE(hits->verticalScrollBar()->maximum(), 0);
    QCOMPARE(hits->model()->data(hits->model()->index(6, 2)).toString(), QStringLiteral("93250"));
  }

  void mainWindowShowsOneWindowLoadedBeforeItsFirstShow() {
    WriteArchive(app_);
    konshu::gui::MainWindow main(folders_->replay());
    main.show();

    QTest::mouseClick(main.control("Command11"), Qt::LeftButton);
    const QList<QWidget*> first = TopLevels("KakoSeisekiWKT");
    QCOMPARE(first.size(), 1);
    QCOMPARE(PlainText(main.control("Text6")), QStringLiteral("過去の予想成績終了"));
    auto* window = main.pastResultsWindow();
    QCOMPARE(static_cast<QWidget*>(window), first[0]);
    QCOMPARE(qobject_cast<QListWidget*>(window->control("List1"))->count(), 3);
    ListTakesTheFocusAtOpen(window);
    if (QTest::currentTestFailed()) return;

    // While it is open a click brings it forward and loads nothing.
    konshu::testing::WriteDayFile(app_, "20261206060501", "tekichu.txt",
                                  {Quoted({"2026年", "12月", "06日", "5回", "中山", "1日目"})});
    QTest::mouseClick(main.control("Command11"), Qt::LeftButton);
    QCOMPARE(TopLevels("KakoSeisekiWKT"), first);
    QCOMPARE(qobject_cast<QListWidget*>(window->control("List1"))->count(), 3);
    QCOMPARE(PlainText(main.control("Text6")), QStringLiteral("過去の予想成績終了"));

    // Closed, the next click loads a new window.
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(TopLevels("KakoSeisekiWKT").isEmpty());
    QVERIFY(main.pastResultsWindow() == nullptr);
    QTest::mouseClick(main.control("Command11"), Qt::LeftButton);
    QCOMPARE(TopLevels("KakoSeisekiWKT").size(), 1);
    QCOMPARE(qobject_cast<QListWidget*>(main.pastResultsWindow()->control("List1"))->count(), 4);
    main.pastResultsWindow()->close();
  }

  // The open window's close box while a further click's job runs: the
  // window stays until the job has brought it forward and written its end.
  void closeBoxDuringAFurtherClickWaits() {
    WriteArchive(app_);
    konshu::gui::MainWindow main(folders_->replay());
    main.show();
    QTest::mouseClick(main.control("Command11"), Qt::LeftButton);
    QPointer<QWidget> window = main.pastResultsWindow();
    QVERIFY(window);

    konshu::testing::CloseBoxesAtNextTurn closeBox({window});
    QTest::mouseClick(main.control("Command11"), Qt::LeftButton);
    QVERIFY(closeBox.duringJob());
    QVERIFY(closeBox.shownAfterPress(window));
    QCOMPARE(PlainText(main.control("Text6")), QStringLiteral("過去の予想成績終了"));
    QVERIFY(window && !window->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window.isNull());
    QVERIFY(!main.pastResultsWindow());
  }

  // The archive of the sample Monday's run: every entry, clicked, shows its
  // models. Screenshots into the test's folder: the window as it opens,
  // and its four tabs showing the newest venue-day.
  void sampleMondayArchive() {
    konshu::testing::TempDir dir;
    const konshu::testing::SampleWeekRoots week = konshu::testing::RunSampleMonday(dir.path(), "1,2,4,5,6");
    QCOMPARE(week.sampleExit, 0);
    QCOMPARE(week.monday.exitCode, 0);
    const fs::path app = week.monday.app;
    konshu::AppFolder::Set(app);

    konshu::testing::RecordingReporter main;
    PastResultsWindow w(main);
    w.RunLoadStep();
    w.show();
    const fs::path shots = dir.path() / "past-results-shots";
    fs::create_directories(shots);
    QCoreApplication::processEvents();
    w.grab().save(QString::fromStdString((shots / "past-results-opened.png").string()));
    // The list taking the focus selects nothing and shows nothing.
    QCOMPARE(PlainText(w.control("Text1")), QStringLiteral("Text1"));
    auto* list = qobject_cast<QListWidget*>(w.control("List1"));
    QCOMPARE(list->count(), 6);
    QVERIFY(list->item(0)->text().startsWith(QStringLiteral("2026年12月13日")));
    QVERIFY(list->item(5)->text().startsWith(QStringLiteral("2026年12月12日")));
    auto* tabs = qobject_cast<QTabWidget*>(w.control("SSTab1"));
    auto* races = qobject_cast<QTabWidget*>(w.control("SSTab2"));
    const auto grid = [&](const char* name) { return qobject_cast<GridView*>(w.control(name)); };
    for (int row = list->count() - 1; row >= 0; --row) {
      // Left scrolled to the bottom right, a grid shows the next day from its top-left.
      for (const char* name : {"KakoSeiFG", "TanFukuFG", "RACEFG(0)"}) {
        grid(name)->verticalScrollBar()->setValue(grid(name)->verticalScrollBar()->maximum());
        grid(name)->horizontalScrollBar()->setValue(grid(name)->horizontalScrollBar()->maximum());
      }
      list->setCurrentRow(row);
      CompareWithView(w);
      QVERIFY(PlainText(w.control("Text2(0)")).contains(QStringLiteral("01R ")));
      QVERIFY(!w.view().races[0].runners.Text(1, 6).empty());
      for (const char* name : {"KakoSeiFG", "TanFukuFG", "RACEFG(0)"}) {
        QCOMPARE(grid(name)->verticalScrollBar()->value(), 0);
        QCOMPARE(grid(name)->horizontalScrollBar()->value(), 0);
      }
      // The row labels keep to their own column, click after click.
      for (const char* name : {"TFTekiKaiFG", "TanFukuFG", "KakoSeiFG"}) {
        GridView* g = grid(name);
        QVERIFY2(g->viewport()->geometry().left() >= g->verticalHeader()->geometry().right() + 1, name);
      }
      // Runner and hit cells whole: "8  14" and "06" not cut.
      for (int i = 0; i < konshu::kRaceTabs; ++i) {
        const konshu::RaceTab& tab = w.view().races[static_cast<size_t>(i)];
        for (const auto& [name, model] : {std::pair{"RACEFG(", &tab.runners}, {"TKFG(", &tab.hits}}) {
          const std::string control = name + std::to_string(i) + ")";
          const QString cut = konshu::testing::CutCell(*grid(control.c_str()), *model, false);
          QVERIFY2(cut.isEmpty(), qPrintable(Utf8(control) + QStringLiteral(" ") + cut));
        }
      }
    }

    // The grids at the foot of their pages show every row without scrolling.
    tabs->setCurrentIndex(3);
    QCoreApplication::processEvents();
    QCOMPARE(grid("TFTekiKaiFG")->verticalScrollBar()->maximum(), 0);
    tabs->setCurrentIndex(2);
    for (int i = 0; i < konshu::kRaceTabs; ++i) {
      races->setCurrentIndex(i);
      QCoreApplication::processEvents();
      QCOMPARE(grid(("TKFG(" + std::to_string(i) + ")").c_str())->verticalScrollBar()->maximum(), 0);
    }

    races->setCurrentIndex(0);
    for (int page = 0; page < 4; ++page) {
      tabs->setCurrentIndex(page);
      QCoreApplication::processEvents();
      w.grab().save(QString::fromStdString((shots / ("past-results-tab" + std::to_string(page + 1) + ".png")).string()));
    }
  }
};

QTEST_MAIN(PastResultsWindowTest)
#include "past_results_window_test.moc"
