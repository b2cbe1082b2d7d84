// The odds, real-time and scratch windows offscreen, as the main window's
// buttons open them, and their close boxes pressed while their jobs run; the
// frame of their jobs: no replay root, a folder another run holds, an error
// that escapes a job.
#include <QAbstractButton>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <memory>

#include "acquisition/main_controls.h"
#include "gui/gui_reporter.h"
#include "gui/main_window.h"
#include "gui/run_gui.h"
#include "support/folder_contents.h"
#include "support/qt/window_test.h"
#include "support/record_builder.h"

using konshu::gui::MainWindow;
using konshu::testing::CloseBoxesAtNextTurn;
using konshu::testing::TopLevels;
using konshu::testing::RecordBuilder;
namespace fs = std::filesystem;

namespace {

QString Text(QWidget* w) {
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
  if (auto* t = qobject_cast<QPlainTextEdit*>(w)) return t->toPlainText();
  return {};
}

QWidget* Only(const char* objectName) { return konshu::testing::OnlyTopLevel(QString::fromLatin1(objectName)); }

QString Text1Of(QWidget* window) { return Text(window->findChild<QPlainTextEdit*>(QStringLiteral("Text1"))); }

void DeleteClosedWindows() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

void Click(QWidget* window, const char* button) {
  QTest::mouseClick(window->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
}

}  // namespace

class OddsWindowsTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<konshu::testing::WindowTestFolders> folders_;
  fs::path app_, replay_;

  // A week with one runner: step ② has a week to sort.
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
    folders_ = std::make_unique<konshu::testing::WindowTestFolders>();
    app_ = folders_->app();
    replay_ = folders_->replay();
  }

  void cleanup() { folders_.reset(); }

  void stepTwoWithAndWithoutTheScratchOption() {
    QVERIFY(konshu::testing::WriteSmallWeekFiles(app_));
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
    DeleteClosedWindows();
    QTest::mouseClick(w->control("Command7"), Qt::LeftButton);
    QVERIFY(fs::exists(table));
    Click(Only("QELMW8BODDSN"), "Command1");
    DeleteClosedWindows();
    fs::remove(table);
    WriteQuinella("O2RIALTIME.dat");
    QTest::mouseClick(w->control("Command13"), Qt::LeftButton);
    QCOMPARE(Text(w->control("Text3")), QStringLiteral("速報オッズ処理終了"));
    QVERIFY(fs::exists(table));
  }

  void weekOddsAndRealTimeWindowsOpenOnce() {
    auto w = OpenWindow();
    folders_->messages.clear();  // the load step's note on the factor weights
    QTest::mouseClick(w->control("Command3"), Qt::LeftButton);
    QTest::mouseClick(w->control("Command3"), Qt::LeftButton);
    QWidget* odds = Only("QELFOTHISWEEKNWKT");
    QVERIFY(odds);
    QCOMPARE(odds->windowTitle(), QStringLiteral("今週のオッズ Ver.2024.8.12A"));
    QCOMPARE(Text(odds->findChild<QPushButton*>(QStringLiteral("Command1"))), QStringLiteral("設定ＯＤＤＳ"));
    Click(odds, "Command2");  // an empty replay: no data
    QCOMPARE(folders_->messages, QStringList{QStringLiteral("該当するデータがありません。")});
    QCOMPARE(Text(odds->findChild<QPlainTextEdit*>(QStringLiteral("Text1"))), QStringLiteral("オッズ取得完了"));
    QVERIFY(fs::exists(app_ / "O2THISWEEKN.dat"));
    QVERIFY(!fs::exists(app_ / "O6THISWEEKN.dat"));

    QTest::mouseClick(w->control("Command12"), Qt::LeftButton);
    QWidget* menu = Only("QELP2RIALTIME");
    QVERIFY(menu);
    QCOMPARE(menu->windowTitle(), QStringLiteral("速報 Ver.2024.7.8"));
    // Ⅱ and Ⅲ walk the week's races (they stop without them): one race, of
    // which the empty replay has nothing.
    const std::string race = RecordBuilder::Of("RA", '2').Raw("RaceId", "2026121206050101").bytes();
    for (const char* file : {"RATHISWEEKN.dat", "RATHISWEEKNNEW.dat"}) std::ofstream(app_ / file, std::ios::binary) << race;
    Click(menu, "Command1");
    QCOMPARE(Text(menu->findChild<QPlainTextEdit*>(QStringLiteral("Text1"))), QStringLiteral("速報オッズ取得完了"));
    // A race file with horse 1 and that horse's real-time runner record: the
    // results window's job writes the arrival order into run 0, once.
    fs::create_directories(app_ / "RACE");
    std::string horse(24022, '\0');
    horse.replace(0, 16, "2026121206050101");  // run 0's race: the file's race
    horse.replace(1105, 2, "01");
    horse.replace(24020, 2, "\r\n");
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

  // Without a replay root the jobs that read one tell how to set it: Ⅱ and
  // Ⅲ in place of running, ① and 今週のオッズ with the JVOpen error the
  // missing root causes. No file is made or changed.
  void jobsThatReadTheReplayTellThatNoRootIsSet() {
    auto w = std::make_unique<MainWindow>();  // no --source, no JVLINK.ini
    w->RunLoadStep(konshu::LocalToday());
    w->show();
    const auto before = konshu::testing::FolderContents(app_);
    const QString source = QStringLiteral(
        "no replay root is set; set it with 設定 in the main window, with --source REPLAYROOT, or as "
        "replay_root=REPLAYROOT in ") + QString::fromStdString((app_ / "JVLINK.ini").string());
    const QString openError = QStringLiteral("JVOpenエラー。RC=-100\n") + source;

    QTest::mouseClick(w->control("Command12"), Qt::LeftButton);
    QWidget* menu = Only("QELP2RIALTIME");
    QVERIFY(menu);
    folders_->messages.clear();  // the load step's note on the factor weights
    Click(menu, "Command1");
    QCOMPARE(folders_->messages, QStringList{source});
    QCOMPARE(Text1Of(menu), QStringLiteral("Text1"));
    Click(menu, "Command2");
    QCOMPARE(folders_->messages, (QStringList{source, source}));
    QCOMPARE(TopLevels("QELHRRIALTIME").size(), 0);

    folders_->messages.clear();
    QTest::mouseClick(w->control("Command2"), Qt::LeftButton);
    // After the note on the missing factor weights that ① gives first.
    QCOMPARE(folders_->messages.count(openError), 1);
    QCOMPARE(folders_->messages.last(), openError);

    folders_->messages.clear();
    QTest::mouseClick(w->control("Command3"), Qt::LeftButton);
    QWidget* odds = Only("QELFOTHISWEEKNWKT");
    QVERIFY(odds);
    Click(odds, "Command2");
    // Before the failure box of the job's closing text.
    QVERIFY(!folders_->messages.isEmpty());
    QCOMPARE(folders_->messages.first(), openError);
    QCOMPARE(konshu::testing::FolderContents(app_), before);
  }

  // While another konshu holds the application folder a job is refused with
  // a box naming the folder; once it is free the job runs.
  void aJobOnAFolderAnotherRunHoldsIsRefused() {
    WriteQuinella("O2THISWEEKN.dat");
    auto w = OpenWindow();
    const auto before = konshu::testing::FolderContents(app_);
    const int fd = ::open(app_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    folders_->messages.clear();
    QTest::mouseClick(w->control("Command7"), Qt::LeftButton);
    QCOMPARE(folders_->messages,
             QStringList{QStringLiteral("the folder ") + QString::fromStdString(app_.string()) +
                         QStringLiteral(" is in use by another konshu run; nothing was changed")});
    QCOMPARE(TopLevels("QELMW8BODDSN").size(), 0);
    QCOMPARE(konshu::testing::FolderContents(app_), before);
    ::close(fd);
    folders_->messages.clear();
    QTest::mouseClick(w->control("Command7"), Qt::LeftButton);
    QCOMPARE(Text(w->control("Text2")), QStringLiteral("今週のオッズ処理終了"));
  }

  // An error that escapes a window's job (thrown at the first read of ①, and
  // of the odds window's 今週のオッズ) closes the job's status text as the
  // command line closes it, the job's words followed by a note naming the
  // job and the file it read, and that text is told in a box; the week's
  // files are as they were, with no temporary left, and the window goes on.
  void anErrorThatEscapesAWindowJobClosesItsTextAndChangesNothing() {
    const fs::path served = replay_ / "TOKURACETCVNRCVN" / "RA01";
    const std::string race = RecordBuilder::Of("RA", '2').Raw("RaceId", "2026121206050101").bytes();
    QVERIFY(konshu::testing::WriteReplayFile(served, {race}));
    const fs::path odds = replay_ / "TOKURACETCOVRCOV" / "0001.jvd";
    const std::string o2 = RecordBuilder::Of("O2", '4').Raw("RaceId", "2026121206050101").bytes();
    QVERIFY(konshu::testing::WriteReplayFile(odds, {o2}));
    std::ofstream(replay_ / "replay.conf", std::ios::binary) << "read_throw = 1\n";
    auto w = OpenWindow();
    const auto before = konshu::testing::FolderContents(app_);
    const QString fetchEnd = QStringLiteral("今週開催取得終了（予期しないエラーで止まった処理: ① 今週開催取得（") +
                             QString::fromStdString(served.string()) +
                             QStringLiteral(": read_throw of replay.conf at read 1））");
    for (int click = 0; click < 2; ++click) {
      folders_->messages.clear();
      QTest::mouseClick(w->control("Command2"), Qt::LeftButton);
      QCOMPARE(Text(w->control("Text1")), fetchEnd);
      QVERIFY(!folders_->messages.isEmpty());
      QCOMPARE(folders_->messages.last(), fetchEnd);
      QCOMPARE(konshu::testing::FolderContents(app_), before);
    }

    QTest::mouseClick(w->control("Command3"), Qt::LeftButton);
    QWidget* window = Only("QELFOTHISWEEKNWKT");
    QVERIFY(window);
    QCOMPARE(Text1Of(window), QStringLiteral("Text1"));
    folders_->messages.clear();
    Click(window, "Command2");
    const QString oddsEnd = QStringLiteral("オッズ取得完了（予期しないエラーで止まった処理: 今週のオッズ（") +
                            QString::fromStdString(odds.string()) +
                            QStringLiteral(": read_throw of replay.conf at read 1））");
    QCOMPARE(Text1Of(window), oddsEnd);
    QVERIFY(!folders_->messages.isEmpty());
    QCOMPARE(folders_->messages.last(), oddsEnd);
    QCOMPARE(konshu::testing::FolderContents(app_), before);
  }

  // An error that escapes the scratch part of ② (thrown at the first read
  // of the race day) closes the scratch window's Text1 as the command line
  // closes it, and the window is shown with it; the structure part had
  // closed Text4 on its own, and stays as it closed it.
  void anErrorThatEscapesTheScratchPartClosesTheScratchWindowsText() {
    const std::string race = "2026121206050303";
    const std::string ra = RecordBuilder::Of("RA", '2').Raw("RaceId", race).bytes();
    const std::string se = RecordBuilder::Of("SE", '2').Raw("RaceId", race).Raw("PedigreeNo", "2020100001").bytes();
    QVERIFY(konshu::testing::WriteReplayFile(app_ / "RATHISWEEKN.dat", {ra}));
    QVERIFY(konshu::testing::WriteReplayFile(app_ / "SETHISWEEKN.dat", {se}));
    QVERIFY(konshu::testing::WriteReplayFile(app_ / "UMTHISWEEKN.dat",
                                             {RecordBuilder::Of("UM", '1').Raw("PedigreeNo", "2020100001").bytes()}));
    const fs::path day = replay_ / "0B12" / "20261212";
    QVERIFY(konshu::testing::WriteReplayFile(day, {RecordBuilder::Of("RA", '9').Raw("RaceId", race).bytes()}));
    std::ofstream(replay_ / "replay.conf", std::ios::binary) << "read_throw = 1\n";
    auto w = OpenWindow();
    QTest::mouseClick(w->control("Option1"), Qt::LeftButton);
    folders_->messages.clear();
    QTest::mouseClick(w->control("Command4"), Qt::LeftButton);
    QVERIFY(Text(w->control("Text4")).startsWith(QStringLiteral("構造体処理終了 ")));
    QWidget* scratch = Only("CHUSIRIALTIME");
    QVERIFY(scratch);
    const QString closing =
        QStringLiteral("中止処理終了コマンドボタンはソフトを完全に終了する時まではクリックしないで下さい。"
                       "（予期しないエラーで止まった処理: ② 構造・中止処理（") +
        QString::fromStdString(day.string()) + QStringLiteral(": read_throw of replay.conf at read 1））");
    QCOMPARE(Text1Of(scratch), closing);
    QVERIFY(!folders_->messages.isEmpty());
    QCOMPARE(folders_->messages.last(), closing);
  }

  // The scratch job (② with the option) runs in its window's load step: the
  // main window's close box waits for it; a structure window of an earlier
  // ②, which the job does not use, closes at once.
  void closeBoxDuringTheScratchJob() {
    QVERIFY(konshu::testing::WriteSmallWeekFiles(app_));
    auto w = OpenWindow();
    QTest::mouseClick(w->control("Command4"), Qt::LeftButton);
    QPointer<QWidget> earlier = Only("KOUZOUTAIWKT");
    QVERIFY(earlier);
    QTest::mouseClick(w->control("Option1"), Qt::LeftButton);
    const auto scratchRuns = [] {
      for (QWidget* t : QApplication::topLevelWidgets())
        if (t->objectName() == QLatin1String("CHUSIRIALTIME")) return true;
      return false;
    };
    CloseBoxesAtNextTurn closeBoxes({w.get(), earlier}, scratchRuns);
    QTest::mouseClick(w->control("Command4"), Qt::LeftButton);

    QVERIFY(closeBoxes.duringJob());
    QVERIFY(closeBoxes.shownAfterPress(w.get()));
    QVERIFY(!closeBoxes.shownAfterPress(earlier));
    QVERIFY(!w->isVisible());
    QWidget* scratch = Only("CHUSIRIALTIME");
    QVERIFY(scratch);
    QCOMPARE(Text1Of(scratch), QStringLiteral("中止処理終了コマンドボタンはソフトを完全に終了する時まではクリックしないで下さい。"));
    DeleteClosedWindows();
    QVERIFY(earlier.isNull());
  }

  // The week odds window's close box while the download dialog of either
  // button is open: the window (the dialog's owner) stays until the job has
  // ended, then closes.
  void closeBoxBehindTheOddsDownloadDialogWaits_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("closingText");
    QTest::newRow("今週のオッズ") << "Command2" << "O2" << "オッズ取得完了";
    QTest::newRow("今週の3連単") << "Command3" << "O6" << "3連単オッズ取得完了";
  }

  void closeBoxBehindTheOddsDownloadDialogWaits() {
    QFETCH(QString, button);
    QFETCH(QString, record);
    QFETCH(QString, closingText);
    QVERIFY(konshu::testing::WriteReplayFile(
        replay_ / "TOKURACETCOVRCOV" / "O1.dat",
        {RecordBuilder::Of(record.toStdString(), '4').Raw("RaceId", "2026121206050101").bytes()}));
    std::ofstream(replay_ / "replay.conf") << "download_count = 20\n";
    auto w = OpenWindow();
    QTest::mouseClick(w->control("Command3"), Qt::LeftButton);
    QPointer<QWidget> odds = Only("QELFOTHISWEEKNWKT");
    QVERIFY(odds);
    bool shownAfterClose = false, dialogSeen = false;
    konshu::testing::OnNextModal([&](QWidget* modal) {
      dialogSeen = modal->objectName() == QLatin1String("QELF2THISWEEKNWKT");
      konshu::testing::PressCloseBox(odds);
      shownAfterClose = odds && odds->isVisible();
    });
    Click(odds, qPrintable(button));

    QVERIFY(dialogSeen);
    QVERIFY(shownAfterClose);
    QVERIFY(odds && !odds->isVisible());
    QCOMPARE(Text1Of(odds), closingText);
    DeleteClosedWindows();
    QVERIFY(odds.isNull());
    QVERIFY(!w->weekOddsWindow());
  }

  // The real-time menu's Ⅱ and Ⅲ: the menu's close box while the job runs
  // waits for its end, and so does an open results window's while Ⅲ runs;
  // Ⅱ does not use that window, which closes at once.
  void closeBoxesDuringTheRealTimeJobsWait_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("closingText");
    QTest::addColumn<bool>("resultsWait");  // the job shows the results window
    QTest::newRow("Ⅱ odds") << "Command1" << "速報オッズ取得完了" << false;
    QTest::newRow("Ⅲ results") << "Command2" << "速報払戻等取得及び処理完了" << true;
  }

  void closeBoxesDuringTheRealTimeJobsWait() {
    QFETCH(QString, button);
    QFETCH(QString, closingText);
    QFETCH(bool, resultsWait);
    auto w = OpenWindow();
    QTest::mouseClick(w->control("Command12"), Qt::LeftButton);
    QPointer<QWidget> menu = Only("QELP2RIALTIME");
    QVERIFY(menu);
    Click(menu, "Command2");  // the results window, open
    QPointer<QWidget> results = Only("QELHRRIALTIME");
    QVERIFY(results);

    CloseBoxesAtNextTurn closeBoxes({menu, results});
    Click(menu, qPrintable(button));
    QVERIFY(closeBoxes.duringJob());
    QVERIFY(closeBoxes.shownAfterPress(menu));
    QCOMPARE(closeBoxes.shownAfterPress(results), resultsWait);
    QVERIFY(menu && !menu->isVisible());
    QVERIFY(!results || !results->isVisible());
    QVERIFY(Text1Of(menu).startsWith(closingText));
    DeleteClosedWindows();
    QVERIFY(menu.isNull());
    QVERIFY(results.isNull());
  }

  // The odds tables window open and a further オッズ処理: its close box at the
  // job's event pump waits until the job has shown it and written the end.
  void closeBoxOfTheOpenOddsTablesWindowWaits() {
    auto w = OpenWindow();
    QTest::mouseClick(w->control("Command7"), Qt::LeftButton);
    QPointer<QWidget> tables = Only("QELMW8BODDSN");
    QVERIFY(tables);

    CloseBoxesAtNextTurn closeBox({tables});
    QTest::mouseClick(w->control("Command7"), Qt::LeftButton);
    QVERIFY(closeBox.duringJob());
    QVERIFY(closeBox.shownAfterPress(tables));
    QCOMPARE(Text(w->control("Text2")), QStringLiteral("今週のオッズ処理終了"));
    QVERIFY(tables && !tables->isVisible());
    DeleteClosedWindows();
    QVERIFY(tables.isNull());
    QVERIFY(!w->oddsTablesWindow());
  }
};

QTEST_MAIN(OddsWindowsTest)
#include "odds_windows_test.moc"
