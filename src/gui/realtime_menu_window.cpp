/*
 * Builds the real-time menu window and runs its three button jobs through the window's
 * GuiReporter, which writes into the status box Text1 that the constructor binds. The odds and
 * results handlers each run as a named job. Each such job is given Text1 with its end text and the
 * client's root, marked as reading real-time data. The settings handler runs as a plain job. The
 * results window is held in a QPointer, so it reads as null once the window deletes itself on
 * close, and a new one is made only when it is not open.
 */
#include "gui/realtime_menu_window.h"

#include <QPlainTextEdit>

#include "acquisition/main_controls.h"
#include "acquisition/realtime.h"
#include "gui/twips.h"
#include "gui/window_parts.h"

namespace konshu::gui {
RealTimeMenuWindow::RealTimeMenuWindow(ReplayJvLink& jv, const JvLinkSettings& settings, QWidget* parent)
    : QWidget(parent), jv_(jv), settings_(settings), reporter_(this) {
  const RealTimeMenuTexts texts = RealTimeMenuInitialTexts();
  setObjectName(QStringLiteral("QELP2RIALTIME"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(Utf8(texts.caption));
  setFixedSize(420, 230);
  QPlainTextEdit* text1 =
      AddButtonColumn(this,
                      {{"Command1", Utf8(texts.oddsButton), [this] { FetchRealTimeOdds(); }},
                       {"Command2", Utf8(texts.resultsButton), [this] { ShowRealTimeResultsWindow(); }},
                       {"Command3", Utf8(texts.settingsButton), [this] { ShowJvLinkSettings(); }}},
                      Utf8(texts.text1));
  // The reporter writes a job's statuses for "Text1" into this box, so it is bound before any
  // button can start a job.
  reporter_.Bind("Text1", text1);
}

void RealTimeMenuWindow::FetchRealTimeOdds() {
  const QString name = JobName(this, "Command1");
  reporter_.RunJob(name, {"Text1", kRealTimeOddsEndText}, RootUse::kReadsRealTime, jv_.root(), [&] {
    JobRunning job{this};
    const RaceOddsFetchResult result = konshu::FetchRealTimeOdds(jv_, reporter_, settings_.ids.realTimeOdds);
    reporter_.JobEnded("Text1", name);
  });
}

void RealTimeMenuWindow::ShowRealTimeResultsWindow() {
  const QString name = JobName(this, "Command2");
  reporter_.RunJob(name, {"Text1", kRealTimeResultsEndText}, RootUse::kReadsRealTime, jv_.root(), [&] {
    // Whether the results window is already on screen decides both whether a new one is made and
    // the `open` argument passed to ShowRealTimeResults.
    const bool open = IsOpen(results_);
    if (!open) {
      // One a job left unshown (its load stopped by an error) goes first.
      delete results_;
      // Deleting a null pointer does nothing, so on the first click this only makes the window.
      results_ = new RealTimeResultsWindow;
    }
    JobRunning job{this, results_};
    const RunZeroFields raceFiles = RaceFileRunZeroFields();
    RealTimeResults result;
    const bool loaded = ShowRealTimeResults(jv_, reporter_, settings_.ids.oddsAndResults, open, &result, &raceFiles);
    // The window is shown and raised whether or not the load succeeded; only a successful load
    // ends the job with its end text in Text1.
    results_->show();
    results_->raise();
    if (loaded) reporter_.JobEnded("Text1", name);
  });
}

void RealTimeMenuWindow::ShowJvLinkSettings() {
  reporter_.RunJob(JobName(this, "Command3"), [&] { OpenJvLinkSettings(jv_, reporter_); });
}

}  // namespace konshu::gui
