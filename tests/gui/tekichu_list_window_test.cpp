// The hit-list window offscreen: the main window's 万馬券リスト shows one
// TekichuListWKT holding the loaded list, brings it forward while it is
// open and loads it anew after it was closed; closed while a further
// click's job runs, it waits for the job's end.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QtTest>
#include <filesystem>

#include "archive/archive_fixture.h"
#include "archive/big_payout_list.h"
#include "gui/grid_view.h"
#include "gui/main_window.h"
#include "gui/run_gui.h"
#include "gui/tekichu_list_window.h"
#include "grid_view_compare.h"
#include "support/qt/window_test.h"

using konshu::testing::Quoted;
using konshu::testing::TopLevels;
using konshu::testing::WriteCp932Lines;
namespace fs = std::filesystem;

namespace {

QString BoxText(QWidget* w) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  if (auto* t = qobject_cast<QPlainTextEdit*>(w)) return t->toPlainText();
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  return {};
}

// A code table that names no racecourse of the archive: the hit list reads it whole.
void WriteCodeTable(const fs::path& app) { WriteCp932Lines(app / "JRACODE" / "CodeTable.csv", {"2010,1,良,,,,,"}); }

void WriteArchive(const fs::path& app, const std::string& payout) {
  WriteCodeTable(app);
  WriteCp932Lines(app / "TEKICHU" / "20261213050408lupRCM.txt",
                  {Quoted({"RC", "11", "1540", "11", "", "テスト記念", "3歳以上オープン", "G3", "芝", "1600", "52", "晴良"}),
                   Quoted({"AT", "3", "7", "本線4点目 的中", " 1→ 5→ 3", payout})});
}

// Two races whose hits are listed: a graded race and one of a short name
// padded with ideographic blanks, not graded.
void WriteArchiveOfTwoRaces(const fs::path& app) {
  WriteCodeTable(app);
  WriteCp932Lines(app / "TEKICHU" / "20261213050408lupRCM.txt",
                  {Quoted({"RC", "11", "1540", "11", "", "テスト記念", "3歳以上オープン", "G3", "芝", "1600", "52", "晴良"}),
                   Quoted({"AT", "3", "7", "本線4点目 的中", " 1→ 5→ 3", "23450"}),
                   Quoted({"RC", "12", "1620", "12", "", "若駒カップ　　　　　　　", "2歳オープン", "重賞以外", "ダ",
                           "1400", "48", "曇稍"}),
                   Quoted({"AT", "1", "7", "準本線12第6順 的中", "12→ 2→ 4", "193250"})});
}

QString Cell(QWidget* window, int row, int column) {
  auto* grid = window->findChild<konshu::gui::GridView*>(QStringLiteral("tekichuFG"));
  if (!grid) return {};
  const auto& g = grid->gridModel()->grid();
  return QString::fromStdString(g.Text(row, column));
}

}  // namespace

class TekichuListWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<konshu::testing::WindowTestFolders> folders_;

 private slots:
  void init() { folders_ = std::make_unique<konshu::testing::WindowTestFolders>(); }
  void cleanup() { folders_.reset(); }
  // The program's face: set in pixels, as the program sets it.
  void initTestCase() { konshu::gui::UseJapaneseFont(*qApp); }

  void commandShowsOneWindowAndReloadsAfterClosing() {
    WriteArchive(folders_->app(), "23450");
    konshu::gui::MainWindow main(folders_->replay());
    main.show();

    QTest::mouseClick(main.control("Command15"), Qt::LeftButton);
    const QList<QWidget*> first = TopLevels(QStringLiteral("TekichuListWKT"));
    QCOMPARE(first.size(), 1);
    QWidget* w = first[0];
    QVERIFY(w->parentWidget() == nullptr);
    QCOMPARE(w->windowTitle(), QStringLiteral("万馬券的中リスト　Ver.2024.8.12A"));
    QCOMPARE(Cell(w, 0, 0), QStringLiteral("年  本数"));
    QCOMPARE(Cell(w, 1, 0), QStringLiteral(" 2026年 1"));
    QCOMPARE(Cell(w, 1, 8), QStringLiteral("３連単"));
    QCOMPARE(Cell(w, 1, 9), QStringLiteral("23450"));
    auto* grid = w->findChild<konshu::gui::GridView*>(QStringLiteral("tekichuFG"));
    // As designed: its columns up to the payouts fit.
    QCOMPARE(w->size(), QSize(11910 / 15, 11565 / 15));
    QCOMPARE(grid->geometry(), QRect(32, 24, 729, 705));
    // The one listed hit, not the grid's 5000 rows.
    QCOMPARE(grid->model()->rowCount(), 1);
    auto* label = w->findChild<QLabel*>(QStringLiteral("Label1"));
    QVERIFY(label->text().startsWith(QStringLiteral("的中目はタイム合計法")));
    QVERIFY(label->text().endsWith(QStringLiteral("（本・準・伏）です。")));
    // The note whole on its one line, in a face no smaller than 8 pixels.
    QCOMPARE(label->geometry(), QRect(40, 744, 713, 17));
    QVERIFY(QFontMetrics(label->font()).horizontalAdvance(label->text()) <= label->width());
    QVERIFY(QFontInfo(label->font()).pixelSize() >= 8);
    QCOMPARE(BoxText(main.control("Text6")), QStringLiteral("過去の的中リスト終了"));

    // While it is open a click brings it forward without a new load.
    WriteArchive(folders_->app(), "34560");
    QTest::mouseClick(main.control("Command15"), Qt::LeftButton);
    QCOMPARE(TopLevels(QStringLiteral("TekichuListWKT")), first);
    QCOMPARE(Cell(w, 1, 9), QStringLiteral("23450"));

    // Closed, the next click loads it anew.
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(TopLevels(QStringLiteral("TekichuListWKT")).isEmpty());
    QTest::mouseClick(main.control("Command15"), Qt::LeftButton);
    const QList<QWidget*> again = TopLevels(QStringLiteral("TekichuListWKT"));
    QCOMPARE(again.size(), 1);
    QCOMPARE(Cell(again[0], 1, 9), QStringLiteral("34560"));
    again[0]->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Every listed cell whole in its column: the grade 重賞以外 (not "重…",
  // which reads as graded), the hit label with its 的中, the short race
  // name whose ideographic blanks take no room.
  void cellsFitTheirColumns() {
    WriteArchiveOfTwoRaces(folders_->app());
    konshu::gui::MainWindow main(folders_->replay());
    main.show();
    QTest::mouseClick(main.control("Command15"), Qt::LeftButton);
    QWidget* w = main.bigPayoutListWindow();
    QVERIFY(w);
    QCOMPARE(Cell(w, 2, 7), QStringLiteral("若駒カップ　　　　　　　"));
    QCOMPARE(Cell(w, 2, 10), QStringLiteral("準本線12第6順 的中"));
    QCOMPARE(Cell(w, 2, 14), QStringLiteral("重賞以外"));
    auto* grid = w->findChild<konshu::gui::GridView*>(QStringLiteral("tekichuFG"));
    QCOMPARE(grid->model()->rowCount(), 2);
    const QString cut = konshu::testing::CutCell(*grid, grid->gridModel()->grid(), false);
    QVERIFY2(cut.isEmpty(), qPrintable(cut));
    // The padded name, wider than its column of 2200 twips, does not widen it.
    QVERIFY(QFontMetrics(grid->font()).horizontalAdvance(Cell(w, 2, 7)) > 2200 / 15);
    QCOMPARE(grid->columnWidth(6), 2200 / 15);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Race names wider than their column's design: the window opens wider,
  // within the screen, so that its first view shows every column up to
  // and including the payouts whole.
  void thePayoutsShowWhole() {
    WriteCodeTable(folders_->app());
    WriteCp932Lines(folders_->app() / "TEKICHU" / "20261213050408lupRCM.txt",
                    {Quoted({"RC", "11", "1540", "11", "", "ジャパンダートクラシックチャレンジステークス", "3歳以上オープン", "G1",
                             "ダ", "2100", "52", "晴良"}),
                     Quoted({"AT", "3", "7", "本線4点目 的中", " 1→ 5→ 3", "16130"})});
    konshu::gui::MainWindow main(folders_->replay());
    main.show();
    QTest::mouseClick(main.control("Command15"), Qt::LeftButton);
    QWidget* w = main.bigPayoutListWindow();
    QVERIFY(w);
    auto* grid = w->findChild<konshu::gui::GridView*>(QStringLiteral("tekichuFG"));
    const int payout = konshu::kHitPayoutColumn - 1;  // the view's column: column 0 is the fixed one
    QCOMPARE(grid->model()->headerData(payout, Qt::Horizontal).toString(), QStringLiteral("配当(円)"));
    QCOMPARE(grid->model()->data(grid->model()->index(0, payout)).toString(), QStringLiteral("16130"));
    QVERIFY(grid->columnViewportPosition(payout) + grid->columnWidth(payout) <= grid->viewport()->width());
    QVERIFY(w->width() > 11910 / 15);
    QVERIFY(w->screen()->availableGeometry().contains(w->frameGeometry()));
    // The grid takes the window's width beyond its design; the note keeps its place.
    QCOMPARE(grid->geometry(), QRect(32, 24, 729 + w->width() - 11910 / 15, 705));
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("Label1"))->geometry(), QRect(40, 744, 713, 17));
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // The open window's close box while a further click's job runs: the
  // window stays until the job has brought it forward and written its end.
  void closeBoxDuringAFurtherClickWaits() {
    WriteArchive(folders_->app(), "23450");
    konshu::gui::MainWindow main(folders_->replay());
    main.show();
    QTest::mouseClick(main.control("Command15"), Qt::LeftButton);
    QPointer<QWidget> window = main.bigPayoutListWindow();
    QVERIFY(window);

    konshu::testing::CloseBoxesAtNextTurn closeBox({window});
    QTest::mouseClick(main.control("Command15"), Qt::LeftButton);
    QVERIFY(closeBox.duringJob());
    QVERIFY(closeBox.shownAfterPress(window));
    QCOMPARE(BoxText(main.control("Text6")), QStringLiteral("過去の的中リスト終了"));
    QVERIFY(window && !window->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window.isNull());
    QVERIFY(!main.bigPayoutListWindow());
  }
};

QTEST_MAIN(TekichuListWindowTest)
#include "tekichu_list_window_test.moc"
