// While a job runs the windows repaint but take no clicks: input that
// arrives during the job is dropped, not delivered once the job has ended.
// The windows a job holds do not close while it runs: their close is done
// when the last job holding them has ended, also when their close box is
// pressed while a dialog of the job is open.
#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QtTest>
#include <optional>

#include "gui/gui_reporter.h"
#include "support/qt/window_test.h"

using konshu::gui::GuiReporter;
using konshu::gui::JobRunning;

class JobInputTest : public QObject {
  Q_OBJECT

 private:
  static void PostClick(QWidget* target) {
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    const QPointF global = target->mapToGlobal(at);
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                        Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                        Qt::NoButton, Qt::NoModifier));
  }

 private slots:
  void clickDuringAJobIsDropped_data() {
    QTest::addColumn<bool>("duringJob");
    QTest::addColumn<int>("clicks");
    QTest::newRow("no job") << false << 1;
    QTest::newRow("during a job") << true << 0;
  }

  void clickDuringAJobIsDropped() {
    QFETCH(bool, duringJob);
    QFETCH(int, clicks);
    QPushButton button(QStringLiteral("②"));
    button.resize(120, 40);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    int count = 0;
    connect(&button, &QPushButton::clicked, [&count] { ++count; });
    GuiReporter reporter(&button);
    {
      std::optional<JobRunning> job;
      if (duringJob) job.emplace();
      PostClick(&button);
      reporter.Pump();  // the job lets the windows repaint
    }
    QCoreApplication::processEvents();  // back in the event loop after the job
    QCOMPARE(count, clicks);
    QVERIFY(!JobRunning::Active());
  }

  void closeWaitsForTheLastJobHoldingTheWindow() {
    QPointer<QWidget> held = new QWidget;
    QPointer<QWidget> other = new QWidget;
    for (QWidget* w : {held.data(), other.data()}) {
      w->setAttribute(Qt::WA_DeleteOnClose);
      w->show();
    }
    {
      JobRunning outer{held};
      {
        JobRunning inner{held};
        held->close();
        other->close();
        QVERIFY(held->isVisible());
        QVERIFY(!other->isVisible());  // no job holds it
      }
      QVERIFY(held->isVisible());  // the outer job holds it still
    }
    QVERIFY(held && !held->isVisible());
    QVERIFY(!JobRunning::Active());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(held.isNull());
    QVERIFY(other.isNull());

    // Held but not closed during the job: it stays open after it.
    QWidget stays;
    stays.show();
    { JobRunning job{&stays}; }
    QVERIFY(stays.isVisible());
  }

  // A message box of a job takes the clicks; the close box of the window the
  // job holds, pressed meanwhile, reaches the window (no modal window blocks
  // it) and waits for the job's end.
  void closeBoxBehindAMessageOfTheJobWaits() {
    QPointer<QWidget> held = new QWidget;
    held->setAttribute(Qt::WA_DeleteOnClose);
    held->show();
    QVERIFY(QTest::qWaitForWindowExposed(held));
    bool shownAfterPress = false, okTaken = false;
    {
      JobRunning job{held};
      konshu::testing::OnNextModal([&](QWidget* box) {
        konshu::testing::PressCloseBox(held);
        shownAfterPress = held && held->isVisible();
        QTest::mouseClick(box->findChild<QPushButton*>(), Qt::LeftButton);
        okTaken = !box->isVisible();
      });
      konshu::gui::ShowMessage(held, QStringLiteral("計算終了（失敗 1頭: 2020100001）"));
      QVERIFY(okTaken);
      QVERIFY(held && held->isVisible());
    }
    QVERIFY(shownAfterPress);
    QVERIFY(held && !held->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(held.isNull());
  }
};

QTEST_MAIN(JobInputTest)
#include "job_input_test.moc"
