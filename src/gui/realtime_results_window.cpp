#include "gui/realtime_results_window.h"

#include <QLabel>
#include <QPushButton>

#include "acquisition/realtime.h"

namespace konshu::gui {

RealTimeResultsWindow::RealTimeResultsWindow(QWidget* parent) : QWidget(parent) {
  const RealTimeResultsWindowTexts texts = RealTimeResultsWindowInitialTexts();
  setObjectName(QStringLiteral("QELHRRIALTIME"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString::fromStdString(texts.caption));
  setFixedSize(320, 120);
  auto* label = new QLabel(QString::fromStdString(texts.label), this);
  label->setObjectName(QStringLiteral("Label1"));
  label->setGeometry(16, 12, 288, 30);
  auto* button = new QPushButton(QString::fromStdString(texts.closeButton), this);
  button->setObjectName(QStringLiteral("Command1"));
  button->setGeometry(16, 56, 288, 44);
  connect(button, &QPushButton::clicked, this, &RealTimeResultsWindow::CloseRealTimeResultsWindow);
}

void RealTimeResultsWindow::CloseRealTimeResultsWindow() { close(); }

}  // namespace konshu::gui
