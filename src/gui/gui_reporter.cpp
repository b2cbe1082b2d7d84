#include "gui/gui_reporter.h"

#include <QCoreApplication>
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

void GuiReporter::Pump() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

}  // namespace konshu::gui
