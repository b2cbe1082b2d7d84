#include "gui/odds_tables_window.h"

#include <QPushButton>

#include "acquisition/odds_tables.h"

namespace konshu::gui {

OddsTablesWindow::OddsTablesWindow(QWidget* parent) : QWidget(parent) {
  const OddsTablesWindowTexts texts = OddsTablesWindowInitialTexts();
  setObjectName(QStringLiteral("QELMW8BODDSN"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString::fromStdString(texts.caption));
  setFixedSize(260, 90);
  auto* button = new QPushButton(QString::fromStdString(texts.closeButton), this);
  button->setObjectName(QStringLiteral("Command1"));
  button->setGeometry(20, 20, 220, 46);
  connect(button, &QPushButton::clicked, this, &OddsTablesWindow::CloseOddsTablesWindow);
}

void OddsTablesWindow::CloseOddsTablesWindow() { close(); }

}  // namespace konshu::gui
