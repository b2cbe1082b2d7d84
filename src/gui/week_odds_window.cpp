/*
 * Builds the week odds window with three buttons above the status box Text1 and runs each as a job
 * through the window's GuiReporter. The two fetch jobs are given Text1 with their end texts and
 * the client's root, marked as opening a data set. Each shows a Qt download dialog parented to
 * this window and passes the window's own DownloadOwner, which lasts across clicks. They differ
 * only in the fetch function, the settings id and the end text.
 */
#include "gui/week_odds_window.h"

#include <QPlainTextEdit>

#include "acquisition/main_controls.h"
#include "acquisition/week_odds.h"
#include "gui/download_dialog.h"
#include "gui/twips.h"
#include "gui/window_parts.h"

namespace konshu::gui {
WeekOddsWindow::WeekOddsWindow(ReplayJvLink& jv, const JvLinkSettings& settings, QWidget* parent)
    : QWidget(parent), jv_(jv), settings_(settings), reporter_(this) {
  const WeekOddsWindowTexts texts = WeekOddsWindowInitialTexts();
  setObjectName(QStringLiteral("QELFOTHISWEEKNWKT"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(Utf8(texts.caption));
  setFixedSize(420, 230);

  QPlainTextEdit* text1 = AddButtonColumn(this,
                                           {{"Command1", Utf8(texts.settings), [this] { ShowJvLinkSettings(); }},
                                            {"Command2", Utf8(texts.odds), [this] { FetchWeekOdds(); }},
                                            {"Command3", Utf8(texts.trifecta), [this] { FetchWeekTrifectaOdds(); }}},
                                           Utf8(texts.text1));
  reporter_.Bind("Text1", text1);
}

void WeekOddsWindow::ShowJvLinkSettings() {
  reporter_.RunJob(JobName(this, "Command1"), [&] { OpenJvLinkSettings(jv_, reporter_); });
}

void WeekOddsWindow::FetchWeekOdds() {
  const QString name = JobName(this, "Command2");
  reporter_.RunJob(name, {"Text1", kWeekOddsEndText}, RootUse::kOpensDataSet, jv_.root(), [&] {
    JobRunning job{this};
    // The dialog lives only for this job and is destroyed when the job's function returns.
    QtDownloadDialog dialog(this);
    // owner_ is a member, so every fetch from this window is given the same owner.
    const WeekOddsResult result = konshu::FetchWeekOdds(jv_, reporter_, dialog, owner_, settings_.ids.oddsAndResults);
    reporter_.JobEnded("Text1", name);
  });
}

void WeekOddsWindow::FetchWeekTrifectaOdds() {
  const QString name = JobName(this, "Command3");
  reporter_.RunJob(name, {"Text1", kWeekTrifectaEndText}, RootUse::kOpensDataSet, jv_.root(), [&] {
    JobRunning job{this};
    QtDownloadDialog dialog(this);
    const WeekOddsResult result =
        konshu::FetchWeekTrifectaOdds(jv_, reporter_, dialog, owner_, settings_.ids.trifectaOdds);
    reporter_.JobEnded("Text1", name);
  });
}

}  // namespace konshu::gui
