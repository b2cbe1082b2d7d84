#pragma once
// Parts the job windows share: a column of buttons with the window's status
// box Text1 below them, and the handling of a window that exists once.
#include <QString>
#include <functional>
#include <vector>

class QPlainTextEdit;
class QWidget;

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

}  // namespace konshu::gui
