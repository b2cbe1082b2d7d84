// Every window on the screen it opens on. Where the screen's available area
// has room for a window's design and its frame, the window opens at its
// designed size, as it always did; on a laptop's smaller screen it lies
// inside the available area and its designed content scrolls as a whole,
// down to its last control. The test runs on a screen of 1920 × 1080 and
// again on screens of 1366 × 768 and 1024 × 768.
#include <QAbstractButton>
#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "common/appfolder.h"
#include "gui/main_window.h"
#include "gui/run_gui.h"
#include "support/qt/window_test.h"
#include "support/run_program.h"

namespace fs = std::filesystem;

class WindowFitTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<konshu::testing::WindowTestFolders> folders_;

 private slots:
  void initTestCase() { konshu::gui::UseJapaneseFont(*qApp); }

  void init() {
    folders_ = std::make_unique<konshu::testing::WindowTestFolders>();
    // The sample's application folder: the factor weights for the viewers
    // and ③, the week for ⑥.
    const auto outcome = konshu::testing::RunBuiltProgram(
        "konshu-sample", "--out " + konshu::testing::ShellQuoted((folders_->root() / "sample").string()),
        folders_->root());
    QCOMPARE(outcome.exitCode, 0);
    konshu::AppFolder::Set(folders_->root() / "sample" / "app");
  }

  void cleanup() { folders_.reset(); }

  void eachWindowOpensWithinTheScreen_data() {
    QTest::addColumn<QString>("button");    // the main window's button that opens it; "" for the main window
    QTest::addColumn<QString>("name");      // the window's object name
    QTest::addColumn<QSize>("designed");    // its designed size; empty where it sizes itself
    QTest::addColumn<QString>("lastOne");   // a control at the foot of its content; "" for none
    QTest::addColumn<bool>("grows");        // whether it grows taller for its grids where the screen has room
    QTest::newRow("main window") << "" << "QELF1THISWEEKNWKT" << QSize(1040, 700) << "Picture1" << false;
    QTest::newRow("過去予想成績") << "Command11" << "KakoSeisekiWKT" << QSize(12855 / 15, 12375 / 15) << "SSTab1" << true;
    QTest::newRow("万馬券リスト") << "Command15" << "TekichuListWKT" << QSize(11910 / 15, 11565 / 15) << "Label1" << false;
    QTest::newRow("turf viewer") << "Command5" << "FactorTURFZP" << QSize(14340 / 15, 12510 / 15) << "TurfBonreiFG" << false;
    QTest::newRow("dirt viewer") << "Command9" << "FactorDIRTZP" << QSize(14115 / 15, 12330 / 15) << "DirtBonreiFG" << false;
    QTest::newRow("hurdle viewer") << "Command10" << "FactorHURDZP" << QSize(14115 / 15, 12330 / 15)
                                   << "shogBonreiFG" << false;
    QTest::newRow("③ extended structures") << "Command6" << "QELMW8BEXPDTHISWEEKNWKT"
                                            << QSize(12075 / 15, 2505 / 15) << "" << false;
    QTest::newRow("⑥ predictions") << "Command8" << "YOSOKEKKATHISWEEKNWKT" << QSize() << "" << false;
    QTest::newRow("今週オッズ取得") << "Command3" << "QELFOTHISWEEKNWKT" << QSize(420, 230) << "" << false;
    QTest::newRow("Ⅰ real-time menu") << "Command12" << "QELP2RIALTIME" << QSize(420, 230) << "" << false;
  }

  void eachWindowOpensWithinTheScreen() {
    QFETCH(QString, button);
    QFETCH(QString, name);
    QFETCH(QSize, designed);
    QFETCH(QString, lastOne);
    QFETCH(bool, grows);
    konshu::gui::MainWindow main(folders_->replay());
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    if (!button.isEmpty()) QTest::mouseClick(main.control(button.toStdString()), Qt::LeftButton);
    QWidget* w = button.isEmpty() ? &main : konshu::testing::OnlyTopLevel(name);
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCoreApplication::processEvents();

    const QRect area = w->screen()->availableGeometry();
    QVERIFY2(area.contains(w->frameGeometry()), qPrintable(QStringLiteral("%1 × %2 at %3, %4 on %5 × %6")
                                                             .arg(w->frameGeometry().width())
                                                             .arg(w->frameGeometry().height())
                                                             .arg(w->frameGeometry().x())
                                                             .arg(w->frameGeometry().y())
                                                             .arg(area.width())
                                                             .arg(area.height())));
    if (designed.isEmpty()) return;
    const QSize frame = w->frameGeometry().size() - w->size();
    const bool room = designed.width() + frame.width() <= area.width() &&
                      designed.height() + frame.height() <= area.height();
    if (room) {
      if (grows) {
        QCOMPARE(w->width(), designed.width());
        QVERIFY(w->height() >= designed.height());
      } else {
        QCOMPARE(w->size(), designed);
      }
      return;
    }

    // Smaller than its design: the designed content scrolls.
    auto* scroll = w->findChild<QScrollArea*>(QStringLiteral("WindowScrollArea"));
    QVERIFY(scroll);
    QWidget* content = scroll->widget();
    QVERIFY(content->width() >= designed.width());
    QVERIFY(content->height() >= designed.height());
    QVERIFY(w->width() < designed.width() || w->height() < designed.height());
    // A way the window keeps its design in takes no scroll bar.
    if (designed.width() < w->width()) QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
    if (designed.height() < w->height()) QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);
    // Scrolled to the end, the content's far corner and the foot of its
    // last control are in view.
    scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum());
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    const QRect view = scroll->viewport()->rect();
    QVERIFY(view.contains(content->mapTo(scroll->viewport(), QPoint(content->width() - 1, content->height() - 1))));
    if (!lastOne.isEmpty()) {
      auto* foot = w->findChild<QWidget*>(lastOne);
      QVERIFY(foot);
      const QRect rect(foot->mapTo(scroll->viewport(), QPoint(0, 0)), foot->size());
      QVERIFY2(view.contains(rect.bottomLeft()) && view.contains(rect.bottomRight()), qPrintable(lastOne));
    }
  }

  // The main window's controls stand within the margins of a window's own
  // layout, as they did when the layout was the window's: the content is
  // the window where the design fits and scrolls where it does not, its
  // controls in the same place either way.
  void mainWindowKeepsAWindowsMargins() {
    konshu::gui::MainWindow main(folders_->replay());
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QCoreApplication::processEvents();
    // A layout set on a window takes the window's margins (11 pixels a
    // side), wider than a child's.
    QWidget reference;
    const QMargins margins = (new QVBoxLayout(&reference))->contentsMargins();
    auto* content = main.findChild<QWidget*>(QStringLiteral("WindowContent"));
    QVERIFY(content);
    const auto place = [content](const QWidget* w) { return QRect(w->mapTo(content, QPoint(0, 0)), w->size()); };
    QCOMPARE(place(main.control("Command1")).topLeft(), QPoint(margins.left(), margins.top()));
    QCOMPARE(place(main.control("Command16")).right(), content->width() - 1 - margins.right());
    int bottom = 0;
    for (const QWidget* w : content->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (w->isVisibleTo(content)) bottom = std::max(bottom, place(w).bottom());
    QCOMPARE(bottom, content->height() - 1 - margins.bottom());
    if (main.size() == QSize(1040, 700)) QCOMPARE(QRect(content->mapTo(&main, QPoint(0, 0)), content->size()), main.rect());
  }
};

QTEST_MAIN(WindowFitTest)
#include "window_fit_test.moc"
