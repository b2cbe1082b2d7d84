#pragma once
// Parts the job windows share: a column of buttons with the window's status
// box Text1 below them, and the handling of a window that exists once.
#include <QMargins>
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QPlainTextEdit;
class QResizeEvent;

namespace konshu::gui {

struct ButtonSpec {
  const char* name;            // "Command1", ...
  QString caption;
  std::function<void()> click;
};

// Places the buttons one below the other at the window's left, then the
// multi-line box "Text1" holding `text1`, which it returns.
QPlainTextEdit* AddButtonColumn(QWidget* window, const std::vector<ButtonSpec>& buttons, const QString& text1);

// Whether a window that exists once is open: made and shown, not closed.
bool IsOpen(const QWidget* window);
// Shows such a window again, in front.
void ShowInFront(QWidget* window);

// Makes a window larger by what its contents lack, as far as the screen it
// is on has room (its frame included); never smaller.
void GrowWithinScreen(QWidget* window, int moreWidth, int moreHeight);

// The controls of a window laid out for its designed size, on a screen that
// may be smaller: they sit on this content, in a scroll area that fills the
// window. The content takes the room the window gives it and is never
// smaller than its least size (the designed size): where the window is
// smaller, the content scrolls as a whole, its layout unchanged.
class WindowContent : public QWidget {
 public:
  explicit WindowContent(QWidget* window);
  // The margins a layout set on the window itself takes: a layout of the
  // content takes them too, so that its controls stand where they would
  // on the window.
  QMargins WindowMargins() const;
  // Runs whenever the content's size changes, for controls that follow it.
  std::function<void()> resized;

 protected:
  void resizeEvent(QResizeEvent* event) override;
};

// The size a window designed at `designed` opens at: that size where the
// available area of its screen has room for it and its frame; else as much
// of it as the area holds, with room for the scroll bars its content then
// needs where the area has it.
QSize SizeWithinScreen(const QWidget* window, QSize designed);

// Gives `window` the size it opens at (`fixed`: that size only, as a window
// of a fixed size). Where the designed size does not fit, the window also
// moves to the corner of the available area, its frame inside.
void OpenWithinScreen(QWidget* window, QSize designed, bool fixed = false);

}  // namespace konshu::gui
