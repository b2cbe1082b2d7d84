// Step 6 offscreen: the main window's button opens a new predictions window
// per click, whose load step is the prediction run; the window shows the
// race list; Text5 shows the start text before the run and holds the closing
// text after it, and the scratch option ends. A click on a race shows it,
// the race shown already too.
#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <memory>

#include "acquisition/main_controls.h"
#include "common/exrecord.h"
#include "common/recordfile.h"
#include "common/textlines.h"
#include "gui/grid_view.h"
#include "gui/gui_reporter.h"
#include "gui/main_window.h"
#include "gui/predictions_window.h"
#include "gui/run_gui.h"
#include "support/qt/window_test.h"
#include "support/file_bytes.h"
#include "support/record_builder.h"

using konshu::gui::MainWindow;
using konshu::gui::PredictionsWindow;
using konshu::testing::TopLevels;
using konshu::testing::RecordBuilder;
namespace fs = std::filesystem;

namespace {

void Write(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// The predictions windows made so far, shown or not.
int PredictionsWindowsMade() {
  int n = 0;
  for (QWidget* w : QApplication::topLevelWidgets()) n += qobject_cast<PredictionsWindow*>(w) != nullptr;
  return n;
}

// The texts a text box showed each time it was painted.
class PaintedTexts : public QObject {
 public:
  explicit PaintedTexts(QPlainTextEdit* box) : box_(box) { box->viewport()->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) texts << std::pair(box_->toPlainText(), PredictionsWindowsMade());
    return false;
  }
  // The text, and how many predictions windows had been made then.
  QList<std::pair<QString, int>> texts;

 private:
  QPlainTextEdit* box_;
};

void ClickItem(QListWidget* list, int row) {
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                    list->visualItemRect(list->item(row)).center());
}

}  // namespace

class PredictionsWindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<konshu::testing::WindowTestFolders> folders_;
  fs::path app_;

  std::unique_ptr<MainWindow> OpenWindow() {
    auto w = std::make_unique<MainWindow>(folders_->replay());
    w->RunLoadStep(konshu::LocalToday());
    w->show();
    return w;
  }

 private slots:
  void initTestCase() { konshu::gui::UseJapaneseFont(*qApp); }

  void init() {
    folders_ = std::make_unique<konshu::testing::WindowTestFolders>();  // keeps the note on the factor weights
    app_ = folders_->app();
    std::string races, runners;
    for (const char* id : {"2024052605020201", "2024052605020202", "2024052605020203"}) {
      races += RecordBuilder::Of("RA", '2').Raw("RaceId", id).bytes();
      runners += RecordBuilder::Of("SE", '2').Raw("RaceId", id).Raw("Umaban", "01").Raw("PedigreeNo", "2020100001").bytes();
    }
    Write(app_ / "RATHISWEEKNNEW.dat", races);
    Write(app_ / "SETHISWEEKNNEW.dat", runners);
    // The horse's extended-structure file: one whole record of the horse
    // (of no kept run).
    fs::create_directories(app_ / "UMAGOTOEXTHISWEEKN");
    konshu::Record ex(konshu::ExtendedStructureLayout(), std::string(konshu::kExtendedStructureLength, ' '));
    ex.Set("RecordType", "SE");
    ex.Set("PedigreeNo", "2020100001");
    Write(app_ / "UMAGOTOEXTHISWEEKN" / "2020100001EX.dat", ex.bytes());
    fs::create_directories(app_ / "JRACODE");
    fs::copy_file(fs::path(KONSHU_SOURCE_DIR) / "data" / "CodeTable.csv", app_ / "JRACODE" / "CodeTable.csv");
  }

  void cleanup() { folders_.reset(); }

  void stepSixOpensANewWindowWithTheRaceListPerClick() {
    auto w = OpenWindow();
    auto* option = qobject_cast<QAbstractButton*>(w->control("Option1"));
    QVERIFY(option);
    option->setChecked(true);

    QTest::mouseClick(w->control("Command8"), Qt::LeftButton);
    QCOMPARE(w->state().ZansaFlag, int16_t{0});
    QVERIFY(!option->isChecked());
    QTest::mouseClick(w->control("Command8"), Qt::LeftButton);
    QCOMPARE(w->state().ZansaFlag, int16_t{1});

    const QList<QWidget*> windows = TopLevels("YOSOKEKKATHISWEEKNWKT");
    QCOMPARE(windows.size(), 2);
    for (QWidget* p : windows) {
      QCOMPARE(p->windowTitle(), QStringLiteral("予想・結果  Ver.2026.5.18WKT"));
      // As designed, taller by what the detail pages need to show a full
      // field and wider by what the race list needs for its items, where
      // the screen has room; the race list takes that room, the header and
      // the pages move right by what it is wider.
      const int wider = p->width() - 13890 / 15;
      const int taller = p->height() - 8505 / 15;
      QVERIFY(wider >= 0 && taller >= 0);
      auto* list = p->findChild<QListWidget*>(QStringLiteral("List1"));
      QVERIFY(list);
      QCOMPARE(list->geometry(), QRect(240 / 15, 360 / 15, 3255 / 15 + wider, 7440 / 15 + taller));
      QCOMPARE(p->findChild<QPlainTextEdit*>(QStringLiteral("Text1"))->geometry(),
               QRect(4200 / 15 + wider, 360 / 15, 9495 / 15, 615 / 15));
      QCOMPARE(list->count(), 3);
      QCOMPARE(list->item(0)->text(), QStringLiteral("2024年05月26日05東京02回02日01R         202405260501"));
    }
    QCOMPARE(qobject_cast<QPlainTextEdit*>(w->control("Text5"))->toPlainText(), QStringLiteral("予想･結果終了"));

    // The window's run writes the sheet variants and exports of every race.
    const fs::path& app = app_;
    for (const char* file : {"TEKICHU/20240526050202lupPC.txt", "TEKICHU/20240526050202twi.txt",
                             "TANFUKU2/20240526050202tnfk2.csv"})
      QVERIFY2(fs::exists(app / file), file);
    auto lines = [&](const fs::path& file) {
      return konshu::SplitLines(konshu::ReadFileBytes(app / file).value_or("")).size();
    };
    QCOMPARE(lines("TANFUKU/20240526050202tnfk.csv"), size_t{2 + 3});
    QCOMPARE(lines("SOKUDO/HR20240526.csv"), size_t{3});
    for (const char* race : {"01", "02", "03"})
      QCOMPARE(lines(fs::path("TANSHO") / (std::string("240526東京") + race + "R.csv")), size_t{1});
  }

  // The site settings put in the application folder after the window
  // opened (its load step looked there for other files) reach the race pages
  // of the next run, under any letter case; so does a change before the run
  // after.
  void siteSettingsAddedAfterTheLoadReachTheRacePages() {
    auto w = OpenWindow();
    const fs::path pages = app_ / "miroz_tandel_yosou";
    const struct {
      const char* name;
      std::string address;
    } kSettings[] = {{"WEBSITE.ini", "https://keiba.example.org"}, {"website.INI", "https://uma.example.net"}};
    for (const auto& settings : kSettings) {
      fs::remove(app_ / "WEBSITE.ini");
      Write(app_ / settings.name, "site_address = " + settings.address + "\r\n");
      QTest::mouseClick(w->control("Command8"), Qt::LeftButton);
      int racePages = 0;
      for (const char* race : {"1", "2", "3"}) {
        const fs::path page = pages / (std::string("20240526_tokyo_r") + race + ".txt");
        const std::string bytes = konshu::ReadFileBytes(page).value_or("");
        QVERIFY2(!bytes.empty(), page.c_str());
        racePages += bytes.find("href=\"" + settings.address + "/expectation/") != std::string::npos &&
                     bytes.find("https://www.example.com") == std::string::npos;
      }
      QCOMPARE(racePages, 3);
    }
  }

  // A second run: Text5 is painted with the start text before the new
  // window is made, not left at the last run's closing text until the first
  // race's text.
  void startTextIsPaintedBeforeTheRun() {
    auto w = OpenWindow();
    QTest::mouseClick(w->control("Command8"), Qt::LeftButton);
    auto* text5 = qobject_cast<QPlainTextEdit*>(w->control("Text5"));
    QCOMPARE(text5->toPlainText(), QStringLiteral("予想･結果終了"));
    QCoreApplication::processEvents();

    PaintedTexts painted(text5);
    QTest::mouseClick(w->control("Command8"), Qt::LeftButton);
    QVERIFY(!painted.texts.isEmpty());
    const std::pair<QString, int> start(
        QStringLiteral("予想･結果を開始しました。しばらくお待ちください。。数分かかります。"), 1);
    QCOMPARE(painted.texts.front(), start);
    for (const auto& [text, windows] : painted.texts)
      QVERIFY2(text != QStringLiteral("予想･結果終了") || windows == 2, qPrintable(text));
  }

  // A click on the race shown already shows it again: the race key list is
  // written anew, and a payout that came in meanwhile is shown (Text1
  // yellow).
  void aClickOnTheShownRaceShowsItAgain() {
    auto w = OpenWindow();
    QTest::mouseClick(w->control("Command8"), Qt::LeftButton);
    auto* p = qobject_cast<PredictionsWindow*>(konshu::testing::OnlyTopLevel("YOSOKEKKATHISWEEKNWKT"));
    QVERIFY(p);
    QVERIFY(QTest::qWaitForWindowExposed(p));
    ClickItem(p->list(), 0);
    QVERIFY(p->text1()->toPlainText().contains(QStringLiteral("202405260501")));
    const fs::path keyList = app_ / "RACETHISWEEKN.dat";
    const std::string keys = "\"202405260501\"\r\n\"202405260502\"\r\n\"202405260503\"\r\n";
    QCOMPARE(konshu::ReadFileBytes(keyList).value_or(""), keys);
    auto* payouts = p->gridViews()[6];
    QCOMPARE(payouts->model()->index(0, 0).data().toString(), QString());

    fs::remove(keyList);
    Write(app_ / "HRRIALTIME.dat", RecordBuilder::Of("HR", '2')
                                        .Raw("RaceId", "2024052605020201")
                                        .Raw("RegisteredCount", "01")
                                        .Raw("Tansho[0].Umaban", "01")
                                        .Raw("Tansho[0].Haito", "000000210")
                                        .Raw("Tansho[0].Ninki", "01")
                                        .bytes());
    QSignalSpy reshown(p->text1(), &QPlainTextEdit::textChanged);
    ClickItem(p->list(), 0);
    QCOMPARE(reshown.count(), 1);
    QCOMPARE(p->list()->currentRow(), 0);
    QCOMPARE(konshu::ReadFileBytes(keyList).value_or(""), keys);
    QCOMPARE(payouts->model()->index(0, 0).data().toString(), QStringLiteral("01"));
    QCoreApplication::processEvents();
    QCOMPARE(p->text1()->viewport()->grab().toImage().pixelColor(3, 3), QColor(255, 255, 0));

    // A click on another race shows that one, once (the header is set once
    // per showing).
    QSignalSpy headers(p->text1(), &QPlainTextEdit::textChanged);
    ClickItem(p->list(), 1);
    QVERIFY(p->text1()->toPlainText().contains(QStringLiteral("202405260502")));
    QCOMPARE(headers.count(), 1);
  }
};

QTEST_MAIN(PredictionsWindowTest)
#include "predictions_window_test.moc"
