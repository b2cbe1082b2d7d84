/*
 * Builds the fixed-size real-time results window: a label and one close button placed by pixel
 * geometry, their texts taken from the window's initial text set.
 */
#include "gui/realtime_results_window.h"

#include <QLabel>
#include <QPushButton>

#include "acquisition/realtime.h"
#include "gui/twips.h"

namespace konshu::gui {

RealTimeResultsWindow::RealTimeResultsWindow(QWidget* parent) : QWidget(parent) {
  const RealTimeResultsWindowTexts texts = RealTimeResultsWindowInitialTexts();
  setObjectName(QStringLiteral("QELHRRIALTIME"));
  // close() therefore deletes the window, which lets the menu's QPointer to it become null and a
  // later click make a fresh one.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(Utf8(texts.caption));
  setFixedSize(320, 120);
  auto* label = new QLabel(Utf8(texts.label), this);
  label->setObjectName(QStringLiteral("Label1"));
  label->setGeometry(16, 12, 288, 30);
  auto* button = new QPushButton(Utf8(texts.closeButton), this);
  button->setObjectName(QStringLiteral("Command1"));
  button->setGeometry(16, 56, 288, 44);
  connect(button, &QPushButton::clicked, this, &RealTimeResultsWindow::CloseRealTimeResultsWindow);
}

void RealTimeResultsWindow::CloseRealTimeResultsWindow() { close(); }

}  // namespace konshu::gui
