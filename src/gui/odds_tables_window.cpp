/*
 * Builds a fixed-size window with one button; clicking it closes the window, which then deletes
 * itself.
 */
#include "gui/odds_tables_window.h"

#include <QPushButton>

#include "acquisition/odds_tables.h"
#include "gui/twips.h"

namespace konshu::gui {

OddsTablesWindow::OddsTablesWindow(QWidget* parent) : QWidget(parent) {
  const OddsTablesWindowTexts texts = OddsTablesWindowInitialTexts();
  setObjectName(QStringLiteral("QELMW8BODDSN"));
  // Any close, by the button or the title bar, deletes the window, so no pointer to it may be used
  // afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(Utf8(texts.caption));
  setFixedSize(260, 90);
  auto* button = new QPushButton(Utf8(texts.closeButton), this);
  button->setObjectName(QStringLiteral("Command1"));
  // Leaves 20 pixels on each side of the 260-pixel-wide window.
  button->setGeometry(20, 20, 220, 46);
  connect(button, &QPushButton::clicked, this, &OddsTablesWindow::CloseOddsTablesWindow);
}

void OddsTablesWindow::CloseOddsTablesWindow() { close(); }

}  // namespace konshu::gui
