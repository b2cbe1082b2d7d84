/*
 * Builds the structure window with a close button and its note box Text1, and runs the structure
 * processing as its load step. Its reporter is made with the main window's reporter, so the step's
 * end is reported to the main window's Text4 and not to this window's box.
 */
#include "gui/structure_window.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include "acquisition/structure.h"
#include "gui/twips.h"

namespace konshu::gui {
StructureWindow::StructureWindow(Reporter& mainReporter, QWidget* parent)
    : QWidget(parent), reporter_(this, &mainReporter) {
  const StructureWindowTexts texts = StructureWindowInitialTexts();
  setObjectName(QStringLiteral("KOUZOUTAIWKT"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(Utf8(texts.caption));
  setFixedSize(480, 150);

  command1_ = new QPushButton(Utf8(texts.closeButton), this);
  command1_->setObjectName(QStringLiteral("Command1"));
  command1_->setGeometry(16, 16, 180, 40);
  text1_ = new QPlainTextEdit(Utf8(texts.note), this);
  text1_->setObjectName(QStringLiteral("Text1"));
  text1_->setGeometry(16, 68, 448, 66);
  connect(command1_, &QPushButton::clicked, this, &StructureWindow::CloseStructureWindow);
}

void StructureWindow::RunLoadStep() {
  const StructureResult result = RunStructureProcessing(reporter_);
  // The note replaces the box's initial text only after RunStructureProcessing has returned.
  text1_->setPlainText(Utf8(result.note));
  reporter_.JobEnded("Text4");
}

void StructureWindow::CloseStructureWindow() { close(); }

}  // namespace konshu::gui
