#pragma once
// The structure window KOUZOUTAIWKT: its load step is step 2; afterwards it
// shows its closing note until it is closed.
#include <QWidget>

#include "gui/gui_reporter.h"

class QPlainTextEdit;
class QPushButton;

namespace konshu::gui {

class StructureWindow : public QWidget {
  Q_OBJECT
 public:
  // `mainReporter` takes the main window's boxes (Text4, Label1).
  explicit StructureWindow(Reporter& mainReporter, QWidget* parent = nullptr);

  // RunStructureProcessing, then the window's own note.
  void RunLoadStep();

 public slots:
  void CloseStructureWindow();  // Command1

 private:
  GuiReporter reporter_;
  QPlainTextEdit* text1_;
  QPushButton* command1_;
};

}  // namespace konshu::gui
