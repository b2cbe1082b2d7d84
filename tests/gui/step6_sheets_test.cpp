// Step 6 from the predictions window writes the same race-card sheets and hit
// records as the command line: the sample week's Friday and Monday roots are
// prepared by steps 1, 2, 4 and 5, each in two copies; step 6 runs in one copy
// from the window offscreen and in the other from the command line, and the
// SHUTSUBAHYO and TEKICHU folders come out byte for byte the same.
#include <QApplication>
#include <QPlainTextEdit>
#include <QtTest>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "common/appfolder.h"
#include "common/recordfile.h"
#include "gui/gui_reporter.h"
#include "gui/main_window.h"
#include "gui/predictions_window.h"
#include "gui/run_gui.h"
#include "support/qt/window_test.h"
#include "support/recording_reporter.h"
#include "support/run_program.h"
#include "support/tempdir.h"

namespace fs = std::filesystem;
using konshu::testing::RunBuiltProgram;
using konshu::testing::ShellQuoted;

namespace {

// Every file of a folder and its bytes.
std::map<std::string, std::string> FolderFiles(const fs::path& folder) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.is_regular_file()) files[e.path().filename().string()] = konshu::ReadFileBytes(e.path()).value_or("<unreadable>");
  return files;
}

}  // namespace

class Step6SheetsTest : public QObject {
  Q_OBJECT

  std::unique_ptr<konshu::testing::TempDir> dir_;

  // The application folder after steps 1, 2, 4, 5 on `root`, made once.
  fs::path Prepared(const char* root) {
    const fs::path dir = dir_->path();
    const fs::path prepared = dir / (std::string("prepared-") + root);
    if (fs::exists(prepared)) return prepared;
    fs::copy(dir / "app", prepared, fs::copy_options::recursive);
    const auto prepare = RunBuiltProgram("konshu",
                                         "run --folder " + ShellQuoted(prepared.string()) + " --source " +
                                             ShellQuoted((dir / (std::string("replay-") + root)).string()) + " --steps 1,2,4,5",
                                         dir);
    if (prepare.exitCode != 0) return {};
    return prepared;
  }

  // Steps 1, 2, 4, 5 on `root`, then step 6 in a copy from the command line
  // and in another copy from the window; the two copies' sheet folders.
  void compareWindowWithCommandLine(const char* root, const char* results) {
    const fs::path dir = dir_->path();
    const fs::path prepared = Prepared(root);
    QVERIFY(!prepared.empty());
    const fs::path cli = dir / (std::string("cli-") + root), window = dir / (std::string("window-") + root);
    fs::copy(prepared, cli, fs::copy_options::recursive);
    fs::copy(prepared, window, fs::copy_options::recursive);
    QCOMPARE(RunBuiltProgram("konshu", "run --folder " + ShellQuoted(cli.string()) + " --steps 6", dir).exitCode, 0);

    konshu::AppFolder::Set(window);
    konshu::testing::RecordingReporter main;
    konshu::gui::PredictionsWindow w(main);
    w.RunLoadStep();
    QVERIFY(w.state().RaceCount > 0);

    for (const char* folder : {"SHUTSUBAHYO", "TEKICHU"}) {
      const auto fromCli = FolderFiles(cli / folder);
      const auto fromWindow = FolderFiles(window / folder);
      QVERIFY(!fromCli.empty());
      QCOMPARE(fromWindow.size(), fromCli.size());
      for (const auto& [name, bytes] : fromCli) {
        QVERIFY2(fromWindow.count(name), qPrintable(QString::fromStdString(std::string(folder) + "/" + name)));
        QVERIFY2(fromWindow.at(name) == bytes, qPrintable(QString::fromStdString(std::string(folder) + "/" + name)));
      }
    }
    // The result variants exactly when the results are final.
    const auto sheets = FolderFiles(cli / "TEKICHU");
    bool rcm = false;
    for (const auto& entry : sheets) rcm = rcm || entry.first.ends_with("lupRCM.txt");
    QCOMPARE(rcm ? "final" : "not final", results);
  }

 private slots:
  void initTestCase() {
    konshu::gui::UseJapaneseFont(*qApp);
    konshu::gui::SetMessageSink([](QWidget*, const QString&) {});
    dir_ = std::make_unique<konshu::testing::TempDir>();
    const auto sample = RunBuiltProgram("konshu-sample", "--out " + ShellQuoted(dir_->path().string()), dir_->path());
    QCOMPARE(sample.exitCode, 0);
  }

  void cleanupTestCase() {
    konshu::testing::CloseAllWindows();
    konshu::gui::SetMessageSink({});
  }

  void fridayWindowWritesTheCommandLinesSheets() { compareWindowWithCommandLine("friday", "not final"); }
  void mondayWindowWritesTheCommandLinesSheets() { compareWindowWithCommandLine("monday", "final"); }

  // A file in the place of TEKICHU: every sheet of the week fails and the
  // closing text runs long. Its failure box stays inside the 1920 x 1080
  // screen with OK in view, its details shown or not; it shows the head of
  // the text, with the whole in its details.
  void failureBoxOfALongClosingTextFitsTheScreen() {
    const fs::path prepared = Prepared("friday");
    QVERIFY(!prepared.empty());
    const fs::path app = dir_->path() / "tekichu-file";
    fs::copy(prepared, app, fs::copy_options::recursive);
    fs::remove_all(app / "TEKICHU");
    QVERIFY(konshu::WriteFileBytes(app / "TEKICHU", "not a folder"));
    konshu::AppFolder::Set(app);
    konshu::gui::SetMessageSink({});
    konshu::testing::MessageBoxCatcher boxes;
    {
      konshu::gui::MainWindow w(dir_->path() / "replay-friday");
      w.show();
      QTest::mouseClick(w.control("Command8"), Qt::LeftButton);
      const QString closingText = qobject_cast<QPlainTextEdit*>(w.control("Text5"))->toPlainText();
      // Every sheet file of the week (three writers, six venue-days) named
      // once with its reason, and the writers by what they write: more than
      // a box shows whole.
      QCOMPARE(closingText.count(QStringLiteral("（ディレクトリではありません）")), 18);
      QVERIFY2(closingText.endsWith(QStringLiteral("（エラーで途中までになった書き出し: 的中記録 PCシート twiシート）")),
               qPrintable(closingText));
      QCOMPARE(boxes.shown.size(), 1);
      const konshu::testing::ShownMessageBox& box = boxes.shown[0];
      QCOMPARE(box.title, QStringLiteral("⑥ *** 予想・結果 ***"));
      QVERIFY(box.warning);
      QVERIFY(box.insideScreen);
      QVERIFY(box.buttonsInsideScreen);
      QVERIFY(box.insideScreenWithDetails);
      QCOMPARE(box.details, closingText);
      QVERIFY(box.text.startsWith(QStringLiteral("予想･結果終了（")));
      QVERIFY(box.text.contains(QStringLiteral("… ほか ")));
      QVERIFY(box.text.size() < closingText.size());
      w.close();
    }
    konshu::gui::SetMessageSink([](QWidget*, const QString&) {});
  }
};

QTEST_MAIN(Step6SheetsTest)
#include "step6_sheets_test.moc"
