/*
 * Builds the scratch window, a close button above the status box Text1, and runs its load step as
 * a job through the window's GuiReporter bound to that box.
 */
#include "gui/scratch_window.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include "acquisition/scratch.h"
#include "gui/twips.h"

namespace konshu::gui {
ScratchWindow::ScratchWindow(ReplayJvLink& jv, const JvLinkSettings& settings, QWidget* parent)
    : QWidget(parent), jv_(jv), settings_(settings), reporter_(this) {
  const ScratchWindowTexts texts = ScratchWindowInitialTexts();
  setObjectName(QStringLiteral("CHUSIRIALTIME"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(Utf8(texts.caption));
  setFixedSize(480, 160);
  auto* button = new QPushButton(Utf8(texts.closeButton), this);
  button->setObjectName(QStringLiteral("Command1"));
  button->setGeometry(16, 16, 180, 40);
  auto* text1 = new QPlainTextEdit(Utf8(texts.text1), this);
  text1->setObjectName(QStringLiteral("Text1"));
  text1->setGeometry(16, 68, 448, 76);
  // Bound in the constructor so that the load step's statuses and end text reach this box.
  reporter_.Bind("Text1", text1);
  connect(button, &QPushButton::clicked, this, &ScratchWindow::CloseScratchWindow);
}

void ScratchWindow::RunLoadStep(const QString& job) {
  // The job is given Text1 with kScratchEndText; JobEnded is reached only when InitScratchWindow
  // returns.
  reporter_.RunJob(job, {"Text1", kScratchEndText}, [&] {
    const ScratchResult result = InitScratchWindow(jv_, reporter_, settings_.ids.oddsAndResults);
    reporter_.JobEnded("Text1");
  });
}

void ScratchWindow::CloseScratchWindow() { close(); }

}  // namespace konshu::gui
