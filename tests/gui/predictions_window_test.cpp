// Step 6 offscreen: the main window's button opens a new predictions window
// per click, whose load step is the prediction run; the window shows the
// race list; Text5 holds the closing text and the scratch option ends.
#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <memory>

#include "acquisition/main_window.h"
#include "common/paths.h"
#include "common/recordfile.h"
#include "common/textlines.h"
#include "gui/gui_reporter.h"
#include "gui/main_window.h"
#include "gui/predictions_window.h"
#include "gui/run_gui.h"
#include "support/record_builder.h"
#include "support/tempdir.h"

using konshu::gui::MainWindow;
using konshu::testing::RecordBuilder;
namespace fs = std::filesystem;

namespace {

void Write(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

QList<QWidget*> TopLevels(const char* objectName) {
  QList<QWidget*> found;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String(objectName) && w->isVisible()) found << w;
  return found;
}

}  // namespace

class PredictionsWindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<konshu::testing::TempDir> dir_;

 private slots:
  void initTestCase() { konshu::gui::UseJapaneseFont(*qApp); }

  void init() {
    dir_ = std::make_unique<konshu::testing::TempDir>();
    konshu::AppFolder::Set(dir_->path());
    konshu::gui::SetMessageSink([](QWidget*, const QString&) {});  // the factor weights are not installed
    std::string races, runners;
    for (const char* id : {"2024052605020201", "2024052605020202", "2024052605020203"}) {
      races += RecordBuilder::Of("RA", '2').Raw("RaceId", id).bytes();
      runners += RecordBuilder::Of("SE", '2').Raw("RaceId", id).Raw("Umaban", "01").Raw("PedigreeNo", "2020100001").bytes();
    }
    Write(dir_->path() / "RATHISWEEKNNEW.dat", races);
    Write(dir_->path() / "SETHISWEEKNNEW.dat", runners);
    // The horse's extended-structure file: one whole record (of no kept run).
    fs::create_directories(dir_->path() / "UMAGOTOEXTHISWEEKN");
    Write(dir_->path() / "UMAGOTOEXTHISWEEKN" / "2020100001EX.dat", std::string(2603, ' '));
    fs::create_directories(dir_->path() / "JRACODE");
    fs::copy_file(fs::path(KONSHU_SOURCE_DIR) / "data" / "CodeTable.csv", dir_->path() / "JRACODE" / "CodeTable.csv");
  }

  void cleanup() {
    for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    konshu::gui::SetMessageSink({});
    dir_.reset();
  }

  void stepSixOpensANewWindowWithTheRaceListPerClick() {
    auto w = std::make_unique<MainWindow>(dir_->path() / "replay");
    w->RunLoadStep(konshu::LocalToday());
    w->show();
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
      QCOMPARE(p->size(), QSize(13890 / 15, 8505 / 15));
      auto* list = p->findChild<QListWidget*>(QStringLiteral("List1"));
      QVERIFY(list);
      QCOMPARE(list->geometry(), QRect(240 / 15, 360 / 15, 3255 / 15, 7440 / 15));
      QCOMPARE(list->count(), 3);
      QCOMPARE(list->item(0)->text(), QStringLiteral("2024年05月26日05東京02回02日01R         202405260501"));
    }
    QCOMPARE(qobject_cast<QPlainTextEdit*>(w->control("Text5"))->toPlainText(), QStringLiteral("予想･結果終了"));

    // The window's run writes the sheet variants and exports of every race.
    const fs::path app = dir_->path();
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
};

QTEST_MAIN(PredictionsWindowTest)
#include "predictions_window_test.moc"
