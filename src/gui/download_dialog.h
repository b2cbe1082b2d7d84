#pragma once
// The download dialog QELF2THISWEEKNWKT: a modal window over the logic's
// DownloadDialogModel, polling the download status every 10 ms.
#include <QDialog>

#include "acquisition/fetch_week.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace konshu::gui {

class DownloadDialogWindow : public QDialog {
  Q_OBJECT
 public:
  DownloadDialogWindow(DownloadDialogModel& model, QWidget* owner);

 public slots:
  void PollDownloadStatus();  // Timer1
  void CancelDownload();      // Command1
  // The close box and Escape cancel the download as the cancel button
  // does, so a download is never left half done while the job goes on.
  void reject() override;

 private:
  void Render();

  DownloadDialogModel& model_;
  QProgressBar* progress_;
  QLabel* label_;
  QPushButton* cancel_;
  QTimer* timer_;
};

// The modal dialog as the fetching jobs see it.
class QtDownloadDialog : public DownloadDialog {
 public:
  explicit QtDownloadDialog(QWidget* owner) : owner_(owner) {}
  void RunModal(DownloadDialogModel& model) override;

 private:
  QWidget* owner_;
};

}  // namespace konshu::gui
