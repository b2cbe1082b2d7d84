// The main window offscreen: its controls and places, the load step's label,
// step 1 through the download dialog on a replay folder, and the windows its
// buttons open.
#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "acquisition/main_controls.h"
#include "common/appfolder.h"
#include "common/textlines.h"
#include "gui/jvlink_settings_dialog.h"
#include "gui/main_window.h"
#include "gui/run_gui.h"
#include "support/qt/window_test.h"
#include "support/record_builder.h"

using konshu::gui::MainWindow;
using konshu::testing::OnNextModal;
using konshu::testing::TopLevels;
using konshu::testing::RecordBuilder;
namespace fs = std::filesystem;

namespace {

// Returns the caption a test compares. Buttons give their text, group boxes their title, labels
// their text and plain text boxes their content. Any other widget gives an empty string, so a
// control of another class fails its caption check instead of crashing.
QString Text(QWidget* w) {
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
  if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title();
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  if (auto* t = qobject_cast<QPlainTextEdit*>(w)) return t->toPlainText();
  return {};
}

// The Window role of the palette is the colour that the background checks compare, as with Label1
// in magenta or green.
QColor Background(QWidget* w) { return w->palette().color(QPalette::Window); }

// Makes the parent folders first, so a file can be placed in a folder such as OPTION1N that does
// not exist yet. Opening the stream with nothing written leaves an empty file, and an existing
// file is cut to zero bytes.
void Touch(const fs::path& p) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << "";
}

// Gives -1 when the size cannot be read, for example when the file is not there. A check for a
// size of 0 therefore proves the file exists and is empty.
int64_t SizeOf(const fs::path& p) {
  std::error_code ec;
  auto n = fs::file_size(p, ec);
  return ec ? -1 : static_cast<int64_t>(n);
}

// Stands in for the browser: QDesktopServices calls the slot named "Open" for each URL of a scheme
// it was given, so the URLs are recorded instead of opened.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  // Keeps the URLs in the order the buttons were clicked. The comparison in
  // pageButtonsOpenTheManualPages depends on that order.
  QList<QUrl> opened;
 public slots:
  // Must stay a slot with this exact name and a const QUrl& argument, because setUrlHandler finds
  // it by its name "Open".
  void Open(const QUrl& url) { opened << url; }
};

}  // namespace

// Each private slot is one test case. init and cleanup wrap every case, and a slot ending in _data
// supplies the rows for the slot of the same name.
class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  // Remade for each test in init and dropped in cleanup, so no test sees another's files or
  // collected messages.
  std::unique_ptr<konshu::testing::WindowTestFolders> folders_;
  // The application folder of the current test, copied from folders_ in init; the tests put week
  // files, settings and blockers here.
  fs::path app_;
  // The replay folder the MainWindow is built on; WriteReplay puts the records to download and
  // replay.conf here.
  fs::path replay_;

  // A week with one runner: step ② has a week to sort.
  std::unique_ptr<MainWindow> OpenWindow() {
    // The window is owned by the unique_ptr, so it is destroyed when the test's variable goes out
    // of scope.
    auto w = std::make_unique<MainWindow>(replay_);
    // The load step runs before show. It creates folders, removes the real-time files and reports
    // missing factor weights, so anything a test puts in place before this call is seen by it.
    w->RunLoadStep(konshu::LocalToday());
    w->show();
    return w;
  }

  // A failing QVERIFY here returns only from this helper; the calling test goes on but is still
  // marked failed.
  void WriteReplay(const std::string& conf) {
    using konshu::testing::WriteReplayFile;
    // Both record files go into one set folder under the replay root.
    const fs::path set = replay_ / "TOKURACETCVNRCVN";
    // A001 holds one RA and two SE records, all of kind '2'. Those two SE records are why step 1
    // expects a SETHISWEEKN.dat of 2 * 555 bytes.
    QVERIFY(WriteReplayFile(set / "A001.dat", {RecordBuilder::Of("RA", '2').bytes(), RecordBuilder::Of("SE", '2').bytes(),
                                               RecordBuilder::Of("SE", '2').bytes()}));
    // A002 holds two UM masters, of kinds '1' and '9', with distinct pedigree numbers, and one HR
    // record. Only the kind '1' master reaches UMTHISWEEKN.dat.
    QVERIFY(WriteReplayFile(set / "A002.dat",
                            {RecordBuilder::Of("UM", '1').Raw("PedigreeNo", "2020100001").bytes(),
                             RecordBuilder::Of("UM", '9').Raw("PedigreeNo", "2020100002").bytes(),
                             RecordBuilder::Of("HR", '2').bytes()}));
    // Overwrites replay.conf each call. Prepare's "replay" item passes an empty string, which
    // leaves an empty conf.
    std::ofstream(replay_ / "replay.conf") << conf;
  }

 private slots:
  // Runs once, before the first test, so every window is built with the Japanese font set on the
  // application.
  void initTestCase() { konshu::gui::UseJapaneseFont(*qApp); }

  // Runs before each test, data rows included, giving each one fresh folders.
  void init() {
    folders_ = std::make_unique<konshu::testing::WindowTestFolders>();
    app_ = folders_->app();
    replay_ = folders_->replay();
  }

  // Drops the folders after each test; the next init makes new ones.
  void cleanup() { folders_.reset(); }

  // No load step runs here, so Label1 and the Text boxes still carry their own names as captions,
  // which the table expects.
  void showsCaptionsInTheirPlaces() {
    auto w = std::make_unique<MainWindow>(replay_);
    w->show();
    QCOMPARE(w->windowTitle(),
             QStringLiteral("QELMW8BWKT グラフ　今週予想    Ver.2026.5.18WKT (2017.1.1-2026.4.31　BASE)"));
    // Maps each control's object name to its expected caption. Captions are UTF-8 literals,
    // converted with fromUtf8 when compared.
    const struct {
      const char* name;
      const char* caption;
    } cases[] = {
        {"Command1", "設定"},
        {"Command14", "回収率・的中率の検証ブログ"},
        {"Command16", "最新予想因子ウエイトへの更新サイト"},
        {"Frame1", "今週の予想  (金曜12時以降）"},
        {"Command2", "①　　今週開催取得"},
        {"Command4", "②　構造・中止処理"},
        {"Command6", "③ 拡大構造体展開"},
        {"Label2", "今週の結果　(月曜14時以降）"},
        {"Option1", " 中止処理を選択。通常は何もしないでください。"},
        {"Frame3", "随時  (予想支援の参考として使用）"},
        {"Command8", "⑥　***　予想・結果　***"},
        {"Command12", "Ⅰ　速報情報(一括）"},
        {"Label3", "　注：オッズ情報が必要であれば行う"},
        {"Command11", "過去予想成績"},
        {"Command15", "万馬券リスト"},
        {"Command5", "芝予想因子ウエイト"},
        {"Command9", "ダート予想因子ウエイト"},
        {"Command10", "障害予想因子ウエイト"},
        {"Frame5", "予想"},
        {"Frame4", "速報　（予想・結果表示後使用）"},
        {"Command13", "Ⅳ　速報処理(一括）"},
        {"Frame2", "今週のオッズ （月曜14時以降）"},
        {"Command3", "今週オッズ取得"},
        {"Command7", "オッズ処理"},
        {"Text1", "Text1"},
        {"Text2", "Text2"},
        {"Text3", "Text3"},
        {"Text4", "Text4"},
        {"Text5", "Text5"},
        {"Text6", "Text6"},
        {"Label1", "Label1"},
    };
    // QVERIFY2 stops the test, naming the control, before a null control could reach Text.
    for (const auto& c : cases) {
      QWidget* control = w->control(c.name);
      QVERIFY2(control, c.name);
      QCOMPARE(Text(control), QString::fromUtf8(c.caption));
    }

    // Label1: bordered, word-wrapped, light magenta (red 255, green 128, blue 255).
    auto* label1 = qobject_cast<QLabel*>(w->control("Label1"));
    // The && order checks that the cast succeeded before wordWrap or frameShape is called on it.
    QVERIFY(label1 && label1->wordWrap() && label1->frameShape() == QFrame::Box);
    QCOMPARE(Background(label1), QColor(255, 128, 255));

    // A top row of three buttons above three columns.
    auto pos = [&](const char* name) { return w->control(name)->mapTo(w.get(), QPoint(0, 0)); };
    // Positions are mapped into the main window's coordinates, so controls placed in different
    // frames can be compared.
    QVERIFY(pos("Command1").x() < pos("Command14").x() && pos("Command14").x() < pos("Command16").x());
    QCOMPARE(pos("Command1").y(), pos("Command16").y());
    QVERIFY(pos("Command1").y() < pos("Frame1").y());
    QVERIFY(pos("Frame1").x() < pos("Frame3").x() && pos("Frame3").x() < pos("Frame2").x());
    // isAncestorOf checks nesting at any depth, not only direct children.
    QVERIFY(w->control("Frame1")->isAncestorOf(w->control("Command2")));
    QVERIFY(w->control("Frame4")->isAncestorOf(w->control("Text3")));
    QVERIFY(w->control("Frame4")->isAncestorOf(w->control("Command12")));
    QVERIFY(w->control("Frame4")->isAncestorOf(w->control("Command13")));
    QVERIFY(w->control("Frame3")->isAncestorOf(w->control("Command11")));
    QVERIFY(w->control("Frame3")->isAncestorOf(w->control("Command15")));
    QVERIFY(w->control("Frame5")->isAncestorOf(w->control("Command8")));
    QVERIFY(w->control("Frame2")->isAncestorOf(w->control("Text2")));
    QVERIFY(w->control("Frame2")->isAncestorOf(w->control("Label3")));
    QVERIFY(w->control("Frame1")->isAncestorOf(w->control("Label2")));
    // Picture1 is not in the caption table; only its place is checked: the same left edge as Text5
    // and below it.
    QVERIFY(pos("Text5").x() == pos("Picture1").x() && pos("Text5").y() < pos("Picture1").y());
  }

  // One run for each state of the factor weights.
  void loadStepShowsTheFactorWeightState_data() {
    QTest::addColumn<bool>("installed");
    QTest::newRow("missing") << false;
    QTest::newRow("installed") << true;
  }

  void loadStepShowsTheFactorWeightState() {
    QFETCH(bool, installed);
    // The presence of KYOSOBA.dat in OPTION1N alone decides which state the load step sees.
    if (installed) Touch(app_ / "OPTION1N" / "KYOSOBA.dat");
    // Touched in both rows so the last check can show that the load step removes O1RIALTIME.dat.
    Touch(app_ / "O1RIALTIME.dat");
    auto w = OpenWindow();

    const QString label = Text(w->control("Label1"));
    if (installed) {
      // With the weights installed, the load step reports nothing.
      QVERIFY(folders_->messages.isEmpty());
      QVERIFY(label.startsWith(QStringLiteral("予想因子ウエイトは展開されています。作成日は ")));
      QCOMPARE(Background(w->control("Label1")), QColor(128, 255, 128));
    } else {
      QCOMPARE(folders_->messages.size(), 1);
      // Without them, exactly one message is reported, and it starts with the application folder's
      // path.
      QCOMPARE(folders_->messages[0], QString::fromStdString(konshu::AppFolder::Get()) +
                                 QStringLiteral("自己解凍EXEにある展開先の指定をクリックして予想因子パラメータをセットして下さい。"));
      QCOMPARE(label, QStringLiteral("まだ、予想因子ウエイトが展開されていません。自己解凍EXEにある展開先の指定をクリックして起動させて下さい。"));
      // The magenta shown before installing is the same colour as in showsCaptionsInTheirPlaces.
      QCOMPARE(Background(w->control("Label1")), QColor(255, 128, 255));
    }
    // The load step rewrites Text2 whether or not the weights are installed.
    QCOMPARE(Text(w->control("Text2")), QStringLiteral("今週の結果は必ず前に今週の予想の3つの操作を行って下さい。"));
    // The load step creates both work folders in the application folder.
    QVERIFY(fs::is_directory(app_ / "KAIME") && fs::is_directory(app_ / "miroz_tandel_pdf"));
    QVERIFY(!fs::exists(app_ / "O1RIALTIME.dat"));
  }

  // Settings there and not read whole are named once the window has loaded;
  // read whole, or not there, they are not.
  void unreadableSettingsAreNamedAtLoad() {
    Touch(app_ / "OPTION1N" / "KYOSOBA.dat");  // the factor weights installed: no message of theirs
    {
      // The inner scope destroys this first window before the settings file is blocked, so only
      // the second window's load step can name it.
      auto w = OpenWindow();
      QVERIFY2(folders_->messages.isEmpty(), qPrintable(folders_->messages.join(QLatin1Char('\n'))));
    }
    // Creating a child "x" turns the JVLINK.ini path into a folder, so the settings file can be
    // neither read nor mistaken for a file.
    fs::create_directories(app_ / "JVLINK.ini" / "x");
    auto w = OpenWindow();
    // The comparison takes the whole list, so it also proves that no other message was reported.
    QCOMPARE(folders_->messages, QStringList{QStringLiteral("設定ファイルを読めません（JVLINK.ini（フォルダです））")});
  }

  // STALLION.dat and KYOSOBA.dat are both touched so the load step reports nothing, which the
  // empty messages check below relies on.
  void stepOneFetchesThroughTheDownloadDialog() {
    Touch(app_ / "OPTION1N" / "KYOSOBA.dat");
    Touch(app_ / "OPTION1N" / "STALLION.dat");
    // With 20 downloads the dialog counts to its end and closes by itself, with no button pressed.
    WriteReplay("download_count = 20\n");
    auto w = OpenWindow();

    QString labelSeen;
    // The hook runs once, on the next modal window, and records "objectName|title" to identify the
    // download dialog.
    OnNextModal([&](QWidget* modal) {
      labelSeen = modal->objectName() + QLatin1Char('|') + modal->windowTitle();
    });
    // The click returns only once the modal download dialog's own loop has ended, so every check
    // below sees the finished job.
    QTest::mouseClick(w->control("Command2"), Qt::LeftButton);

    // The dialog opened, counted to 20 and closed by itself.
    QCOMPARE(labelSeen, QStringLiteral("QELF2THISWEEKNWKT|QELF2THISWEEKN:ダウンロード 2024.8.12A"));
    // DialogResult 0 marks a download that ended by itself; the cancel test expects -1.
    QCOMPARE(w->state().DownloadCount, 20);
    QCOMPARE(w->state().DialogResult, int16_t{0});
    QVERIFY2(folders_->messages.isEmpty(), qPrintable(folders_->messages.join(QLatin1Char('\n'))));
    QCOMPARE(Text(w->control("Text1")), QStringLiteral("今週開催取得終了"));
    // Each week file's size is the sum of its records: two SE records of 555 bytes give 1110.
    QCOMPARE(SizeOf(app_ / "RATHISWEEKN.dat"), 1272);
    QCOMPARE(SizeOf(app_ / "SETHISWEEKN.dat"), 2 * 555);
    QCOMPARE(SizeOf(app_ / "UMTHISWEEKN.dat"), 1609);  // the kind "9" master is not stored
    QCOMPARE(SizeOf(app_ / "HRTHISWEEKN.dat"), 719);
    // KS has no records in the replay, yet its file is still written, with zero bytes; SizeOf
    // would give -1 if the file were absent.
    QCOMPARE(SizeOf(app_ / "KSTHISWEEKN.dat"), 0);
  }

  // The cancel button and the dialog's close box both cancel the download:
  // no week files, the end text, DialogResult True.
  void cancellingTheDownloadLeavesNoWeekFiles_data() {
    // The two rows differ only in how the dialog is dismissed.
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("cancel button") << false;
    QTest::newRow("close box") << true;
  }

  void cancellingTheDownloadLeavesNoWeekFiles() {
    QFETCH(bool, closeBox);
    Touch(app_ / "OPTION1N" / "STALLION.dat");
    // A count far beyond what can pass in 60 ms, so the download is still running when the timer
    // fires.
    WriteReplay("download_count = 1000000\n");
    auto w = OpenWindow();

    QString label;
    OnNextModal([&](QWidget* modal) {
      // The timer has the dialog as its context, so it does not fire if the dialog is gone first.
      // modal is captured by value because the hook's argument ends with the hook.
      QTimer::singleShot(60, modal, [&, modal] {
        // The progress label is read before cancelling, while it still shows the running count.
        label = modal->findChild<QLabel*>(QStringLiteral("Label1"))->text();
        if (closeBox)
          modal->close();
        else
          QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
      });
    });
    QTest::mouseClick(w->control("Command2"), Qt::LeftButton);

    // Any count of digits over the total matches, since the exact count at 60 ms varies from run
    // to run.
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9]+ / 1000000$")).match(label).hasMatch(), qPrintable(label));
    QCOMPARE(w->state().DialogResult, int16_t{-1});
    // The JV-Link object itself must record the cancel, not only the dialog's result.
    QVERIFY(w->jvlink().cancelled());
    QCOMPARE(Text(w->control("Text1")), QStringLiteral("今週開催取得終了"));
    // None of the five week files may exist after a cancel, not even as empty files.
    for (const char* name : {"RATHISWEEKN.dat", "SETHISWEEKN.dat", "UMTHISWEEKN.dat", "KSTHISWEEKN.dat", "HRTHISWEEKN.dat"})
      QVERIFY2(!fs::exists(app_ / name), name);
  }

  // A failing download gives its message once, while the message box keeps
  // its own event loop running; the dialog closes and the job goes on.
  void failedDownloadReportsOnce() {
    Touch(app_ / "OPTION1N" / "STALLION.dat");
    WriteReplay("download_count = 5\ndownload_fail = -5 2\n");
    auto w = OpenWindow();
    // Drops what the load step reported, so the count below sees only the download's messages.
    folders_->messages.clear();
    // Gives each reported message an open time of 80 ms, so the download's events keep coming
    // while it is shown. A count of exactly 1 then proves the failure is not reported again in
    // that time.
    folders_->messageOpenMs = 80;
    QTest::mouseClick(w->control("Command2"), Qt::LeftButton);

    QCOMPARE(folders_->messages.count(QStringLiteral("ダウンロード失敗。RC=-5")), 1);
    // A failed download still ends the dialog with 0, not the cancel value -1.
    QCOMPARE(w->state().DialogResult, int16_t{0});
    QCOMPARE(Text(w->control("Text1")), QStringLiteral("今週開催取得終了"));
  }

  // The main window's close box while one of its jobs runs: the window
  // stays until the job has written its closing text, then closes.
  void closeBoxWaitsForTheJobsEnd_data() {
    // Each row names the job's button, the box its closing text goes to, and how that text starts.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("closingText");
    QTest::newRow("① week data") << "Command2" << "Text1" << "今週開催取得終了";
    QTest::newRow("② structure") << "Command4" << "Text4" << "構造体処理終了";
    QTest::newRow("⑥ predictions") << "Command8" << "Text5" << "予想･結果終了";
    QTest::newRow("odds tables") << "Command7" << "Text2" << "今週のオッズ処理終了";
    QTest::newRow("Ⅳ real-time odds tables") << "Command13" << "Text3" << "速報オッズ処理終了";
    QTest::newRow("past results") << "Command11" << "Text6" << "過去の予想成績終了";
    QTest::newRow("hit list") << "Command15" << "Text6" << "過去の的中リスト終了";
  }

  void closeBoxWaitsForTheJobsEnd() {
    QFETCH(QString, button);
    QFETCH(QString, box);
    QFETCH(QString, closingText);
    auto w = OpenWindow();
    // control takes a std::string name, hence the conversion; the cast fails if the box is not a
    // plain text edit.
    auto* status = qobject_cast<QPlainTextEdit*>(w->control(box.toStdString()));
    QVERIFY(status);
    bool ended = false, shownAtTheEnd = false;
    // textChanged fires on every change of the box, so only a text that starts with the closing
    // text counts. The window's visibility is taken at that moment.
    connect(status, &QPlainTextEdit::textChanged, this, [&] {
      if (!status->toPlainText().startsWith(closingText)) return;
      ended = true;
      shownAtTheEnd = w->isVisible();
    });
    // Set up before the click so that it can press the window's close box while the click's job is
    // running; duringJob reports whether that happened.
    konshu::testing::CloseBoxesAtNextTurn closeBox({w.get()});
    QTest::mouseClick(w->control(button.toStdString()), Qt::LeftButton);

    // The job really was running when the close box was pressed, so the checks below test the wait
    // and not an ordinary close.
    QVERIFY(closeBox.duringJob());
    QVERIFY(ended);
    QVERIFY(shownAtTheEnd);
    // Once the job has ended, the close that was held back has taken effect.
    QVERIFY(!w->isVisible());
  }

  // Every job end that can fail: a closing text that names a failure is
  // shown in a failure box as well, titled with the job's button or its
  // window, with the warning icon, the whole text in it or in its details,
  // inside the screen with its buttons. A clean run, and a failure that an
  // error message told already, add none.
  void aFailingJobShowsItsClosingTextInAFailureBox_data() {
    QTest::addColumn<QStringList>("clicks");  // "Command2" in the main window, "<window>:<button>" in another
    QTest::addColumn<QStringList>("setup");   // see Prepare
    QTest::addColumn<QString>("status");      // "<window>:<box>" holding the closing text
    QTest::addColumn<QString>("end");         // the closing text's start
    QTest::addColumn<QString>("title");       // of the failure box; empty: none
    QTest::addColumn<QStringList>("messages"); // the other message boxes
    // Object names of the top-level windows the status entries and clicks refer to.
    const QString main = QStringLiteral("QELF1THISWEEKNWKT"), expansion = QStringLiteral("QELMW8BEXPDTHISWEEKNWKT"),
                  weekOdds = QStringLiteral("QELFOTHISWEEKNWKT"), realTime = QStringLiteral("QELP2RIALTIME");
    // Joins a window's object name and a control's name with ':', the form that the test splits
    // again with section.
    const auto at = [](const QString& window, const char* control) { return window + ':' + QLatin1String(control); };
    QTest::newRow("① a week file not written")
        << QStringList{"Command2"} << QStringList{"replay", "blocked:RATHISWEEKN.dat"} << at(main, "Text1")
        << "今週開催取得終了（" << "① 今週開催取得" << QStringList();
    // The JVOpen error is already told by its own message, so the title is empty: no failure box,
    // and no full-width parenthesis in the closing text.
    QTest::newRow("① with a JVOpen error") << QStringList{"Command2"} << QStringList{"conf:open_result = -1\n"}
                                           << at(main, "Text1") << "今週開催取得終了" << ""
                                           << QStringList{"JVOpenエラー。RC=-1"};
    QTest::newRow("② without runners") << QStringList{"Command4"} << QStringList() << at(main, "Text4")
                                        << "構造体処理終了（" << "Ver.2024.8.12A　構造体" << QStringList();
    // Option1 is clicked first, so Command4 runs the scratch processing and its closing text goes
    // to the CHUSIRIALTIME window.
    QTest::newRow("scratch, its real-time races not written")
        << QStringList{"Option1", "Command4"} << QStringList{"runner", "blocked:RARIALTIME.dat"}
        << at(QStringLiteral("CHUSIRIALTIME"), "Text1") << "中止処理終了コマンドボタンは" << "中止処理 Ver.2024.6.29Z"
        << QStringList();
    QTest::newRow("④ without a horse list") << QStringList{"Command6", at(expansion, "Command3")} << QStringList()
                                             << at(expansion, "Text1") << "前日固定終了（" << "④ 前日固定"
                                             << QStringList();
    QTest::newRow("⑤ without a horse list") << QStringList{"Command6", at(expansion, "Command1")} << QStringList()
                                             << at(expansion, "Text3") << "計算終了（" << "⑤ 計算(約１0分）"
                                             << QStringList();
    QTest::newRow("⑥ without a week") << QStringList{"Command8"} << QStringList() << at(main, "Text5")
                                       << "予想･結果終了（" << "⑥ *** 予想・結果 ***" << QStringList();
    QTest::newRow("odds tables, a line skipped") << QStringList{"Command7"} << QStringList{"badOdds:O2THISWEEKN.dat"}
                                                 << at(main, "Text2") << "今週のオッズ処理終了（" << "オッズ処理"
                                                 << QStringList();
    QTest::newRow("Ⅳ odds tables, a line skipped")
        << QStringList{"Command13"} << QStringList{"badOdds:O2RIALTIME.dat"} << at(main, "Text3")
        << "速報オッズ処理終了（" << "Ⅳ 速報処理(一括）" << QStringList();
    // Here the failure box comes along with an ordinary message, which is listed in the last
    // column.
    QTest::newRow("week odds not written")
        << QStringList{"Command3", at(weekOdds, "Command2")} << QStringList{"blocked:O2THISWEEKN.dat"}
        << at(weekOdds, "Text1") << "オッズ取得完了（" << "今週のオッズ" << QStringList{"該当するデータがありません。"};
    QTest::newRow("week trifecta odds not written")
        << QStringList{"Command3", at(weekOdds, "Command3")} << QStringList{"blocked:O6THISWEEKN.dat"}
        << at(weekOdds, "Text1") << "3連単オッズ取得完了（" << "今週の3連単"
        << QStringList{"該当するデータがありません。"};
    QTest::newRow("Ⅱ real-time odds, a race id not digits")
        << QStringList{"Command12", at(realTime, "Command1")} << QStringList{"badRaces:RATHISWEEKNNEW.dat"}
        << at(realTime, "Text1") << "速報オッズ取得完了（" << "Ⅱ 速報オッズ情報" << QStringList();
    QTest::newRow("Ⅲ real-time results, a race id not digits")
        << QStringList{"Command12", at(realTime, "Command2")} << QStringList{"badRaces:RATHISWEEKN.dat"}
        << at(realTime, "Text1") << "速報払戻等取得及び処理完了（" << "Ⅲ 速報着順等情報" << QStringList();
    // A clean run: no "（" in the closing text, so no failure box is expected.
    QTest::newRow("past results, clean") << QStringList{"Command11"} << QStringList() << at(main, "Text6")
                                         << "過去の予想成績終了" << "" << QStringList();
    // The closing text is compared here almost whole, naming the blocked path and why it could not
    // be written.
    QTest::newRow("past results, RACEID.txt not written")
        << QStringList{"Command11"} << QStringList{"blocked:SOKUDO/RACEID.txt"} << at(main, "Text6")
        << "過去の予想成績終了（書き込めなかったファイル: SOKUDO/RACEID.txt（ディレクトリです））" << "過去予想成績" << QStringList();
    QTest::newRow("hit list, clean") << QStringList{"Command15"} << QStringList() << at(main, "Text6")
                                     << "過去の的中リスト終了" << "" << QStringList();
    QTest::newRow("hit list, ATARILIST.txt not written")
        << QStringList{"Command15"} << QStringList{"blocked:TEKICHU/ATARILIST.txt"} << at(main, "Text6")
        << "過去の的中リスト終了（書き込めなかったファイル: TEKICHU/ATARILIST.txt（ディレクトリです））" << "万馬券リスト" << QStringList();
  }

  // Puts what a case needs into the folders, after the load step (which
  // removes the real-time files): "replay" (a week of records to fetch),
  // "conf:<replay.conf>", "runner" (a week of one race, runner and horse), "blocked:<file>"
  // (a folder in its place), "badOdds:<file>" (an odds line whose race is
  // not 12 digits), "badRaces:<file>" (a race record whose id is blank).
  void Prepare(const QStringList& setup) {
    // Each item is checked against every word in turn; an unknown word does nothing.
    for (const QString& item : setup) {
      // The word before the first ':'; for an item with no ':' this is the whole item and arg is
      // empty.
      const QString what = item.section(QLatin1Char(':'), 0, 0);
      // section with only a start index takes everything after the first ':', so an argument may
      // contain ':' itself.
      const std::string arg = item.section(QLatin1Char(':'), 1).toStdString();
      if (what == QLatin1String("replay")) WriteReplay("");
      // Replaces replay.conf with the item's text, such as an open_result that makes JVOpen fail.
      if (what == QLatin1String("conf")) std::ofstream(replay_ / "replay.conf") << arg;
      if (what == QLatin1String("runner")) QVERIFY(konshu::testing::WriteSmallWeekFiles(app_));
      // A folder with a child put where a file should be written, so the job cannot write or
      // remove it and has to report it.
      if (what == QLatin1String("blocked")) fs::create_directories(app_ / arg / "kept");
      // One odds line with blanks where its race should be, ended by CR LF.
      if (what == QLatin1String("badOdds")) std::ofstream(app_ / arg, std::ios::binary) << "O24" << std::string(20, ' ') << "\r\n";
      // One RA record whose RaceId field is 16 blanks.
      if (what == QLatin1String("badRaces")) std::ofstream(app_ / arg, std::ios::binary) << RecordBuilder::Of("RA", '2').Raw("RaceId", std::string(16, ' ')).bytes();
    }
  }

  void aFailingJobShowsItsClosingTextInAFailureBox() {
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, setup);
    QFETCH(QString, status);
    QFETCH(QString, end);
    QFETCH(QString, title);
    QFETCH(QStringList, messages);
    // With both OPTION1N files present the load step reports nothing, which the empty messages
    // check after Prepare depends on.
    Touch(app_ / "OPTION1N" / "KYOSOBA.dat");   // the factor weights: no note on them
    Touch(app_ / "OPTION1N" / "STALLION.dat");
    // The hit list cannot do without the code table: one racecourse's row.
    Touch(app_ / "JRACODE" / "CodeTable.csv");
    std::ofstream(app_ / "JRACODE" / "CodeTable.csv", std::ios::binary) << "2001,06,,,,,nakayama,\r\n";
    auto w = OpenWindow();
    // Runs after OpenWindow because the load step removes the real-time files that some setups put
    // in place.
    Prepare(setup);
    QVERIFY(folders_->messages.isEmpty());
    konshu::gui::SetMessageSink({});  // the message boxes themselves
    // Created after the sink is cleared, so every box the clicks show is caught here.
    konshu::testing::MessageBoxCatcher boxes;
    for (const QString& click : clicks) {
      // A click with ':' names another top-level window by its object name; one without it belongs
      // to the main window.
      QWidget* window = click.contains(QLatin1Char(':')) ? konshu::testing::OnlyTopLevel(click.section(':', 0, 0)) : w.get();
      QVERIFY2(window, qPrintable(click));
      // section(':', -1) takes the last field, which is the whole string when there is no ':'.
      QWidget* button = window->findChild<QWidget*>(click.section(':', -1));
      QVERIFY2(button, qPrintable(click));
      QTest::mouseClick(button, Qt::LeftButton);
    }
    QWidget* window = konshu::testing::OnlyTopLevel(status.section(':', 0, 0));
    QVERIFY2(window, qPrintable(status));
    // The closing text is read after every click has returned, when the job's final text is in
    // place.
    const QString closingText = Text(window->findChild<QWidget*>(status.section(':', 1)));
    QVERIFY2(closingText.startsWith(end), qPrintable(closingText));
    // The full-width parenthesis opens the failure notes, so it must appear exactly when a failure
    // box is expected.
    QCOMPARE(closingText.contains(QStringLiteral("（")), !title.isEmpty());

    QStringList others;
    QList<konshu::testing::ShownMessageBox> failures;
    // Warning boxes are the failure boxes; every other box goes into the list compared with the
    // row's messages, in the order shown.
    for (const konshu::testing::ShownMessageBox& box : boxes.shown) {
      if (box.warning)
        failures << box;
      else
        others << box.text;
    }
    QCOMPARE(others, messages);
    QCOMPARE(failures.size(), title.isEmpty() ? 0 : 1);
    if (failures.isEmpty()) return;
    const konshu::testing::ShownMessageBox& box = failures[0];
    QCOMPARE(box.title, title);
    // The whole closing text must be in the box: in its details when it has details, else in its
    // own text.
    QCOMPARE(box.details.isEmpty() ? box.text : box.details, closingText);
    QVERIFY(box.insideScreen);
    QVERIFY(box.buttonsInsideScreen);
    QVERIFY(box.insideScreenWithDetails);
  }

  // However the text runs long (many notes, a word longer than any line,
  // many lines), the box stays inside the screen with its buttons, its head
  // shorter than the text and the whole in its details.
  void aLongFailureBoxStaysInsideTheScreen_data() {
    // kind picks one way of making the text long; the test builds that text itself.
    QTest::addColumn<int>("kind");
    QTest::newRow("many notes") << 0;
    QTest::newRow("one long word") << 1;
    QTest::newRow("many lines") << 2;
    // A short text whose list the closing text cuts: the box names as many
    // with the count of the rest, the details every file.
    QTest::newRow("a list of seven files") << 3;
  }

  void aLongFailureBoxStaysInsideTheScreen() {
    QFETCH(int, kind);
    // Starts from the text "計算終了" with no notes; each kind adds to it or replaces it.
    konshu::ClosingText closing{"計算終了", {}};
    if (kind == 0) {
      // 300 notes, each with its own rank and label and two items.
      for (int i = 0; i < 300; ++i)
        closing.notes.Add(konshu::Note{.rank = i, .label = "注記" + std::to_string(i), .items = {"a", "b"}});
    } else if (kind == 1) {
      // One item of 20000 characters, longer than any line can hold.
      closing.notes.Add(konshu::Note{.label = "書けないファイル", .items = {std::string(20000, 'x')}});
    } else if (kind == 2) {
      // No notes here: 400 lines of text alone, each ended by a newline.
      closing.text.clear();
      for (int i = 0; i < 400; ++i) closing.text += "計算終了\n";
    } else {
      closing.text = "過去の予想成績終了";
      // Seven notes that share one label, each with one file, days 10 through 16. Text() without
      // kAllItems lists five, up to day 14, and ends with "ほか 2件" for the remaining two.
      for (int day = 10; day < 17; ++day)
        closing.notes.Add(konshu::Note{.label = "書き込めなかったファイル"},
                          "SOKUDO/HR202612" + std::to_string(day) + ".csv（ディレクトリです）");
    }
    // The full text, every item included, which the box's details must match exactly.
    const QString text = QString::fromStdString(closing.Text(konshu::kAllItems));
    auto w = OpenWindow();
    konshu::gui::SetMessageSink({});
    konshu::testing::MessageBoxCatcher boxes;
    // Called directly rather than through a job, so the box gets exactly this title and this text.
    konshu::gui::ShowFailure(w.get(), QStringLiteral("⑤ 計算"), closing);
    QCOMPARE(boxes.shown.size(), 1);
    const konshu::testing::ShownMessageBox& box = boxes.shown[0];
    QVERIFY(box.insideScreen);
    QVERIFY(box.buttonsInsideScreen);
    QVERIFY(box.insideScreenWithDetails);
    // The box's own text is shorter than the full text, so it is the details that carry the whole.
    QVERIFY(box.text.size() < text.size());
    QCOMPARE(box.details, text);
    if (kind == 3) {
      // The head is the default closing text, the one that cuts the list after five files.
      QCOMPARE(box.text, QString::fromStdString(closing.Text()));
      QVERIFY2(box.text.endsWith(QStringLiteral("SOKUDO/HR20261214.csv（ディレクトリです） … ほか 2件）")),
               qPrintable(box.text));
      QVERIFY(box.details.contains(QStringLiteral("SOKUDO/HR20261216.csv")));
    }
  }

  // Step 1's owner closed while its download dialog is open: it stays until
  // the download and the job have ended.
  void closeBoxBehindTheDownloadDialogWaits() {
    // Only STALLION.dat is touched; the load step's message about the weights goes to the folders
    // and not to a box.
    Touch(app_ / "OPTION1N" / "STALLION.dat");
    WriteReplay("download_count = 20\n");
    auto w = OpenWindow();
    bool shownAfterClose = false;
    // Runs while the download dialog is open: presses the main window's close box and records
    // whether the window is still shown right after.
    OnNextModal([&](QWidget*) {
      konshu::testing::PressCloseBox(w.get());
      shownAfterClose = w->isVisible();
    });
    QTest::mouseClick(w->control("Command2"), Qt::LeftButton);

    QVERIFY(shownAfterClose);
    // The close did not cut the download short: it still counted to its full 20.
    QCOMPARE(w->state().DownloadCount, 20);
    QCOMPARE(Text(w->control("Text1")), QStringLiteral("今週開催取得終了"));
    // The close pressed during the job is done once the job has ended.
    QVERIFY(!w->isVisible());
  }

  // The small week gives step ② a race, a runner and a horse to work on.
  void stepTwoOpensANewStructureWindowPerClick() {
    QVERIFY(konshu::testing::WriteSmallWeekFiles(app_));
    auto w = OpenWindow();
    QTest::mouseClick(w->control("Command4"), Qt::LeftButton);
    QTest::mouseClick(w->control("Command4"), Qt::LeftButton);

    // Both clicks must leave their own window; a second click does not reuse the first.
    const QList<QWidget*> windows = TopLevels("KOUZOUTAIWKT");
    QCOMPARE(windows.size(), 2);
    for (QWidget* s : windows) {
      QCOMPARE(s->windowTitle(), QStringLiteral("Ver.2024.8.12A　構造体"));
      QCOMPARE(s->findChild<QPlainTextEdit*>(QStringLiteral("Text1"))->toPlainText(),
               QStringLiteral("中止処理を選択した場合、中止処理終了が出ますので暫くお待ち下さい。"));
    }
    // The job sets ZansaFlag to 1 in the main window's state.
    QCOMPARE(w->state().ZansaFlag, int16_t{1});
    // The count after the closing text is the single runner of the small week.
    QCOMPARE(Text(w->control("Text4")), QStringLiteral("構造体処理終了  1"));
    // The structure window's note box is its own: the main window's Text1 is untouched.
    QCOMPARE(Text(w->control("Text1")), QStringLiteral("Text1"));

    // The first window's Command1 closes it and leaves the other open.
    QTest::mouseClick(windows[0]->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    QCOMPARE(TopLevels("KOUZOUTAIWKT").size(), 1);
  }

  void stepThreeOpensANewExpansionWindowPerClick() {
    // With the weights installed step ③ opens its window each time and reports nothing.
    Touch(app_ / "OPTION1N" / "KYOSOBA.dat");
    auto w = OpenWindow();
    QTest::mouseClick(w->control("Command6"), Qt::LeftButton);
    QTest::mouseClick(w->control("Command6"), Qt::LeftButton);
    QCOMPARE(TopLevels("QELMW8BEXPDTHISWEEKNWKT").size(), 2);
    // Label1 stays green after the windows open.
    QCOMPARE(Background(w->control("Label1")), QColor(128, 255, 128));
    QVERIFY(folders_->messages.isEmpty());
  }

  void stepThreeWithoutFactorWeightsEndsTheProgram() {
    auto w = OpenWindow();
    // Drops the load step's message about the missing weights, so the count below sees only step
    // ③'s.
    folders_->messages.clear();
    QTest::mouseClick(w->control("Command6"), Qt::LeftButton);
    QCOMPARE(folders_->messages.size(), 1);
    QVERIFY(folders_->messages[0].endsWith(QStringLiteral("自己解凍EXEにある展開先の指定をクリックして予想因子パラメータをセットして下さい。")));
    // No expansion window opens, and the main window is hidden, which ends the program.
    QVERIFY(TopLevels("QELMW8BEXPDTHISWEEKNWKT").isEmpty());
    QVERIFY(!w->isVisible());
  }

  void settingsDialogKeepsTheChosenFolder() {
    auto w = OpenWindow();
    folders_->messages.clear();
    // A folder inside the test root, so it is removed with the other test folders.
    const fs::path chosen = folders_->root() / "other-root";
    fs::create_directories(chosen);
    // The hook fills the folder box and accepts, as a user pressing OK would.
    OnNextModal([&](QWidget* modal) {
      auto* dialog = qobject_cast<konshu::gui::JvLinkSettingsDialog*>(modal);
      QVERIFY(dialog);
      dialog->findChild<QLineEdit*>(QStringLiteral("FolderText"))->setText(QString::fromStdString(chosen.string()));
      dialog->accept();
    });
    QTest::mouseClick(w->control("Command1"), Qt::LeftButton);

    QVERIFY2(folders_->messages.isEmpty(), qPrintable(folders_->messages.join(QLatin1Char('\n'))));
    // The chosen folder is in use at once, not only written to the file.
    QCOMPARE(w->jvlink().root(), chosen);
    // The settings file holds the folder and the software identifiers, nothing else.
    std::vector<std::string> ini;
    // ReadLines returns false when the file cannot be read, which fails the test here.
    QVERIFY(konshu::ReadLines(app_ / "JVLINK.ini", ini));
    // The folder is written as a replay_root line.
    QVERIFY(std::find(ini.begin(), ini.end(), "replay_root=" + chosen.string()) != ini.end());
    for (const std::string& line : ini) {
      // The name is what comes before '='. A line with no '=' gets npos, so substr keeps the whole
      // line, and that line fails the check below.
      const std::string name = line.substr(0, line.find('='));
      QVERIFY2(name == "replay_root" || name.ends_with("_id"), line.c_str());
    }

    // Cancelled: nothing changes and nothing is reported.
    OnNextModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    // The rejecting hook leaves the earlier folder in place and reports nothing.
    QTest::mouseClick(w->control("Command1"), Qt::LeftButton);
    QVERIFY(folders_->messages.isEmpty());
    QCOMPARE(w->jvlink().root(), chosen);
  }

  // The two page buttons open the program's own manual pages next to the
  // executable in the default browser.
  void pageButtonsOpenTheManualPages() {
    UrlCatcher catcher;
    // Routes every file: URL that the window opens to catcher.Open instead of the desktop's
    // default program.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
    auto w = OpenWindow();
    QTest::mouseClick(w->control("Command14"), Qt::LeftButton);
    QTest::mouseClick(w->control("Command16"), Qt::LeftButton);
    // Removed before the checks, so a failing QCOMPARE, which returns from the test, cannot leave
    // the handler set for later tests.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

    // The pages are looked up under share/manual next to the test's executable.
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/share/manual/");
    // The order follows the clicks: Command14 opens the verification page and Command16 the factor
    // weights page.
    QCOMPARE(catcher.opened, QList<QUrl>({QUrl::fromLocalFile(dir + QStringLiteral("verification.html")),
                                          QUrl::fromLocalFile(dir + QStringLiteral("factor-weights.html"))}));
  }

  void pictureEndsTheProgram() {
    auto w = OpenWindow();
    // Step ② first leaves a structure window open, so the picture's click has to take it down as
    // well.
    QTest::mouseClick(w->control("Command4"), Qt::LeftButton);
    QTest::mouseClick(w->control("Picture1"), Qt::LeftButton);
    QVERIFY(!w->isVisible());
    // Ending the program closes the structure windows too, not only the main window.
    QVERIFY(TopLevels("KOUZOUTAIWKT").isEmpty());
  }
};

// Builds the main function: it creates the QApplication, runs every private slot of the test
// object, with each _data slot's rows, and returns the failure count.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
