#include "gui/window_parts.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace konshu::gui {

QPlainTextEdit* AddButtonColumn(QWidget* window, const std::vector<ButtonSpec>& buttons, const QString& text1) {
  int y = 16;
  for (const ButtonSpec& b : buttons) {
    auto* button = new QPushButton(b.caption, window);
    button->setObjectName(QString::fromLatin1(b.name));
    button->setGeometry(16, y, 200, 38);
    QObject::connect(button, &QPushButton::clicked, window, b.click);
    y += 46;
  }
  auto* box = new QPlainTextEdit(text1, window);
  box->setObjectName(QStringLiteral("Text1"));
  box->setGeometry(16, y + 2, window->width() - 32, 58);
  return box;
}

bool IsOpen(const QWidget* window) { return window && window->isVisible(); }

void ShowInFront(QWidget* window) {
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace konshu::gui
