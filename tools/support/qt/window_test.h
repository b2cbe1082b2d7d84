#pragma once
// What the window tests share: a temporary application folder with a replay
// root beside it, the messages kept instead of message boxes, every window
// closed and deleted at the end, and the close box pressed while a job runs.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <memory>

class QWidget;

namespace konshu::testing {

class TempDir;

// One test's folders in a new temporary folder: `app`, made and set as the
// application folder, and `replay`, made. Messages are kept in `messages`
// instead of showing a message box. At the end every top-level window is
// closed and deleted, the messages go to message boxes again and the
// folders are removed.
class WindowTestFolders {
 public:
  WindowTestFolders();
  ~WindowTestFolders();
  WindowTestFolders(const WindowTestFolders&) = delete;
  WindowTestFolders& operator=(const WindowTestFolders&) = delete;

  const std::filesystem::path& root() const;
  const std::filesystem::path& app() const { return app_; }
  const std::filesystem::path& replay() const { return replay_; }

  QStringList messages;
  // Above 0: each message keeps an event loop running this long, as a
  // message box does while it waits for OK.
  int messageOpenMs = 0;

 private:
  std::unique_ptr<TempDir> dir_;
  std::filesystem::path app_, replay_;
};

// Closes every top-level window and deletes those that delete themselves
// when closed; a wait for a modal window (OnNextModal) ends.
void CloseAllWindows();

// The shown top-level windows of that object name.
QList<QWidget*> TopLevels(const QString& objectName);
// The one shown top-level window of that name; nullptr when none or more.
QWidget* OnlyTopLevel(const QString& objectName);

// Presses the close box of a shown window as the window system does: the
// close reaches the widget through its window, unless a modal window blocks
// that window (the window system then drops it).
void PressCloseBox(QWidget* window);

// Runs `action` on the dialog that opens next (a job's dialog or a modal
// window), once it is open.
void OnNextModal(std::function<void(QWidget*)> action);

// What a message box showed, as it was open: its title, whether it warned,
// its text and details, and whether it and its buttons lay inside the
// screen's available area (its details shown too, when it had any).
struct ShownMessageBox {
  QString title;
  bool warning = false;
  QString text;
  QString details;
  bool insideScreen = false;
  bool buttonsInsideScreen = false;
  bool insideScreenWithDetails = false;
};

// Keeps every message box that opens from now on until the object goes:
// its looks in `shown`, then presses its OK button.
class MessageBoxCatcher : public QObject {
 public:
  MessageBoxCatcher();
  QList<ShownMessageBox> shown;
};

// Presses the close box of `windows` as the window system does, at the next
// turn of the event loop at which `when` holds (at once when empty): while a
// job runs, at one of its event pumps. Windows already gone or not shown
// then are left alone.
class CloseBoxesAtNextTurn : public QObject {
  Q_OBJECT
 public:
  explicit CloseBoxesAtNextTurn(const QList<QWidget*>& windows, std::function<bool()> when = {});
  // Whether the close boxes were pressed, and whether a job was running then.
  bool pressed() const { return pressed_; }
  bool duringJob() const { return duringJob_; }
  // Whether `window` was still shown right after its close box was pressed.
  bool shownAfterPress(const QWidget* window) const;

 private:
  QList<QPointer<QWidget>> windows_;
  QList<const QWidget*> shownAfter_;
  bool pressed_ = false;
  bool duringJob_ = false;
};

}  // namespace konshu::testing
