// The odds, real-time and scratch windows offscreen, as the main window's
// buttons open them.
#include <QAbstractButton>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <memory>

#include "acquisition/main_controls.h"
#include "common/paths.h"
#include "gui/gui_reporter.h"
#include "gui/main_window.h"
#include "gui/run_gui.h"
#include "support/record_builder.h"
#include "support/tempdir.h"

using konshu::gui::MainWindow;
using konshu::testing::RecordBuilder;
namespace fs = std::filesystem;

namespace {

QString Text(QWidget* w) {
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
  if (auto* t = qobject_cast<QPlainTextEdit*>(w)) return t->toPlainText();
  return {};
}

QList<QWidget*> TopLevels(const char* objectName) {
  QList<QWidget*> found;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String(objectName) && w->isVisible()) found << w;
  return found;
}

QWidget* Only(const char* objectName) {
  const QList<QWidget*> found = TopLevels(objectName);
  return found.size() == 1 ? found[0] : nullptr;
}

void Click(QWidget* window, const char* button) {
  QTest::mouseClick(window->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
}

}  // namespace

class OddsWindowsTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<konshu::testing::TempDir> dir_;
  fs::path app_, replay_;
  QStringList messages_;

  std::unique_ptr<MainWindow> OpenWindow() {
    auto w = std::make_unique<MainWindow>(replay_);
    w->RunLoadStep(konshu::LocalToday());
    w->show();
    return w;
  }

  void WriteQuinella(const char* file) {
    const std::string o2 = RecordBuilder::Of("O2", '4').Raw("RaceId", "2026121206050101").bytes();
    std::ofstream(app_ / file, std::ios::binary) << o2;
  }

 private slots:
  void initTestCase() { konshu::gui::UseJapaneseFont(*qApp); }

  void init() {
    dir_ = std::make_unique<konshu::testing::TempDir>();
    app_ = dir_->path() / "app";
    replay_ = dir_->path() / "replay";
    fs::create_directories(app_);
    fs::create_directories(replay_);
    konshu::AppFolder::Set(app_);
    messages_.clear();
    konshu::gui::SetMessageSink([this](QWidget*, const QString& text) { messages_ << text; });
  }

  void cleanup() {
    for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    konshu::gui::SetMessageSink({});
    dir_.reset();
  }

  void stepTwoWithAndWithoutTheScratchOption() {
    auto w = OpenWindow();
    QTest::mouseClick(w->control("Command4"), Qt::LeftButton);
    QCOMPARE(w->state().ZansaFlag, int16_t{1});
    QCOMPARE(TopLevels("KOUZOUTAIWKT").size(), 1);
    QCOMPARE(TopLevels("CHUSIRIALTIME").size(), 0);

    QTest::mouseClick(w->control("Option1"), Qt::LeftButton);
    QVERIFY(qobject_cast<QAbstractButton*>(w->control("Option1"))->isChecked());
    QTest::mouseClick(w->control("Command4"), Qt::LeftButton);
    QCOMPARE(w->state().ZansaFlag, int16_t{0});
    QCOMPARE(TopLevels("KOUZOUTAIWKT").size(), 2);
    QWidget* scratch = Only("CHUSIRIALTIME");
    QVERIFY(scratch);
    QCOMPARE(scratch->windowTitle(), QStringLiteral("中止処理 Ver.2024.6.29Z"));
    QCOMPARE(Text(scratch->findChild<QPlainTextEdit*>(QStringLiteral("Text1"))),
             QStringLiteral("中止処理終了コマンドボタンはソフトを完全に終了する時まではクリックしないで下さい。"));
    // The option stays selected: the next ② is followed by another scratch window.
    QTest::mouseClick(w->control("Command4"), Qt::LeftButton);
    QCOMPARE(TopLevels("CHUSIRIALTIME").size(), 2);
    // "触れないで" closes only its own window.
    Click(scratch, "Command1");
    QCOMPARE(TopLevels("CHUSIRIALTIME").size(), 1);
    QCOMPARE(TopLevels("KOUZOUTAIWKT").size(), 3);
    QVERIFY(w->isVisible());
  }

  void oddsTablesWhileTheirWindowIsOpenBuildNothing() {
    WriteQuinella("O2THISWEEKN.dat");
    auto w = OpenWindow();
    QTest::mouseClick(w->control("Command7"), Qt::LeftButton);
    QWidget* tables = Only("QELMW8BODDSN");
    QVERIFY(tables);
    QCOMPARE(tables->windowTitle(), QStringLiteral("2024.6.29Z"));
    QCOMPARE(Text(w->control("Text2")), QStringLiteral("今週のオッズ処理終了"));
    const fs::path table = app_ / "KAIME" / "202612120601UMARENODDS.dat";
    QVERIFY(fs::exists(table));

    fs::remove(table);
    QTest::mouseClick(w->control("Command7"), Qt::LeftButton);
    QCOMPARE(Text(w->control("Text2")), QStringLiteral("今週のオッズ処理終了"));
    QVERIFY(!fs::exists(table));
    QCOMPARE(TopLevels("QELMW8BODDSN").size(), 1);

    // Closed by its button, the window's next show builds again; Ⅳ reads
    // the real-time files.
    Click(tables, "Command1");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::mouseClick(w->control("Command7"), Qt::LeftButton);
    QVERIFY(fs::exists(table));
    Click(Only("QELMW8BODDSN"), "Command1");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    fs::remove(table);
    WriteQuinella("O2RIALTIME.dat");
    QTest::mouseClick(w->control("Command13"), Qt::LeftButton);
    QCOMPARE(Text(w->control("Text3")), QStringLiteral("速報オッズ処理終了"));
    QVERIFY(fs::exists(table));
  }

  void weekOddsAndRealTimeWindowsOpenOnce() {
    auto w = OpenWindow();
    messages_.clear();  // the load step's note on the factor weights
    QTest::mouseClick(w->control("Command3"), Qt::LeftButton);
    QTest::mouseClick(w->control("Command3"), Qt::LeftButton);
    QWidget* odds = Only("QELFOTHISWEEKNWKT");
    QVERIFY(odds);
    QCOMPARE(odds->windowTitle(), QStringLiteral("今週のオッズ Ver.2024.8.12A"));
    QCOMPARE(Text(odds->findChild<QPushButton*>(QStringLiteral("Command1"))), QStringLiteral("設定ＯＤＤＳ"));
    Click(odds, "Command2");  // an empty replay: no data
    QCOMPARE(messages_, QStringList{QStringLiteral("該当するデータがありません。")});
    QCOMPARE(Text(odds->findChild<QPlainTextEdit*>(QStringLiteral("Text1"))), QStringLiteral("オッズ取得完了"));
    QVERIFY(fs::exists(app_ / "O2THISWEEKN.dat"));
    QVERIFY(!fs::exists(app_ / "O6THISWEEKN.dat"));

    QTest::mouseClick(w->control("Command12"), Qt::LeftButton);
    QWidget* menu = Only("QELP2RIALTIME");
    QVERIFY(menu);
    QCOMPARE(menu->windowTitle(), QStringLiteral("速報 Ver.2024.7.8"));
    Click(menu, "Command1");
    QCOMPARE(Text(menu->findChild<QPlainTextEdit*>(QStringLiteral("Text1"))), QStringLiteral("速報オッズ取得完了"));
    // A race file with horse 1 and that horse's real-time runner record: the
    // results window's job writes the arrival order into run 0, once.
    fs::create_directories(app_ / "RACE");
    std::string horse(24022, '\0');
    horse.replace(1105, 2, "01");
    std::ofstream(app_ / "RACE" / "202612120601.dat", std::ios::binary) << horse;
    std::ofstream(app_ / "SERIALTIME.dat", std::ios::binary)
        << RecordBuilder::Of("SE", '7').Raw("RaceId", "2026121206050101").Raw("Umaban", "01").Raw("ArrivalOrder", "03").bytes();
    Click(menu, "Command2");
    Click(menu, "Command2");
    std::ifstream raceFile(app_ / "RACE" / "202612120601.dat", std::ios::binary);
    const std::string updated((std::istreambuf_iterator<char>(raceFile)), std::istreambuf_iterator<char>());
    QCOMPARE(updated.size(), size_t{24022});
    QCOMPARE(updated.substr(2961, 2), std::string("03"));
    QWidget* results = Only("QELHRRIALTIME");
    QVERIFY(results);
    QCOMPARE(results->windowTitle(), QStringLiteral("2024.6.29Z"));
    QCOMPARE(Text(menu->findChild<QPlainTextEdit*>(QStringLiteral("Text1"))),
             QStringLiteral("速報払戻等取得及び処理完了"));
    Click(results, "Command1");
    QCOMPARE(TopLevels("QELHRRIALTIME").size(), 0);
  }
};

QTEST_MAIN(OddsWindowsTest)
#include "odds_windows_test.moc"
