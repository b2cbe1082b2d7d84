#include "gui/gui_reporter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QWindow>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <algorithm>
#include <optional>
#include <utility>

#include "common/appfolder.h"
#include "common/notes.h"
#include "gui/twips.h"

namespace konshu::gui {
namespace {

MessageSink& Sink() {
  static MessageSink sink;
  return sink;
}

// The dialogs jobs wait on through RunDialog, innermost last.
std::vector<QPointer<QWidget>>& JobDialogs() {
  static std::vector<QPointer<QWidget>> dialogs;
  return dialogs;
}

// Whether an event goes to the open dialog: to one of its widgets, or to its
// window, through which the window system delivers input first.
bool ToOpenDialog(QObject* receiver) {
  QWidget* modal = OpenDialog();
  if (!modal) return false;
  if (auto* widget = qobject_cast<QWidget*>(receiver)) return widget->window() == modal;
  if (auto* window = qobject_cast<QWindow*>(receiver)) return window == modal->windowHandle();
  return false;
}

// A window a running job holds, with the close that waits for its end.
struct HeldWindow {
  QPointer<QWidget> window;
  int holds = 0;
  bool closeWaiting = false;
};

std::vector<HeldWindow>& Held() {
  static std::vector<HeldWindow> held;
  return held;
}

HeldWindow* FindHeld(const QObject* window) {
  for (HeldWindow& h : Held())
    if (h.window.data() == window) return &h;
  return nullptr;
}

// Drops user input that does not go to the open modal dialog, and holds
// back the close of a window that a running job holds.
class InputDropper : public QObject {
 public:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Close:
        if (HeldWindow* held = FindHeld(receiver)) {
          held->closeWaiting = true;
          event->ignore();
          return true;
        }
        return false;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::Shortcut:
      case QEvent::ShortcutOverride:
      case QEvent::Wheel:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
        break;
      default:
        return false;
    }
    return !ToOpenDialog(receiver);
  }
};

int& JobDepth() {
  static int depth = 0;
  return depth;
}

InputDropper& Dropper() {
  static InputDropper dropper;
  return dropper;
}

// The status boxes written since the event pump last ran.
std::vector<QPointer<QWidget>>& Unpainted() {
  static std::vector<QPointer<QWidget>> boxes;
  return boxes;
}

}  // namespace

QColor ColourFromBgr(uint32_t bgr) {
  return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF), static_cast<int>((bgr >> 16) & 0xFF));
}

void PaintBackground(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, colour);
  palette.setColor(QPalette::Base, colour);
  widget->setAutoFillBackground(true);
  widget->setPalette(palette);
}

void SetMessageSink(MessageSink sink) { Sink() = std::move(sink); }

namespace {

// A message box with `closing`'s text, or its head where the whole would
// make the box taller than the screen's available area: the whole text, each
// list naming all its items, is then in the box's details, which scroll.
void ShowBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const ClosingText& closing) {
  const std::string whole = closing.Text(kAllItems);
  if (Sink()) {
    Sink()(parent, Utf8(whole));
    return;
  }
  QMessageBox box(icon, title, QString(), QMessageBox::Ok, parent);
  box.setTextFormat(Qt::PlainText);
  const QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  // The box wraps its text at about half the screen's width, at most 500
  // pixels less the icon and the margins, and keeps room for its title bar,
  // its buttons and its details (a few lines of their own).
  const int textWidth = std::max(200, std::min(area.width() / 2, 500) - 120);
  const int textHeight = std::max(60, area.height() - 320);
  auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  const QFontMetrics metrics(label ? label->font() : box.font());
  // A word longer than a line is wrapped anywhere once the box has reached
  // its widest: the taller of the two ways is taken.
  const auto height = [&](const QString& t) {
    const QRect lines(0, 0, textWidth, 1 << 20);
    return std::max(metrics.boundingRect(lines, Qt::TextWordWrap, t).height(),
                    metrics.boundingRect(lines, Qt::TextWrapAnywhere, t).height());
  };
  // Each list cut to its first items; then, while too tall, fewer notes.
  size_t columns = TextColumns(whole);
  std::string head = MessageHead(closing, columns);
  while (columns > 8 && height(Utf8(head)) > textHeight) {
    columns = columns * 3 / 4;
    head = MessageHead(closing, columns);
  }
  box.setText(Utf8(head));
  if (head != whole) box.setDetailedText(Utf8(whole));
  RunDialog(box);
}

}  // namespace

void ShowMessage(QWidget* parent, const QString& text) {
  ShowBox(parent, QMessageBox::NoIcon, QCoreApplication::applicationName(), ClosingText{text.toStdString(), {}});
}

void ShowFailure(QWidget* parent, const QString& title, const ClosingText& closing) {
  ShowBox(parent, QMessageBox::Warning, title.isEmpty() ? QCoreApplication::applicationName() : title, closing);
}

QString JobName(const QWidget* window, const char* button) {
  const auto* b = window ? window->findChild<QAbstractButton*>(QString::fromLatin1(button)) : nullptr;
  return b ? b->text().simplified() : QString();
}

int RunDialog(QDialog& dialog) {
  if (!JobRunning::Active()) return dialog.exec();
  dialog.setWindowModality(Qt::NonModal);
  bool done = false;
  QEventLoop loop;
  QObject::connect(&dialog, &QDialog::finished, &loop, [&] {
    done = true;
    loop.quit();
  });
  JobDialogs().emplace_back(&dialog);
  dialog.show();
  if (!done) loop.exec();
  std::erase_if(JobDialogs(), [&](const QPointer<QWidget>& d) { return d.isNull() || d == &dialog; });
  dialog.hide();
  return dialog.result();
}

QWidget* OpenDialog() {
  std::vector<QPointer<QWidget>>& dialogs = JobDialogs();
  for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it)
    if (*it && (*it)->isVisible()) return it->data();
  return QApplication::activeModalWidget();
}

QWidget* GuiReporter::Find(std::string_view name) const {
  auto it = boxes_.find(name);
  return it == boxes_.end() ? nullptr : it->second.data();
}

void GuiReporter::Closing(std::string_view box, const ClosingText& closing) {
  Status(box, closing.Text());
  lastTexts_[std::string(box)] = closing;
}

void GuiReporter::Status(std::string_view box, std::string_view text) {
  lastTexts_[std::string(box)] = ClosingText{std::string(text), {}};
  QWidget* w = Find(box);
  if (!w) {
    if (next_) next_->Status(box, text);
    return;
  }
  const QString t = Utf8(text);
  if (auto* label = qobject_cast<QLabel*>(w)) {
    label->setText(t);
  } else if (auto* line = qobject_cast<QLineEdit*>(w)) {
    line->setText(t);
  } else if (auto* edit = qobject_cast<QPlainTextEdit*>(w)) {
    edit->setPlainText(t);
  }
  std::vector<QPointer<QWidget>>& unpainted = Unpainted();
  std::erase_if(unpainted, [](const QPointer<QWidget>& box) { return box.isNull(); });
  if (std::find(unpainted.begin(), unpainted.end(), w) == unpainted.end()) unpainted.emplace_back(w);
}

void GuiReporter::Message(std::string_view text) {
  if (IsMissingRootMessage(text) && !missingSource_.empty()) {
    ShowMessage(owner_.data(), Utf8(text) + QStringLiteral("\n") + Utf8(missingSource_));
    missingSource_.clear();
    return;
  }
  ShowMessage(owner_.data(), Utf8(text));
}

bool GuiReporter::RunJob(const QString& job, const std::function<void()>& body) {
  return RunJob(job, JobClose{}, RootUse::kNone, {}, body);
}

bool GuiReporter::RunJob(const QString& job, const JobClose& close, const std::function<void()>& body) {
  return RunJob(job, close, RootUse::kNone, {}, body);
}

bool GuiReporter::RunJob(const QString& job, const JobClose& close, RootUse use, const std::filesystem::path& root,
                         const std::function<void()>& body) {
  QWidget* owner = owner_.data();
  const FolderHold hold(AppFolder::Get());
  if (!hold.held()) {
    ShowFailure(owner, job, ClosingText{hold.refusal(), {}});
    return false;
  }
  const CanRun can = CheckCanRun(use, root, AppFolder::Get());
  if (can.refused) {
    ShowFailure(owner, job, ClosingText{can.source, {}});
    return false;
  }
  const std::string outerSource = std::exchange(missingSource_, can.source);
  const std::optional<ClosingText> closing = RunClosing(job.toStdString(), AppFolder::Get(), *this, close, body);
  missingSource_ = outerSource;
  if (!closing) return true;
  ShowFailure(owner_.data(), job, *closing);
  return false;
}

void GuiReporter::JobEnded(std::string_view box, const QString& job) {
  auto last = lastTexts_.find(box);
  if (last == lastTexts_.end() || !last->second.ShowsNote()) return;
  QWidget* owner = owner_.data();
  ShowFailure(owner, job.isEmpty() && owner ? owner->window()->windowTitle() : job, last->second);
}

void GuiReporter::Colour(std::string_view box, uint32_t bgr) {
  QWidget* w = Find(box);
  if (!w) {
    if (next_) next_->Colour(box, bgr);
    return;
  }
  PaintBackground(w, ColourFromBgr(bgr));
}

void GuiReporter::Progress(std::string_view bar, int64_t value, int64_t maximum) {
  auto* progress = qobject_cast<QProgressBar*>(Find(bar));
  if (!progress) {
    if (next_) next_->Progress(bar, value, maximum);
    return;
  }
  const int top = static_cast<int>(std::clamp<int64_t>(maximum, 0, INT32_MAX));
  progress->setRange(0, top);
  progress->setValue(static_cast<int>(std::clamp<int64_t>(value, 0, top)));
}

JobRunning::JobRunning(std::initializer_list<QWidget*> windows) {
  for (QWidget* w : windows) {
    if (!w) continue;
    windows_.emplace_back(w);
    HeldWindow* held = FindHeld(w);
    if (!held) held = &Held().emplace_back(HeldWindow{w});
    ++held->holds;
  }
  if (JobDepth()++ == 0 && qApp) qApp->installEventFilter(&Dropper());
}

JobRunning::~JobRunning() {
  // The closes that waited for this job: done once no other job holds the
  // window, after the input filter is gone.
  std::vector<QPointer<QWidget>> closing;
  std::vector<HeldWindow>& held = Held();
  for (const QPointer<QWidget>& w : windows_) {
    if (!w) continue;
    auto it = std::find_if(held.begin(), held.end(), [&](const HeldWindow& h) { return h.window == w; });
    if (it == held.end() || --it->holds > 0) continue;
    if (it->closeWaiting) closing.push_back(w);
    held.erase(it);
  }
  std::erase_if(held, [](const HeldWindow& h) { return h.window.isNull(); });
  if (--JobDepth() == 0 && qApp) qApp->removeEventFilter(&Dropper());
  for (const QPointer<QWidget>& w : closing)
    if (w) w->close();
}

bool JobRunning::Active() { return JobDepth() > 0; }

void GuiReporter::Pump() {
  // The status boxes written since the last pump are painted now, not when
  // the window system next asks for a frame: a start text shows before the
  // job goes on.
  std::vector<QPointer<QWidget>> boxes;
  boxes.swap(Unpainted());
  for (const QPointer<QWidget>& box : boxes)
    if (box && box->isVisible()) box->repaint();
  // While a job runs, waiting user input is taken and dropped by the filter;
  // outside a job it is left for the event loop.
  QCoreApplication::processEvents(JobRunning::Active() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
}

}  // namespace konshu::gui
