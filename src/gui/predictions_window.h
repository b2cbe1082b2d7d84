#pragma once
// The predictions window YOSOKEKKATHISWEEKNWKT: its load step is the
// prediction run (step ⑥); afterwards it shows the race list. The window
// owns the run's state, which outlives the run.
#include <QWidget>
#include <memory>
#include <string>

#include "gui/gui_reporter.h"
#include "prediction/state.h"

class QListWidget;

namespace konshu::gui {

class PredictionsWindow : public QWidget {
  Q_OBJECT
 public:
  // `mainReporter` takes the main window's boxes (Text5).
  explicit PredictionsWindow(Reporter& mainReporter, QWidget* parent = nullptr);
  ~PredictionsWindow() override;

  // RunPredictions, then the race list.
  void RunLoadStep();

  const PredictionsState& state() const { return *state_; }
  const std::string& closingText() const { return closingText_; }
  QListWidget* list() const { return list1_; }

 private:
  GuiReporter reporter_;
  std::unique_ptr<PredictionsState> state_;
  std::string closingText_;
  QListWidget* list1_;
};

}  // namespace konshu::gui
