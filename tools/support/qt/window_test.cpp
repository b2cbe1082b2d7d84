/*
 * Provides Qt test helpers. WindowTestFolders makes a temporary app folder and an empty replay
 * root, and records messages through gui's sink. Other helpers find and close top-level windows
 * and press their close boxes. OnNextModal and MessageBoxCatcher poll every 5 ms for
 * gui::OpenDialog and act on the dialog once it shows. A single BlockedWindows filter is created
 * before any modal opens, and it tracks which windows a modal blocks so that PressCloseBox drops a
 * close the way the window system does.
 */
#include "support/qt/window_test.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QAbstractButton>
#include <QMessageBox>
#include <QScreen>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "common/appfolder.h"
#include "gui/gui_reporter.h"
#include "support/tempdir.h"

namespace konshu::testing {
namespace {

// The windows a modal window blocks, as the window system's events tell.
class BlockedWindows : public QObject {
 public:
  BlockedWindows() { qApp->installEventFilter(this); }
  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (auto* window = qobject_cast<QWindow*>(receiver)) {
      // A window gets its destroyed connection only on its first block, and destruction removes
      // it, so a later window at the same address is not taken as blocked.
      if (event->type() == QEvent::WindowBlocked && !blocked_.contains(window)) {
        blocked_.insert(window);
        connect(window, &QObject::destroyed, this, [this, window] { blocked_.remove(window); });
      }
      if (event->type() == QEvent::WindowUnblocked) blocked_.remove(window);
    }
    // Returning false lets every event still reach its receiver.
    return false;
  }
  bool Blocked(QWindow* window) const { return blocked_.contains(window); }

 private:
  QSet<QWindow*> blocked_;
};

BlockedWindows& Blocked() {
  // The filter is never deleted, so it stays installed for the program's life.
  static BlockedWindows* blocked = new BlockedWindows;
  return *blocked;
}

}  // namespace

WindowTestFolders::WindowTestFolders() : dir_(std::make_unique<TempDir>()) {
  Blocked();  // from the start, as the window system sees it
  app_ = dir_->path() / "app";
  replay_ = dir_->path() / "replay";
  std::filesystem::create_directories(app_);
  // A replay root with nothing to serve: its data set folders are empty.
  std::filesystem::create_directories(replay_ / "TOKURACETCVNRCVN");
  std::filesystem::create_directories(replay_ / "TOKURACETCOVRCOV");
  AppFolder::Set(app_);
  // Each message is recorded. When messageOpenMs is set, a nested event loop keeps the sink from
  // returning for that long while other events run.
  gui::SetMessageSink([this](QWidget*, const QString& text) {
    messages << text;
    if (messageOpenMs > 0) {
      QEventLoop loop;
      QTimer::singleShot(messageOpenMs, &loop, &QEventLoop::quit);
      loop.exec();
    }
  });
}

WindowTestFolders::~WindowTestFolders() {
  CloseAllWindows();
  gui::SetMessageSink({});
}

const std::filesystem::path& WindowTestFolders::root() const { return dir_->path(); }

void CloseAllWindows() {
  // A wait for a modal window that never opened ends with its test.
  qDeleteAll(qApp->findChildren<QTimer*>(QStringLiteral("OnNextModal"), Qt::FindDirectChildrenOnly));
  for (QWidget* w : QApplication::topLevelWidgets()) w->close();
  // Windows deleted later after closing are deleted now, before the next test looks for top-level
  // windows.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QList<QWidget*> TopLevels(const QString& objectName) {
  QList<QWidget*> found;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == objectName && w->isVisible()) found << w;
  return found;
}

QWidget* OnlyTopLevel(const QString& objectName) {
  const QList<QWidget*> found = TopLevels(objectName);
  // Returns null when no visible window, or more than one, has the name.
  return found.size() == 1 ? found[0] : nullptr;
}


void PressCloseBox(QWidget* window) {
  QWindow* handle = window->windowHandle();
  if (!handle) return;
  // The window system drops the close of a window that a modal window
  // blocks, before it reaches the program.
  if (Blocked().Blocked(handle)) return;
  QCloseEvent close;
  // The close event goes to the QWindow handle, as one from the window system would, so the widget
  // may still refuse it.
  QCoreApplication::sendEvent(handle, &close);
}

void OnNextModal(std::function<void(QWidget*)> action) {
  Blocked();  // before the dialog opens
  auto* timer = new QTimer(qApp);
  timer->setObjectName(QStringLiteral("OnNextModal"));
  // The timer is parented to qApp so it outlives the caller, and its name lets CloseAllWindows
  // find it.
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, action] {
    if (QWidget* modal = gui::OpenDialog()) {
      timer->stop();
      // The timer is stopped and deleted on the first dialog found, so the action runs once.
      timer->deleteLater();
      action(modal);
    }
  });
  timer->start();
}

namespace {

// Whether `widget` lies inside its screen's available area, its frame too.
bool InsideScreen(const QWidget* widget) {
  const QRect area = widget->screen()->availableGeometry();
  const QWidget* window = widget->window();
  const QRect frame = window->frameGeometry();
  const QRect rect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
  return area.contains(frame) && area.contains(rect);
}

// The box's buttons: OK, and the one that shows its details.
QList<QAbstractButton*> Buttons(const QMessageBox* box) {
  QList<QAbstractButton*> buttons;
  for (QAbstractButton* button : box->findChildren<QAbstractButton*>())
    if (button->isVisible()) buttons << button;
  return buttons;
}

bool ButtonsInsideScreen(const QMessageBox* box) {
  for (const QAbstractButton* button : Buttons(box))
    if (!InsideScreen(button)) return false;
  // A box with no visible buttons counts as outside the screen.
  return !Buttons(box).isEmpty();
}

ShownMessageBox Looks(QMessageBox* box) {
  ShownMessageBox shown;
  shown.title = box->windowTitle();
  shown.warning = box->icon() == QMessageBox::Warning;
  shown.text = box->text();
  shown.details = box->detailedText();
  shown.insideScreen = InsideScreen(box);
  shown.buttonsInsideScreen = ButtonsInsideScreen(box);
  // This value is replaced after each click below, so it reflects the box with its details shown.
  shown.insideScreenWithDetails = shown.insideScreen && shown.buttonsInsideScreen;
  // The details button shows the details; the box grows by them.
  for (QAbstractButton* button : Buttons(box)) {
    // Every other visible button is clicked as the details toggle.
    if (button == box->button(QMessageBox::Ok)) continue;
    button->click();
    QCoreApplication::processEvents();
    shown.insideScreenWithDetails = InsideScreen(box) && ButtonsInsideScreen(box);
  }
  return shown;
}

}  // namespace

MessageBoxCatcher::MessageBoxCatcher() {
  Blocked();  // before the box opens
  auto* timer = new QTimer(this);
  timer->setInterval(5);
  connect(timer, &QTimer::timeout, this, [this] {
    auto* box = qobject_cast<QMessageBox*>(gui::OpenDialog());
    // The "caught" property keeps a box that is still open on a later tick from being recorded
    // twice.
    if (!box || !box->isVisible() || box->property("caught").toBool()) return;
    box->setProperty("caught", true);
    shown << Looks(box);
    box->button(QMessageBox::Ok)->click();
  });
  timer->start();
}

CloseBoxesAtNextTurn::CloseBoxesAtNextTurn(const QList<QWidget*>& windows, std::function<bool()> when) {
  for (QWidget* w : windows) windows_ << w;
  auto* turn = new QTimer(this);
  turn->setInterval(0);
  connect(turn, &QTimer::timeout, this, [this, turn, when] {
    // With no `when`, the first turn presses; otherwise each turn waits until `when` returns true.
    if (when && !when()) return;
    turn->stop();
    pressed_ = true;
    duringJob_ = gui::JobRunning::Active();
    for (const QPointer<QWidget>& w : windows_) {
      if (!w || !w->isVisible()) continue;
      PressCloseBox(w);
      // The press can delete the window, hence the QPointer check; a window still visible after it
      // counts as shown after the press.
      if (w && w->isVisible()) shownAfter_ << w.data();
    }
  });
  turn->start();
}

// Compares pointers only, so a deleted window whose address is reused would also match.
bool CloseBoxesAtNextTurn::shownAfterPress(const QWidget* window) const { return shownAfter_.contains(window); }

}  // namespace konshu::testing
