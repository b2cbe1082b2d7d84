#include "gui/gui_reporter.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QWindow>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <algorithm>

namespace konshu::gui {
namespace {

MessageSink& Sink() {
  static MessageSink sink;
  return sink;
}

// Whether an event goes to the open modal dialog: to one of its widgets, or
// to its window, through which the window system delivers input first.
bool ToOpenModal(QObject* receiver) {
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal) return false;
  if (auto* widget = qobject_cast<QWidget*>(receiver)) return widget->window() == modal;
  if (auto* window = qobject_cast<QWindow*>(receiver)) return window == modal->windowHandle();
  return false;
}

// Drops user input that does not go to the open modal dialog.
class InputDropper : public QObject {
 public:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    switch (event->type()) {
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
    return !ToOpenModal(receiver);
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

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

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

void ShowMessage(QWidget* parent, const QString& text) {
  if (Sink()) {
    Sink()(parent, text);
    return;
  }
  QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), text, QMessageBox::Ok, parent);
  box.exec();
}

QWidget* GuiReporter::Find(std::string_view name) const {
  auto it = boxes_.find(name);
  return it == boxes_.end() ? nullptr : it->second.data();
}

void GuiReporter::Status(std::string_view box, std::string_view text) {
  QWidget* w = Find(box);
  if (!w) {
    if (next_) next_->Status(box, text);
    return;
  }
  const QString t = FromUtf8(text);
  if (auto* label = qobject_cast<QLabel*>(w)) {
    label->setText(t);
  } else if (auto* line = qobject_cast<QLineEdit*>(w)) {
    line->setText(t);
  } else if (auto* edit = qobject_cast<QPlainTextEdit*>(w)) {
    edit->setPlainText(t);
  }
}

void GuiReporter::Message(std::string_view text) { ShowMessage(owner_.data(), FromUtf8(text)); }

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

JobRunning::JobRunning() {
  if (JobDepth()++ == 0 && qApp) qApp->installEventFilter(&Dropper());
}

JobRunning::~JobRunning() {
  if (--JobDepth() == 0 && qApp) qApp->removeEventFilter(&Dropper());
}

bool JobRunning::Active() { return JobDepth() > 0; }

void GuiReporter::Pump() {
  // While a job runs, waiting user input is taken and dropped by the filter;
  // outside a job it is left for the event loop.
  QCoreApplication::processEvents(JobRunning::Active() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
}

}  // namespace konshu::gui
