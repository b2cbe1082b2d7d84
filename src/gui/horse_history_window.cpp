/*
 * Keeps one program-wide history window, made on the first Open and held in a file-scope pointer
 * that nothing here clears, so a closed window is reused by the next call. Open hands the clicked
 * cell text to the window's state. Only when that state accepts it is the grid view refreshed, the
 * window widened for its runs and shown. In every case the window is raised and activated. Closing
 * tells the state to close before the normal close handling runs.
 */
#include "gui/horse_history_window.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/grid_view.h"
#include "gui/twips.h"
#include "gui/window_parts.h"

namespace konshu::gui {
namespace {
// Set once, by the first Open call; it is never reset to null in this file.
HorseHistoryWindow* instance = nullptr;
}

HorseHistoryWindow::HorseHistoryWindow() : QWidget(nullptr) {
  setObjectName(QStringLiteral("Kakoso"));
  setWindowTitle(Utf8(kHistoryCaption));
  resize(Px(14100), Px(10050));
  auto* layout = new QVBoxLayout(this);
  command1_ = new QPushButton(Utf8(kHistoryCloseCaption), this);
  command1_->setObjectName(QStringLiteral("Command1"));
  command1_->setMinimumHeight(Px(375));
  connect(command1_, &QPushButton::clicked, this, &QWidget::close);  // CloseHorseHistory
  layout->addWidget(command1_);
  // The view draws the grid that state_ owns, so every grid change must go through state_ before
  // Refresh is called.
  view_ = new GridView(&state_.grid(), this);
  view_->setObjectName(QStringLiteral("EXFG1"));
  view_->FitToTexts();
  layout->addWidget(view_, 1);
}

HorseHistoryWindow* HorseHistoryWindow::Instance() { return instance; }

HorseHistoryWindow* HorseHistoryWindow::Open(std::string_view cellText) {
  if (!instance) instance = new HorseHistoryWindow;
  // When the state refuses the text, the window is not refreshed or shown again; a window that is
  // already open just comes forward below.
  if (instance->state_.Open(cellText)) {
    instance->view_->Refresh();
    instance->FitRuns();
    instance->show();
  }
  instance->raise();
  instance->activateWindow();
  return instance;
}

void HorseHistoryWindow::FitRuns() {
  // The captions and up to eight runs side by side, as the window was
  // designed to show them: wider where the screen has room.
  constexpr int kRunsInView = 8;
  // The first grid column holds the captions, so runs is the column count minus one, capped at
  // eight: 5 columns give 4 runs, and 20 columns give 8.
  const int runs = std::min(state_.grid().columns() - 1, kRunsInView);
  // The width the view needs outside its columns: the content width minus the header's total
  // column length, plus room for a vertical scroll bar.
  int needed = view_->ContentSize().width() - view_->horizontalHeader()->length() +
               view_->verticalScrollBar()->sizeHint().width();
  for (int c = 0; c < runs; ++c) needed += view_->columnWidth(c);
  const QMargins margins = layout()->contentsMargins();
  // Passes the shortfall against the layout's inner width as horizontal growth, with no vertical
  // growth.
  GrowWithinScreen(this, needed - (width() - margins.left() - margins.right()), 0);
}

void HorseHistoryWindow::closeEvent(QCloseEvent* event) {
  state_.Close();
  QWidget::closeEvent(event);
}

}  // namespace konshu::gui
