#include "gui/window_parts.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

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

void GrowWithinScreen(QWidget* window, int moreWidth, int moreHeight) {
  const QSize size = window->size();
  QSize wanted = size + QSize(std::max(moreWidth, 0), std::max(moreHeight, 0));
  if (const QScreen* screen = window->screen()) {
    const QSize frame = window->frameGeometry().size() - size;
    wanted = wanted.boundedTo(screen->availableGeometry().size() - frame).expandedTo(size);
  }
  if (wanted != size) window->resize(wanted);
}

}  // namespace konshu::gui
