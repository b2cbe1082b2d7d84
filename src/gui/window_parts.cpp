#include "gui/window_parts.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOption>
#include <QVBoxLayout>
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

namespace {

// The frame the window system gives `window`: its own once it has one, else
// that of another window on screen, else (the first window, not yet shown)
// a window manager's usual title bar and borders.
QSize FrameOf(const QWidget* window) {
  const auto frame = [](const QWidget* w) { return w->frameGeometry().size() - w->size(); };
  if (!frame(window).isNull()) return frame(window);
  for (const QWidget* other : QApplication::topLevelWidgets())
    if (other != window && other->isVisible() && !frame(other).isNull()) return frame(other);
  constexpr int kBorder = 4, kTitleBar = 30;
  return QSize(2 * kBorder, kTitleBar + 2 * kBorder);
}

}  // namespace

void GrowWithinScreen(QWidget* window, int moreWidth, int moreHeight) {
  const QSize size = window->size();
  QSize wanted = size + QSize(std::max(moreWidth, 0), std::max(moreHeight, 0));
  if (const QScreen* screen = window->screen()) {
    wanted = wanted.boundedTo(screen->availableGeometry().size() - FrameOf(window)).expandedTo(size);
  }
  if (wanted != size) window->resize(wanted);
}

WindowContent::WindowContent(QWidget* window) : QWidget(nullptr) {
  setObjectName(QStringLiteral("WindowContent"));
  auto* area = new QScrollArea(window);
  area->setObjectName(QStringLiteral("WindowScrollArea"));
  area->setFrameShape(QFrame::NoFrame);
  // The window's first control takes the focus when it opens, as it would
  // on the window itself (List1 of the past results shows its current
  // entry), not the area around them.
  area->setFocusPolicy(Qt::NoFocus);
  area->setWidgetResizable(true);
  area->setWidget(this);
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(area);
}

QMargins WindowContent::WindowMargins() const {
  // The margins of a window's layout, wider than those of a child's.
  QStyleOption option;
  option.initFrom(window());
  option.state |= QStyle::State_Window;
  const QStyle* style = window()->style();
  return {style->pixelMetric(QStyle::PM_LayoutLeftMargin, &option, window()),
          style->pixelMetric(QStyle::PM_LayoutTopMargin, &option, window()),
          style->pixelMetric(QStyle::PM_LayoutRightMargin, &option, window()),
          style->pixelMetric(QStyle::PM_LayoutBottomMargin, &option, window())};
}

void WindowContent::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (resized) resized();
}

QSize SizeWithinScreen(const QWidget* window, QSize designed) {
  const QScreen* screen = window->screen();
  if (!screen) return designed;
  const QSize room = screen->availableGeometry().size() - FrameOf(window);
  if (designed.width() <= room.width() && designed.height() <= room.height()) return designed;
  // A scroll bar across the one way takes room from the other.
  const int bar = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, window);
  QSize size = designed;
  const bool tall = size.height() > room.height(), wide = size.width() > room.width();
  if (tall) size.rwidth() += bar;
  if (wide) size.rheight() += bar;
  if (!tall && size.height() > room.height()) size.rwidth() += bar;
  if (!wide && size.width() > room.width()) size.rheight() += bar;
  return size.boundedTo(room);
}

void OpenWithinScreen(QWidget* window, QSize designed, bool fixed) {
  const QSize size = SizeWithinScreen(window, designed);
  if (fixed)
    window->setFixedSize(size);
  else
    window->resize(size);
  if (size != designed)
    if (const QScreen* screen = window->screen()) window->move(screen->availableGeometry().topLeft());
}

}  // namespace konshu::gui
