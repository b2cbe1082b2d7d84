/*
 * A modal Qt dialog that shows a DownloadDialogModel's progress and drives it by timer. The
 * constructor runs the model's start step, renders, and starts the timer only if the model enables
 * it. Each tick polls the model and renders, then either closes the dialog as accepted once the
 * model is closed or restarts the timer. Cancel, the close box and Escape all stop the timer,
 * cancel a download the model has not closed, and reject the dialog.
 */
#include "gui/download_dialog.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "gui/gui_reporter.h"
#include "gui/twips.h"

namespace konshu::gui {
namespace {

// QProgressBar takes ints, so values beyond the int range are pinned to its limits rather than
// wrapped.
int ToInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

DownloadDialogWindow::DownloadDialogWindow(DownloadDialogModel& model, QWidget* owner)
    : QDialog(owner), model_(model) {
  setObjectName(QStringLiteral("QELF2THISWEEKNWKT"));
  setWindowTitle(Utf8(DownloadDialogModel::kCaption));
  setModal(true);
  setFixedSize(360, 130);

  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("ProgressBar1"));
  progress_->setGeometry(16, 16, 328, 22);
  label_ = new QLabel(Utf8(DownloadDialogModel::kInitialLabel), this);
  label_->setObjectName(QStringLiteral("Label1"));
  label_->setAlignment(Qt::AlignCenter);
  label_->setGeometry(16, 46, 328, 22);
  cancel_ = new QPushButton(Utf8(DownloadDialogModel::kCancelCaption), this);
  cancel_->setObjectName(QStringLiteral("Command1"));
  cancel_->setGeometry(130, 80, 100, 32);
  connect(cancel_, &QPushButton::clicked, this, &DownloadDialogWindow::CancelDownload);

  timer_ = new QTimer(this);
  timer_->setObjectName(QStringLiteral("Timer1"));
  connect(timer_, &QTimer::timeout, this, &DownloadDialogWindow::PollDownloadStatus);

  // The load step.
  model_.StartDownloadProgress();
  Render();
  timer_->setInterval(model_.timerIntervalMs());
  if (model_.timerEnabled()) timer_->start();
}

void DownloadDialogWindow::Render() {
  // The range is set before the value, and the value is clamped into it, so the bar never receives
  // a value outside its own range.
  progress_->setRange(ToInt(model_.progressMinimum()), ToInt(model_.progressMaximum()));
  progress_->setValue(ToInt(std::clamp(model_.progressValue(), model_.progressMinimum(), model_.progressMaximum())));
  label_->setText(Utf8(model_.labelText()));
}

void DownloadDialogWindow::PollDownloadStatus() {
  // The timer rests while the status is taken: a failure shows a message
  // box, whose own event loop must not deliver further ticks.
  timer_->stop();
  model_.PollDownloadStatus();
  Render();
  if (model_.closed()) {
    QDialog::accept();
    return;
  }
  if (model_.timerEnabled()) timer_->start();
}

void DownloadDialogWindow::CancelDownload() {
  timer_->stop();
  if (!model_.closed()) model_.CancelDownload();
  QDialog::reject();
}

void DownloadDialogWindow::reject() { CancelDownload(); }

void QtDownloadDialog::RunModal(DownloadDialogModel& model) {
  DownloadDialogWindow window(model, owner_);
  // The start step run by the constructor may already close the model; in that case the dialog is
  // never shown.
  if (model.closed()) return;
  RunDialog(window);
}

}  // namespace konshu::gui
