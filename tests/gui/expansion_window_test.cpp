// The extended-structure window offscreen: its places from the twip table,
// steps 4 and 5 from its own buttons writing into its own boxes, and its
// close button.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <memory>

#include "acquisition/main_controls.h"
#include "gui/expansion_window.h"
#include "gui/main_window.h"
#include "gui/run_gui.h"
#include "support/qt/window_test.h"
#include "support/record_builder.h"

using konshu::gui::ExpansionWindow;
namespace fs = std::filesystem;

namespace {

QString PlainText(QWidget* w) {
  auto* t = qobject_cast<QPlainTextEdit*>(w);
  return t ? t->toPlainText() : QString();
}

void Write(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

}  // namespace

class ExpansionWindowTest : public QObject {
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

  // 15 twips make a pixel: Command3 at 240,360 (2535 x 495) stands at
  // 16,24 (169 x 33); the client of 12075 x 2505 is 805 x 167.
  void placesControlsFromTheirTwips() {
    ExpansionWindow w;
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("拡大構造体展開　Ver.2026.5.18WKT"));
    QCOMPARE(w.size(), QSize(805, 167));
    const struct {
      const char* name;
      QRect place;
      const char* caption;
    } cases[] = {
        {"Command3", QRect(16, 24, 169, 33), "④　　　　　　　前日固定"},
        {"Label2", QRect(200, 24, 417, 17), "天候･馬場状態並びに馬体重が不明な場合、晴・良・前走馬体重、初440KGに設定"},
        {"ProgressBar1", QRect(200, 40, 417, 17), ""},
        {"Text1", QRect(632, 24, 145, 33), "Text1"},
        {"Command1", QRect(16, 72, 169, 33), "⑤　計算(約１0分）"},
        {"Label4", QRect(200, 72, 417, 17), "拡大構造体にレース・騎手・繁殖馬・過去走の上がり･ペース･走破速度を組み込む"},
        {"ProgressBar3", QRect(200, 88, 417, 17), ""},
        {"ProgressBar4", QRect(200, 104, 417, 17), ""},
        {"Text3", QRect(632, 72, 145, 33), "Text3"},
        {"Command2", QRect(16, 120, 169, 33), "拡大構造体処理終了"},
        {"Text2", QRect(632, 120, 145, 33), "Text2"},
    };
    for (const auto& c : cases) {
      QWidget* control = w.control(c.name);
      QVERIFY2(control, c.name);
      QCOMPARE(control->geometry(), c.place);
      QString text;
      if (auto* b = qobject_cast<QPushButton*>(control)) text = b->text();
      if (auto* l = qobject_cast<QLabel*>(control)) text = l->text();
      if (qobject_cast<QPlainTextEdit*>(control)) text = PlainText(control);
      if (auto* p = qobject_cast<QProgressBar*>(control)) {
        QCOMPARE(p->minimum(), 0);
        QCOMPARE(p->maximum(), 100);
      }
      if (!qobject_cast<QProgressBar*>(control) && !qobject_cast<QLineEdit*>(control))
        QCOMPARE(text, QString::fromUtf8(c.caption));
    }
  }

  // Step 4 from the window's own button: its Text1 and ProgressBar1 move;
  // the main window's Text1 of the same name stays as it was.
  void stepFourWritesIntoItsOwnWindow() {
    Write(app_ / "OPTION1N" / "KYOSOBA.dat", "");
    Write(app_ / "KETTONUMTHISWEEKN.dat", "");
    Write(app_ / "RATHISWEEKNNEW.dat", konshu::testing::RecordBuilder::Of("RA", '1').bytes());

    konshu::gui::MainWindow main;
    main.RunLoadStep(konshu::LocalToday());
    main.show();
    QTest::mouseClick(main.control("Command6"), Qt::LeftButton);
    auto* w = qobject_cast<ExpansionWindow*>(konshu::testing::OnlyTopLevel("QELMW8BEXPDTHISWEEKNWKT"));
    QVERIFY(w);

    QTest::mouseClick(w->control("Command3"), Qt::LeftButton);
    QCOMPARE(PlainText(w->control("Text1")), QStringLiteral("前日固定終了"));
    QCOMPARE(qobject_cast<QProgressBar*>(w->control("ProgressBar1"))->value(), 100);
    QCOMPARE(PlainText(main.control("Text1")), QStringLiteral("Text1"));
    QVERIFY(folders_->messages.isEmpty());
  }

  // Step 5 on a week without horses: the start and closing texts in Text3.
  void stepFiveWritesItsClosingText() {
    Write(app_ / "KETTONUMTHISWEEKN.dat", "");
    Write(app_ / "HAHAHANNUMTHISWEEKN.dat", "");
    ExpansionWindow w;
    w.show();
    QTest::mouseClick(w.control("Command1"), Qt::LeftButton);
    QCOMPARE(PlainText(w.control("Text3")), QStringLiteral("計算終了"));
    QCOMPARE(qobject_cast<QProgressBar*>(w.control("ProgressBar3"))->value(), 0);
    QCOMPARE(PlainText(w.control("Text1")), QStringLiteral("Text1"));
  }

  // Step 5's closing note in the small Text3 is also shown whole in a
  // message box when it names a failure; a clean run shows none.
  void stepFiveShowsAFailureWhole_data() {
    QTest::addColumn<bool>("listed");  // KETTONUMTHISWEEKN.dat is there
    QTest::addColumn<QString>("closingText");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("clean") << true << "計算終了" << QStringList();
    const QString failed = QStringLiteral("計算終了（読めない入力ファイル: KETTONUMTHISWEEKN.dat（ファイルがありません））（ファイルは何も書いていません）");
    QTest::newRow("no horse list") << false << failed << QStringList{failed};
  }

  void stepFiveShowsAFailureWhole() {
    QFETCH(bool, listed);
    QFETCH(QString, closingText);
    QFETCH(QStringList, messages);
    if (listed) Write(app_ / "KETTONUMTHISWEEKN.dat", "");
    Write(app_ / "HAHAHANNUMTHISWEEKN.dat", "");
    ExpansionWindow w;
    w.show();
    QTest::mouseClick(w.control("Command1"), Qt::LeftButton);
    QCOMPARE(PlainText(w.control("Text3")), closingText);
    QCOMPARE(folders_->messages, messages);
  }

  // The close box while step 5 runs (announced as some ten minutes): the
  // window stays until the step has ended, then closes and is discarded.
  void closeBoxDuringStepFiveWaitsForItsEnd() {
    Write(app_ / "KETTONUMTHISWEEKN.dat", "\"2020100001\"\r\n\"2020100002\"\r\n\"2020100003\"\r\n");
    Write(app_ / "HAHAHANNUMTHISWEEKN.dat", "");
    QPointer<ExpansionWindow> w = new ExpansionWindow;
    w->show();
    auto* text3 = qobject_cast<QPlainTextEdit*>(w->control("Text3"));
    bool shownAtTheEnd = false;
    connect(text3, &QPlainTextEdit::textChanged, [&] {
      if (text3->toPlainText().startsWith(QStringLiteral("計算終了"))) shownAtTheEnd = w->isVisible();
    });
    konshu::testing::CloseBoxesAtNextTurn closeBox({w});
    QTest::mouseClick(w->control("Command1"), Qt::LeftButton);

    QVERIFY(closeBox.duringJob());
    QVERIFY(shownAtTheEnd);
    QVERIFY(w && !w->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(w.isNull());
  }

  void closeButtonDiscardsTheWindow() {
    QPointer<ExpansionWindow> w = new ExpansionWindow;
    w->show();
    QTest::mouseClick(w->control("Command2"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(w.isNull());
  }
};

QTEST_MAIN(ExpansionWindowTest)
#include "expansion_window_test.moc"
